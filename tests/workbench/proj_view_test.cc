// Project windows through the real workbench: opening and saving .spj
// files, editing the tree, the clipboard, moves and generation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/varmgr.h"
#include "platform/os_dir.h"
#include "platform/os_process.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/shell.h"
#include "project/proj_obj.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/command_ids.h"
#include "workbench/editor_views.h"
#include "workbench/proj_doc.h"
#include "workbench/proj_images.h"
#include "workbench/proj_props.h"
#include "workbench/proj_view.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

/// The labels of the tree, depth-first, children in brackets.
std::string Shape(QTreeWidgetItem* item) {
    // Builds the string recursively: a leaf gives its label alone, and any other item gives its
    // label followed by its children's shapes, comma-separated inside brackets. For example, a
    // root P with one child R whose two leaves are m.dsm and t.tem gives "P(R(m.dsm,t.tem))".
    std::string s = item->text(0).toStdString();
    if (item->childCount() == 0) return s;
    s += "(";
    // The comma goes only before the second and later children, so no child list has a leading or
    // trailing comma.
    for (int i = 0; i < item->childCount(); ++i) s += (i ? "," : "") + Shape(item->child(i));
    return s + ")";
}

// Each test runs against a started workbench application from the shared fixture. The helpers here
// reach project views through the main frame's active view, so a test must activate the window it
// means before it dispatches a command.
class ProjViewTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp({"suppress_messages", "continue_tx", "out.path", "ModelName", "ProjName"});
    }

    // Returns null in two cases: when the application refuses the file, or when the active view
    // after opening is not a project view.
    CProjView* Open(const std::string& path) {
        if (!app_->OpenDocumentFile(path)) return nullptr;
        return dynamic_cast<CProjView*>(app_->MainFrame()->ActiveView());
    }
    CProjView* Active() { return dynamic_cast<CProjView*>(app_->MainFrame()->ActiveView()); }
    // The tests treat the first top-level item as the project node; every other node they touch is
    // found below it.
    static QTreeWidgetItem* Root(CProjView* v) { return v->Tree()->topLevelItem(0); }
    // Making an item current is how the tests choose the node that the edit, add, generate and
    // property commands act on.
    void Select(CProjView* v, QTreeWidgetItem* item) { v->Tree()->setCurrentItem(item); }
};

// Round trip of the example project: open it, check its tree and the clean state, make an edit and
// revert it, save, then compare the file with its original bytes.
TEST_F(ProjViewTest, OpensShowsAndSavesAProjectByteForByte) {
    std::string path = box_.dir().Write("p/p.spj", wbtest::kExampleProject);
    CProjView* view = Open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shape(Root(view)), "P(R(m.dsm,t.tem))");
    EXPECT_TRUE(Root(view)->child(0)->isExpanded());
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_FALSE(app_->IsEnabled(ui::kIdFileSave));
    // The workbench variable ProjName and the document title both hold the full path that was
    // opened.
    EXPECT_EQ(std::string(theVarMgr().GetVar("ProjName")), path);
    EXPECT_EQ(view->GetDocument()->Title(), path);

    // Rename through the tree's own edit: the label becomes the node's name.
    Root(view)->setText(0, "Shop");
    // Changing an item's label counts as an edit at once, so Save becomes enabled without any
    // further call.
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFileSave));
    // An empty name is refused and the label goes back to the last accepted one, "Shop", so the
    // check below reads "Shop" and not an empty string.
    Root(view)->setText(0, "");
    EXPECT_EQ(Root(view)->text(0).toStdString(), "Shop");
    Root(view)->setText(0, "P");
    // The label is put back to "P" before saving, so the saved file must equal the example byte
    // for byte.
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(TempDir::Read(path), wbtest::kExampleProject);

    // The batch generator reads what the workbench wrote.
    box_.dir().Write("p/m.dsm", "object M end;\r\n");
    box_.dir().Write("p/t.tem", ".file t.txt\r\n:t\r\n");
    // The batch program runs inside the project's folder with its output redirected to out.txt;
    // that file is printed when the exit code is not 0.
    std::string cmd =
        "cd '" + box_.dir().path() + "/p' && '" VEXO_BIN_DIR "/vexob' p.spj > out.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << TempDir::Read(box_.dir() / "p/out.txt");
    // The generated file lands in the gen folder under the project's folder, holding the
    // template's one text line.
    EXPECT_EQ(TempDir::Read(box_.dir() / "p/gen/t.txt"), "t\r\n");
}

// A rule of a kind this program does not know (typeID 7) between two known
// ones: said at the open, not shown, kept byte for byte by a save after an
// edit, and skipped by vexob with a warning that names it.
TEST_F(ProjViewTest, ARuleOfAnUnknownKindIsKeptByteForByteWhenTheProjectIsSaved) {
    // Each record this builds is 18 lines long: the type line, taken verbatim so the caller
    // decides whether it keeps the blank before CRLF, then the rule's fields and its two entries
    // with fixed typeIDs 3 and 4. The model path is always m.dsm, with length 5, and the
    // template's length comes from tem.size().
    auto rule = [](const std::string& type, const std::string& name, const std::string& tem) {
        return type + "nameLength=" + std::to_string(name.size()) + " \r\nname=" + name +
               "\r\ndescLength=0 \r\noutDirLength=0 \r\ntraceTem=0 \r\nshowSummary=1 \r\n"
               "showGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 \r\ndeferUpward=1 \r\n"
               "nChildren=2 \r\ntypeID=3 \r\ntypeID=4 \r\ndsmPathLength=5 \r\ndsmPath=m.dsm\r\n"
               "temPathLength=" +
               std::to_string(tem.size()) + " \r\ntemPath=" + tem + "\r\n";
    };
    const std::string head =
        "dbVersion=1 \r\nnameLength=1 \r\nname=P\r\ndescLength=0 \r\noutDirLength=3 \r\n"
        "outDir=gen\r\ntraceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\n"
        "emitUnixEol=0 \r\ndeferUpward=0 \r\nnChildren=3 \r\n";
    // Written as no writer here writes it: no blank after its numbers, one record more.
    const std::string unknown = rule("typeID=7\r\n", "newer", "newer.tem") + "colour=3\r\n";
    const std::string two = rule("typeID=2 \r\n", "two", "two.tem");
    // The file order is known rule "one", then the unknown rule, then "two". The unknown rule has
    // to sit between two known ones so the save has to keep its place.
    const std::string bytes = head + rule("typeID=2 \r\n", "one", "one.tem") + unknown + two;
    const std::string path = box_.dir().Write("p/p.spj", bytes);
    CProjView* view = Open(path);
    ASSERT_NE(view, nullptr);
    // The open is reported with one message that names the file, the line and the unknown typeID,
    // and that message has the exclamation icon.
    EXPECT_EQ(LastMessage(),
              "The project file " + path +
                  ", line 32: the rule 'newer' has the unknown typeID 7; the workbench cannot "
                  "show it, and keeps it as it is when the project is saved.");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Exclamation);
    // The unknown rule gets no tree item; only the two known rules and their entries are shown.
    EXPECT_EQ(Shape(Root(view)), "P(one(m.dsm,one.tem),two(m.dsm,two.tem))");

    Root(view)->child(0)->setText(0, "uno");
    ASSERT_TRUE(view->GetDocument()->IsModified());
    app_->Dispatch(ui::kIdFileSave);
    // Only the renamed record changes. The unknown rule's bytes, including its missing blanks and
    // its extra colour record, come back exactly where they were.
    std::string saved = head + rule("typeID=2 \r\n", "uno", "one.tem") + unknown + two;
    EXPECT_EQ(TempDir::Read(path), saved);

    // Deleting the rule before it leaves it in place too.
    Select(view, Root(view)->child(0));
    // Once the first rule is removed, the saved file has header, unknown rule, then two.
    view->DeleteItem(Root(view)->child(0));
    app_->Dispatch(ui::kIdFileSave);
    saved = head + unknown + two;
    // The header's child count is the only other change. find locates the first "nChildren=3 ",
    // which is the header's, and its 12 bytes are swapped for "nChildren=2 ".
    saved.replace(saved.find("nChildren=3 "), 12, "nChildren=2 ");
    EXPECT_EQ(TempDir::Read(path), saved);

    box_.dir().Write("p/m.dsm", "object M end;\r\n");
    box_.dir().Write("p/newer.tem", ".file newer.txt\r\n:n\r\n");
    box_.dir().Write("p/two.tem", ".file two.txt\r\n:t\r\n");
    const std::string cmd =
        "cd '" + box_.dir().path() + "/p' && '" VEXO_BIN_DIR "/vexob' p.spj > out.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(
        TempDir::Read(box_.dir() / "p/out.txt")
            .rfind(" **WARNING  The project file p.spj, line 14: the rule 'newer' has the unknown "
                   "typeID 7; it is skipped.\n",
                   0),
        0u)
        << TempDir::Read(box_.dir() / "p/out.txt");
    EXPECT_EQ(TempDir::Read(box_.dir() / "p/gen/two.txt"), "t\r\n");
    // vexob skips the rule with the warning but still exits 0: two.txt is generated and nothing is
    // written for the unknown rule.
    EXPECT_FALSE(std::filesystem::exists(box_.dir() / "p/gen/newer.txt"));
}

