// The model and template editors through the real frame on the offscreen
// platform: documents, the engine's checks, the editing commands and the
// regular-expression find and replace.

#include <gtest/gtest.h>
#include <utime.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/varmgr.h"
#include "platform/os_dir.h"
#include "platform/os_process.h"
#include "platform/ui/find_dialog.h"
#include "platform/ui/shell.h"
#include "tests/platform/support/crafted_journals.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_logic.h"
#include "workbench/editor_views.h"
#include "workbench/message_dialogs.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

// Fixture for every test below: each test starts the application through StartApp with this list
// of variable names, and the tests then read or set ModelName, CGenTemplate and CompileStatus
// through theVarMgr(). The helpers reach the active window, so every Open or New changes what
// View() and Doc() return.
class EditorsTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        // Runs before each test, so every test begins with a freshly started application and an
        // empty scripted host.
        StartApp(
            {"suppress_messages", "continue_tx", "ModelName", "CGenTemplate", "CompileStatus"});
    }

    // Opens a file through the application's own open path and returns the view that is active
    // afterwards. EXPECT rather than ASSERT is used, so a failed open is recorded with the path
    // and the test goes on with whatever view the frame shows.
    EditorView& Open(const std::string& path) {
        EXPECT_NE(app_->OpenDocumentFile(path), nullptr) << path;
        return View();
    }
    // The main frame's active view seen as an editor; the reference is only meaningful while the
    // active window holds a model or template editor.
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    // The document behind the active view. It follows the newest window, so a test that must keep
    // hold of an earlier document keeps its own reference.
    EditorDocument& Doc() { return *View().Doc(); }
    // Sets both the access time and the modification time to t, so the reload check on focus sees
    // exactly the time a test chooses. A failing ASSERT here returns from this helper only, not
    // from the test.
    static void SetMtime(const std::string& path, std::time_t t) {
        struct utimbuf times {
            t, t
        };
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
};

// The New command numbers its titles per kind: DsmFile1 first, the opened model keeps its full
// path as title, and the next new model is DsmFile3. A skeleton from the Insert menu goes after
// the last byte, wherever the caret was.
TEST_F(EditorsTest, NewDocumentsCountTitlesAndAppendSkeletonsAtTheEnd) {
    // List answer 0 picks the model entry of the New choice; answer 1 further down gives a
    // template, as the TemFile1 title and the '#' skeleton show.
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "DsmFile1");
    EXPECT_EQ(View().Bytes(), "-- New DSM Title\r\n-- New DSM Description\r\n\r\n");
    std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    Open(model);
    EXPECT_EQ(Doc().Title(), model);  // the full path
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "DsmFile3");

    // The caret is placed inside the first line, at offset 3, to show that the skeleton does not
    // go where the caret stands.
    View().Select({3, 3});
    app_->Dispatch(20776);  // events skeleton
    // The events skeleton opens with two CRLF pairs, so it lands after the blank line that ends
    // the new model's header and starts two lines further down.
    std::string events =
        "\r\n\r\n-- substitute your own event names\r\nevents : EVENT_NAME_1, EVENT_NAME_2, "
        "EVENT_NAME_3 ;\r\n";
    EXPECT_EQ(View().Bytes(), "-- New DSM Title\r\n-- New DSM Description\r\n\r\n" + events);
    // After the insertion the caret sits at the end of the whole text, just past the skeleton,
    // ready for the next one.
    EXPECT_EQ(View().Selection().start, static_cast<int>(View().Text().size()));
    EXPECT_TRUE(Doc().IsModified());
    // An inserted skeleton counts as an edit, which is what turns the Save command on.
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFileSave));

    host_.AnswerList(1);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "TemFile1");
    EXPECT_EQ(View().Bytes(), "# New Template Title\r\n# New Template Description\r\n\r\n");
    // A new template leaves its caret at offset 0, before its header, unlike a model after a
    // skeleton.
    EXPECT_EQ(View().Selection().start, 0);
}

// Every row of kModelElements is inserted into its own new model, saved under a name that carries
// the row's id, and checked; the failure output then names the row and prints its text.
TEST_F(EditorsTest, EverySkeletonTheInsertMenuGivesPassesDsmCorrectness) {
    for (const SkeletonRow& row : kModelElements) {
        host_.AnswerList(0);
        app_->Dispatch(ui::kIdFileNew);
        app_->Dispatch(row.id);
        // The search uses the row's text without its first four characters, so the check is only
        // that the rest of the skeleton reached the view.
        ASSERT_NE(View().Text().find(std::string_view(row.text).substr(4)), std::string::npos)
            << row.id;
        // A never-saved model asks for a file name on Save; the queued answer gives it one inside
        // the test folder.
        host_.AnswerFile(box_.dir() / ("skeleton" + std::to_string(row.id) + ".dsm"));
        app_->Dispatch(ui::kIdFileSave);
        app_->Dispatch(kIdCheckDsmSyntax);
        EXPECT_EQ(LastMessage(), "The DSM Syntax is correct") << row.id << ":\n" << row.text;
        // Closing the window makes the next New start from a fresh document instead of adding to
        // this one.
        app_->Dispatch(ui::kIdFileClose);
    }
    // All of them in one model, as a user adds one after another.
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    // The same skeletons appended one after another; each goes to the end, so the combined model
    // must still compile as a whole.
    for (const SkeletonRow& row : kModelElements) app_->Dispatch(row.id);
    host_.AnswerFile(box_.dir() / "all.dsm");
    app_->Dispatch(ui::kIdFileSave);
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "The DSM Syntax is correct") << View().Bytes();
}

// A model with unsaved edits is saved before it is compiled, on a question that
// says what for: the checks read the saved file, Generate Code generates from it.
TEST_F(EditorsTest, TheSaveQuestionBeforeACheckAsksAboutTheCheck) {
    // The two question texts differ only in what they say the save is for; both checks share the
    // first.
    const std::string check =
        "You are checking an\r\nunsaved object model; the check reads the saved file.  Save it "
        "and continue?";
    const std::string generate =
        "You are generating code from an\r\nunsaved object model.  Save it and continue?";
    theVarMgr().SetVar("CGenTemplate", box_.dir().Write("t.tem", ".file o.txt\n:x\n").c_str());
    theVarMgr().SetVar("CGenOutdir", box_.dir().Mkdir("out").c_str());
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    Open(model);
    // Each case pairs a command with the question it must ask. The struct holds references to the
    // locals above, which outlive the loop.
    const struct {
        int command;
        const std::string& question;
    } cases[] = {
        {kIdCheckDsmSyntax, check},
        {kIdCheckCharacteristics, check},
        {kIdGenerateCode, generate},
    };
    // The expected file content. Each case prepends one more comment line, so after the third case
    // the file starts with three "-- x" lines.
    std::string text = "object A end;\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Inserting at the caret, which stays at offset 0, makes the model unsaved again before
        // each command.
        View().Insert("-- x\r\n");
        text = "-- x\r\n" + text;
        // Prompts from earlier cases stay in the list, so this case's prompts are indexed from the
        // count taken here.
        const size_t before = host_.prompts.size();
        // Declined: nothing is saved or compiled.
        host_.AnswerMessage(ui::kAnswerCancel);
        // With Cancel queued the command asks exactly once and stops: the document stays modified
        // and no compile message follows.
        app_->Dispatch(c.command);
        ASSERT_EQ(host_.prompts.size(), before + 1);
        EXPECT_EQ(host_.prompts[before].text, c.question);
        EXPECT_TRUE(Doc().IsModified());
        host_.AnswerMessage(ui::kAnswerOk);
        // With OK queued the same question comes again, then the save and the command's own
        // messages follow, hence more than one new prompt.
        app_->Dispatch(c.command);
        ASSERT_GT(host_.prompts.size(), before + 1);
        EXPECT_EQ(host_.prompts[before + 1].text, c.question);
        EXPECT_FALSE(Doc().IsModified());
        // The file on disk matches the accumulated text, so each confirmed save wrote that case's
        // insertion.
        EXPECT_EQ(TempDir::Read(model), text);
    }
    // Saved, the model is checked without a question.
    const size_t before = host_.prompts.size();
    // With no unsaved edits left the check asks nothing and its only prompt is the result.
    app_->Dispatch(kIdCheckDsmSyntax);
    ASSERT_EQ(host_.prompts.size(), before + 1);
    EXPECT_EQ(host_.prompts.back().text, "The DSM Syntax is correct");
}

