// The dialogs' faults a user met, through the real windows: ampersands in
// labels, Latin-1 file names, the end of a failed project run, the project
// tree's labels, the rule sheet's size and paths relative to the project.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <string>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/ui_host.h"
#include "project/proj_obj.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "tests/workbench/support/controls.h"
#include "workbench/char_window.h"
#include "workbench/command_ids.h"
#include "workbench/dialog_controls.h"
#include "workbench/message_dialogs.h"
#include "workbench/option_dialogs.h"
#include "workbench/proj_props.h"
#include "workbench/proj_view.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

namespace fs = std::filesystem;
using namespace workbench;

using wbtest::Shoot;

// A text record of a project file, as the engine writes it.
std::string Text(const std::string& key, const std::string& value) {
    // Builds one engine record as "<key>Length=<n> \r\n", then "<key>=<value>\r\n" only when the
    // value is non-empty. For example, Text("outDir", "gen") gives "outDirLength=3
    // \r\noutDir=gen\r\n", which is the exact record the length-mismatch test searches for. An
    // empty value gives the length line alone.
    std::string s = key + "Length=" + std::to_string(value.size()) + " \r\n";
    return value.empty() ? s : s + key + "=" + value + "\r\n";
}

// Writes the fields every tree node carries, in a fixed order: name, an empty desc, outDir, the
// fixed flag lines, and deferUpward set to `defer`. Rules pass 1 and the project root passes 0.
std::string Node(const std::string& name, const std::string& outDir, int defer) {
    return Text("name", name) + Text("desc", "") + Text("outDir", outDir) +
           "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=0 \r\nsaveHist=0 \r\nemitUnixEol=0 "
           "\r\ndeferUpward=" +
           std::to_string(defer) + " \r\n";
}

// A rule is a typeID 2 node with two child records, typeID 3 and typeID 4, followed by its dsmPath
// and temPath records. Its outDir is empty, so its record writes no "outDir=" line. In the tree,
// child(0) of a rule shows the model path and child(1) shows the template path.
std::string Rule(const std::string& name, const std::string& dsm, const std::string& tem) {
    return "typeID=2 \r\n" + Node(name, "", 1) + "nChildren=2 \r\ntypeID=3 \r\ntypeID=4 \r\n" +
           Text("dsmPath", dsm) + Text("temPath", tem);
}

// Writes the version line and a root node named "P" with outDir "gen", then nChildren set to the
// rule count and the rules in order. The name shows up later in the completion message as
// "Project: P". Outputs land under the project folder's "gen", as in g/gen/t.txt.
std::string Project(const std::vector<std::string>& rules) {
    std::string s = "dbVersion=1 \r\n" + Node("P", "gen", 0) +
                    "nChildren=" + std::to_string(rules.size()) + " \r\n";
    for (const std::string& r : rules) s += r;
    return s;
}

class DialogFaultsTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp({"suppress_messages", "continue_tx", "out.path", "ModelName", "ProjName",
                  "CGenTemplate", "ShowGenSummary"});
    }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    // Returns null in two cases: when the open fails, and when the active view is not a project
    // view.
    CProjView* OpenProject(const std::string& path) {
        if (!app_->OpenDocumentFile(path)) return nullptr;
        return dynamic_cast<CProjView*>(Frame().ActiveView());
    }
    // The single top-level item is the project node, and its children are the rules in file order.
    static QTreeWidgetItem* Root(CProjView* v) { return v->Tree()->topLevelItem(0); }
    // Joins each prompt text recorded from index `from` on, each followed by "|". The result only
    // serves as a failure message showing which dialogs came up.
    std::string TextsSince(size_t from) const {
        std::string all;
        for (size_t i = from; i < host_.prompts.size(); ++i) all += host_.prompts[i].text + "|";
        return all;
    }
};