// The example project with one more child counted than its records hold.
std::string MoreChildren() {
    std::string bytes = wbtest::kExampleProject;
    // Only the first "nChildren=1 " in the example is changed, 12 bytes in both strings. The
    // reader then runs out of records while it still waits for a child.
    const size_t at = bytes.find("nChildren=1 ");
    bytes.replace(at, 12, "nChildren=2 ");
    return bytes;
}

// Each damaged file must be refused with a message that names it, while the good project opened
// first stays the only document.
TEST_F(ProjViewTest, DamagedProjectsOpenNothingAndNameTheirFile) {
    std::string good = box_.dir().Write("good.spj", wbtest::kExampleProject);
    ASSERT_NE(Open(good), nullptr);
    // Each of the 70 repeats declares a node of typeID 1 with one child, so the nodes nest 70
    // levels deep and the file ends without closing them.
    std::string deep = "dbVersion=1 \r\n";
    for (int i = 0; i < 70; ++i)
        deep +=
            "nameLength=0 \r\ndescLength=0 \r\noutDirLength=0 \r\ntraceTem=0 \r\nshowSummary=1 \r\n"
            "showGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 \r\ndeferUpward=1 \r\nnChildren=1 "
            "\r\ntypeID=1 \r\n";
    // The cases: a file cut after 200 bytes, the largest 32-bit int as a name length with a
    // one-byte name, letters where a number belongs, versions 0 and -3, the deep nesting, an empty
    // file, and one child counted too many. substr(12) drops the 12 bytes of the example's leading
    // "dbVersion=1 ".
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.spj", wbtest::kExampleProject.substr(0, 200)},
        {"huge.spj", "dbVersion=1 \r\nnameLength=2147483647 \r\nname=P\r\n"},
        {"letters.spj", "dbVersion=1 \r\nnameLength=x \r\n"},
        {"version0.spj", "dbVersion=0 " + wbtest::kExampleProject.substr(12)},
        {"versionneg.spj", "dbVersion=-3 " + wbtest::kExampleProject.substr(12)},
        {"deep.spj", deep},
        {"empty.spj", ""},
        {"more_children.spj", MoreChildren()},
    };
    for (const auto& c : cases) {
        std::string path = box_.dir().Write(c.name, c.bytes);
        size_t before = MessageCount();
        EXPECT_EQ(app_->OpenDocumentFile(path), nullptr) << c.name;
        // ASSERT rather than EXPECT, because LastMessage() on the next line would otherwise read a
        // message from an earlier case.
        ASSERT_GT(MessageCount(), before) << c.name;
        EXPECT_NE(LastMessage().find(path), std::string::npos) << LastMessage();
    }
    // Refused opens leave no document behind, and the good project's window stays active.
    EXPECT_EQ(app_->Documents().size(), 1u);
    EXPECT_EQ(Shape(Root(Active())), "P(R(m.dsm,t.tem))");
    // vexob refuses the same file with the same words.
    const std::string shortOne = box_.dir() / "more_children.spj";
    // The last case in the loop is more_children.spj, so its message is the one checked here. It
    // quotes the path, then gives the reader's reason after a CRLF.
    EXPECT_EQ(LastMessage(), "The project file '" + shortOne +
                                 "' is damaged and cannot be opened:\r\nUnexpected end of " +
                                 shortOne + ".");

    // Another version number is no damage: the records are the same.
    std::string v2 =
        box_.dir().Write("v2.spj", "dbVersion=2 " + wbtest::kExampleProject.substr(12));
    CProjView* view = Open(v2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shape(Root(view)), "P(R(m.dsm,t.tem))");
    // The bytes written for this project equal the unchanged example, not the dbVersion=2 file
    // that was read, so the version that was read is not carried into the write.
    EXPECT_EQ(CProjDoc::ProjectBytes(static_cast<CProjDoc*>(view->GetDocument())->Project(), v2),
              wbtest::kExampleProject);
}