// The generation and the compatibility check read the active template from its file:
// a window that holds it with unsaved edits, under another name for the same file,
// asks first; Cancel reads nothing and saves nothing.
TEST_F(EditorsTest, UnsavedEditsOfTheActiveTemplateAreSavedOnAQuestionFirst) {
    // The template lives in t/, and CGenTemplate names it through a link to that folder, so the
    // open window and the setting use different paths for one file.
    const std::string out = box_.dir().Mkdir("out");
    const std::string tem = box_.dir().Write("t/t.tem", ".file o.txt\n:old\n");
    std::filesystem::create_directory_symlink(box_.dir() / "t", box_.dir() / "link");
    theVarMgr().SetVar("CGenTemplate", (box_.dir() / "link/t.tem").c_str());
    theVarMgr().SetVar("CGenOutdir", out.c_str());
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // Each case gives the question and the expected o.txt. Template line "::new" loses its leading
    // colon and gets a CRLF, giving ":new\r\n"; the compatibility check writes no o.txt, so its
    // output is empty.
    const struct {
        int command;
        std::string question;
        std::string output;  // o.txt after the run that saved the template
    } cases[] = {
        {kIdGenerateCode,
         "You are generating code from an\r\nunsaved template.  Save it and continue?", ":new\r\n"},
        {kIdCheckCharacteristics,
         "You are checking the model against an\r\nunsaved template; the check reads the "
         "saved file.  Save it and continue?",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts from the old template text on disk and no output file.
        std::filesystem::remove(out + "/o.txt");
        box_.dir().Write("t/t.tem", ".file o.txt\n:old\n");
        Open(tem);
        // Kept because Doc() moves to the model once it is opened below.
        EditorDocument& template_ = Doc();
        // The whole text is selected and replaced, so the template window holds unsaved edits that
        // differ from the file.
        View().Select({0, static_cast<int>(View().Text().size())});
        View().Insert(".file o.txt\n::new\n");
        // The model window is made active, since both commands run from a model.
        Open(model);
        const size_t before = host_.prompts.size();
        host_.AnswerMessage(ui::kAnswerCancel);
        // Cancel: the template stays unsaved, its file keeps the old text and no o.txt is written.
        app_->Dispatch(c.command);
        ASSERT_EQ(host_.prompts.size(), before + 1) << LastMessage();
        EXPECT_EQ(host_.prompts[before].text, c.question);
        EXPECT_TRUE(template_.IsModified());
        EXPECT_EQ(TempDir::Read(tem), ".file o.txt\n:old\n");
        EXPECT_FALSE(std::filesystem::exists(out + "/o.txt"));

        host_.AnswerMessage(ui::kAnswerOk);
        // OK: the template is saved first, so the file holds the new text and generation reads it.
        app_->Dispatch(c.command);
        ASSERT_GT(host_.prompts.size(), before + 1);
        EXPECT_EQ(host_.prompts[before + 1].text, c.question);
        EXPECT_FALSE(template_.IsModified());
        EXPECT_EQ(TempDir::Read(tem), ".file o.txt\n::new\n");
        // Only Generate Code produces o.txt; the compatibility check has an empty expected output
        // and is not checked here.
        if (!c.output.empty()) {
            EXPECT_EQ(TempDir::Read(out + "/o.txt"), c.output);
        }
        // Saved, it asks no more.
        const size_t asked = host_.prompts.size();
        // Later prompts are scanned rather than counted, because a run may add its own messages;
        // none may repeat the question.
        app_->Dispatch(c.command);
        for (size_t i = asked; i < host_.prompts.size(); ++i)
            EXPECT_NE(host_.prompts[i].text, c.question);
        // Closing the model leaves the template window; opening the template again makes that
        // window active, so the second close shuts it and the next case opens a fresh document.
        app_->Dispatch(ui::kIdFileClose);
        Open(tem);
        app_->Dispatch(ui::kIdFileClose);
    }
}

TEST_F(EditorsTest, ModelsLoadAndSaveByteForByteAndSetTheModelName) {
    // Twenty-two bytes with a NUL inside: "-- a\r\n" is 6, "object A" brings it to 14, the NUL to
    // 15 and " end;\r\n" to 22. The explicit length keeps the NUL and what follows.
    std::string bytes("-- a\r\nobject A\0 end;\r\n", 22);
    std::string model = box_.dir().Write("Shop.DSM", bytes);
    Open(model);
    // Opening a file with a NUL gives a message that mentions it; the text is still loaded whole.
    EXPECT_NE(LastMessage().find("NUL"), std::string::npos) << LastMessage();
    // ModelName takes the path as given, with the upper-case .DSM extension unchanged.
    EXPECT_EQ(theVarMgr().GetVar("ModelName"), model);  // case kept
    EXPECT_FALSE(app_->IsEnabled(ui::kIdFileSave));
    // The caret is at offset 0, so the saved file is "x" followed by every original byte, NUL
    // included.
    View().Insert("x");
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_EQ(TempDir::Read(model), "x" + bytes);

    // A file deleted behind the editor is said so at save; the text is written again.
    View().Insert("y");
    // The file is removed after a second edit; Save reports the deletion and still writes the
    // whole text, "xy" plus the original bytes.
    std::remove(model.c_str());
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_NE(LastMessage().find("deleted on disk"), std::string::npos) << LastMessage();
    EXPECT_EQ(TempDir::Read(model), "xy" + bytes);
}

// A file saved as "UTF-8 with BOM" keeps its mark in the editor and on saving; the
// engine skips it, so the model compiles and a bad token on the first line is selected
// where it stands.
TEST_F(EditorsTest, AByteOrderMarkStaysInTheEditorAndTheEngineReadsPastIt) {
    // The three bytes of the UTF-8 byte order mark, kept in front of each test file.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string good = box_.dir().Write("bom.dsm", bom + "-- shop\r\nobject A end;\r\n");
    Open(good);
    // The view keeps the mark as the first bytes of its text rather than dropping it on load.
    EXPECT_EQ(View().Bytes(), bom + "-- shop\r\nobject A end;\r\n");
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "The DSM Syntax is correct");

    const std::string bad = box_.dir().Write("badbom.dsm", bom + "object A x end;\r\n");
    Open(bad);
    app_->Dispatch(kIdCheckDsmSyntax);
    const Sel s = View().Selection();
    // The selection is taken from a text that still starts with the mark, so landing on "end"
    // shows the engine's position and the editor's offsets agree past the mark.
    EXPECT_EQ(std::string(View().Text()).substr(s.start, s.end - s.start), "end");

    const std::string tem = box_.dir().Write("bom.tem", bom + ".file o.txt\r\n:x\r\n");
    Open(tem);
    // The caret is at offset 0, before the mark, so the saved file has the note first and the mark
    // after it, kept as ordinary bytes.
    View().Insert("# note\r\n");
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_EQ(TempDir::Read(tem), "# note\r\n" + bom + ".file o.txt\r\n:x\r\n");
}

// The engine's word for a template that is a folder reaches the workbench's user.
TEST_F(EditorsTest, GenerateWithAFolderAsTheTemplateSaysItIsAFolder) {
    // A folder whose name ends in .tem is set as the template, so only its being a folder can stop
    // the run.
    const std::string folder = box_.dir().Mkdir("t.tem");
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    theVarMgr().SetVar("CGenTemplate", folder.c_str());
    theVarMgr().SetVar("CGenOutdir", box_.dir().Mkdir("out").c_str());
    Open(model);
    app_->Dispatch(kIdGenerateCode);
    const std::string said = "Error opening file '" + folder + "'.  It is a folder, not a file.";
    // The message is searched among all prompts, since the run may show other boxes after it.
    EXPECT_TRUE(std::any_of(host_.prompts.begin(), host_.prompts.end(), [&](const auto& p) {
        return p.text.find(said) != std::string::npos;
    })) << LastMessage();
}

TEST_F(EditorsTest, DsmCorrectnessReportsOnlyACleanCompileAndSelectsTheBadToken) {
    // A model that compiles cleanly: the check reports success with the information icon.
    std::string good = box_.dir().Write("good.dsm", "object A\r\n  n : int;\r\nend;\r\n");
    Open(good);
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "The DSM Syntax is correct");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Information);

    // The third line declares a member with no type; the check must select the ';' that stands
    // where the type should be.
    std::string bad = box_.dir().Write("bad.dsm", "object A\r\n  n : int;\r\n  m : ;\r\nend;\r\n");
    Open(bad);
    size_t before = MessageCount();
    app_->Dispatch(kIdCheckDsmSyntax);
    // CompileStatus records how the last compile ended: syntax-error here, file-error,
    // semantic-error and ok in other tests.
    EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("syntax-error"));
    Sel s = View().Selection();
    std::string text(View().Text());
    EXPECT_EQ(text.substr(s.start, s.end - s.start), ";") << s.start << " " << s.end;
    EXPECT_GE(MessageCount(), before);

    // The file gone from disk: the compile fails and nothing says it is correct.
    Open(good);
    std::remove(good.c_str());
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("file-error"));
    EXPECT_NE(LastMessage(), "The DSM Syntax is correct");

    // Preconditions of Generate Code.
    theVarMgr().SetVar("CGenTemplate", nullptr);
    Open(bad);
    app_->Dispatch(kIdGenerateCode);
    EXPECT_EQ(LastMessage(), "No template is currently set. To set one, use\r\nthe Options menu");
    // An XML file is not a model, so the DSM check refuses it with its own message.
    std::string xml = box_.dir().Write("a.xml", "<a/>\n");
    Open(xml);
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "This file needs to be an object model (DSM file)...");
}

TEST_F(EditorsTest, DsmCorrectnessRefusesAnObjectThatIsItsOwnAncestor) {
    // Two cycles: two objects naming each other as parent, and one object naming itself. The
    // message must start the chain at A with its line and file.
    for (const char* text :
         {"object A parent B end;\r\nobject B parent A end;\r\n", "object A parent A end;\r\n"}) {
        // Both texts are written to the same path; closing the window after each makes the next
        // Open read the new text.
        const std::string path = box_.dir().Write("cycle.dsm", text);
        Open(path);
        app_->Dispatch(kIdCheckDsmSyntax);
        EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("semantic-error")) << text;
        EXPECT_NE(LastMessage().find("The parent chain returns to 'A': A (line 1 of file '" + path +
                                     "') -> "),
                  std::string::npos)
            << LastMessage();
        app_->Dispatch(ui::kIdFileClose);
    }
}