TEST_F(DialogFaultsTest, CharacteristicsLabelsShowMnemonicsNotAmpersands) {
    const std::string tem =
        box_.dir().Write("t.tem", ".each_object\r\n:<obj.name> <obj.color>\r\n.end\r\n");
    evar::SetTemplatePath(tem.c_str());
    app_->Dispatch(kIdCharacteristics);
    DlgBrowseUsedCharacteristics* window = CharacteristicsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // The three labels are checked below by position: path field, element types, then list.
    ASSERT_EQ(labels.size(), 3);
    for (QLabel* l : labels) {
        // An ampersand in a label is a mnemonic only with a buddy to move to.
        if (l->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
    }
    EXPECT_EQ(labels[0]->buddy(), window->PathField());
    EXPECT_EQ(labels[1]->buddy(), static_cast<QWidget*>(window->ElementTypes()));
    EXPECT_EQ(labels[2]->buddy(), static_cast<QWidget*>(window->List()));
    EXPECT_EQ(window->PathField()->text().toStdString(), tem);
    Shoot(*window, "dialog_characteristics");
    window->close();

    // A label without a buddy loses its mnemonic instead of showing it.
    std::unique_ptr<QLabel> plain(MakeLabel("&Output && more"));
    // The single ampersand before "O" is dropped and "&&" collapses to one literal ampersand, so
    // no mnemonic is left.
    EXPECT_EQ(plain->text().toStdString(), "Output & more");
}

TEST_F(DialogFaultsTest, ALatin1FileNameShowsItsLettersEverywhereAndKeepsItsBytes) {
    // The name holds one byte above 0x7F. Reading the path as Latin-1 must give the same letters
    // as the UTF-8 form asserted next, so every view must show the bytes that way.
    const std::string name = "caf\xE9.dsm";
    const std::string path = box_.dir().Write(name, "object A end;\r\n");
    const QString shown = QString::fromLatin1(path.c_str());
    ASSERT_TRUE(shown.endsWith(QString::fromUtf8("caf\xC3\xA9.dsm")));
    ASSERT_NE(app_->OpenDocumentFile(path), nullptr);
    ASSERT_EQ(Frame().Children().size(), 1u);
    // "[*]" is Qt's placeholder for the modified marker in a window title.
    EXPECT_EQ(Frame().Children().front()->windowTitle(), shown + QStringLiteral("[*]"));
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("VEXO - ") + shown + QStringLiteral("[*]"));
    // Refreshes the command state before the recent-file and window-list action texts are read.
    Frame().UpdateCommandUi();
    EXPECT_TRUE(
        Frame().Action(ui::kIdFileMruFirst)->text().endsWith(QString::fromUtf8("caf\xC3\xA9.dsm")))
        << Frame().Action(ui::kIdFileMruFirst)->text().toStdString();
    EXPECT_EQ(Frame().Action(ui::kIdWindowFirst)->text(), QStringLiteral("&1 ") + shown);
    // U+FFFD is the replacement character a failed UTF-8 decode would insert.
    EXPECT_EQ(Frame().Action(ui::kIdWindowFirst)->text().indexOf(QChar(0xFFFD)), -1);
    Shoot(Frame(), "frame_latin1_name");

    // The project tree shows the entry so, and an unedited label keeps the bytes.
    const std::string spj = box_.dir().Write("p.spj", Project({Rule("R", name, "t.tem")}));
    CProjView* view = OpenProject(spj);
    ASSERT_NE(view, nullptr);
    // Root, then rule "R", then its first child: the model entry.
    QTreeWidgetItem* entry = Root(view)->child(0)->child(0);
    EXPECT_EQ(entry->text(0), QString::fromUtf8("caf\xC3\xA9.dsm"));
    // Setting the same text runs the item-changed path. The node must keep its original bytes and
    // the document must stay unmodified. A real rename, two lines down, does reach the node.
    entry->setText(0, entry->text(0) + QString());
    EXPECT_EQ(std::string(CProjView::NodeOf(entry)->name.View()), name);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    entry->setText(0, QStringLiteral("other.dsm"));
    EXPECT_EQ(std::string(CProjView::NodeOf(entry)->name.View()), "other.dsm");

    // The generation log shows the name and hands back its bytes.
    Frame().LogGeneratedFile("-NEW-");
    // Row 0 is checked to be this path, so logging "-NEW-" first adds no row of its own.
    Frame().LogGeneratedFile(path);
    ASSERT_NE(Frame().GenerationLog(), nullptr);
    EXPECT_EQ(Frame().GenerationLog()->List()->item(0)->text(), shown);
    EXPECT_EQ(Frame().GenerationLog()->FileAt(0), path);

    // A field that shows a path gives its bytes back unless it was edited.
    evar::SetOutputDirectory(path.c_str());
    DlgAllCodegenOpts options(&Frame());
    // "110" is the identifier under which the helper finds the output-directory field.
    auto* outDir = wbtest::Control<QLineEdit>(options, "110");
    ASSERT_NE(outDir, nullptr);
    EXPECT_EQ(outDir->text(), shown);
    // The unedited field hands back the original bytes. After an edit it returns the UTF-8 of the
    // typed text.
    EXPECT_EQ(options.Values().outDir, path);
    outDir->setText(QString::fromUtf8("/tmp/caf\xC3\xA9"));
    EXPECT_EQ(options.Values().outDir, "/tmp/caf\xC3\xA9");
}

