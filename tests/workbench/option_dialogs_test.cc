// The code-generation option dialogs through their real windows: initial
// values, the buttons that set variables at once, and shortcut generation.

#include "workbench/option_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "platform/os_dir.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "tests/workbench/support/controls.h"
#include "workbench/command_ids.h"
#include "workbench/editor_views.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using wbtest::Click;
using wbtest::Control;
using Kind = ui::ScriptedUiHost::Kind;

// Reads a variable as the dialogs left it in the application's variable manager, so a test can
// check what a button did without going through the settings file.
std::string Var(const char* name) { return theVarMgr().GetVar(name); }

// Finds a line edit in the dialog by its object name through wbtest::Control and returns its text
// as a std::string, ready to compare with a variable.
std::string EditText(QDialog& d, const char* id) {
    return Control<QLineEdit>(d, id)->text().toStdString();
}
bool Checked(QDialog& d, const char* id) { return Control<QCheckBox>(d, id)->isChecked(); }

// Starts the application before each test with the variable names these tests read and write;
// box_, host_, shell_ and app_ come from the AppTest fixture.
class OptionDialogsTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp({"ModelName", "ProjName", "CGenTemplate", "CGenOutdir", "ShowFileNames",
                  "ShowGenSummary", "StripReturns", "TraceTemLines", "out.path"});
    }
};

// The script clicks buttons and then cancels. Afterwards the variables written by the two choosers
// have changed, the checkbox variables keep their exact spelling, out.path (seeded as /old) is
// expected to be empty, and the settings file is unchanged byte for byte.
TEST_F(OptionDialogsTest, AdvancedOptionsButtonsSetTheirVariablesEvenWhenCancelled) {
    theVarMgr().SetVar("ShowFileNames", "TRUE");
    theVarMgr().SetVar("TraceTemLines", "true");
    theVarMgr().SetVar("TemSearchPath", "/a;/b");
    theVarMgr().SetVar("out.path", "/old");
    // Taken before the dialog runs, so the last check can show that a cancelled dialog leaves the
    // settings file as it was.
    const std::string settings = box_.ReadSettings();
    // Read before the dialog opens, because the click on 116 must put exactly these two values
    // into 112 and 110.
    const std::string defaultsTem = Var("CGenTemplateDefault");
    const std::string defaultsOut = Var("CGenOutdirDefault");
    // The lambda stands in for the user while the modal dialog is open, and its return value
    // becomes the dialog's result. Rejected here acts as Cancel.
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Code Generation Options...");
        EXPECT_FALSE(Checked(d, "115"));  // only "true" counts
        EXPECT_TRUE(Checked(d, "168"));
        EXPECT_EQ(EditText(d, "156"), "/a;/b");
        // After the click on 116 the template and output fields hold the defaults, 115 and 120 are
        // checked, 117 and 168 are not, and the search path in 156 is left alone.
        Click(d, "116");
        EXPECT_EQ(EditText(d, "112"), defaultsTem);
        EXPECT_EQ(EditText(d, "110"), defaultsOut);
        EXPECT_TRUE(Checked(d, "115") && Checked(d, "120"));
        EXPECT_FALSE(Checked(d, "117") || Checked(d, "168"));
        EXPECT_EQ(EditText(d, "156"), "/a;/b");

        // The answer is queued before the click, because the chooser opened by 114 takes its reply
        // from the host while the click is still running.
        host_.AnswerFile("/tems/chosen.tem");
        Click(d, "114");
        EXPECT_EQ(EditText(d, "112"), "/tems/chosen.tem");
        host_.AnswerFolder("/out/chosen");
        Click(d, "118");
        EXPECT_EQ(EditText(d, "110"), "/out/chosen");
        // Even though the dialog is rejected, the values the two choosers wrote stay in effect, as
        // the checks after Dispatch show.
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdAdvancedOptions);
    // The template chooser is second from last because the folder chooser opened by 118 came after
    // it; prompts keeps them in the order they were shown.
    const auto& chooser = host_.prompts[host_.prompts.size() - 2];
    EXPECT_EQ(chooser.caption, "Select Codegen Template File...");
    EXPECT_EQ(chooser.file.fileName, "*.tem");
    EXPECT_EQ(chooser.file.defaultExt, "tem");
    // The filter is a list of description and pattern pairs, each separated by '|', with '||' at
    // the end.
    EXPECT_EQ(chooser.file.filter, "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||");
    EXPECT_EQ(host_.prompts.back().kind, Kind::Folder);
    EXPECT_EQ(Var("CGenTemplate"), "/tems/chosen.tem");
    EXPECT_EQ(Var("CGenOutdir"), "/out/chosen");
    EXPECT_EQ(Var("out.path"), "");
    // The original spellings survive, so the checkbox states changed by the click on 116 were
    // never written back when the dialog was cancelled.
    EXPECT_EQ(Var("ShowFileNames"), "TRUE");
    EXPECT_EQ(Var("TraceTemLines"), "true");
    EXPECT_EQ(box_.ReadSettings(), settings);
}