TEST_F(EditorsTest, GenerateStopsWhenTheUnsavedModelCannotBeSaved) {
    // Any readable template will do here; the model's save is what fails.
    std::string tem = box_.dir().Write("t.tem", ".for_each obj in model.objects\n.end\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    std::string model = box_.dir().Write("ro/m.dsm", "object A end;\r\n");
    Open(model);
    // The model is edited, and Yes is queued for the save question that Generate Code asks first.
    View().Insert("x");
    host_.AnswerMessage(ui::kAnswerYes);
    ::chmod((box_.dir() / "ro").c_str(), 0555);
    // A value the run never sets, so it shows whether a compile ran after the failed save.
    theVarMgr().SetVar("CompileStatus", "untouched");
    app_->Dispatch(kIdGenerateCode);
    ::chmod((box_.dir() / "ro").c_str(), 0755);
    // A process running as root is not stopped by folder permissions, so the save may succeed
    // there and only the modified state is checked.
    if (::geteuid() != 0) {
        EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("untouched"));
    }
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(EditorsTest, GenerateIntoAFolderThatCannotBeMadeWritesNothingAsVexobSays) {
    const std::string tem = box_.dir().Write("t.tem", ".file o.txt\n:one\n.file p.txt\n:two\n");
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // A plain file named blocker stands where the output folder's parent must be, so blocker/out
    // can never be made.
    box_.dir().Write("blocker", "a file\n");
    const std::string outdir = box_.dir() / "blocker/out";
    const std::string started = box_.dir().Mkdir("started");
    // The working folder is set to an empty folder; it must stay empty, showing the run wrote
    // nothing beside its missing output folder.
    os::SetCwd(started);  // where a run without its folder would write
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", outdir.c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    Open(model);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    const std::string error = "The output directory '" + outdir + "' cannot be created.";
    // Exactly one prompt despite ShowGenSummary: the folder error with the Stop icon and the error
    // caption, and no summary after it.
    ASSERT_EQ(host_.prompts.size(), before + 1) << LastMessage();
    EXPECT_EQ(host_.prompts.back().text, error);
    EXPECT_EQ(host_.prompts.back().caption, "-- Error --");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Stop);
    EXPECT_TRUE(std::filesystem::is_empty(started));
    EXPECT_EQ(TempDir::Read(box_.dir() / "blocker"), "a file\n");

    std::string out;
    // The command-line program on the same model, template and folder exits with 1 and prints the
    // same text after its error prefix.
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, outdir}, &out), 1);
    EXPECT_EQ(out, "***ERROR    " + error + "\n");
}

// An output folder given without its slash still ends in one as <dsm.outdir>,
// in the workbench's run as in vexob's.
TEST_F(EditorsTest, GenerateShowsTheOutputFolderWithItsSlashAsVexobDoes) {
    // The template uses <dsm.outdir> both in a file name and in a line, so the folder value is
    // seen twice.
    const std::string tem = box_.dir().Write("t.tem", ".file <dsm.outdir>A.txt\n:[<dsm.outdir>]\n");
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    const std::string outdir = box_.dir() / "wb";
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", outdir.c_str());
    Open(model);
    app_->Dispatch(kIdGenerateCode);
    // With outdir ".../wb" the file lands at ".../wb/A.txt" and holds "[.../wb/]" plus CRLF: the
    // slash is added for the run.
    EXPECT_EQ(TempDir::Read(outdir + "/A.txt"), "[" + outdir + "/]\r\n");
    // Without the slash the path would be ".../wbA.txt" beside the folder; no such file appears.
    EXPECT_FALSE(std::filesystem::exists(outdir + "A.txt"));
    // The setting itself keeps the value without the slash; only the run's view of it changes.
    EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), outdir.c_str());

    const std::string byVexob = box_.dir() / "vexob";
    std::string out;
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, byVexob}, &out), 0) << out;
    EXPECT_EQ(TempDir::Read(byVexob + "/A.txt"), "[" + byVexob + "/]\r\n");
}

// A folder that stops taking files (here it has become a plain file, which
// stops root as well): each file is an error with the system's reason, nothing
// lands anywhere else, and the run ends as a failure, as in vexob.
TEST_F(EditorsTest, GenerateIntoAFolderThatCannotTakeTheFilesFailsAsVexobDoes) {
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // The template writes a.txt, then runs a shell command that deletes the output folder and puts
    // a plain file in its place, then tries b.txt.
    auto templateFor = [&](const std::string& outdir) {
        return box_.dir().Write("t.tem", ".file a.txt\n:one\n$$SHELLCMD rm -r '" + outdir +
                                             "' && echo plain > '" + outdir +
                                             "'\n.file b.txt\n:two\n");
    };
    const std::string started = box_.dir().Mkdir("started");
    os::SetCwd(started);  // where a run that gave up on its folder would write
    const std::string outdir = box_.dir().Mkdir("wb");
    theVarMgr().SetVar("CGenTemplate", templateFor(outdir).c_str());
    theVarMgr().SetVar("CGenOutdir", (outdir + "/").c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    Open(model);
    // Four OK answers are queued so every message box the run shows is answered.
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    const std::string error = "The file '" + outdir +
                              "/b.txt' cannot be opened for output: Not a directory.\nThe text "
                              "up to the next file is not written.";
    // Turns each LF into CRLF as the prompts show their text. The next search starts two places
    // on, past the inserted CR and the LF, so "a\nb" becomes "a\r\nb" and that LF is not met
    // again.
    auto shown = [](std::string text) {
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, "\r\n");
        return text;
    };
    // Two prompts: b.txt's error, then the failure summary; the file and line counts are 1 each,
    // as the summary text below states.
    ASSERT_EQ(host_.prompts.size(), before + 2) << LastMessage();
    EXPECT_EQ(host_.prompts[before].text, shown(error));
    EXPECT_EQ(host_.prompts[before].icon, ui::Icon::Stop);
    EXPECT_EQ(host_.prompts.back().text,
              shown("Code Generation Failed.\n\n   1 file could not be written.\n\n   Files:  "
                    "1\n\n   Lines:  1"));
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Stop);
    EXPECT_TRUE(std::filesystem::is_empty(started));
    // The output path now holds the plain file the shell command wrote; the run did not recreate a
    // folder there.
    EXPECT_EQ(TempDir::Read(outdir), "plain\n");

    const std::string byVexob = box_.dir().Mkdir("vexob");
    std::string out;
    // The same template, pointed at its own folder, with /showfiles false; the exit code is 1.
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", model, templateFor(byVexob), byVexob + "/",
                              "/showfiles", "false"},
                             &out),
              1);
    // The command line prints continuation lines indented by twelve spaces where the prompt has
    // line breaks.
    EXPECT_EQ(out, "***ERROR    The file '" + byVexob +
                       "/b.txt' cannot be opened for output: Not a directory.\n            The "
                       "text up to the next file is not written.\n***ERROR    Code Generation "
                       "Failed.\n            \n               1 file could not be written.\n    "
                       "        \n               Files:  1\n            \n               "
                       "Lines:  1\n");
    EXPECT_TRUE(std::filesystem::is_empty(started));
}