TEST_F(DialogFaultsTest, AProjectRunWithAFailedRuleEndsWithAnErrorThatCountsTheFailures) {
    box_.dir().Write("g/m.dsm", "object M end;\r\n");
    box_.dir().Write("g/bad.tem", "# a template without one statement\r\n");
    box_.dir().Write("g/t.tem", ".file t.txt\r\n:one\r\n");
    const std::string spj = box_.dir().Write(
        "g/p.spj", Project({Rule("bad", "m.dsm", "bad.tem"), Rule("good", "m.dsm", "t.tem")}));
    CProjView* view = OpenProject(spj);
    ASSERT_NE(view, nullptr);
    view->Tree()->setCurrentItem(Root(view));
    // Queues OK answers for the message boxes the run raises.
    for (int i = 0; i < 8; ++i) host_.AnswerMessage(ui::kAnswerOk);
    size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);
    ASSERT_GT(host_.prompts.size(), before);
    const ui::ScriptedUiHost::Prompt& last = host_.prompts.back();
    // The error text counts the failed rules apart from the files and lines the good rule still
    // produced.
    EXPECT_EQ(last.text,
              "Project: P\r\n\r\nCode Generation Failed.\r\n\r\n1 rule failed.\r\n\r\nFiles:  "
              "1\r\n\r\nLines:  1")
        << TextsSince(before);
    EXPECT_EQ(last.icon, ui::Icon::Stop);
    EXPECT_EQ(last.caption, "-- Error --");
    // The root's outDir "gen" resolves against the project's folder "g".
    EXPECT_TRUE(fs::exists(box_.dir() / "g/gen/t.txt"));

    // Once every rule runs clean, the run is "Finished" again.
    box_.dir().Write("g/bad.tem", ".file b.txt\r\n:b\r\n");
    for (int i = 0; i < 8; ++i) host_.AnswerMessage(ui::kAnswerOk);
    before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);
    EXPECT_EQ(host_.prompts.size(), before + 1) << TextsSince(before);
    EXPECT_EQ(host_.prompts.back().text,
              "Project: P\r\n\r\nCode Generation Is Finished.\r\n\r\nFiles:  2\r\n\r\nLines:  2");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Information);
}

TEST_F(DialogFaultsTest, AProjectRecordThatDoesNotFitItsLengthIsWarnedAboutAsVexobDoes) {
    std::string bytes = Project({Rule("r", "m.dsm", "t.tem")});
    const std::string fitting = "outDirLength=3 \r\noutDir=gen\r\n";
    // Only the root carries "outDir=gen", because the rule's empty outDir writes a length line
    // alone. The replacement keeps the length at 3 while "generated" has 9 characters.
    bytes.replace(bytes.find(fitting), fitting.size(), "outDirLength=3 \r\noutDir=generated\r\n");
    const std::string spj = box_.dir().Write("l/p.spj", bytes);
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    ASSERT_NE(OpenProject(spj), nullptr);
    ASSERT_EQ(host_.prompts.size(), before + 1) << TextsSince(before);
    EXPECT_NE(host_.prompts.back().text.find(
                  "The project file " + spj +
                  ", line 6: 'outDir' holds 9 characters where 'outDirLength' says 3; the text "
                  "is read as it stands."),
              std::string::npos)
        << TextsSince(before);
}