// The description is looked up beside the template under the same stem, Gen, even though the
// template's extension is the upper-case .TEM. With no such file the user gets a message and
// nothing is launched.
TEST_F(OptionDialogsTest, ViewTemplateInfoOpensTheDescriptionOrSaysWhatIsMissing) {
    const std::string tem = box_.dir().Write("T/Gen.TEM", "# Gen\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    host_.AnswerDialog([](QDialog& d) {
        Click(d, "126");
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdAdvancedOptions);
    // The two lines of the message are joined by CR LF, and the template's full path is quoted at
    // the end.
    EXPECT_EQ(LastMessage(),
              "Need corresponding .htm, .hlp, .doc or .rtf file to\r\ndescribe '" + tem + "'");
    // shell_.started records each command the application launched, so an empty list means nothing
    // was opened.
    EXPECT_TRUE(shell_.started.empty());

    // Written only now, so the second run differs from the first by this one file, and this time
    // 126 launches it.
    const std::string doc = box_.dir().Write("T/Gen.doc", "d");
    host_.AnswerDialog([](QDialog& d) {
        Click(d, "126");
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdAdvancedOptions);
    ASSERT_EQ(shell_.started.size(), 1u);
    // The description is handed to xdg-open as a single argument: its full path.
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", doc}));
}

// NoJavaKeywords set to lower-case true shows as 145 checked. Checking 144 and accepting then
// writes NoAdaKeywords as true.
TEST_F(OptionDialogsTest, InputOptionsAndToolsShowTheirValues) {
    theVarMgr().SetVar("NoJavaKeywords", "true");
    host_.AnswerDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Select DSM Input Options...");
        EXPECT_TRUE(Checked(d, "145"));
        EXPECT_FALSE(Checked(d, "144") || Checked(d, "143"));
        Control<QCheckBox>(d, "144")->setChecked(true);
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdDsmInputOptions);
    EXPECT_EQ(Var("NoAdaKeywords"), "true");

    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Specify Editor Tools ...");
        // Queued before the click on 169, whose file chooser takes this reply; accepting the
        // dialog then stores it in Editor.
        host_.AnswerFile("/usr/bin/gedit");
        Click(d, "169");
        EXPECT_EQ(EditText(d, "160"), "/usr/bin/gedit");
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdExternalEditor);
    const auto& chooser = host_.prompts.back();
    EXPECT_EQ(chooser.caption, "Select File Viewing Editor...");
    EXPECT_EQ(chooser.file.fileName, "*.exe");
    // Unlike the template chooser, this one has "*" as its default extension.
    EXPECT_EQ(chooser.file.defaultExt, "*");
    EXPECT_EQ(chooser.file.filter, "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
    EXPECT_EQ(Var("Editor"), "/usr/bin/gedit");
}