// A file whose folder would be made where a plain file stands fails as an
// unopened file does, in the workbench as in vexob, and lands nowhere else.
TEST_F(EditorsTest, AFileWhoseFolderCannotBeMadeFailsAsVexobDoes) {
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // The first file's path goes through "plain", which is a file in the output folder; ok.txt
    // after it must still be written.
    const std::string tem =
        box_.dir().Write("t.tem", ".file <dsm.outdir>plain/a.txt\n:one\n.file ok.txt\n:two\n");
    const std::string started = box_.dir().Mkdir("started");
    os::SetCwd(started);
    // Makes an output folder with a plain file named "plain" in it, one for the workbench and one
    // for vexob.
    auto outputFolder = [&](const std::string& name) {
        const std::string dir = box_.dir().Mkdir(name);
        box_.dir().Write(name + "/plain", "plain\n");
        return dir;
    };
    const std::string outdir = outputFolder("wb");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", (outdir + "/").c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    Open(model);
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    ASSERT_EQ(host_.prompts.size(), before + 2) << LastMessage();
    EXPECT_EQ(host_.prompts[before].text,
              "The file '" + outdir +
                  "/plain/a.txt' cannot be opened for output: Not a directory.\r\nThe text up "
                  "to the next file is not written.");
    EXPECT_EQ(host_.prompts.back().text,
              "Code Generation Failed.\r\n\r\n   1 file could not be written.\r\n\r\n   Files:  "
              "1\r\n\r\n   Lines:  1");
    // The plain file keeps its text, and ok.txt holds "two" with CRLF: only the first file failed.
    EXPECT_EQ(TempDir::Read(outdir + "/plain"), "plain\n");
    EXPECT_EQ(TempDir::Read(outdir + "/ok.txt"), "two\r\n");

    const std::string byVexob = outputFolder("vexob");
    std::string out;
    EXPECT_EQ(os::RunProgram(
                  {VEXO_BIN_DIR "/vexob", model, tem, byVexob + "/", "/showfiles", "false"}, &out),
              1);
    EXPECT_EQ(out, "***ERROR    The file '" + byVexob +
                       "/plain/a.txt' cannot be opened for output: Not a directory.\n            "
                       "The text up to the next file is not written.\n***ERROR    Code "
                       "Generation Failed.\n            \n               1 file could not be "
                       "written.\n            \n               Files:  1\n            \n       "
                       "        Lines:  1\n");
    EXPECT_EQ(TempDir::Read(byVexob + "/ok.txt"), "two\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(started));
}

// A rewrite whose dropped section cannot be saved in ".lost" (a folder stands
// there) is undone in the workbench as in vexob: the file stays byte for byte,
// and the run fails with the file counted as not written.
TEST_F(EditorsTest, AFileWhoseLostSectionsCannotBeSavedIsLeftAsItWas) {
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    const std::string tem = box_.dir().Write("t.tem", ".file a.txt\n:no sections any more\n");
    // The existing a.txt holds a hand-written section named gone; the new template drops it, so
    // its text must be kept in a.txt.lost.
    const std::string old = "// BEGIN-UID. gone\nHAND\n// END-UID. gone\n";
    // Each output folder gets the old a.txt and a folder named a.txt.lost, so the dropped section
    // has nowhere to go.
    auto outputFolder = [&](const std::string& name) {
        const std::string dir = box_.dir().Mkdir(name);
        box_.dir().Write(name + "/a.txt", old);
        box_.dir().Mkdir(name + "/a.txt.lost");
        return dir;
    };
    // The error text for a folder; lineEnd is empty for the prompt and a line feed for the command
    // line's output.
    auto error = [](const std::string& dir, const char* lineEnd) {
        return "The file '" + dir + "/a.txt' is left as it was: the hand-written sections that " +
               "its new text drops could not be saved in '" + dir + "/a.txt.lost': Is a " +
               "directory." + lineEnd;
    };
    const std::string outdir = outputFolder("wb");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", (outdir + "/").c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    theVarMgr().SetVar("MakeBackupFiles", "false");
    Open(model);
    for (int i = 0; i < 4; ++i) host_.AnswerMessage(ui::kAnswerOk);
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdGenerateCode);

    ASSERT_EQ(host_.prompts.size(), before + 2) << LastMessage();
    EXPECT_EQ(host_.prompts[before].text, error(outdir, ""));
    EXPECT_EQ(host_.prompts.back().text,
              "Code Generation Failed.\r\n\r\n   1 file could not be written.\r\n\r\n   Files:  "
              "0\r\n\r\n   Lines:  0");
    // The old text, section and all, is still in a.txt.
    EXPECT_EQ(TempDir::Read(outdir + "/a.txt"), old);

    const std::string byVexob = outputFolder("vexob");
    std::string out;
    EXPECT_EQ(os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, byVexob + "/", "/showfiles",
                              "false", "/makebak", "false"},
                             &out),
              1);
    EXPECT_EQ(out, "***ERROR    " + error(byVexob, "\n") +
                       "***ERROR    Code Generation Failed.\n            \n               1 "
                       "file could not be written.\n            \n               Files:  0\n   "
                       "         \n               Lines:  0\n");
    EXPECT_EQ(TempDir::Read(byVexob + "/a.txt"), old);
}

// The files under `dir` with their bytes, by path relative to it.
std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).string()] = TempDir::Read(e.path());
    return files;
}

// A file that cannot be safely overwritten: its text goes to noname.xxx in
// the output folder and the later files where they belong, as vexob puts them.
TEST_F(EditorsTest, AFileThatCannotBeSafelyOverwrittenRedirectsAsVexobDoes) {
    const std::string tem =
        box_.dir().Write("t.tem", ".file Motor.txt\n:one\n.file next.h\n:two\n");
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // A text whose begin and end markers carry different names, placed in Motor.txt before each
    // run.
    const std::string bad = "BEGIN-UID. a\nx\nEND-UID. b\n";
    const std::string byVexob = box_.dir().Mkdir("vexob");
    box_.dir().Write("vexob/Motor.txt", bad);
    std::string printed;
    // vexob's result is the expectation; its exit code is not checked, only the files it leaves.
    os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, byVexob + "/"}, &printed);
    const auto expected = Tree(byVexob);
    // vexob puts the text in noname.xxx and still writes next.h where it belongs.
    EXPECT_EQ(expected.count("noname.xxx"), 1u) << printed;
    EXPECT_EQ(expected.count("next.h"), 1u) << printed;

    const std::string outdir = box_.dir().Mkdir("wb");
    box_.dir().Write("wb/Motor.txt", bad);
    const std::string started = box_.dir().Mkdir("started");
    os::SetCwd(started);
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", (outdir + "/").c_str());
    Open(model);
    app_->Dispatch(kIdGenerateCode);
    // The workbench's folder must hold the same files with the same bytes as vexob's, and the
    // working folder stays empty.
    EXPECT_EQ(Tree(outdir), expected);
    EXPECT_TRUE(std::filesystem::is_empty(started));
}

// A section that the template writes again without reading it keeps its old text in
// ".lost", as vexob keeps it.
TEST_F(EditorsTest, ASectionWrittenWithoutBeingReadIsSavedAsVexobSavesIt) {
    // The template writes the Order.total section with a default value and never reads the old
    // one, so the old hand-written text would be lost.
    const std::string tem = box_.dir().Write("t.tem",
                                             ".file a.cpp\n"
                                             ":// BEGIN-UID. Order.total\n"
                                             ":<literal.Order_total|default>\n"
                                             ":// END-UID. Order.total\n");
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    const std::string old = "// BEGIN-UID. Order.total\nmine();\n// END-UID. Order.total\n";
    const std::string byVexob = box_.dir().Mkdir("vexob");
    box_.dir().Write("vexob/a.cpp", old);
    std::string printed;
    os::RunProgram({VEXO_BIN_DIR "/vexob", model, tem, byVexob + "/"}, &printed);
    const auto expected = Tree(byVexob);
    ASSERT_EQ(expected.count("a.cpp.lost"), 1u) << printed;
    // The kept text comes back with CRLF line ends, although the old file had LF.
    EXPECT_EQ(expected.at("a.cpp.lost"),
              "// BEGIN-UID. Order.total\r\nmine();\r\n// END-UID. Order.total\r\n");

    const std::string outdir = box_.dir().Mkdir("wb");
    box_.dir().Write("wb/a.cpp", old);
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", (outdir + "/").c_str());
    Open(model);
    app_->Dispatch(kIdGenerateCode);
    // The workbench leaves the same files, .lost included, as vexob.
    EXPECT_EQ(Tree(outdir), expected);
}

TEST_F(EditorsTest, ChangedFilesAreOfferedForReloadOnFocus) {
    std::string tem = box_.dir().Write("t.tem", "old\n");
    EditorView& v = Open(tem);
    box_.dir().Write("t.tem", "new\n");
    // The new text gets a time in the future; for a template the view still offers the reload.
    SetMtime(tem, std::time(nullptr) + 100);  // a template asks even for a future time
    // The question is answered Yes with its "don't ask" box ticked, so later changes reload
    // without a question.
    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<CDlgQuestion&>(d).DontAskBox()->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    });
    v.OnFocusIn();
    EXPECT_EQ(v.Bytes(), "new\n");
    // The reload question beeps once; the second reload below adds no beep, since no question is
    // asked.
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_FALSE(v.Doc()->AsksOnChange());
    box_.dir().Write("t.tem", "newer\n");
    SetMtime(tem, std::time(nullptr) + 200);
    v.OnFocusIn();  // "Yes" remembered: reloads without asking
    EXPECT_EQ(v.Bytes(), "newer\n");
    EXPECT_EQ(host_.beeps, 1);

    std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    EditorView& mv = Open(model);
    box_.dir().Write("m.dsm", "object B end;\n");
    // For a model a future time does not count as a change, so focus leaves the old text in place.
    SetMtime(model, std::time(nullptr) + 100);  // a model ignores times in the future
    mv.OnFocusIn();
    EXPECT_EQ(mv.Bytes(), "object A end;\n");
    // The Reload command reads the file regardless of the time and leaves the document unmodified.
    app_->Dispatch(kIdReload);
    EXPECT_EQ(mv.Bytes(), "object B end;\n");
    EXPECT_FALSE(mv.Doc()->IsModified());

    // Never saved: nothing to reload, the text stays.
    host_.AnswerList(0);
    // A never-saved model has no file behind it: Reload keeps the typed text and the modified
    // flag.
    app_->Dispatch(ui::kIdFileNew);
    View().Insert("typed");
    app_->Dispatch(kIdReload);
    EXPECT_NE(View().Text().find("typed"), std::string::npos);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(EditorsTest, TemplateCommandsEditThroughTheFrame) {
    // "a\r\nb" is four bytes, so the selection from 0 to 4 covers the whole text.
    std::string tem = box_.dir().Write("t.tem", "a\r\nb");
    EditorView& v = Open(tem);
    v.Select({0, 4});
    // The iterator wraps the selected lines, indents each by four spaces, and uses CRLF as the
    // file does; one undo takes it all back.
    app_->Dispatch(20800);  // attribute iterator
    EXPECT_EQ(v.Bytes(), ".for_each attr in XXX.attributes\r\n    a\r\n    b\r\n.end\r\n");
    v.Undo();
    EXPECT_EQ(v.Bytes(), "a\r\nb");

    v.Select({0, 4});
    app_->Dispatch(kIdIndent);
    EXPECT_EQ(v.Bytes(), "    a\r\n    b");
    app_->Dispatch(kIdUndent);
    EXPECT_EQ(v.Bytes(), "a\r\nb");
    v.Select({0, 0});
    // With nothing selected, turning lines into comments is disabled.
    EXPECT_FALSE(app_->IsEnabled(kIdLinesToComments));
    v.Select({0, 4});
    app_->Dispatch(kIdLinesToComments);
    EXPECT_EQ(v.Bytes(), "#a\r\n#b");

    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<DlgGetLine&>(d).Field()->setText(QStringLiteral("2"));
        d.accept();
        return d.result();
    });
    app_->Dispatch(kIdGoToLine);
    EXPECT_EQ(v.Selection().start, 4);

    EXPECT_FALSE(app_->IsChecked(kIdSetActiveTemplate));
    // Setting the template active stores this file's path in CGenTemplate and checks the menu
    // item.
    app_->Dispatch(kIdSetActiveTemplate);
    EXPECT_EQ(theVarMgr().GetVar("CGenTemplate"), tem);
    EXPECT_TRUE(app_->IsChecked(kIdSetActiveTemplate));
    EXPECT_FALSE(app_->IsEnabled(kIdGenerateCode));  // only models generate
}