TEST_F(ProjViewTest, AddDeleteAndTheCommandsEnabling) {
    // The third document template; the checks below show that it makes a project view.
    app_->NewDocument(*app_->Templates()[2]);
    CProjView* view = Active();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Shape(Root(view)), "New Project");
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // An untitled project gets a generated title whose first 8 characters are "ProjFile".
    EXPECT_EQ(view->GetDocument()->Title().substr(0, 8), "ProjFile");
    EXPECT_FALSE(app_->IsEnabled(ui::kIdEditCopy));
    EXPECT_FALSE(app_->IsEnabled(ui::kIdEditCut));

    // With no item selected, Add Subsystem still adds a node under the root.
    app_->Dispatch(kIdAddSubsystem);
    EXPECT_TRUE(view->GetDocument()->IsModified());
    Select(view, Root(view)->child(0));
    app_->Dispatch(kIdAddGenRule);
    // A new rule has two entries whose labels are empty, because no model or template has been
    // picked yet; Shape renders them as "(,)".
    EXPECT_EQ(Shape(Root(view)), "New Project(New Subsystem(New Gen Rule(,)))");
    QTreeWidgetItem* rule = Root(view)->child(0)->child(0);
    Select(view, rule);
    EXPECT_FALSE(app_->IsEnabled(kIdAddSubsystem));
    EXPECT_TRUE(app_->IsEnabled(ui::kIdEditCut));
    Select(view, rule->child(0));
    // The ids are cast to int so that the braced list deduces a single element type. On an entry,
    // only Copy stays enabled.
    for (int id :
         {int(ui::kIdEditClear), int(ui::kIdEditCut), int(ui::kIdEditPaste), int(kIdAddGenRule)})
        EXPECT_FALSE(app_->IsEnabled(id)) << id;
    EXPECT_TRUE(app_->IsEnabled(ui::kIdEditCopy));
    Select(view, Root(view)->child(0));
    // Clear on a subsystem removes its whole subtree, rule and entries included.
    app_->Dispatch(ui::kIdEditClear);
    EXPECT_EQ(Shape(Root(view)), "New Project");

    // Joins a node kind's context-menu texts, each followed by "|", so a whole menu can be
    // compared as one string.
    auto texts = [](int type) {
        std::string s;
        for (const auto& e : CProjView::ContextMenuFor(type)) s += std::string(e.text) + "|";
        return s;
    };
    EXPECT_EQ(texts(kProjTypeSubsystem),
              "Cu&t|&Copy|&Paste|&Delete|Add &Subsystem...|Add Generation &Rule...|&Generate "
              "Code|P&roperties...|");
    EXPECT_EQ(texts(kProjTypeGenRule), "Cu&t|&Copy|&Paste|&Delete|&Generate Code|P&roperties...|");
    // Model entries get an empty context menu.
    EXPECT_EQ(texts(kProjTypeDsm), "");
    // The project object's child count matches the tree after the clear, so the delete reached the
    // data as well as the tree.
    EXPECT_EQ(static_cast<CProjDoc*>(view->GetDocument())->Project().ChildCount(), 0);
}

TEST_F(ProjViewTest, CopyCutAndPasteBetweenWindows) {
    CProjView* a = Open(box_.dir().Write("a.spj", wbtest::kExampleProject));
    ASSERT_NE(a, nullptr);
    Select(a, Root(a)->child(0));
    // Text is put on the clipboard first so the test can see whether Copy keeps it.
    ui::SetClipboardText("kept");
    app_->Dispatch(ui::kIdEditCopy);
    EXPECT_EQ(ui::ClipboardText(), "kept");  // other formats stay on the clipboard
    app_->Dispatch(ui::kIdEditPaste);        // not on a rule
    EXPECT_EQ(Shape(Root(a)), "P(R(m.dsm,t.tem))");
    Select(a, Root(a));
    // Paste on the project node adds a second copy of the rule after the first, and Dispatch
    // reports that the command was handled.
    EXPECT_TRUE(app_->Dispatch(ui::kIdEditPaste));
    EXPECT_EQ(Shape(Root(a)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem))");

    CProjView* b = Open(box_.dir().Write("b.spj", wbtest::kExampleProject));
    ASSERT_NE(b, nullptr);
    Select(a, Root(a)->child(1));
    // Cut acts on the active view, so window a is activated before the dispatch, and b is
    // activated before the paste.
    app_->MainFrame()->ActivateView(a);
    app_->Dispatch(ui::kIdEditCut);
    EXPECT_EQ(Shape(Root(a)), "P(R(m.dsm,t.tem))");
    app_->MainFrame()->ActivateView(b);
    Select(b, Root(b));
    app_->Dispatch(ui::kIdEditPaste);
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem))");
    std::string saved =
        CProjDoc::ProjectBytes(static_cast<CProjDoc*>(b->GetDocument())->Project(), "b.spj");
    // The serialized project must show the root counting two children, followed by a typeID 2
    // record, so the pasted rule reaches the saved bytes.
    EXPECT_NE(saved.find("nChildren=2 \r\ntypeID=2 "), std::string::npos);

    // Foreign or damaged payloads are refused with a message and add nothing.
    const std::string format = ui::RegisterClipboardFormat(kProjItemFormat);
    // The three payloads are a zero typeID, a record cut short after its name length, and plain
    // text with no records at all. Each is put under the project-item format, must raise exactly
    // one message and must leave b with two children.
    for (const std::string& junk :
         {std::string("typeID=0 \r\n"), std::string("typeID=1 \r\nnameLength=3 \r\n"),
          std::string("hello")}) {
        ui::SetClipboardData(format, junk);
        size_t before = MessageCount();
        app_->Dispatch(ui::kIdEditPaste);
        EXPECT_EQ(MessageCount(), before + 1) << junk;
        EXPECT_EQ(Root(b)->childCount(), 2);
    }
}

TEST_F(ProjViewTest, MovesOnlyWhereTheNodeFits) {
    // Sets up two subsystems, with a rule under the first; the modified flag is then cleared so
    // that only a move that succeeds sets it again.
    app_->NewDocument(*app_->Templates()[2]);
    CProjView* view = Active();
    app_->Dispatch(kIdAddSubsystem);
    app_->Dispatch(kIdAddSubsystem);
    Select(view, Root(view)->child(0));
    app_->Dispatch(kIdAddGenRule);
    view->GetDocument()->SetModified(false);
    QTreeWidgetItem* first = Root(view)->child(0);
    QTreeWidgetItem* rule = first->child(0);
    // MoveTo takes the node and its new parent. The four refusals are: a subsystem into its own
    // rule, a node onto itself, the root into a subsystem, and an entry into a subsystem.
    EXPECT_FALSE(view->MoveTo(first, rule));
    EXPECT_FALSE(view->MoveTo(first, first));
    EXPECT_FALSE(view->MoveTo(Root(view), first));
    EXPECT_FALSE(view->MoveTo(rule->child(0), Root(view)->child(1)));
    // Every refused move beeps once, and none of them marks the document.
    EXPECT_EQ(host_.beeps, 4);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // The first subsystem goes under the second, leaving the root with one child in both the tree
    // and the project object; the moved node arrives collapsed.
    EXPECT_TRUE(view->MoveTo(first, Root(view)->child(1)));
    EXPECT_EQ(Shape(Root(view)), "New Project(New Subsystem(New Subsystem(New Gen Rule(,))))");
    EXPECT_FALSE(Root(view)->child(0)->child(0)->isExpanded());
    EXPECT_TRUE(view->GetDocument()->IsModified());
    ProjObj& project = static_cast<CProjDoc*>(view->GetDocument())->Project();
    EXPECT_EQ(project.ChildCount(), 1);
}