TEST_F(OptionDialogsTest, ShortcutGenerationCompilesAndGeneratesWithTheCurrentChoices) {
    const std::string model = box_.dir().Write("m/m.dsm", "object A end;\n");
    const std::string tem = box_.dir().Write("t/t.tem", ".file out.txt\n:hello\n");
    const std::string out = box_.dir().Mkdir("out");
    // Both are set to false, and the run is expected to end with no message at all.
    theVarMgr().SetVar("ShowFileNames", "false");
    theVarMgr().SetVar("ShowGenSummary", "false");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    // Empty, so the output folder has to come from the nested options dialog opened by 164.
    theVarMgr().SetVar("CGenOutdir", "");
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Shortcut Code Generation");
        EXPECT_EQ(d.findChild<QPushButton*>("1"), nullptr);  // no OK
        for (const char* id : {"167", "170", "171"})
            EXPECT_TRUE(Control<QLineEdit>(d, id)->isReadOnly());
        EXPECT_EQ(EditText(d, "170"), tem);
        // Nothing happens while the model is not chosen.
        const size_t prompts = host_.prompts.size();
        Click(d, "163");
        EXPECT_EQ(host_.prompts.size(), prompts);

        host_.AnswerFile(model);
        // Choosing the model writes ModelName at once, while the shortcut dialog is still open.
        Click(d, "165");
        EXPECT_EQ(EditText(d, "167"), model);
        EXPECT_EQ(Var("ModelName"), model);
        EXPECT_EQ(host_.prompts.back().caption, "Select Object Model...");

        // This second answer is queued from inside the first one. It serves the full options
        // dialog that 164 opens on top of the shortcut dialog, and the folder typed into its 110
        // shows up in 171 once that dialog is accepted.
        host_.AnswerDialog([&](QDialog& opts) {
            EXPECT_EQ(opts.objectName().toStdString(), "DlgAllCodegenOpts");
            Control<QLineEdit>(opts, "110")->setText(QString::fromStdString(out));
            return int(QDialog::Accepted);
        });
        Click(d, "164");
        EXPECT_EQ(EditText(d, "171"), out);

        Click(d, "163");
        // The template's .file line names out.txt, and its ':hello' line produces hello ended by
        // CR LF.
        EXPECT_EQ(TempDir::Read(out + "/out.txt"), "hello\r\n");
        // Removed so that the next click can only pass by writing the file again.
        std::filesystem::remove(out + "/out.txt");
        Click(d, "163");  // the dialog stays, and generates again
        EXPECT_TRUE(std::filesystem::exists(out + "/out.txt"));
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdShortcutGeneration);
    // The model was compiled on the way to generation, and the run ended with no message box.
    EXPECT_EQ(Var("CompileStatus"), "ok");
    EXPECT_EQ(MessageCount(), 0u);
}

// The dialog generates from the files: open editors with unsaved edits of the model
// and the template ask first, as Code Generation does; Cancel generates nothing.
TEST_F(OptionDialogsTest, ShortcutGenerationAsksToSaveAnEditedModelAndTemplate) {
    const std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    const std::string tem = box_.dir().Write("t.tem", ".file out.txt\n:x\n");
    const std::string out = box_.dir().Mkdir("out");
    theVarMgr().SetVar("ModelName", model.c_str());
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", out.c_str());
    theVarMgr().SetVar("ShowGenSummary", "false");
    // The template is opened first and the model second. Each gets a line inserted at its start,
    // which leaves two unsaved editors.
    for (const std::string& file : {tem, model}) {
        ASSERT_NE(app_->OpenDocumentFile(file), nullptr);
        auto* view = dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView());
        ASSERT_NE(view, nullptr);
        view->Insert(file == tem ? "# y\n" : "-- y\n");
    }
    // The answers are used in order. Cancel goes to the first question about the model, so the
    // first click generates nothing; the second click saves the model and then the template.
    host_.AnswerMessage(ui::kAnswerCancel);
    host_.AnswerMessage(ui::kAnswerOk);
    host_.AnswerMessage(ui::kAnswerOk);
    host_.AnswerDialog([&](QDialog& d) {
        Click(d, "163");
        // Cancelling the save question also stops the generation.
        EXPECT_FALSE(std::filesystem::exists(out + "/out.txt"));
        Click(d, "163");
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdShortcutGeneration);
    std::vector<std::string> asked;
    for (const auto& p : host_.prompts)
        if (p.kind == ui::ScriptedUiHost::Kind::Message) asked.push_back(p.text);
    const std::string askModel =
        "You are generating code from an\r\nunsaved object model.  Save it and continue?";
    EXPECT_EQ(asked, (std::vector<std::string>{
                         askModel, askModel,
                         "You are generating code from an\r\nunsaved template.  Save it and "
                         "continue?"}));
    // Each saved file starts with its inserted line, and only after both are saved is x generated.
    EXPECT_EQ(TempDir::Read(model), "-- y\nobject A end;\n");
    EXPECT_EQ(TempDir::Read(tem), "# y\n.file out.txt\n:x\n");
    EXPECT_EQ(TempDir::Read(out + "/out.txt"), "x\r\n");
}