TEST_F(EditorsTest, TabTypesBlanksAndDoubleClickSelectsTheIdentifier) {
    std::string model = box_.dir().Write("m.dsm", "x = obj_2.name\n");
    EditorView& v = Open(model);
    // With 'x' selected, Tab replaces it with four spaces; with the blank that followed, five
    // blanks stand before '='.
    v.Select({0, 1});
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(v.Editor(), &tab);
    EXPECT_EQ(v.Bytes(), "     = obj_2.name\n");
    // The caret at offset 9 sits inside obj_2, which now spans offsets 7 to 12.
    v.Select({9, 9});
    QPointF at(1, 1);
    // The double click lands at the top left corner, yet the word comes from the caret; the
    // underscore and the digit stay part of the identifier.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(v.Editor()->viewport(), &dbl);
    Sel s = v.Selection();
    EXPECT_EQ(v.Text().substr(s.start, s.end - s.start), "obj_2");
}

TEST_F(EditorsTest, AdvancedFindRepeatsAndWrapsAndReplaceAllIsOneUndoStep) {
    std::string tem = box_.dir().Write("t.tem", "x1 y22\nz333\n");
    EditorView& v = Open(tem);
    // The dialog is filled with "#+" and accepted; in "x1 y22\nz333\n" it matches the digit runs
    // at offsets 1, 4 and 8.
    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<DlgRegExpSearch&>(d).Field()->setText(QStringLiteral("#+"));
        return static_cast<int>(QDialog::Accepted);
    });
    app_->Dispatch(kIdAdvancedFind);
    EXPECT_EQ(v.Selection().start, 1);
    EXPECT_EQ(v.Selection().end, 2);
    app_->Dispatch(kIdAdvancedFind);  // repeats without the dialog
    EXPECT_EQ(v.Selection().start, 4);
    app_->Dispatch(kIdAdvancedFind);
    EXPECT_EQ(v.Selection().start, 8);
    // After the last match at 8 the search goes back to the first at 1.
    app_->Dispatch(kIdAdvancedFind);  // wraps
    EXPECT_EQ(v.Selection().start, 1);

    // Each request opens a new replace dialog rather than returning the one already open.
    DlgRegExpReplace* first = v.AdvancedReplace();
    DlgRegExpReplace* second = v.AdvancedReplace();
    EXPECT_NE(first, second);
    second->PatternField()->setText(QStringLiteral("#+"));
    // The "\t" in the replacement becomes a real tab; all three digit runs are replaced.
    second->ReplacementField()->setText(QStringLiteral("<\\t>"));
    second->ReplaceAll();
    EXPECT_EQ(v.Bytes(), "x<\t> y<\t>\nz<\t>\n");
    // The whole Replace All is undone by one undo, and UndoLast on the dialog does the same.
    v.Undo();
    EXPECT_EQ(v.Bytes(), "x1 y22\nz333\n");
    second->ReplaceAll();
    second->UndoLast();
    EXPECT_EQ(v.Bytes(), "x1 y22\nz333\n");

    v.Select({0, 0});
    second->FindNext();
    EXPECT_EQ(v.Selection().start, 1);
    second->ReplacementField()->setText(QStringLiteral("N"));
    // The selected "1" becomes "N", and the next match "22" is selected at offsets 4 to 6 in "xN
    // y22".
    second->Replace();  // replaces and finds the next
    EXPECT_EQ(v.Bytes(), "xN y22\nz333\n");
    EXPECT_EQ(v.Selection().start, 4);
    EXPECT_EQ(v.Selection().end, 6);
    // The selection covers the end of "333", which ends at offset 11; no match follows, so the
    // selection stays as it is.
    v.Select({9, 11});
    second->FindNext();  // last match: no wrap
    EXPECT_EQ(v.Selection().start, 9);
}

TEST_F(EditorsTest, FrameworkFindAndReplaceDialogsWorkOnTheView) {
    std::string tem = box_.dir().Write("t.tem", "Abc abc ABC\nx\n");
    EditorView& v = Open(tem);
    // Offsets 4 to 7 select "abc", which then fills the find field.
    v.Select({4, 7});
    app_->Dispatch(ui::kIdEditFind);
    ui::FindReplaceDialog* find = ui::TheFindReplaceState().dialog;
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->FindOnly());
    EXPECT_EQ(find->FindField()->text().toStdString(), "abc");  // the selection
    // Case is ignored at first, so the next match is "ABC" at 8, then the search goes back to
    // "Abc" at 0.
    find->FindNext();
    EXPECT_EQ(v.Selection().start, 8);
    find->FindNext();  // wraps
    EXPECT_EQ(v.Selection().start, 0);
    find->MatchCaseBox()->setChecked(true);
    find->FindField()->setText(QStringLiteral("ABC"));
    // Matching case and searching up from offset 0, the search goes round to the only "ABC", at 8.
    find->UpButton()->setChecked(true);
    find->FindNext();
    EXPECT_EQ(v.Selection().start, 8);
    find->FindField()->setText(QStringLiteral("zzz"));
    find->FindNext();  // nowhere: the caret goes to the start
    EXPECT_EQ(v.Selection().start, 0);
    EXPECT_EQ(v.Selection().end, 0);

    // Replace takes the find dialog's place; the last texts carry over.
    v.Select({0, 3});
    app_->Dispatch(ui::kIdEditReplace);
    ui::FindReplaceDialog* replace = ui::TheFindReplaceState().dialog;
    ASSERT_NE(replace, nullptr);
    EXPECT_FALSE(replace->FindOnly());
    // The match-case box carries over from the find dialog; it is turned off for the replacement.
    EXPECT_TRUE(replace->MatchCaseBox()->isChecked());
    replace->MatchCaseBox()->setChecked(false);
    replace->FindField()->setText(QStringLiteral("abc"));
    // The dialog text is a, two backslashes, n, b; the view gets a, one backslash, a line feed and
    // b, as the expected bytes show.
    replace->ReplaceField()->setText(QStringLiteral("a\\\\nb"));
    replace->Replace();  // the selection, then the next one
    EXPECT_EQ(v.Bytes(), "a\\\nb abc ABC\nx\n");
    Sel s = v.Selection();
    EXPECT_EQ(v.Text().substr(s.start, s.end - s.start), "abc");
    replace->ReplaceField()->setText(QStringLiteral("<\\t>"));
    // With case ignored both "abc" and "ABC" are replaced, and the tab escape becomes a real tab.
    replace->ReplaceAll();
    EXPECT_EQ(v.Bytes(), "a\\\nb <\t> <\t>\nx\n");
    v.Undo();  // one step
    EXPECT_EQ(v.Bytes(), "a\\\nb abc ABC\nx\n");

    // F3 with nothing selected and no earlier F3 text opens the find dialog.
    DsmView::ClassState().lastFindNext.clear();
    Open(box_.dir().Write("m.dsm", "object A end;\n"));
    View().Select({0, 0});
    app_->Dispatch(kIdModelViewF3);
    ASSERT_NE(ui::TheFindReplaceState().dialog, nullptr);
    EXPECT_TRUE(ui::TheFindReplaceState().dialog->FindOnly());
}

TEST_F(EditorsTest, OpenSelectionLooksBesideTheDocument) {
    std::string part = box_.dir().Write("t/inc/part.tem", "part\n");
    // The main template names inc\part.tem with a backslash, and none.tem, which does not exist.
    std::string main = box_.dir().Write("t/main.tem", "inc\\part.tem\nnone.tem\n");
    // The working folder is the test's root, where inc\part.tem does not exist; only the
    // document's own folder has it.
    os::SetCwd(box_.dir().path());
    EditorView& v = Open(main);
    // Offsets 9 to 13 hold "none"; no file by that name exists, so the command is disabled.
    v.Select({9, 13});  // "none" plus nothing that exists
    EXPECT_FALSE(app_->IsEnabled(kIdOpenSelection));
    // Offsets 0 to 12 hold the whole first line, which names a file beside the document.
    v.Select({0, 12});
    EXPECT_TRUE(app_->IsEnabled(kIdOpenSelection));
    app_->Dispatch(kIdOpenSelection);
    EXPECT_EQ(Doc().Path(), part);
    EXPECT_EQ(View().Bytes(), "part\n");
}