TEST_F(DialogFaultsTest, TreeEntriesKeepTheirFileNamesAndTheRuleSheetKeepsOneSize) {
    const std::string longDir = "a-rather-long-folder-name/and-another-long-one/and-a-third/models";
    const std::string model =
        box_.dir().Write(longDir + "/the-model-file.dsm", "object A end;\r\n");
    const std::string spj = box_.dir().Write("p.spj", Project({Rule("R", model, "t.tem")}));
    CProjView* view = OpenProject(spj);
    ASSERT_NE(view, nullptr);
    // Middle elision keeps both the folder start and the file name in sight.
    EXPECT_EQ(view->Tree()->textElideMode(), Qt::ElideMiddle);
    QTreeWidgetItem* rule = Root(view)->child(0);
    EXPECT_EQ(rule->child(0)->text(0).toStdString(), model);
    EXPECT_EQ(rule->child(0)->toolTip(0).toStdString(), model);
    Shoot(*Frame().Children().front(), "project_tree_long_path");

    view->Tree()->setCurrentItem(rule);
    std::vector<QSize> sizes;
    // Shows the sheet and records its size on each tab. It returns Rejected, so the project is
    // left as it was.
    host_.AnswerDialog([&](QDialog& d) {
        auto& sheet = static_cast<ProjPropertySheet&>(d);
        sheet.show();
        QApplication::processEvents();
        for (int i = 0; i < sheet.Tabs()->count(); ++i) {
            sheet.Tabs()->setCurrentIndex(i);
            QApplication::processEvents();
            sizes.push_back(sheet.size());
            if (i == 1) Shoot(sheet, "dialog_rule_sheet_model");
        }
        return static_cast<int>(QDialog::Rejected);
    });
    app_->Dispatch(kIdProperties);
    ASSERT_EQ(sizes.size(), 4u);
    // Every tab must leave the sheet at the size of the first tab.
    for (const QSize& s : sizes) EXPECT_EQ(s, sizes.front());
}

TEST_F(DialogFaultsTest, PickedFilesBelowTheProjectAreStoredRelativeAndSurviveAMove) {
    const std::string first = box_.dir().Mkdir("first");
    box_.dir().Write("first/m.dsm", "object M end;\r\n");
    box_.dir().Write("first/t.tem", ".file t.txt\r\n:t\r\n");
    const std::string model = box_.dir().Write("first/models/n.dsm", "object N end;\r\n");
    const std::string tem = box_.dir().Write(
        "first/tem/u.tem", ".each_object\r\n.file <obj.name>.txt\r\n:<obj.name>\r\n.end\r\n");
    const std::string spj = box_.dir().Write("first/p.spj", wbtest::kExampleProject);
    CProjView* view = OpenProject(spj);
    ASSERT_NE(view, nullptr);
    QTreeWidgetItem* rule = Root(view)->child(0);
    view->Tree()->setCurrentItem(rule);
    // The two queued file answers are taken in order by the two "Select File Directly" clicks: the
    // model on tab 1, then the template on tab 2.
    host_.AnswerFile(model);
    host_.AnswerFile(tem);
    host_.AnswerDialog([&](QDialog& d) {
        auto& sheet = static_cast<ProjPropertySheet&>(d);
        for (int tab : {1, 2}) {
            sheet.Tabs()->setCurrentIndex(tab);
            wbtest::Click(*sheet.Tabs()->widget(tab), "184");  // Select File Directly...
            auto* path = wbtest::Control<QLineEdit>(*sheet.Tabs()->widget(tab), "182");
            // The path field is only checked where the tab has one.
            if (path) {
                EXPECT_EQ(path->text().toStdString(), tab == 1 ? "models/n.dsm" : "tem/u.tem");
            }
        }
        // Clicks OK inside the sheet so its own accept handling runs. The handler then returns
        // Accepted to the host.
        sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return static_cast<int>(QDialog::Accepted);
    });
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(rule->child(0)->text(0).toStdString(), "models/n.dsm");
    EXPECT_EQ(rule->child(1)->text(0).toStdString(), "tem/u.tem");
    app_->Dispatch(ui::kIdFileSave);
    const std::string bytes = TempDir::Read(spj);
    // The lengths match the stored relative text: "models/n.dsm" has 12 characters and "tem/u.tem"
    // has 9.
    EXPECT_NE(bytes.find("dsmPathLength=12 \r\ndsmPath=models/n.dsm\r\n"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("temPathLength=9 \r\ntemPath=tem/u.tem\r\n"), std::string::npos) << bytes;
    // Closes the project before its folder is renamed.
    app_->Dispatch(ui::kIdFileClose);

    // The whole folder moves; the project still finds its files.
    const std::string moved = box_.dir() / "moved";
    fs::rename(first, moved);
    view = OpenProject(moved + "/p.spj");
    ASSERT_NE(view, nullptr);
    view->Tree()->setCurrentItem(Root(view)->child(0));
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);
    // u.tem writes "<obj.name>.txt" per object, so N.txt with "N\r\n" shows the relative model and
    // template paths were resolved in the moved folder.
    EXPECT_EQ(TempDir::Read(moved + "/gen/N.txt"), "N\r\n") << TextsSince(before);
}

}  // namespace