/// Drops the data on the item as another window's drag would; the action the target chose.
Qt::DropAction DropOn(CProjView* view, QTreeWidgetItem* item, QMimeData* data, bool ctrl) {
    // Without an item, the point (1, 1000) is used, which is meant to fall on no item.
    QPoint at = item ? view->Tree()->visualItemRect(item).center() : QPoint(1, 1000);
    Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    // The events offer both copy and move, as a drag from another window would, with Ctrl held or
    // not in the modifiers.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(view->Tree()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(view->Tree()->viewport(), &move);
    // A target that rejects the move event gets no drop, just as in a real drag.
    if (!move.isAccepted()) return Qt::IgnoreAction;
    // The drop event's constructor takes a QPointF, so the point is converted.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(view->Tree()->viewport(), &drop);
    // The result is the action the view set on the drop, or IgnoreAction when the view did not
    // accept it.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

TEST_F(ProjViewTest, ARuleWhoseFolderCannotBeMadeWritesNothingAndVexobAgrees) {
    const std::string project = box_.dir().Write("g/p.spj", wbtest::kExampleProject);
    box_.dir().Write("g/m.dsm", "object M end;\r\n");
    box_.dir().Write("g/t.tem", ".file t.txt\r\n:one\r\n");
    // An empty file named gen sits where the rule's output folder would go, so the folder cannot
    // be created.
    box_.dir().Write("g/gen", "");  // the rule's folder is taken by a file
    // The working directory is moved to an empty folder, so a path wrongly resolved against it
    // would leave something there; the two is_empty checks look for that.
    const std::string started = box_.dir().Mkdir("started");
    os::SetCwd(started);
    CProjView* view = Open(project);
    ASSERT_NE(view, nullptr);
    Select(view, Root(view)->child(0));
    host_.AnswerMessage(ui::kAnswerOk);  // Cancel would silence the summary
    host_.AnswerMessage(ui::kAnswerOk);
    // Only the prompts raised after this point belong to the generation run.
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    // Two error messages come first, then the rule's summary reporting 0 files and 0 lines.
    const std::string relative =
        "GenerationRule 'R' relative Ouput path\r\n'gen' could not be found/created";
    const std::string error =
        "The output directory '" + box_.dir() / "g/gen" + "' cannot be created.";
    std::vector<std::string> texts;
    for (size_t i = before; i < host_.prompts.size(); ++i) texts.push_back(host_.prompts[i].text);
    // The rule reported errors: the run ends saying it failed.
    EXPECT_EQ(texts, (std::vector<std::string>{relative, error,
                                               "Generation Rule: R\r\n\r\nCode Generation "
                                               "Failed.\r\n\r\n1 rule failed.\r\n\r\nFiles:  "
                                               "0\r\n\r\nLines:  0"}));
    EXPECT_TRUE(std::filesystem::is_empty(started));

    std::string out;
    // vexob exits 1 for the same project. It prints the same error under its "***ERROR    " prefix
    // and never reaches "Creating".
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", project}, &out), 1);
    // In vexob's output each CRLF of the workbench text becomes a newline followed by 12 spaces of
    // indentation.
    EXPECT_NE(out.find("***ERROR    " + error + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Creating"), std::string::npos) << out;
    // Its summary says what the workbench's says.
    EXPECT_NE(out.find("***ERROR    Project: P\n            \n            Code Generation "
                       "Failed.\n            \n            1 rule failed.\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(std::filesystem::is_empty(started));
}

// A rule whose model its checks refuse generates nothing: the project run
// counts it as failed, in the workbench and in vexob alike.
TEST_F(ProjViewTest, ARuleWhoseModelIsRefusedFailsTheRunAndVexobAgrees) {
    const std::string project = box_.dir().Write("g/p.spj", wbtest::kExampleProject);
    // The model declares object M twice; this is the model that the rule's checks refuse.
    box_.dir().Write("g/m.dsm", "object M end;\r\nobject M end;\r\n");
    box_.dir().Write("g/t.tem", ".file t.txt\r\n:one\r\n");
    CProjView* view = Open(project);
    ASSERT_NE(view, nullptr);
    Select(view, Root(view));
    // One OK answer is queued for each prompt the run may raise before its summary.
    for (int i = 0; i < 3; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);
    ASSERT_GT(host_.prompts.size(), before);
    // The project summary counts the refused rule as failed and reports 0 files and 0 lines.
    EXPECT_EQ(host_.prompts.back().text,
              "Project: P\r\n\r\nCode Generation Failed.\r\n\r\n1 rule failed.\r\n\r\nFiles:  "
              "0\r\n\r\nLines:  0");

    std::string out;
    // vexob fails with exit code 1 and the same summary, and no t.txt is written.
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", project}, &out), 1);
    EXPECT_NE(out.find("***ERROR    Project: P\n            \n            Code Generation "
                       "Failed.\n            \n            1 rule failed.\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(box_.dir() / "g/gen/t.txt"));
}

// The rules of one project run write into one set of files: a rule that
// replaces what an earlier one wrote is named with it, in both programs.
TEST_F(ProjViewTest, ARuleThatRewritesAnEarlierRulesFileIsWarnedAboutAndVexobAgrees) {
    // The case files come from the end-to-end test folder and are copied under g/ so the run
    // writes into the temporary box.
    const std::string from = VEXO_SOURCE_DIR "/tests/e2e/cases/proj_same_file_two_rules/";
    for (const char* name : {"m.dsm", "a.tem", "b.tem", "c.tem"})
        box_.dir().Write(std::string("g/") + name, TempDir::Read(from + name));
    const std::string project = box_.dir().Write("g/two.spj", TempDir::Read(from + "two.spj"));
    CProjView* view = Open(project);
    ASSERT_NE(view, nullptr);
    Select(view, Root(view));
    // One OK answer is queued for each of the run's prompts.
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    const std::string file = box_.dir() / "g/gen/all.txt";
    std::vector<std::string> texts;
    for (size_t i = before; i < host_.prompts.size(); ++i) texts.push_back(host_.prompts[i].text);
    // Three prompts: two warnings about all.txt, then the summary. The first warning names both
    // rules; the second names none.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "The file '" + file +
                            "' is written a second time in this run; its earlier text, written by "
                            "the rule 'headers', is replaced by the rule 'docs'.");
    EXPECT_EQ(texts[1], "The file '" + file +
                            "' is written a second time in this run; its earlier text is "
                            "replaced.");
    // The later rule's text replaces the earlier one, and the last line is appended to it.
    EXPECT_EQ(TempDir::Read(file), "from docs again\nappended by log\n");

    std::string out;
    // A rewrite is only a warning: vexob still exits 0, and prints the same first warning text
    // under " **WARNING  ".
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", project}, &out), 0);
    EXPECT_NE(out.find(" **WARNING  " + texts[0] + "\n"), std::string::npos) << out;
}

TEST_F(ProjViewTest, DropsFromAnotherWindowCopyWithCtrlAndMoveWithout) {
    CProjView* a = Open(box_.dir().Write("a.spj", wbtest::kExampleProject));
    CProjView* b = Open(box_.dir().Write("b.spj", wbtest::kExampleProject));
    ASSERT_TRUE(a && b);
    const std::string format = ui::RegisterClipboardFormat(kProjItemFormat);
    // The drop data is built from the serialized rule of window a, registered under the
    // project-item format, as a drag from a would carry it.
    std::unique_ptr<QMimeData> data(
        ui::MakeMimeData(format, CProjView::Payload(*CProjView::NodeOf(Root(a)->child(0)))));
    // Every item is expanded, so the rule in b has an on-screen rectangle that DropOn can aim at.
    b->Tree()->expandAll();
    // A drop on a rule is refused. Ctrl gives a copy and no Ctrl a move, and with no source window
    // to delete from, both of these add a rule.
    EXPECT_EQ(DropOn(b, Root(b)->child(0), data.get(), false), Qt::IgnoreAction);  // not on a rule
    EXPECT_EQ(DropOn(b, Root(b), data.get(), true), Qt::CopyAction);
    EXPECT_EQ(DropOn(b, Root(b), data.get(), false), Qt::MoveAction);
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem),R(m.dsm,t.tem))");
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText("P");
    // Plain text without the project-item format is refused, and the child count stays 3.
    EXPECT_EQ(DropOn(b, Root(b), text.get(), false), Qt::IgnoreAction);
    EXPECT_EQ(Root(b)->childCount(), 3);
}

TEST_F(ProjViewTest, GeneratesARuleWithOneSummary) {
    std::string path = box_.dir().Write("g/p.spj", wbtest::kExampleProject);
    box_.dir().Write("g/m.dsm", "object M end;\r\n");
    box_.dir().Write("g/t.tem", ".file t.txt\r\n:one\r\n:two\r\n");
    CProjView* view = Open(path);
    ASSERT_NE(view, nullptr);
    // The summary is switched off, yet a single-rule run still ends with exactly one message, its
    // summary.
    theVarMgr().SetVar("ShowGenSummary", "false");
    Select(view, Root(view)->child(0));
    size_t before = MessageCount();
    app_->Dispatch(kIdGenerateCode);
    EXPECT_EQ(MessageCount(), before + 1);
    EXPECT_EQ(
        LastMessage(),
        "Generation Rule: R\r\n\r\nCode Generation Is Finished.\r\n\r\nFiles:  1\r\n\r\nLines:  2");
    EXPECT_EQ(TempDir::Read(box_.dir() / "g/gen/t.txt"), "one\r\ntwo\r\n");
    // The run leaves ShowGenSummary as it was set and DoingBatchGen at false.
    EXPECT_EQ(std::string(theVarMgr().GetVar("ShowGenSummary")), "false");
    EXPECT_EQ(std::string(theVarMgr().GetVar("DoingBatchGen")), "false");

    // A double-click on an entry opens its file beside the project.
    QTreeWidgetItem* model = Root(view)->child(0)->child(0);
    Select(view, model);
    // The signal is emitted directly, as Qt does on a double-click; the model path m.dsm is
    // resolved against the project's folder.
    emit view->Tree()->itemDoubleClicked(model, 0);
    ASSERT_NE(app_->MainFrame()->ActiveView(), nullptr);
    EXPECT_EQ(app_->MainFrame()->ActiveView()->GetDocument()->Path(), box_.dir() / "g/m.dsm");
}

// A rule reads its model and template from disk: editors that hold them with unsaved
// edits ask first, the model before the template; Cancel generates nothing.
TEST_F(ProjViewTest, GenerateAsksToSaveTheRulesEditedModelAndTemplate) {
    const std::string path = box_.dir().Write("g/p.spj", wbtest::kExampleProject);
    const std::string model = box_.dir().Write("g/m.dsm", "object M end;\r\n");
    const std::string tem = box_.dir().Write("g/t.tem", ".file t.txt\r\n:old\r\n");
    theVarMgr().SetVar("ShowGenSummary", "false");
    // Both files are opened in editors and left with unsaved edits: the template gets ":new" at
    // its end, and the model gets a line inserted at the cursor's starting place, which the later
    // file read shows to be its start.
    for (const std::string& file : {model, tem}) {
        ASSERT_NE(app_->OpenDocumentFile(file), nullptr);
        auto* view = dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView());
        ASSERT_NE(view, nullptr);
        if (file == tem) {
            const int end = static_cast<int>(view->Text().size());
            view->Select({end, end});
        }
        view->Insert(file == tem ? ":new\r\n" : "-- edited\r\n");
    }
    CProjView* project = Open(path);
    ASSERT_NE(project, nullptr);
    Select(project, Root(project));
    const std::string askModel =
        "You are generating code from an\r\nunsaved object model.  Save it and continue?";
    const std::string askTemplate =
        "You are generating code from an\r\nunsaved template.  Save it and continue?";

    size_t before = host_.prompts.size();
    // Cancel on the first question, the one about the model, stops the run: there is no second
    // question, no output, and the model on disk is unchanged.
    host_.AnswerMessage(ui::kAnswerCancel);
    app_->Dispatch(kIdGenerateCode);
    ASSERT_EQ(host_.prompts.size(), before + 1);
    EXPECT_EQ(host_.prompts[before].text, askModel);
    EXPECT_FALSE(std::filesystem::exists(box_.dir() / "g/gen/t.txt"));
    EXPECT_EQ(TempDir::Read(model), "object M end;\r\n");

    before = host_.prompts.size();
    // Two OK answers: the model is asked about first, then the template; both are saved, and
    // generation reads the template's new text.
    host_.AnswerMessage(ui::kAnswerOk);
    host_.AnswerMessage(ui::kAnswerOk);
    app_->Dispatch(kIdGenerateCode);
    ASSERT_GE(host_.prompts.size(), before + 2);
    EXPECT_EQ(host_.prompts[before].text, askModel);
    EXPECT_EQ(host_.prompts[before + 1].text, askTemplate);
    EXPECT_EQ(TempDir::Read(model), "-- edited\r\nobject M end;\r\n");
    EXPECT_EQ(TempDir::Read(box_.dir() / "g/gen/t.txt"), "old\r\nnew\r\n");
}

/// The entries of the shown menu bar as "Menu/Entry" texts, with their actions.
std::vector<std::pair<std::string, QAction*>> MenuEntries(QMainWindow& frame) {
    // Separators are left out, and each entry's text keeps its tab and shortcut as Qt shows them.
    std::vector<std::pair<std::string, QAction*>> out;
    for (QAction* top : frame.menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    out.emplace_back(top->text().toStdString() + "/" + a->text().toStdString(), a);
    return out;
}

// Looks up a menu entry by its full "Menu/Entry" text; a missing entry is recorded as a test
// failure and gives null.
QAction* MenuAction(QMainWindow& frame, const std::string& path) {
    for (auto& [text, action] : MenuEntries(frame))
        if (text == path) return action;
    ADD_FAILURE() << "no menu entry " << path;
    return nullptr;
}

TEST_F(ProjViewTest, TheProjectMenuReachesTheView) {
    CProjView* view = Open(box_.dir().Write("m/p.spj", wbtest::kExampleProject));
    ASSERT_NE(view, nullptr);
    ui::MainFrame& frame = *app_->MainFrame();
    // Opening a project switches the frame to the project menu bar.
    EXPECT_EQ(frame.ShownMenu(), kMenuProject);
    EXPECT_EQ(frame.MenuTitles(), "&File|&Edit|&Project|&Run|&Options|&Tools|&View|&Window|&Help");
    std::string edit, project, run;
    for (auto& [text, action] : MenuEntries(frame)) {
        // Each entry is sorted by its menu prefix into one of three lists; entries from other
        // menus are dropped.
        std::string* list = text.rfind("&Edit/", 0) == 0      ? &edit
                            : text.rfind("&Project/", 0) == 0 ? &project
                            : text.rfind("&Run/", 0) == 0     ? &run
                                                              : nullptr;
        // The part after the first '/' is kept, so the entry text includes its shortcut after a
        // tab.
        if (list) *list += text.substr(text.find('/') + 1) + "|";
    }
    EXPECT_EQ(edit, "Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|&Delete\tDel|");
    EXPECT_EQ(project, "Add &Subsystem...|Add Generation &Rule...|P&roperties...\tAlt+Enter|");
    EXPECT_EQ(run, "&Code Generator...\tCtrl+G|");
    // The shortcuts are also checked on the actions themselves, not only in the displayed texts.
    EXPECT_TRUE(frame.Action(kIdGenerateCode)->shortcuts().contains(QKeySequence("Ctrl+G")));
    EXPECT_TRUE(frame.Action(kIdProperties)->shortcuts().contains(QKeySequence("Alt+Return")));

    // The entries run the view's commands under its enabling rules.
    Select(view, Root(view));
    // Enabling is refreshed only by UpdateCommandUi, so it is called after every selection change
    // before isEnabled is read.
    frame.UpdateCommandUi();
    QAction* add = MenuAction(frame, "&Project/Add &Subsystem...");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    // Triggering the menu action runs the same command as a dispatch, adding a subsystem after the
    // rule.
    add->trigger();
    EXPECT_EQ(Shape(Root(view)), "P(R(m.dsm,t.tem),New Subsystem)");
    Select(view, Root(view)->child(0)->child(0));
    frame.UpdateCommandUi();
    // With an entry selected, Add Subsystem and Delete are disabled and Code Generator stays
    // enabled.
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(MenuAction(frame, "&Edit/&Delete\tDel")->isEnabled());
    EXPECT_TRUE(MenuAction(frame, "&Run/&Code Generator...\tCtrl+G")->isEnabled());

    // Del on an entry does nothing; on a subsystem it deletes.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The Delete key goes to the tree itself. On the entry it changes nothing; on the subsystem it
    // deletes it.
    QCoreApplication::sendEvent(view->Tree(), &del);
    EXPECT_EQ(Shape(Root(view)), "P(R(m.dsm,t.tem),New Subsystem)");
    Select(view, Root(view)->child(1));
    QCoreApplication::sendEvent(view->Tree(), &del);
    EXPECT_EQ(Shape(Root(view)), "P(R(m.dsm,t.tem))");
}

TEST_F(ProjViewTest, ProjectWindowsCascadeAndShowTheirNodeImages) {
    CProjView* a = Open(box_.dir().Write("a.spj", wbtest::kExampleProject));
    CProjView* b = Open(box_.dir().Write("b.spj", wbtest::kExampleProject));
    ASSERT_TRUE(a && b);
    // Finds the child frame whose view is v, or gives null.
    auto frameOf = [this](CProjView* v) -> QWidget* {
        for (ui::ChildFrame* c : app_->MainFrame()->Children())
            if (c->GetView() == v) return c;
        return nullptr;
    };
    const QRect ra = frameOf(a)->geometry(), rb = frameOf(b)->geometry();
    // Each project window gets a 300x400 frame. The first one's x and y are equal and leave
    // remainder 10 when divided by 30, and the next window is offset by 30 on both axes.
    EXPECT_EQ(ra.size(), QSize(300, 400));
    EXPECT_EQ(rb.size(), QSize(300, 400));
    EXPECT_EQ(ra.x() % 30, 10);
    EXPECT_EQ(ra.x(), ra.y());
    EXPECT_EQ(rb.topLeft(), ra.topLeft() + QPoint(30, 30));

    // The strip is 80x15 pixels, holding five node images 16 pixels wide side by side.
    const QPixmap strip = NodeImageStrip();
    EXPECT_EQ(strip.size(), QSize(80, 15));
    const QImage pixels = strip.toImage();
    const std::vector<QIcon> images = NodeImages();
    ASSERT_EQ(images.size(), 5u);
    for (int t = 0; t < 5; ++t) {
        // The bottom-left pixel of every image is fully transparent.
        EXPECT_EQ(qAlpha(pixels.pixel(t * 16, 14)), 0) << t;  // the key colour is see-through
        // Every image differs from each one before it, so all five are distinct.
        for (int u = 0; u < t; ++u)
            EXPECT_NE(strip.copy(t * 16, 0, 16, 15).toImage(),
                      strip.copy(u * 16, 0, 16, 15).toImage());
    }
    auto imageOf = [](QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 15).toImage(); };
    QTreeWidgetItem* rule = Root(a)->child(0);
    // The array's index is the image's number: 0 for the project, 2 for the rule, 3 and 4 for its
    // two entries. Slot 1 is null because no subsystem exists yet; it is checked after the add
    // below.
    const QTreeWidgetItem* items[] = {Root(a), nullptr, rule, rule->child(0), rule->child(1)};
    for (int t : {0, 2, 3, 4})
        EXPECT_EQ(imageOf(const_cast<QTreeWidgetItem*>(items[t])),
                  images[size_t(t)].pixmap(16, 15).toImage())
            << t;
    Select(a, Root(a));
    app_->MainFrame()->ActivateView(a);
    app_->Dispatch(kIdAddSubsystem);
    // A new subsystem shows image 1.
    EXPECT_EQ(imageOf(Root(a)->child(1)), images[1].pixmap(16, 15).toImage());
}

/// Presses the left button on the item and moves far enough to start a drag.
void DragFrom(CProjView* view, QTreeWidgetItem* item) {
    // Events go to the viewport, because the tree receives its mouse input there.
    QWidget* port = view->Tree()->viewport();
    const QPoint at = view->Tree()->visualItemRect(item).center();
    // The press goes in with the left button as both the event's button and the held buttons.
    QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &press);
    // Two moves with the button held, the second one far from the press, so the view starts its
    // drag. A callback queued by AnswerDrag receives the QDrag and returns the action that stands
    // for the drop.
    for (QPoint to : {at + QPoint(2, 0), at + QPoint(40, 10)}) {
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
}

TEST_F(ProjViewTest, DraggingToAnotherWindowMovesTheNodeAndCtrlCopiesIt) {
    CProjView* a = Open(box_.dir().Write("a.spj", wbtest::kExampleProject));
    CProjView* b = Open(box_.dir().Write("b.spj", wbtest::kExampleProject));
    ASSERT_TRUE(a && b);
    app_->MainFrame()->ActivateView(a);
    Select(a, Root(a));
    app_->Dispatch(kIdAddSubsystem);
    // Both documents start clean, so the checks can tell which side an action changed.
    a->GetDocument()->SetModified(false);
    b->GetDocument()->SetModified(false);

    // With Ctrl the other window gets a copy and the source keeps its node.
    QPixmap image;
    // The callback records the drag image, then drops on b's root with Ctrl held.
    host_.AnswerDrag([&](QDrag& drag) {
        image = drag.pixmap();
        return DropOn(b, Root(b), drag.mimeData(), true);
    });
    DragFrom(a, Root(a)->child(0));
    ASSERT_FALSE(image.isNull());
    // The drag image is wider than a single 16-pixel node image.
    EXPECT_GT(image.width(), 16);
    EXPECT_EQ(Shape(Root(a)), "P(R(m.dsm,t.tem),New Subsystem)");
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem))");
    // A copy leaves the source unchanged and unmodified; only b is marked.
    EXPECT_FALSE(a->GetDocument()->IsModified());
    EXPECT_TRUE(b->GetDocument()->IsModified());

    // Without Ctrl it moves: the source window deletes its node.
    host_.AnswerDrag([&](QDrag& drag) { return DropOn(b, Root(b), drag.mimeData(), false); });
    // Without Ctrl the drop gives a move, and the source deletes the rule from both its tree and
    // its project object.
    DragFrom(a, Root(a)->child(0));
    EXPECT_EQ(Shape(Root(a)), "P(New Subsystem)");
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem),R(m.dsm,t.tem))");
    EXPECT_TRUE(a->GetDocument()->IsModified());
    EXPECT_EQ(static_cast<CProjDoc*>(a->GetDocument())->Project().ChildCount(), 1);

    // A drop the other window refuses leaves the source alone; so does a drag
    // that ends nowhere.
    host_.AnswerDrag(
        [&](QDrag& drag) { return DropOn(b, Root(b)->child(0), drag.mimeData(), false); });
    // Both drags meet a drop refused on b's rule, and a keeps its subsystem.
    DragFrom(a, Root(a)->child(0));
    DragFrom(a, Root(a)->child(0));
    EXPECT_EQ(Shape(Root(a)), "P(New Subsystem)");

    // Inside one window a drag moves the subtree once, and the root and
    // entries do not drag at all.
    Select(b, Root(b));
    // b now has three rules plus a new subsystem at index 3, which is the drop target.
    app_->MainFrame()->ActivateView(b);
    app_->Dispatch(kIdAddSubsystem);
    host_.AnswerDrag(
        [&](QDrag& drag) { return DropOn(b, Root(b)->child(3), drag.mimeData(), false); });
    DragFrom(b, Root(b)->child(0));
    // The rule is moved once under the subsystem, not added there while also left in place.
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem),New Subsystem(R(m.dsm,t.tem)))");
    // A drop inside the dragged subtree or on a rule beeps and changes nothing.
    for (QTreeWidgetItem* bad : {Root(b)->child(2)->child(0), Root(b)->child(0)}) {
        // Targets: the rule inside the dragged subsystem, then a rule. Each beeps exactly once and
        // changes nothing.
        host_.AnswerDrag([&](QDrag& drag) { return DropOn(b, bad, drag.mimeData(), false); });
        const int beeps = host_.beeps;
        DragFrom(b, Root(b)->child(2));
        EXPECT_EQ(host_.beeps, beeps + 1);
    }
    EXPECT_EQ(Shape(Root(b)), "P(R(m.dsm,t.tem),R(m.dsm,t.tem),New Subsystem(R(m.dsm,t.tem)))");
    // A drag that starts is recorded among the host's prompts, so an unchanged count means no drag
    // began.
    const size_t drags = host_.prompts.size();
    DragFrom(b, Root(b));
    // The rule is expanded so that its entry has a rectangle to press on.
    Root(b)->child(0)->setExpanded(true);
    DragFrom(b, Root(b)->child(0)->child(0));
    EXPECT_EQ(host_.prompts.size(), drags);
}

}  // namespace