TEST_F(EditorsTest, ContextMenusListTheViewsCommands) {
    // Lists a menu's items joined by '|', with '-' for each separator, so a whole menu compares as
    // one string.
    auto texts = [](QMenu* m) {
        std::string out;
        for (QAction* a : m->actions()) {
            out += a->isSeparator() ? std::string("-") : a->text().toStdString();
            out += '|';
        }
        return out;
    };
    EditorView& mv = Open(box_.dir().Write("m.dsm", "object A end;\n"));
    // A keyboard context-menu event on the model editor's viewport.
    QContextMenuEvent ev(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(200, 200));
    QApplication::sendEvent(mv.Editor()->viewport(), &ev);
    // The menu is found by its object name among the frame's children.
    auto* menu = app_->FrameWidget()->findChild<QMenu*>(QStringLiteral("PopupMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu),
              "Cu&t\tCtrl-X|&Copy\tCtrl-C|&Paste\tCtrl-V|Delete\tDel|-|&Find...|Go To "
              "&Line...|-|&Open selection|-|&Generate Code...|-|&Insert metadata from|&Transform "
              "lines into comments|");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());  // nothing selected to cut
    // Deleted so that it cannot be found again as a later menu.
    delete menu;

    EditorView& tv = Open(box_.dir().Write("t.tem", "a\nb\n"));
    tv.Select({0, 3});
    QMenu* tmenu = tv.ShowPopupMenu(QPoint(100, 100));
    EXPECT_EQ(texts(tmenu),
              "Cu&t\tCtrl-X|&Copy\tCtrl-C|&Paste\tCtrl-V|Delete\tDel|-|&Indent|&Undent|-|&Find..."
              "|Go To &Line...|-|&Open selection|-|Transform &Lines into simple "
              "statements|&Transform Lines into Comments|Transform &Chars to escaped chars|-|Set "
              "&Active|");
    // Item 5 is Indent: Cut, Copy, Paste and Delete take 0 to 3, and the separator takes 4.
    tmenu->actions()[5]->trigger();  // Indent
    EXPECT_EQ(tv.Bytes(), "    a\n    b\n");
    delete tmenu;
}

TEST_F(EditorsTest, TwoViewsOfOneDocumentShowOneTextAndEditInTurn) {
    std::string path = box_.dir().Write("m.dsm", "object A\r\nend;\r\n");
    EditorView& first = Open(path);
    EditorDocument& doc = Doc();
    // A second view is made from the document's template and attached to the same document.
    std::unique_ptr<ui::View> made = doc.Template()->CreateView();
    made->Attach(&doc);
    auto& second = dynamic_cast<EditorView&>(*made);
    app_->MainFrame()->AddView(std::move(made));
    // Both views return the same data pointer, so they show one text rather than two copies.
    EXPECT_EQ(second.Text().data(), first.Text().data());  // one text, no copy

    // Offset 8 is right after "object A", where the comment goes.
    first.SetCaret(8);
    first.Insert(" -- a");
    EXPECT_EQ(second.Text(), "object A -- a\r\nend;\r\n");
    second.SetCaret(second.Size());
    second.Insert("-- b\r\n");
    EXPECT_EQ(first.Text(), "object A -- a\r\nend;\r\n-- b\r\n");
    EXPECT_TRUE(doc.IsModified());
    // Undo in the first view takes back the edit made in the second, so both share one history.
    first.Undo();  // one undo history for both
    EXPECT_EQ(second.Text(), "object A -- a\r\nend;\r\n");
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_EQ(TempDir::Read(path), "object A -- a\r\nend;\r\n");
}