TEST_F(OptionDialogsTest, ShortcutGenerationWritesNothingWhenTheFolderCannotBeMade) {
    theVarMgr().SetVar("ModelName", box_.dir().Write("m.dsm", "object A end;\n").c_str());
    theVarMgr().SetVar("CGenTemplate", box_.dir().Write("t.tem", ".file out.txt\n:x\n").c_str());
    // An empty file named blocker stands where a folder would have to be, so blocker/out cannot be
    // created.
    box_.dir().Write("blocker", "");
    const std::string outdir = box_.dir() / "blocker/out";
    theVarMgr().SetVar("CGenOutdir", outdir.c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    const std::string started = box_.dir().Mkdir("started");
    // The working directory is an empty folder, so anything written relative to it would show up
    // in the last check.
    os::SetCwd(started);
    host_.AnswerDialog([&](QDialog& d) {
        Click(d, "163");
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdShortcutGeneration);
    // Although ShowGenSummary is true, the failure is the only message shown.
    EXPECT_EQ(MessageCount(), 1u);
    EXPECT_EQ(LastMessage(), "The output directory '" + outdir + "' cannot be created.");
    EXPECT_TRUE(std::filesystem::is_empty(started));
}

// With no output folder set a generation writes into its model's folder, never
// the program's, and says so; a folder set is used as it stands.
TEST_F(OptionDialogsTest, WithNoOutputFolderSetAGenerationWritesIntoItsModelsFolder) {
    EXPECT_EQ(Var("CGenOutdir"), "");  // a fresh settings file
    const std::string models = box_.dir().Mkdir("models");
    const std::string model = box_.dir().Write("models/m.dsm", "object A end;\n");
    theVarMgr().SetVar("CGenTemplate", box_.dir().Write("t.tem", ".file out.txt\n:x\n").c_str());
    theVarMgr().SetVar("ShowGenSummary", "true");
    // The working directory is a fresh empty folder, so output that went there would be detected.
    os::SetCwd(box_.dir().Mkdir("started"));
    ASSERT_NE(app_->OpenDocumentFile(model), nullptr);

    // The folder chooser is cancelled. Its start folder (kept in fileName) and its caption show
    // the model's folder in use when no directory is set.
    host_.AnswerFolder(std::nullopt);
    app_->Dispatch(kIdOutputDirectory);
    EXPECT_EQ(host_.prompts.back().file.fileName, models);
    EXPECT_EQ(host_.prompts.back().caption, "Output Directory (none set: the model's folder)");

    const std::string note =
        "Folder:  " + models + " (the model's folder, as no output directory is set)";
    app_->Dispatch(kIdGenerateCode);
    EXPECT_TRUE(std::filesystem::exists(models + "/out.txt"));
    // Nothing is written into the sandbox's bin folder or into the working directory.
    EXPECT_FALSE(std::filesystem::exists(box_.dir() / "bin/out.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(box_.dir() / "started"));
    // rfind with position 0 succeeds only at index 0, so this checks that the message starts with
    // the text.
    EXPECT_EQ(LastMessage().rfind("Code Generation Is Finished.", 0), 0u) << LastMessage();
    EXPECT_NE(LastMessage().find(note), std::string::npos) << LastMessage();
    // Generating into the model's folder does not store that folder as the setting.
    EXPECT_EQ(Var("CGenOutdir"), "");  // still none set
    EXPECT_EQ(Var("out.path"), "");

    std::filesystem::remove(models + "/out.txt");
    // The shortcut dialog shows an empty output field and uses its placeholder to say the model's
    // folder will be used.
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(EditText(d, "171"), "");
        EXPECT_EQ(Control<QLineEdit>(d, "171")->placeholderText().toStdString(),
                  "(none set: the model's folder)");
        wbtest::Shoot(d, "shortcut_generation_model_folder");
        Click(d, "163");
        EXPECT_TRUE(std::filesystem::exists(models + "/out.txt"));
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdShortcutGeneration);
    EXPECT_NE(LastMessage().find(note), std::string::npos) << LastMessage();
    // The advanced options dialog shows the same placeholder in its output field 110.
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(Control<QLineEdit>(d, "110")->placeholderText().toStdString(),
                  "(none set: the model's folder)");
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdAdvancedOptions);

    // Once a folder is set it is used as given, and the summary no longer contains a Folder note.
    const std::string out = box_.dir().Mkdir("out");
    theVarMgr().SetVar("CGenOutdir", out.c_str());
    app_->Dispatch(kIdGenerateCode);
    EXPECT_TRUE(std::filesystem::exists(out + "/out.txt"));
    EXPECT_EQ(LastMessage().find("Folder:"), std::string::npos) << LastMessage();
    EXPECT_EQ(Var("CGenOutdir"), out);
}

}  // namespace