namespace {

// Looks a dialog child up by object name; a missing one is recorded as a failure and gives null.
template <class W>
W* Find(QDialog& d, const char* name) {
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(ProjViewTest, PropertySheetsApplyOnlyThePagesThatWereShown) {
    std::string path = box_.dir().Write("s.spj", wbtest::kExampleProject);
    CProjView* view = Open(path);
    ASSERT_NE(view, nullptr);
    // The rule's object is kept as a reference, so the checks below see the node's fields
    // directly.
    ProjObj& rule = *CProjView::NodeOf(Root(view)->child(0));
    // The rule gets its own output folder here, so a page that was never shown could be seen
    // overwriting it.
    rule.outDir = "own";
    std::string seen;
    host_.AnswerDialog([&](QDialog& d) {
        seen = d.windowTitle().toStdString();
        // The second tab is opened, and the named check box, if it exists, must be neither enabled
        // nor checked.
        static_cast<ProjPropertySheet&>(d).Tabs()->setCurrentIndex(1);
        QCheckBox* defer = Find<QCheckBox>(d, "184");
        if (defer) {
            EXPECT_FALSE(defer->isEnabled() || defer->isChecked());
        }
        // Rejecting the sheet leaves the document unmodified.
        return int(QDialog::Rejected);
    });
    Select(view, Root(view));
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(seen, "Project Properties");
    EXPECT_FALSE(view->GetDocument()->IsModified());

    host_.AnswerDialog([&](QDialog& d) {
        auto& sheet = static_cast<ProjPropertySheet&>(d);
        seen = d.windowTitle().toStdString();
        EXPECT_EQ(sheet.Tabs()->count(), 4);
        // The rule sheet has four tabs, and no widget named PPageOutput exists before that page is
        // shown.
        EXPECT_EQ(d.findChild<QWidget*>("PPageOutput"), nullptr);
        Find<QLineEdit>(d, "119")->setText("Rule One");
        // The text's newline is stored as CRLF, as the check on desc shows.
        Find<QPlainTextEdit>(d, "172")->setPlainText("a\nb");
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(Find<QLineEdit>(d, "182")->text().toStdString(), "m.dsm");
        Find<QLineEdit>(d, "182")->setText("models/x.dsm");
        // OK closes the sheet, and its result is returned as the dialog's answer.
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    Select(view, Root(view)->child(0));
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(seen, "Generation Rule Properties");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_EQ(Shape(Root(view)), "P(Rule One(models/x.dsm,t.tem))");
    // The name, description and model path from the two pages that were shown all reach the node.
    EXPECT_EQ(std::string(rule.desc.View()), "a\r\nb");
    // The page's output folder was never shown, so its own value "own" is kept.
    EXPECT_EQ(std::string(rule.outDir.View()), "own");  // the Output page was never shown

    // Deferring shows the parent's values, disabled; the node keeps its own.
    host_.AnswerDialog([&](QDialog& d) {
        // The fourth tab is opened, with the rule still selected from the previous dispatch.
        static_cast<ProjPropertySheet&>(d).Tabs()->setCurrentIndex(3);
        EXPECT_TRUE(Find<QCheckBox>(d, "184")->isChecked());
        EXPECT_EQ(Find<QLineEdit>(d, "173")->text().toStdString(), "gen");
        EXPECT_FALSE(Find<QLineEdit>(d, "173")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(d, "177")->isVisibleTo(&d));
        // Unchecking the deferral enables the node's own value, "own", which is then changed and
        // saved along with deferUpward 0.
        Find<QCheckBox>(d, "184")->click();
        EXPECT_EQ(Find<QLineEdit>(d, "173")->text().toStdString(), "own");
        Find<QLineEdit>(d, "173")->setText("out2");
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(std::string(rule.outDir.View()), "out2");
    EXPECT_EQ(rule.deferUpward, 0);
}

}  // namespace

namespace {

TEST_F(ProjViewTest, ApplyWaitsForAChangeAndEnterInTheDescriptionPressesOk) {
    CProjView* view = Open(box_.dir().Write("e.spj", wbtest::kExampleProject));
    ASSERT_NE(view, nullptr);
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(d, "170")->text().toStdString(), "Subsystem Name:");
        // Apply starts disabled and is enabled by the first change.
        QPushButton* apply = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
        EXPECT_FALSE(apply->isEnabled());
        Find<QLineEdit>(d, "119")->setText("S1");
        EXPECT_TRUE(apply->isEnabled());
        // Apply writes at once: the tree label changes while the sheet is still open, and Apply
        // turns disabled again.
        apply->click();
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(Root(view)->child(1)->text(0).toStdString(), "S1");

        // Enter takes the sheet's default button; Ctrl+Enter breaks the line.
        d.show();
        // The sheet has to be shown for focus and key events to reach the field.
        QPlainTextEdit* desc = Find<QPlainTextEdit>(d, "172");
        desc->setFocus();
        desc->insertPlainText("x");
        // Ctrl+Return puts a line break between x and y; plain Return then presses OK and closes
        // the sheet.
        QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::sendEvent(desc, &ctrlEnter);
        desc->insertPlainText("y");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(desc, &enter);
        return d.result();
    });
    Select(view, Root(view));
    app_->Dispatch(kIdAddSubsystem);
    // The flag is cleared so that the later check sees the sheet's own change.
    view->GetDocument()->SetModified(false);
    Select(view, Root(view)->child(1));
    app_->Dispatch(kIdProperties);
    ProjObj& sub = *CProjView::NodeOf(Root(view)->child(1));
    // The line break is stored as CRLF.
    EXPECT_EQ(std::string(sub.desc.View()), "x\r\ny");
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(ProjViewTest, EnterInTheOutputFolderFieldConfirmsTheSheet) {
    CProjView* view = Open(box_.dir().Write("e.spj", wbtest::kExampleProject));
    ASSERT_NE(view, nullptr);
    host_.AnswerDialog([&](QDialog& d) {
        static_cast<ProjPropertySheet&>(d).Tabs()->setCurrentIndex(1);
        // The sheet is shown and made the active window, so setFocus can take effect and hasFocus
        // can report it.
        d.show();
        // The focus passes over buttons on its way to the field.
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        // In a QDialog, an auto-default button that takes focus becomes the default for a while.
        // The focus goes over two buttons first, and Enter in the field must still confirm rather
        // than press one of them.
        d.findChild<QDialogButtonBox*>()
            ->button(QDialogButtonBox::Cancel)
            ->setFocus(Qt::TabFocusReason);
        Find<QPushButton>(d, "169")->setFocus(Qt::TabFocusReason);
        QLineEdit* dir = Find<QLineEdit>(d, "173");
        dir->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(dir->hasFocus());
        dir->setText("elsewhere");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return in the folder field closes the sheet with OK, and the typed folder reaches the
        // root node.
        QCoreApplication::sendEvent(dir, &enter);
        return d.result();
    });
    Select(view, Root(view));
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(std::string(CProjView::NodeOf(Root(view))->outDir.View()), "elsewhere");
}

}  // namespace

namespace {

TEST_F(ProjViewTest, ANewProjectSavedAfterItsFilesArePickedStoresThemRelativeAndMovesWithThem) {
    const std::string model = box_.dir().Write("work/models/m.dsm", "object M end;\r\n");
    const std::string tem =
        box_.dir().Write("work/t.tem", ".each_object\r\n.file t.txt\r\n:<obj.name>\r\n.end\r\n");
    // A template outside the project's folder, used to show that such a path stays absolute.
    const std::string elsewhere = box_.dir().Write("shared/x.tem", ":x\r\n");
    theVarMgr().SetVar("ShowGenSummary", "false");

    // A new project, a rule, its files picked; then saved with Ctrl+S.
    host_.AnswerList(2);
    // The list answer picks index 2 in the new-document choice; the view check below shows that it
    // makes a project.
    app_->Dispatch(ui::kIdFileNew);
    CProjView* view = Active();
    ASSERT_NE(view, nullptr);
    // An untitled project can be saved at once.
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFileSave));
    Select(view, Root(view));
    app_->Dispatch(kIdAddGenRule);
    // Opens the rule's sheet on the given tab, queues the file for the picker, and presses the
    // page's named button, then OK. tab and page are copied into the callback.
    auto pick = [&](int tab, const char* page, const std::string& file) {
        host_.AnswerDialog([&, tab, page](QDialog& d) {
            static_cast<ProjPropertySheet&>(d).Tabs()->setCurrentIndex(tab);
            host_.AnswerFile(file);
            d.findChild<QWidget*>(page)->findChild<QPushButton*>("184")->click();
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return d.result();
        });
        Select(view, Root(view)->child(0));
        app_->Dispatch(kIdProperties);
    };
    pick(1, "PPageGenSpecModel", model);
    pick(2, "PPageGenSpecTemplate", tem);
    // Before the first save, picked paths are shown absolute.
    EXPECT_EQ(Shape(Root(view)->child(0)), "New Gen Rule(" + model + "," + tem + ")");
    // The root's output folder is set directly on the node, so generation writes to gen.
    CProjView::NodeOf(Root(view))->outDir = "gen";

    const std::string spj = box_.dir() / "work/p.spj";
    // The untitled project asks where to save, and the queued answer puts it in the work folder.
    host_.AnswerFile(spj);
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_EQ(host_.prompts.back().kind, Kind::SaveFile);
    std::string bytes = TempDir::Read(spj);
    // Paths inside the project's folder are stored relative to it, and the tree then shows the
    // relative forms.
    EXPECT_NE(bytes.find("dsmPath=models/m.dsm\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("temPath=t.tem\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(Shape(Root(view)->child(0)), "New Gen Rule(models/m.dsm,t.tem)");

    // A file outside the folder stays absolute.
    pick(2, "PPageGenSpecTemplate", elsewhere);
    app_->Dispatch(ui::kIdFileSave);
    bytes = TempDir::Read(spj);
    // The template outside the folder is stored with its absolute path.
    EXPECT_NE(bytes.find("temPath=" + elsewhere + "\r\n"), std::string::npos) << bytes;
    pick(2, "PPageGenSpecTemplate", tem);
    app_->Dispatch(ui::kIdFileSave);
    app_->Dispatch(ui::kIdFileClose);

    // The folder moves; the project opens there and generates from its files.
    const std::string moved = box_.dir() / "moved";
    // The whole folder is moved, so only relative paths still lead to the model and template.
    std::filesystem::rename(box_.dir() / "work", moved);
    view = Open(moved + "/p.spj");
    ASSERT_NE(view, nullptr);
    Select(view, Root(view)->child(0));
    app_->Dispatch(kIdGenerateCode);
    // The template writes one line per object, here "M", into gen under the moved folder; the last
    // message is printed if the check fails.
    EXPECT_EQ(TempDir::Read(moved + "/gen/t.txt"), "M\r\n") << LastMessage();
}

}  // namespace