// A drop inserts what paste inserts: all of it, past 64 KB and past a NUL.
TEST_F(EditorsTest, DroppedTextIsInsertedWholeAsPasteInsertsIt) {
    QString big;
    // 7000 lines of eleven characters each, "line" plus a blank, a number padded to four and CRLF,
    // make 77000 characters, past 64 KB.
    for (int i = 0; i < 7000; ++i) big += QStringLiteral("line %1\r\n").arg(i, 4);
    // The second text is eight characters with a NUL between q and r; the explicit length keeps
    // what follows the NUL.
    const QString texts[] = {big, QString::fromLatin1("p\r\nq\0r\ns", 8)};
    int n = 0;
    for (const QString& dropped : texts) {
        const std::string name = std::to_string(++n) + ".tem";
        EditorView& pasted = Open(box_.dir().Write("paste" + name, "ab\n"));
        QGuiApplication::clipboard()->setText(dropped);
        pasted.SetCaret(0);
        // Paste into a separate file gives the bytes that the drop must match.
        app_->Dispatch(ui::kIdEditPaste);
        const std::string byPaste = pasted.Bytes();

        EditorView& v = Open(box_.dir().Write("drop" + name, "ab\n"));
        QMimeData text;
        text.setText(dropped);
        // As another window's drag arrives: enter, move, drop.
        QWidget* target = v.Editor()->viewport();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(0, 0), offered, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(QPoint(0, 0), offered, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // The move must be accepted, or the drop would not be delivered.
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(0, 0), offered, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // A drop from another window is taken as a copy, although a move is offered too.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        EXPECT_EQ(v.Bytes(), byPaste);
        // The CRs of the dropped text do not reach the bytes: for the second text, 8 characters
        // minus 2 CRs plus the 3 bytes of "ab\n" give 9.
        EXPECT_EQ(v.Bytes().size(), static_cast<size_t>(dropped.size() - dropped.count('\r') + 3));
        EXPECT_TRUE(Doc().IsModified());
        v.Undo();  // one step
        EXPECT_EQ(v.Bytes(), "ab\n");
    }
    EditorView& v = Open(box_.dir().Write("t.tem", "ab\n"));
    QMimeData none;
    none.setData(QStringLiteral("application/octet-stream"), "x");
    // Data with no text format is refused.
    EXPECT_FALSE(v.DropText(none, QPoint(0, 0)));
}

// The keys that paste, copy and cut take the clipboard's bytes whole, as the
// menu does: a NUL ends nothing and stays a NUL.
TEST_F(EditorsTest, PasteCutAndCopyByKeyAndMenuKeepEveryByte) {
    // Sends a key press and its release to the widget.
    auto press = [](QWidget* w, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &up);
    };
    // Puts raw bytes on the clipboard as text/plain; the clipboard takes ownership of the object
    // it is given.
    auto setClipboard = [](const std::string& bytes) {
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain"),
                      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        QGuiApplication::clipboard()->setMimeData(mime);
    };
    // Refreshes the frame's command state before triggering, so the action is enabled as the menu
    // would show it.
    auto menu = [this](int id) {
        app_->MainFrame()->UpdateCommandUi();
        app_->MainFrame()->Action(id)->trigger();
    };
    struct Way {
        const char* name;
        int key;  // 0: the Edit menu's item
        Qt::KeyboardModifiers mods;
    };
    // 39 bytes with a NUL: "-- before NUL" is 13, NUL 14, "after NUL" 23, CRLF 25, "-- tail line"
    // 37, CRLF 39.
    const std::string pasted("-- before NUL\0after NUL\r\n-- tail line\r\n", 39);
    for (const Way& way :
         {Way{"ctrlv", Qt::Key_V, Qt::ControlModifier},
          Way{"shiftinsert", Qt::Key_Insert, Qt::ShiftModifier}, Way{"menu", 0, Qt::NoModifier}}) {
        SCOPED_TRACE(way.name);
        const std::string path = box_.dir().Write(std::string(way.name) + ".dsm", "-- drop here");
        EditorView& v = Open(path);
        setClipboard(pasted);
        v.Editor()->setFocus();
        // Ctrl+End puts the caret after the file's twelve bytes, so the paste appends and the file
        // grows to 51 bytes.
        press(v.Editor(), Qt::Key_End, Qt::ControlModifier);
        if (way.key)
            press(v.Editor(), way.key, way.mods);
        else
            menu(ui::kIdEditPaste);
        app_->Dispatch(ui::kIdFileSave);
        EXPECT_EQ(TempDir::Read(path), "-- drop here" + pasted);
        EXPECT_EQ(TempDir::Read(path).size(), 51u);
    }

    // A line cut and pasted back leaves the file as it was, in UTF-8 and in Latin-1.
    for (const std::string& line : {std::string("b\0c\r\n", 5), std::string("\xE9\0z\r\n", 5)}) {
        const std::string bytes = "a\r\n" + line + "d\r\n";
        const std::string path = box_.dir().Write("cut.dsm", bytes);
        EditorView& v = Open(path);
        v.Editor()->setFocus();
        struct Cut {
            int cutKey;
            Qt::KeyboardModifiers cutMods;
            int copyKey;
            Qt::KeyboardModifiers copyMods;
        };
        for (const Cut& c :
             {Cut{Qt::Key_X, Qt::ControlModifier, Qt::Key_C, Qt::ControlModifier},
              Cut{Qt::Key_Delete, Qt::ShiftModifier, Qt::Key_Insert, Qt::ControlModifier}}) {
            // The clipboard is reset before the copy and before the cut, so a stale clipboard
            // cannot pass the checks.
            setClipboard("other");
            // Offsets 3 to 8 select the second line whole: "a\r\n" takes the first three bytes.
            v.SetSelection(3, 8);
            press(v.Editor(), c.copyKey, c.copyMods);
            EXPECT_EQ(v.BytesOf(QGuiApplication::clipboard()->text()), line);
            EXPECT_EQ(v.Bytes(), bytes);
            setClipboard("other");
            press(v.Editor(), c.cutKey, c.cutMods);
            EXPECT_EQ(v.Bytes(), "a\r\nd\r\n");
            EXPECT_EQ(v.BytesOf(QGuiApplication::clipboard()->text()), line);
            // After the cut the caret is at offset 3, so Ctrl+V puts the line back where it was.
            press(v.Editor(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(v.Bytes(), bytes);
        }
        v.SetSelection(3, 8);
        menu(ui::kIdEditCut);
        // Cut once and paste twice from the menu: the line appears twice in the saved file.
        menu(ui::kIdEditPaste);
        menu(ui::kIdEditPaste);
        app_->Dispatch(ui::kIdFileSave);
        EXPECT_EQ(TempDir::Read(path), "a\r\n" + line + line + "d\r\n");
        app_->Dispatch(ui::kIdFileClose);
    }
}

// The formatter keeps a NUL where it stands, and the text after it: between
// objects, in a comment, inside a string.
TEST_F(EditorsTest, TheFormatterKeepsANulAndEverythingAfterIt) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string formatted;
    };
    // Each case is a model with a NUL and the formatter's expected output; every output starts
    // with an empty line and keeps the NUL and all that follows.
    const Case cases[] = {
        {"object A\r\n    x : int;\r\nend;\r\n\0\r\nobject B\r\n    y : int;\r\nend;\r\n"s,
         "\r\nobject A\r\n    x : int ;\r\nend ;\r\n\0 \r\nobject B\r\n    y : int ;\r\nend ;\r\n"s},
        {"object A -- a \0 note\r\n x : int; end;\r\nobject B end;\r\n"s,
         "\r\nobject A    -- a \0 note\r\n    x : int ;\r\nend ;\r\n\r\nobject B\r\nend ;\r\n"s},
        {"object A\r\n x : int [ c = \"a\0b\" ]; end;\r\nobject B end;\r\n"s,
         "\r\nobject A\r\n    x : int [ c = \"a\0b\" ] ;\r\nend ;\r\n\r\nobject B\r\nend ;\r\n"s},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = box_.dir().Write("nul" + std::to_string(++n) + ".dsm", c.text);
        Open(path);
        // Opening each file reports the NUL first.
        EXPECT_NE(LastMessage().find("NUL"), std::string::npos) << LastMessage();
        const size_t asked = host_.prompts.size();
        app_->Dispatch(kIdFormatDsm);
        // The formatter asks nothing when a NUL can be kept.
        EXPECT_EQ(host_.prompts.size(), asked);
        app_->Dispatch(ui::kIdFileSave);
        const std::string saved = TempDir::Read(path);
        EXPECT_EQ(saved, c.formatted) << ::testing::PrintToString(saved);
        // Undo brings back the unformatted text exactly.
        View().Undo();
        EXPECT_EQ(View().Bytes(), c.text);
    }

    // A text that leaves the NUL no byte to travel as is refused with a box, unchanged.
    std::string every = "object A end; -- \0"s;
    // The NUL plus every control byte from 1 to 0x1F and 0x7F, so the formatter has no byte left
    // to carry the NUL.
    for (int b = 1; b < 0x20; ++b) every += static_cast<char>(b);
    every += "\x7F\r\n";
    const std::string path = box_.dir().Write("every.dsm", every);
    Open(path);
    app_->Dispatch(kIdFormatDsm);
    EXPECT_EQ(LastMessage(), "The DSM text formatter cannot format " + path +
                                 ": the text holds a NUL byte and every other control "
                                 "character. The text is left as it is.");
    EXPECT_EQ(View().Bytes(), every);
    // Refused: the text is the same, and the document is not marked modified.
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(EditorsTest, ModelAndTemplateMenusCarryTheirCommandsAndKeys) {
    Open(box_.dir().Write("m.dsm", "object A end;\n"));
    CMainFrame& frame = *app_->MainFrame();
    // The model window's menu bar.
    EXPECT_EQ(frame.MenuTitles(), "&File|&Edit|&View|&Insert|&Run|&Options|&Tools|&Window|&Help");
    struct Key {
        int id;
        const char* key;
    } keys[] = {{ui::kIdEditFind, "Ctrl+F"},
                {ui::kIdEditReplace, "Alt+F3"},
                {kIdModelViewF3, "F3"},
                {kIdAdvancedFind, "F2"},
                {kIdAdvancedReplace, "Alt+F2"},
                {kIdReload, "F5"},
                {kIdIndent, "F7"},
                {kIdUndent, "F8"},
                {kIdRefreshColoring, "F9"},
                {kIdFormatDsm, "Ctrl+Alt+F"},
                {kIdGenerateCode, "Ctrl+G"},
                {ui::kIdEditSelectAll, "Ctrl+A"}};
    // Each command's action must carry its key among its shortcuts.
    for (const Key& k : keys)
        EXPECT_TRUE(frame.Action(k.id)->shortcuts().contains(QKeySequence(QString(k.key)))) << k.id;
    EXPECT_TRUE(app_->IsEnabled(kIdCheckDsmSyntax));
    EXPECT_TRUE(app_->IsEnabled(kIdReload));
    EXPECT_FALSE(app_->IsEnabled(kIdSetActiveTemplate));
    std::string found;
    // Every menu's item texts are collected into one string, each followed by '|', to search for
    // whole items.
    for (QMenu* m : frame.findChildren<QMenu*>())
        for (QAction* a : m->actions()) found += a->text().toStdString() + "|";
    for (const char* text : {"Reloa&d\tF5", "&DSM Correctness", "&Model-Template Compatibility",
                             "DSM &Text Formatter\tCTRL+ALT+F", "Ad&vanced find...\tF2",
                             "&UML 1.2 XMI File...", "&Object syntax", "Apply &Wrapper", "&Block",
                             "&If", "Ad&vanced find..", "&Code Generator..."})
        EXPECT_NE(found.find(std::string(text) + "|"), std::string::npos) << text;

    EditorView& tv = Open(box_.dir().Write("t.tem", "a\n"));
    // The template window has different menus: Add instead of Insert, and Run after Options.
    EXPECT_EQ(frame.MenuTitles(), "&File|&Edit|&View|Add|&Options|Run|&Tools|&Window|&Help");
    EXPECT_FALSE(app_->IsEnabled(kIdReload));
    // The selection is the single 'a' that the statement wraps.
    tv.Select({0, 1});
    // "&Block" of Apply Wrapper runs the same statement as "&If" of Add.
    for (QMenu* m : frame.findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text() == QStringLiteral("&Block")) {
                a->trigger();
                break;
            }
    // The wrapped line is indented by four spaces, and the added lines end in LF like the file.
    EXPECT_EQ(tv.Bytes(), ".if CONDITION\n    a\n.end\n\n");
}

TEST_F(EditorsTest, PrintingGoesThroughThePrintDialog) {
    Open(box_.dir().Write("m.dsm", "object A end;\n"));
    std::string pdf = box_.dir() / "m.pdf";
    // The print dialog is answered with PDF output into a file, so the print can be checked on
    // disk.
    host_.AnswerDialog([pdf](QDialog& d) {
        auto& print = dynamic_cast<QPrintDialog&>(d);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(QString::fromStdString(pdf));
        return static_cast<int>(QDialog::Accepted);
    });
    app_->Dispatch(ui::kIdFilePrint);
    EXPECT_EQ(host_.prompts.back().dialogClass, "PrintDialog");
    // The PDF begins with its signature bytes.
    EXPECT_EQ(TempDir::Read(pdf).substr(0, 5), "%PDF-");
    app_->Dispatch(ui::kIdFilePrintPreview);  // rejected by the script
    EXPECT_EQ(host_.prompts.back().dialogClass, "PrintPreviewDialog");
}

TEST_F(EditorsTest, PrintSetupSetsThePageOfPrintAndPreviewForTheSession) {
    Open(box_.dir().Write("m.dsm", "object A end;\n"));
    ASSERT_TRUE(app_->IsEnabled(ui::kIdFilePrintSetup));
    // Until it is set, the printer's paper with 0.75-inch margins.
    const QMarginsF inch(0.75, 0.75, 0.75, 0.75);
    // Gets the page layout from whichever of the three dialogs is shown.
    auto pageOf = [](QDialog& d) {
        if (auto* setup = dynamic_cast<QPageSetupDialog*>(&d))
            return setup->printer()->pageLayout();
        if (auto* print = dynamic_cast<QPrintDialog*>(&d)) return print->printer()->pageLayout();
        return dynamic_cast<QPrintPreviewDialog&>(d).printer()->pageLayout();
    };
    // The first dialog is the page setup, shown with the default page; it sets A5, landscape and
    // margins of 10, 20, 30 and 40 millimetres.
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(pageOf(d).margins(QPageLayout::Inch), inch);
        EXPECT_EQ(pageOf(d).orientation(), QPageLayout::Portrait);
        QPrinter* printer = static_cast<QPageSetupDialog&>(d).printer();
        printer->setPageSize(QPageSize(QPageSize::A5));
        printer->setPageOrientation(QPageLayout::Landscape);
        printer->setPageMargins(QMarginsF(10, 20, 30, 40), QPageLayout::Millimeter);
        return int(QDialog::Accepted);
    });
    app_->Dispatch(ui::kIdFilePrintSetup);
    EXPECT_EQ(host_.prompts.back().dialogClass, "PageSetupDialog");
    // The setup dialog is shown with an owner window.
    EXPECT_TRUE(host_.prompts.back().hadOwner);

    // Checks that a dialog starts from the page set above.
    auto isSetPage = [&](QDialog& d) {
        const QPageLayout page = pageOf(d);
        EXPECT_EQ(page.pageSize().id(), QPageSize::A5) << d.objectName().toStdString();
        EXPECT_EQ(page.orientation(), QPageLayout::Landscape);
        EXPECT_EQ(page.margins(QPageLayout::Millimeter), QMarginsF(10, 20, 30, 40));
    };
    // Cancel keeps the page set before; Print and Print Preview start from it.
    host_.AnswerDialog([&](QDialog& d) {
        isSetPage(d);
        static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Rejected);
    });
    app_->Dispatch(ui::kIdFilePrintSetup);
    const std::string pdf = box_.dir() / "m.pdf";
    host_.AnswerDialog([&](QDialog& d) {
        isSetPage(d);
        auto& print = dynamic_cast<QPrintDialog&>(d);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(QString::fromStdString(pdf));
        return int(QDialog::Accepted);
    });
    app_->Dispatch(ui::kIdFilePrint);
    host_.AnswerDialog([&](QDialog& d) {
        isSetPage(d);
        return int(QDialog::Rejected);
    });
    app_->Dispatch(ui::kIdFilePrintPreview);
    EXPECT_EQ(host_.prompts.back().dialogClass, "PrintPreviewDialog");
    // A5 across: 595 by 420 points.
    const std::string bytes = TempDir::Read(pdf);
    EXPECT_NE(bytes.find("/MediaBox [0 0 595.000000 420.000000]"), std::string::npos);

    // The File menu, to look at.
    QMenu* file = nullptr;
    // Finds the File menu among the menu bar's actions.
    for (QAction* menu : app_->MainFrame()->menuBar()->actions())
        if (menu->text() == QStringLiteral("&File")) file = menu->menu();
    ASSERT_NE(file, nullptr);
    // The frame is shown and the menu opened, so a screenshot can be taken.
    app_->MainFrame()->show();
    file->popup(app_->MainFrame()->mapToGlobal(QPoint(10, 30)));
    QApplication::processEvents();
    wbtest::Shoot(*file, "menu_file_print_setup");
    file->hide();
}

}  // namespace

namespace {

TEST_F(EditorsTest, TheFormatterIsOneUndoStep) {
    const std::string saved = "object   A\r\n n:int;\r\nend;\r\n";
    std::string model = box_.dir().Write("f.dsm", saved);
    Open(model);
    // The formatter changes the text, so the saved text and the formatted one differ.
    app_->Dispatch(kIdFormatDsm);
    const std::string formatted(View().Text());
    ASSERT_NE(formatted, saved);
    EXPECT_TRUE(Doc().IsModified());
    ASSERT_TRUE(app_->IsEnabled(ui::kIdEditUndo));
    app_->Dispatch(ui::kIdEditUndo);
    EXPECT_EQ(View().Text(), saved);
    // Undo returns to the saved text, which clears the modified flag; Redo sets it again.
    EXPECT_FALSE(Doc().IsModified());
    app_->Dispatch(ui::kIdEditRedo);
    EXPECT_EQ(View().Text(), formatted);
    EXPECT_TRUE(Doc().IsModified());
}

// Like Save, the checks and Generate Code ask for a name for a model never
// saved, and go on with the saved file; Cancel stops them without a word.
TEST_F(EditorsTest, ChecksOfANeverSavedModelOfferSaveAs) {
    const std::string tem = box_.dir().Write("t.tem", ":<obj.uid>\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", box_.dir().Mkdir("out").c_str());
    // For each command: the Save As name, and the expected message. "a" has no extension and gets
    // ".dsm"; an empty message is not checked.
    struct Case {
        int command;
        const char* file;
        const char* said;
    } cases[] = {
        {kIdCheckDsmSyntax, "a", "The DSM Syntax is correct"},
        {kIdCheckCharacteristics, "b.dsm",
         "Characteristics defined in the model, but not\r\nused in the active template:\r\n"
         "    obj.color\r\n"},
        {kIdGenerateCode, "c.dsm", ""},
    };
    for (const Case& c : cases) {
        host_.AnswerList(0);
        // Each case starts from a new model, never saved, with one object with a color.
        app_->Dispatch(ui::kIdFileNew);
        View().MoveCaretToEnd();
        View().Insert("object A end [color=\"red\"];\r\n");
        const size_t before = host_.prompts.size();
        // The Save As question is cancelled: the command stops after one prompt and the model
        // still has no path.
        host_.AnswerFile(std::nullopt);
        app_->Dispatch(c.command);
        ASSERT_EQ(host_.prompts.size(), before + 1) << c.file;
        EXPECT_EQ(host_.prompts.back().kind, Kind::SaveFile);
        EXPECT_TRUE(Doc().Path().empty());

        // The second time the name is given; the model is saved there and the command runs on the
        // saved file.
        host_.AnswerFile(box_.dir() / c.file);
        app_->Dispatch(c.command);
        EXPECT_EQ(host_.prompts[before + 1].kind, Kind::SaveFile) << c.file;
        EXPECT_FALSE(Doc().IsModified()) << c.file;
        std::string path = box_.dir() / c.file;
        // A name without ".dsm" gets it added, as the saved path shows.
        if (path.find(".dsm") == std::string::npos) path += ".dsm";
        EXPECT_EQ(Doc().Path(), path);
        EXPECT_EQ(TempDir::Read(path),
                  "-- New DSM Title\r\n-- New DSM Description\r\n\r\n"
                  "object A end [color=\"red\"];\r\n");
        // The compatibility check finds obj.color unused by the template, which only writes the
        // uid.
        if (*c.said) {
            EXPECT_EQ(LastMessage(), c.said) << c.file;
        }
        EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("ok")) << c.file;
        app_->Dispatch(ui::kIdFileClose);
    }
}

// One log window at a time: each run takes over the last one's, and a run
// that logs no file leaves none.
TEST_F(EditorsTest, GenerationsShareOneLogWindowAndAnEmptyOneGoes) {
    // The template writes one file per object, named after it.
    const std::string tem = box_.dir().Write("t.tem", ".each_object\n.file <obj.name>.txt\n.end\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", box_.dir().Mkdir("out").c_str());
    theVarMgr().SetVar("ShowFileNames", "true");
    theVarMgr().SetVar("ShowGenSummary", "false");
    // Counts the visible log windows after pending events run, so a closed one is not counted.
    auto logs = [this] {
        int shown = 0;
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->isVisible() && dynamic_cast<DlgFileGenerationLog*>(w) != nullptr;
        return shown;
    };
    // Two objects give a log with two files.
    Open(box_.dir().Write("two.dsm", "object A end;\r\nobject B end;\r\n"));
    app_->Dispatch(kIdGenerateCode);
    DlgFileGenerationLog* log = app_->MainFrame()->GenerationLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->Count(), 2);
    Open(box_.dir().Write("one.dsm", "object C end;\r\n"));
    app_->Dispatch(kIdGenerateCode);
    // The second run reuses the same log window; it now lists only C.txt.
    EXPECT_EQ(app_->MainFrame()->GenerationLog(), log);
    EXPECT_EQ(log->Count(), 1);
    EXPECT_EQ(log->FileAt(0), box_.dir() / "out/C.txt");
    EXPECT_EQ(logs(), 1);

    // A model that fails to compile logs no file, so the log window goes and none is left.
    Open(box_.dir().Write("bad.dsm", "object D\r\n  m : ;\r\nend;\r\n"));
    app_->Dispatch(kIdGenerateCode);
    EXPECT_EQ(app_->MainFrame()->GenerationLog(), nullptr);
    EXPECT_EQ(logs(), 0);
}

}  // namespace

// Ctrl+G into a folder whose journal the run does not trust: the workbench says which
// journal and why, writes no output there, leaves the journal as it was, and neither reads
// nor writes anything outside the folder, as vexob does.
TEST_F(EditorsTest, GenerateIntoAFolderWithAnUntrustedJournalWritesNothingAndSaysWhy) {
    // Each prepared journal is tried in its own temporary folder; cases that do not apply here are
    // skipped.
    for (const crafted::Journal& c : crafted::Journals()) {
        SCOPED_TRACE(c.what);
        if (!crafted::Applies(c)) continue;
        TempDir t;
        const std::string model = t.Write("m.dsm", "object A end;\r\n");
        // Two files: a.txt with a hand-written section and b.txt plain, so the refusal covers the
        // first file.
        const std::string tem = t.Write("t.tem",
                                        ".file a.txt\n:// BEGIN-UID. a\n"
                                        ":<literal.a|default>\n:// END-UID. a\n"
                                        ".file b.txt\n:b\n");
        // Lays the journal case into the folder before the run.
        crafted::Lay(t, c);
        theVarMgr().SetVar("CGenTemplate", tem.c_str());
        theVarMgr().SetVar("CGenOutdir", (t / "out").c_str());
        Open(model);
        // A snapshot of the whole folder, to show the run changed nothing inside it.
        const std::string before = crafted::Snapshot(t.path());
        const size_t first = host_.prompts.size();
        // OK to the journal's message, so that the next, the first file's, shows too.
        host_.AnswerMessage(ui::kAnswerOk);
        app_->Dispatch(kIdGenerateCode);
        std::string said;
        // All prompts of this run are joined, so both messages can be found in any order.
        for (size_t i = first; i < host_.prompts.size(); ++i) said += host_.prompts[i].text + "\n";
        EXPECT_NE(said.find(crafted::UntrustedText(t, c)), std::string::npos) << said;
        EXPECT_NE(said.find(crafted::RefusedFileText(t, "a.txt")), std::string::npos) << said;
        // The folder is the same after the run as before it.
        EXPECT_EQ(crafted::Snapshot(t.path()), before) << said;
        app_->Dispatch(ui::kIdFileClose);
    }
}
