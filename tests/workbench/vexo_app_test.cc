// The workbench through its real windows on the offscreen platform: start-up
// and shutdown, opening files, the frame's commands, the text view.

#include "workbench/vexo_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>

#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

#include <cmath>
#include <filesystem>

#include "foundation/varmgr.h"
#include "platform/os_dir.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/shell.h"
#include "platform/ui/text_view.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/command_ids.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

// Reads from the variable manager shared by every app and test, which outlives each CVexoApp.
std::string Var(const char* name) { return theVarMgr().GetVar(name); }

// Each test drives one application at a time, wired to a scripted host that answers prompts and
// records them, a shell that records what it would start, and a sandbox holding the settings file
// and a working folder.
class VexoAppTest : public ::testing::Test {
protected:
    // The variables are cleared because an earlier test or session may have left them set in the
    // shared manager; the working directory is saved since File > Open changes it.
    void SetUp() override {
        for (const char* v :
             {"suppress_messages", "continue_tx", "out.path", "ModelName", "ProjName"})
            theVarMgr().SetVar(v, nullptr);
        cwd_ = os::GetCwd();
    }
    // The app is destroyed first, while the host and shell it was given still exist; then the
    // working directory is restored for the next test.
    void TearDown() override {
        app_.reset();
        os::SetCwd(cwd_);
    }

    // Host, shell, program path and command line are set before InitInstance, which reads the
    // settings and opens what the command line or the settings name. The program path lies in the
    // sandbox's bin folder, where help pages and templates are looked for. A failed ASSERT here
    // returns from Start only.
    void Start(const std::string& commandLine) {
        app_ = std::make_unique<CVexoApp>();
        app_->SetHost(&host_);
        app_->SetShell(&shell_);
        app_->SetProgramPath(box_.dir() / "bin/vexo");
        app_->SetCommandLine(commandLine);
        ASSERT_TRUE(app_->InitInstance());
    }
    // Valid only after Start succeeded.
    CMainFrame& Frame() { return *app_->MainFrame(); }
    // Null when no view is active, as after "-e" or when every open was refused.
    ui::Document* ActiveDocument() {
        ui::View* v = Frame().ActiveView();
        return v ? v->GetDocument() : nullptr;
    }
    // Only message boxes, in the order shown; file choosers, lists and dialogs are left out.
    std::vector<ui::ScriptedUiHost::Prompt> Messages() const {
        std::vector<ui::ScriptedUiHost::Prompt> out;
        for (const auto& p : host_.prompts)
            if (p.kind == Kind::Message) out.push_back(p);
        return out;
    }
    // Empty when no message box has been shown.
    std::string LastMessageText() const {
        auto m = Messages();
        return m.empty() ? std::string() : m.back().text;
    }

    wbtest::SettingsSandbox box_;
    ui::ScriptedUiHost host_;
    ui::RecordingShell shell_;
    std::unique_ptr<CVexoApp> app_;
    std::string cwd_;
};

TEST_F(VexoAppTest, StartsWithTheFrameItsMenusToolbarAndStatusBar) {
    // A model named on the command line opens at start, so the model menu shows and the title
    // names it; "[*]" is where Qt puts the modified mark.
    std::string model = box_.dir().Write("models/shop.dsm", "-- a model\r\nobject Shop\r\n");
    Start(model);
    // Six document types, in the order their extensions are listed; the second is the template
    // type.
    ASSERT_EQ(app_->Templates().size(), 6u);
    std::string exts;
    for (const auto& t : app_->Templates()) exts += t->Spec().extension;
    EXPECT_EQ(exts, ".dsm.tem.spj.xmi.xdsm.xml");
    EXPECT_EQ(app_->Templates()[1]->Spec().filterName, "VEXO Template (*.tem)");

    EXPECT_EQ(Frame().ShownMenu(), kMenuDsm);
    EXPECT_EQ(Frame().MenuTitles(), "&File|&Edit|&View|&Insert|&Run|&Options|&Tools|&Window|&Help");
    EXPECT_EQ(Frame().windowTitle().toStdString(), "VEXO - " + model + "[*]");

    QList<QAction*> buttons = Frame().ToolBar()->actions();
    // Fourteen toolbar entries, separators included; the fourth is a separator.
    ASSERT_EQ(buttons.size(), 14);
    EXPECT_TRUE(buttons[3]->isSeparator());
    EXPECT_EQ(buttons[0], Frame().Action(ui::kIdFileNew));
    EXPECT_EQ(buttons[9], Frame().Action(kIdGenerateCode));
    EXPECT_EQ(Frame().Action(kIdOpenActiveTemplate)->statusTip().toStdString(),
              "Opens the currently active template");
    EXPECT_EQ(Frame().Action(kIdOpenActiveTemplate)->toolTip().toStdString(), "Edit Template");
    EXPECT_EQ(Frame().Action(ui::kIdEditCopy)->shortcuts().size(), 2);
    EXPECT_EQ(Frame().MessageText(), "For Help, Press F1");
    std::string panes;
    for (QLabel* l : Frame().statusBar()->findChildren<QLabel*>())
        panes += l->text().toStdString() + ";";
    // The status bar's indicator panes appear in this order.
    EXPECT_NE(panes.find("CAP;NUM;SCRL;"), std::string::npos) << panes;

    // Commands nobody handles are disabled; the frame's own are enabled.
    EXPECT_FALSE(app_->IsEnabled(ui::kIdContextHelp));
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFilePrintSetup));
    EXPECT_TRUE(app_->IsEnabled(kIdDsmInputOptions));
    EXPECT_FALSE(app_->IsEnabled(ui::kIdFileSave));  // saved and unmodified
    // The toolbar shows at start, so its View entry is checked.
    EXPECT_TRUE(app_->IsChecked(ui::kIdViewToolbar));

    // The screenshot is an artefact of the build, not compared.
    Frame().resize(900, 560);
    // VEXO_BIN_DIR comes from the build; the folder is made if missing before the window is
    // grabbed.
    std::filesystem::create_directories(VEXO_BIN_DIR "/../artifacts");
    EXPECT_TRUE(
        Frame().grab().save(QStringLiteral(VEXO_BIN_DIR "/../artifacts/vexo_main_window.png")));

    // Closing the only document switches back to the frame's own menu.
    app_->Dispatch(ui::kIdFileClose);
    EXPECT_EQ(Frame().ShownMenu(), kMenuFrame);
    EXPECT_EQ(Frame().MenuTitles(), "&File|&Options|&Shortcuts|&Tools|&View|&Help");
}

TEST_F(VexoAppTest, AnEmptyCommandLineReopensTheProjectBeforeTheModelAndDashEOpensNothing) {
    // A project file in its key=value form with CR LF ends.
    std::string project =
        box_.dir().Write("p/x.spj",
                         "dbVersion=1 \r\nnameLength=1 \r\nname=X\r\ndescLength=0 "
                         "\r\noutDirLength=0 \r\ntraceTem=0 \r\n"
                         "showSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
                         "\r\ndeferUpward=0 \r\nnChildren=0 \r\n");
    std::string model = box_.dir().Write("m/a.dsm", "object A\r\n");
    // The settings name both a project and a model; with an empty command line the project is the
    // one reopened.
    box_.WriteSettings("[LastCodegenSettings]\r\nCGenProj=" + project + "\r\nCGenModel=" + model +
                       "\r\n");
    Start("");
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), project);
    app_.reset();
    // "/Edit" opens nothing either.
    Start("/Edit");
    EXPECT_EQ(ActiveDocument(), nullptr);
    app_.reset();
    std::string blank = box_.dir().Write("m/with blank.dsm", "object B\r\n");
    // A quoted path with a blank is one file name; no step of this test shows a message box.
    Start("\"" + blank + "\"");
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), blank);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VexoAppTest, FilesThatCannotOpenGetTheirMessageAndOpenNothing) {
    // "-e" opens nothing at start, so each open here begins from an empty frame.
    Start("-e");
    std::string empty = box_.dir().Write("empty.dsm", "");
    EXPECT_EQ(app_->OpenDocumentFile(empty), nullptr);
    // The zero-length message has a CR LF inside its text; it is an OK box captioned with the
    // program name.
    EXPECT_EQ(LastMessageText(), "The file " + empty + " is a \r\nzero length file");
    EXPECT_EQ(Messages().back().caption, "VEXO");
    EXPECT_EQ(Messages().back().buttons, ui::Buttons::Ok);

    // A missing file and a folder are refused without any box.
    size_t before = Messages().size();
    EXPECT_EQ(app_->OpenDocumentFile(box_.dir() / "missing.dsm"), nullptr);
    EXPECT_EQ(app_->OpenDocumentFile(box_.dir().path()), nullptr);
    EXPECT_EQ(Messages().size(), before);

    // The file and why it cannot open.
    std::string unknown = box_.dir().Write("notes.txt", "text");
    EXPECT_EQ(app_->OpenDocumentFile(unknown), nullptr);
    // The list of known types ends every unknown-type message.
    const std::string types = "; the types are .dsm, .tem, .spj, .xmi, .xdsm and .xml.";
    EXPECT_EQ(LastMessageText(), "Failed to open document " + unknown +
                                     ".\nNo document type opens \".txt\" files" + types);
    EXPECT_EQ(Messages().back().icon, ui::Icon::Stop);
    // The dot in the folder "v1.2" does not count: the extension is taken from the file name,
    // which has none.
    std::string bare = box_.dir().Write("v1.2/README", "text");
    EXPECT_EQ(app_->OpenDocumentFile(bare), nullptr);
    EXPECT_EQ(LastMessageText(), "Failed to open document " + bare +
                                     ".\nNo document type opens files without an extension" +
                                     types);
    // Refused files leave no child window and no document.
    EXPECT_TRUE(Frame().Children().empty());
    EXPECT_TRUE(app_->Documents().empty());
}

// A FIFO is refused with a box before anything waits on it, however the workbench
// comes to open it; FIFOs below the program folder do not hold up the catalogs' scan
// at start.
TEST_F(VexoAppTest, AFifoOpensNothingAndSaysWhatItIs) {
    const HangLimit limit(60);
    // A FIFO and a socket to open, and FIFOs below bin, which start-up must pass over without
    // waiting on them.
    const std::string pipe = box_.dir().MakeFifo("m/pipe.dsm");
    const std::string socket = box_.dir().MakeSocket("m/sock.tem");
    box_.dir().MakeFifo("bin/lost.tem");
    box_.dir().MakeFifo("bin/models/lost.dsm");
    const std::string said = pipe + " is a FIFO, not a file.";
    // Each way of opening must end in one Stop box naming the FIFO and no document; the prompts
    // are cleared so the next check sees only its own boxes. A failed ASSERT returns from the
    // lambda only.
    auto refused = [&](const std::string& how) {
        ASSERT_FALSE(Messages().empty()) << how;
        EXPECT_EQ(LastMessageText(), said) << how;
        EXPECT_EQ(Messages().back().icon, ui::Icon::Stop) << how;
        EXPECT_TRUE(app_->Documents().empty()) << how;
        host_.prompts.clear();
    };

    Start("\"" + pipe + "\"");
    refused("named on the command line");
    app_.reset();
    // The FIFO, named as the model in the settings, is reopened at start and refused.
    box_.WriteSettings("[LastCodegenSettings]\r\nCGenModel=" + pipe + "\r\n");
    Start("");
    refused("opened again at start");

    host_.AnswerFile(pipe);
    app_->Dispatch(ui::kIdFileOpen);
    refused("chosen in File > Open");

    // Choosing it from the recent list also removes it from the list.
    app_->RecentFiles()->Add(pipe);
    app_->Dispatch(ui::kIdFileMruFirst);
    refused("chosen in the recent list");
    EXPECT_EQ(app_->RecentFiles()->Count(), 0);

    EXPECT_EQ(app_->OpenDocumentFile(socket), nullptr);
    EXPECT_EQ(LastMessageText(), socket + " is a socket, not a file.");

    // Nor is a settings file that is a FIFO read at start.
    app_.reset();
    std::filesystem::remove(box_.SettingsFile());
    box_.dir().MakeFifo("config/vexo/Vexo.INI");
    host_.prompts.clear();
    Start("-e");
    EXPECT_EQ(LastMessageText(),
              "The file '" + box_.SettingsFile() + "' cannot be opened: it is a FIFO, not a file.");
}

TEST_F(VexoAppTest, OpeningAnOpenFileActivatesItAndExtensionsIgnoreCase) {
    Start("-e");
    std::string a = box_.dir().Write("A.DSM", "object A\r\n");
    std::string t = box_.dir().Write("t.Tem", ".file x\r\n");
    ui::Document* first = app_->OpenDocumentFile(a);
    // Extensions match in any case: "A.DSM" opens as a model and "t.Tem" as a template.
    ui::Document* tem = app_->OpenDocumentFile(t);
    ASSERT_TRUE(first && tem);
    EXPECT_EQ(tem->Template()->Spec().extension, ".tem");
    EXPECT_EQ(Frame().ShownMenu(), kMenuTemplate);
    // Opening a file already open returns its document and activates it, with no second child
    // window; the recent list keeps the template first, so the reopen did not move the file up.
    EXPECT_EQ(app_->OpenDocumentFile(a), first);
    EXPECT_EQ(Frame().Children().size(), 2u);
    EXPECT_EQ(ActiveDocument(), first);
    EXPECT_EQ(app_->RecentFiles()->At(0), t);
    EXPECT_EQ(app_->RecentFiles()->At(1), a);
}

TEST_F(VexoAppTest, FileOpenOffersTheActiveKindFirstAndMayMakeATemplateActive) {
    Start("-e");
    std::string x = box_.dir().Write("models/m.xdsm", "<xdsm/>");
    std::string t = box_.dir().Write("tems/backup.tem.old", "text");
    const std::string active = Var("CGenTemplate");
    // With the XDSM file active, File > Open is captioned for that kind, starts in that file's
    // folder with its pattern, and makes that folder the working directory.
    app_->OpenDocumentFile(x);
    host_.AnswerFile(t);
    // The OK is queued, but ".tem.old" ends in an unknown extension, so nothing opens and no
    // question about the template is asked.
    host_.AnswerMessage(ui::kAnswerOk);
    app_->Dispatch(ui::kIdFileOpen);
    // The chooser is the first prompt, since nothing before it showed one.
    const auto& open = host_.prompts[0];
    ASSERT_EQ(open.kind, Kind::OpenFile);
    EXPECT_EQ(open.caption, "Open XDSM File");
    EXPECT_EQ(open.file.fileName, box_.dir() / "models/*.xdsm");
    EXPECT_EQ(os::GetCwd(), box_.dir() / "models");
    // An unknown type opens nothing, and what was not opened is not offered as the template.
    EXPECT_EQ(LastMessageText().rfind("Failed to open document " + t + ".", 0), 0u)
        << LastMessageText();
    EXPECT_EQ(Var("CGenTemplate"), active);

    const std::string good = box_.dir().Write("tems/good.tem", "text");
    host_.AnswerFile(good);
    // For a template that opens, a Yes/No question follows, and Yes makes it the active template.
    host_.AnswerMessage(ui::kAnswerYes);
    app_->Dispatch(ui::kIdFileOpen);
    EXPECT_EQ(LastMessageText(), "Make this the active template?");
    EXPECT_EQ(Messages().back().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(Var("CGenTemplate"), good);
    app_->Dispatch(ui::kIdFileClose);

    // A null answer cancels the chooser; with every document closed, File > Open offers models
    // with the bare pattern and no folder.
    host_.AnswerFile(std::nullopt);
    app_->Dispatch(ui::kIdFileClose);
    app_->Dispatch(ui::kIdFileOpen);
    EXPECT_EQ(host_.prompts.back().caption, "Open DSM File");
    EXPECT_EQ(host_.prompts.back().file.fileName, "*.dsm");
}

// A template that File > Open refuses (a FIFO, a file that cannot be read, an
// empty file, a special file of no length) is never offered as the active template.
TEST_F(VexoAppTest, ATemplateThatFileOpenRefusesIsNotOfferedAsTheActiveOne) {
    Start("-e");
    const std::string active = Var("CGenTemplate");
    // Four .tem names: a FIFO, a link to /dev/null, a path through a regular file, which cannot be
    // opened, and an empty file; only the third gives no box.
    const std::string fifo = box_.dir() / "pipe.tem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = box_.dir() / "null.tem";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    box_.dir().Write("plain", "a file");
    const std::string empty = box_.dir().Write("empty.tem", "");
    const struct {
        std::string path;
        std::string says;  // the refusal's box; empty: none
    } refused[] = {
        {fifo, fifo + " is a FIFO, not a file."},
        {device, device + " is a device, not a file."},
        {box_.dir() / "plain/t.tem", ""},
        {empty, "The file " + empty + " is a \r\nzero length file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        const size_t before = Messages().size();
        host_.AnswerFile(r.path);
        host_.AnswerMessage(ui::kAnswerYes);  // would make it the template if asked
        app_->Dispatch(ui::kIdFileOpen);
        const auto boxes = Messages();
        ASSERT_EQ(boxes.size(), before + (r.says.empty() ? 0 : 1));
        if (!r.says.empty()) {
            EXPECT_EQ(boxes.back().text, r.says);
        }
        // No box about any of them may mention the active template, and the variable keeps its
        // value.
        for (size_t i = before; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].text.find("active template"), std::string::npos);
        EXPECT_EQ(Var("CGenTemplate"), active);
        EXPECT_TRUE(app_->Documents().empty());
        // A fresh host drops the recorded prompts and the Yes left unused; it is assigned into the
        // same object, so the app's pointer to it stays valid.
        host_ = ui::ScriptedUiHost();
    }
}

TEST_F(VexoAppTest, OptionCommandsWriteTheirKeysInOrderOnlyOnOk) {
    Start("-e");
    std::string before = box_.ReadSettings();
    // Cancel: nothing written.
    app_->Dispatch(kIdDsmInputOptions);
    // No dialog answer is scripted for this first dispatch, and the settings file must come out
    // unchanged.
    EXPECT_EQ(host_.prompts.back().dialogClass, "DlgDsmOptions");
    EXPECT_EQ(box_.ReadSettings(), before);

    // The dialog's check boxes are found by numeric object names; "210" starts checked because
    // UseNamespaces is true.
    theVarMgr().SetVar("UseNamespaces", "true");
    host_.AnswerDialog([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QCheckBox*>("210")->isChecked());
        d.findChild<QCheckBox*>("143")->setChecked(true);
        d.findChild<QCheckBox*>("210")->setChecked(false);
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdDsmInputOptions);
    // Accepting writes the dialog's whole group of keys in a fixed order, not just the two that
    // changed.
    EXPECT_EQ(Var("NoCxxKeywords"), "true");
    EXPECT_EQ(Var("UseNamespaces"), "false");
    std::string ini = box_.ReadSettings();
    EXPECT_EQ(wbtest::KeysOf(ini, "LastCodegenSettings"),
              "NoAdaKeywords NoCxxKeywords NoJavaKeywords UseNamespaces");
    EXPECT_NE(ini.find("NoCxxKeywords=true\r\nNoJavaKeywords=false\r\nUseNamespaces=false\r\n"),
              std::string::npos);

    // Accepting the advanced options clears out.path, and their keys follow the earlier ones in
    // the section.
    theVarMgr().SetVar("out.path", "/somewhere");
    host_.AnswerDialog([](QDialog& d) {
        d.findChild<QLineEdit*>("110")->setText("/gen/out");
        d.findChild<QCheckBox*>("117")->setChecked(true);
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdAdvancedOptions);
    EXPECT_EQ(Var("CGenOutdir"), "/gen/out");
    EXPECT_EQ(Var("StripReturns"), "true");
    EXPECT_EQ(Var("out.path"), "");
    EXPECT_EQ(wbtest::KeysOf(box_.ReadSettings(), "LastCodegenSettings"),
              "NoAdaKeywords NoCxxKeywords NoJavaKeywords UseNamespaces CGenTemplate CGenOutdir "
              "ShowFileNames "
              "ShowGenSummary StripReturns TraceTemLines DsmSearchPath TemSearchPath");
    EXPECT_NE(box_.ReadSettings().find("UseNamespaces=false"), std::string::npos);

    host_.AnswerDialog([](QDialog& d) {
        // The external editor dialog starts from notepad.exe; "gedit" is then written under
        // [Browsing].
        EXPECT_EQ(d.findChild<QLineEdit*>("160")->text().toStdString(), "notepad.exe");
        d.findChild<QLineEdit*>("160")->setText("gedit");
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdExternalEditor);
    EXPECT_EQ(Var("Editor"), "gedit");
    EXPECT_NE(box_.ReadSettings().find("[Browsing]\r\nEditor=gedit\r\n"), std::string::npos);

    // A template in bin with a title line; accepting the dialog as it comes makes it the active
    // template and writes it.
    const std::string byTitle = box_.dir().Write("bin/by_title.tem", "# By title\n");
    host_.AnswerDialog([](QDialog&) { return int(QDialog::Accepted); });
    app_->Dispatch(kIdSelectTemplateByTitle);
    EXPECT_EQ(host_.prompts.back().dialogClass, "DlgSelectTemplate");
    EXPECT_EQ(Var("CGenTemplate"), byTitle);
    EXPECT_NE(box_.ReadSettings().find("CGenTemplate=" + byTitle + "\r\n"), std::string::npos);
}

// Choosers change variables only; nothing is written until ExitInstance.
TEST_F(VexoAppTest, ChoosersChangeOnlyVariablesUntilExit) {
    box_.WriteSettings("[LastCodegenSettings]\r\nCGenModel=/m.dsm\r\nCGenProj=/p.spj\r\n");
    Start("-e");
    host_.AnswerFile("/tems/by_file.tem");
    app_->Dispatch(kIdSelectTemplateByFile);
    const auto& chooser = host_.prompts.back();
    // The template chooser's caption, default extension and filter.
    EXPECT_EQ(chooser.caption, "Select Codegen Template File...");
    EXPECT_EQ(chooser.file.defaultExt, "tem");
    EXPECT_EQ(chooser.file.filter, "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||");
    EXPECT_EQ(Var("CGenTemplate"), "/tems/by_file.tem");

    theVarMgr().SetVar("out.path", "/x");
    // Choosing an output folder sets CGenOutdir and clears out.path; the settings file still lacks
    // "by_file".
    host_.AnswerFolder("/chosen/out");
    app_->Dispatch(kIdOutputDirectory);
    EXPECT_EQ(host_.prompts.back().kind, Kind::Folder);
    EXPECT_EQ(Var("CGenOutdir"), "/chosen/out");
    EXPECT_EQ(Var("out.path"), "");
    EXPECT_EQ(box_.ReadSettings().find("by_file"), std::string::npos);

    EXPECT_EQ(Var("ModelName"), "/m.dsm");
    // Clear Auto Open empties the model and project, written at exit as empty values with the
    // choosers' values after them.
    app_->Dispatch(kIdClearAutoOpen);
    app_->ExitInstance();
    std::string ini = box_.ReadSettings();
    EXPECT_NE(
        ini.find(
            "[LastCodegenSettings]\r\nCGenModel=\r\nCGenProj=\r\nCGenTemplate=/tems/by_file.tem\r\n"
            "CGenOutdir=/chosen/out\r\n"),
        std::string::npos)
        << ini;
    // The recent files did not change: nothing is written for them.
    EXPECT_EQ(ini.find("[Recent File List]"), std::string::npos) << ini;
}

// A value the user wrote stays as written, however long or however spelt.
TEST_F(VexoAppTest, ASessionWritesBackOnlyWhatItChangedAndReadsValuesWhole) {
    // A template at a 292-character path.
    std::string rel;
    // The path is built to be exactly 292 bytes: folders of 100 'd' are added while room for 200
    // more remains, then 'e's fill the rest before the 9-byte "/long.tem". With a 40-byte base one
    // folder fits (40 + 101 + 210 = 351 ends the loop), and 292 - 10 - 40 - 101 = 141 'e's make 40
    // + 1 + 101 + 141 + 9 = 292.
    while (box_.dir().path().size() + rel.size() + 1 + 9 + 200 < 292)
        rel += std::string(100, 'd') + "/";
    rel += std::string(292 - 9 - 1 - box_.dir().path().size() - rel.size(), 'e') + "/long.tem";
    const std::string tem = box_.dir().Write(rel, "# Long\r\n.each_object\r\n");
    ASSERT_EQ(tem.size(), 292u);
    const std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    // Quotes, spaces around '=', a lower-case key and single quotes, as a user might write them; a
    // session that changes nothing must leave these bytes as they are.
    const std::string ini =
        "; kept as written\n"
        "[Browsing]\n"
        "  Editor = vi \n"
        "[LastCodegenSettings]\n"
        "CGenTemplate = \"" +
        tem +
        "\"\n"
        "cgenmodel=" +
        model +
        "\n"
        "ShowFileNames='false'\n"
        "\n"
        "[Recent File List]\n"
        "File1 = " +
        model + "\n";
    box_.WriteSettings(ini);
    Start("");  // reopens the model, which is on top of the recent files already
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), model);
    EXPECT_EQ(Var("CGenTemplate"), tem);
    EXPECT_EQ(Var("Editor"), "vi");
    EXPECT_EQ(Var("ShowFileNames"), "false");
    // Nothing was changed, so the file stays byte for byte.
    app_->ExitInstance();
    EXPECT_EQ(box_.ReadSettings(), ini);
    app_.reset();

    // The next session finds the whole path; what it changes is written, the rest stays.
    Start("-e");
    EXPECT_EQ(Var("CGenTemplate"), tem);
    // The second session changes the output folder and opens the template: CGenOutdir goes after
    // the section's last key, before the blank line, and the recent list is rewritten with the
    // template first and "File1=" without spaces.
    host_.AnswerFolder("/chosen/out");
    app_->Dispatch(kIdOutputDirectory);
    app_->Dispatch(kIdOpenActiveTemplate);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), tem);
    app_->ExitInstance();
    EXPECT_EQ(box_.ReadSettings(),
              "; kept as written\n[Browsing]\n  Editor = vi \n[LastCodegenSettings]\n"
              "CGenTemplate = \"" +
                  tem + "\"\ncgenmodel=" + model +
                  "\nShowFileNames='false'\nCGenOutdir=/chosen/out\n\n[Recent File List]\n"
                  "File1=" +
                  tem + "\nFile2=" + model + "\n");
}

// Recent files written at exit come back next session, newest first; the File menu numbers them
// from "&1 ", and only slots holding an entry are enabled.
TEST_F(VexoAppTest, RecentFilesComeBackInTheirOrderAndShowInTheFileMenu) {
    std::string a = box_.dir().Write("a.dsm", "object A\r\n");
    std::string b = box_.dir().Write("b.tem", "x\r\n");
    Start("-e");
    app_->OpenDocumentFile(a);
    app_->OpenDocumentFile(b);
    app_->ExitInstance();
    app_.reset();
    Start("-e");
    EXPECT_EQ(app_->RecentFiles()->At(0), b);
    EXPECT_EQ(app_->RecentFiles()->At(1), a);
    Frame().UpdateCommandUi();
    EXPECT_EQ(Frame().Action(ui::kIdFileMruFirst)->text().toStdString().substr(0, 3), "&1 ");
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFileMruFirst + 1));
    EXPECT_FALSE(app_->IsEnabled(ui::kIdFileMruFirst + 2));
    app_->Dispatch(ui::kIdFileMruFirst + 1);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), a);
    // An entry that no longer opens leaves the list.
    std::filesystem::remove(b);
    app_->Dispatch(ui::kIdFileMruFirst + 1);
    EXPECT_EQ(app_->RecentFiles()->Count(), 1);
}

TEST_F(VexoAppTest, HelpPagesOpenWithTheShellOrReportTheMissingFile) {
    Start("-e");
    // Help pages are looked for in bin/doc below the program; a missing one is reported with its
    // full path.
    app_->Dispatch(kIdHelpOverview);
    EXPECT_EQ(LastMessageText(), "File does not exist: " + box_.dir() / "bin/doc/VexoOverview.htm");
    std::string page = box_.dir().Write("bin/doc/VEXO Template Tutorial.htm", "<html/>");
    // An existing page goes to xdg-open as one argument, blanks and all.
    app_->Dispatch(kIdHelpTutorial);
    ASSERT_EQ(shell_.started.size(), 1u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", page}));
}

TEST_F(VexoAppTest, OpenActiveTemplateAndCharacteristicsFollowTheTemplateVariable) {
    Start("-e");
    // With an empty template variable, Characteristics is disabled and Open Active Template opens
    // nothing.
    theVarMgr().SetVar("CGenTemplate", "");
    EXPECT_FALSE(app_->IsEnabled(kIdCharacteristics));
    app_->Dispatch(kIdOpenActiveTemplate);
    EXPECT_TRUE(app_->Documents().empty());
    std::string tem = box_.dir().Write("t.tem", ".file x\r\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    app_->Dispatch(kIdOpenActiveTemplate);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Path(), tem);
    // With the template open, either the command is enabled or the template menu is shown.
    EXPECT_TRUE(app_->IsEnabled(kIdCharacteristics) || Frame().ShownMenu() == kMenuTemplate);
}

// Sent straight to the editor widget, synchronously; no release event follows.
void Type(QWidget* editor, Qt::Key key, const char* text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(editor, &press);
}

TEST_F(VexoAppTest, TheTextViewKeepsEveryByteAndSavesItBack) {
    Start("-e");
    // Every byte value but CR and LF, so the case's own line ends are the only breaks.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') all += static_cast<char>(c);
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;        // shown as UTF-8, else as Latin-1
        const char* eol;  // what typing Enter writes
    } cases[] = {
        {"crlf", "first\r\nsecond\r\n", true, "\r\n"},
        {"cr", "first\rsecond\rthird\r", true, "\r"},
        {"lf", "first\nsecond\n", true, "\n"},
        {"mixed", "first\r\nsecond\rthird\nfourth\r\n\r", true, "\r\n"},
        {"nul", std::string("first\r\nse\0cond\n\0\n", 18), true, "\n"},
        {"bad-utf8", "first\r\n\xC3\x28 \xE2\x82 \xED\xA0\x80 \xF5\x80\r\n", false, "\r\n"},
        {"latin1",
         "M\xFCller Stra\xDF"
         "e\r\nfirst\r\n",
         false, "\r\n"},
        {"utf8",
         "M\xC3\xBCller Stra\xC3\x9F"
         "e\n\xE2\x82\xAC \xF0\x9F\x98\x80\n",
         true, "\n"},
        {"no-final-eol", "first\r\nlast", true, "\r\n"},
        {"every-byte", "first\r\n" + all + "\r\nlast\r\n", false, "\r\n"},
        // Larger than one piece of a read: a CR LF and a UTF-8 letter across
        // its ends, and a Latin-1 letter only in the last one.
        {"pieces-utf8",
         std::string(65535, 'a') + "\r\n" + std::string(65534, 'b') + "\xE2\x82\xAC\n", true,
         "\r\n"},
        {"pieces-latin1", "first\n" + std::string(200000, 'c') + "\xE9\n", false, "\n"},
    };
    // Enter writes the file's commonest line end: "mixed" has two CR LF, two lone CR and one LF, a
    // tie that keeps CR LF; "nul" has two LF against one CR LF. In "pieces-utf8" the CR at 65535
    // and the LF at 65536 fall on either side of a 65536-byte boundary, and the three-byte
    // sequence starting at 131071 crosses the next one.
    for (const Case& c : cases) {
        std::string path = box_.dir().Write(std::string(c.name) + ".dsm", c.bytes);
        app_->OpenDocumentFile(path);
        auto* view = dynamic_cast<ui::TextView*>(Frame().ActiveView());
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->Text(), c.bytes) << c.name;
        // BytesOf turns typed text into the file's encoding: UTF-8 bytes for a file shown as
        // UTF-8, one byte per character otherwise.
        EXPECT_EQ(view->BytesOf(QString::fromUtf8("\xC3\xA9")), c.utf8 ? "\xC3\xA9" : "\xE9")
            << c.name;
        EXPECT_FALSE(ActiveDocument()->IsModified()) << c.name;
        EXPECT_FALSE(view->CanUndo()) << c.name;  // the load is no step
        // Save As with no extension in the answer writes "-copy.dsm", byte for byte as loaded.
        host_.AnswerFile(box_.dir() / (std::string(c.name) + "-copy"));
        app_->Dispatch(ui::kIdFileSaveAs);
        EXPECT_EQ(TempDir::Read(box_.dir() / (std::string(c.name) + "-copy.dsm")), c.bytes)
            << c.name;

        // Typing in the middle changes only the bytes typed, Enter the file's line end.
        view->SetCaret(3);
        Type(view->Editor(), Qt::Key_X, "X");
        Type(view->Editor(), Qt::Key_Return, "\r");
        EXPECT_TRUE(ActiveDocument()->IsModified()) << c.name;
        app_->Dispatch(ui::kIdFileSave);
        // X and the file's line end go in at position 3; every other byte is kept.
        std::string want = c.bytes.substr(0, 3) + "X" + c.eol + c.bytes.substr(3);
        EXPECT_EQ(TempDir::Read(box_.dir() / (std::string(c.name) + "-copy.dsm")), want) << c.name;
        EXPECT_FALSE(ActiveDocument()->IsModified()) << c.name;
        // Undo goes back to the bytes loaded, and no further.
        for (int i = 0; i < 4 && view->CanUndo(); ++i) view->Undo();
        EXPECT_FALSE(view->CanUndo()) << c.name;
        EXPECT_EQ(view->Text(), c.bytes) << c.name;
        EXPECT_TRUE(ActiveDocument()->IsModified()) << c.name;
        // Marked unmodified so closing asks nothing.
        ActiveDocument()->SetModified(false);
        app_->Dispatch(ui::kIdFileClose);
    }
    EXPECT_EQ(Messages().size(), 1u);  // the NUL warning only
}

// Documents open and save through the file system the application took from its
// engine at start-up: here one in memory.
TEST_F(VexoAppTest, DocumentsOpenAndSaveThroughTheEnginesFileSystem) {
    // The in-memory sandbox exists before Start, so the application takes that file system at
    // start-up.
    wbtest::MemorySandbox memory;
    Start("-e");
    const auto path = wbtest::MemorySandbox::Path;
    const std::string bytes = "first\r\nsecond\rthird\n";
    memory.fs().AddFile(path("m.dsm"), bytes);
    ASSERT_NE(app_->OpenDocumentFile(path("m.dsm")), nullptr);
    auto* view = dynamic_cast<ui::TextView*>(Frame().ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Text(), bytes);

    host_.AnswerFile(path("copy"));
    app_->Dispatch(ui::kIdFileSaveAs);
    ASSERT_NE(memory.fs().FileBytes(path("copy.dsm")), nullptr);
    EXPECT_EQ(*memory.fs().FileBytes(path("copy.dsm")), bytes);
    view->SetCaret(3);
    Type(view->Editor(), Qt::Key_X, "X");
    app_->Dispatch(ui::kIdFileSave);
    // Save writes to the Save As target; the file first opened keeps its bytes.
    EXPECT_EQ(*memory.fs().FileBytes(path("copy.dsm")), "firXst\r\nsecond\rthird\n");
    EXPECT_EQ(*memory.fs().FileBytes(path("m.dsm")), bytes);

    // A folder named like the target: the write fails and the system's reason is shown.
    ASSERT_TRUE(memory.fs().MakeDir(path("dir.dsm")));
    host_.AnswerFile(path("dir.dsm"));
    app_->Dispatch(ui::kIdFileSaveAs);
    EXPECT_EQ(LastMessageText(), "An unexpected error occurred while writing " + path("dir.dsm") +
                                     ": Is a directory.");
    app_->Dispatch(ui::kIdFileClose);

    memory.fs().AddFile(path("empty.dsm"), "");
    EXPECT_EQ(app_->OpenDocumentFile(path("empty.dsm")), nullptr);
    EXPECT_EQ(LastMessageText(), "The file " + path("empty.dsm") + " is a \r\nzero length file");
    const size_t before = Messages().size();
    EXPECT_EQ(app_->OpenDocumentFile(path("missing.dsm")), nullptr);
    EXPECT_EQ(Messages().size(), before);
    EXPECT_TRUE(app_->Documents().empty());
    app_.reset();  // before its file system goes
}

// Generate Code compiles the open model and writes the template's files through the
// engine's file system: with one in memory, nothing is read from or written to the disk.
TEST_F(VexoAppTest, GenerateCodeRunsOnTheEnginesFileSystemWithNothingOnDisk) {
    // Cleared so the generation and its result depend only on what this test sets.
    for (const char* v : {"CGenTemplate", "CGenOutdir", "CompileStatus", "ShowGenSummary"})
        theVarMgr().SetVar(v, nullptr);
    wbtest::MemorySandbox memory;
    const auto path = wbtest::MemorySandbox::Path;
    memory.fs().AddFile(path("m.dsm"), "object A end;\r\nobject B end;\r\n");
    // The template writes names.txt with one line per object; the output has CR LF ends though the
    // template's lines end in LF.
    memory.fs().AddFile(path("t.tem"), ".file names.txt\n.each_object\n:<obj.name>\n.end\n");
    Start("-e");
    theVarMgr().SetVar("CGenTemplate", path("t.tem").c_str());
    theVarMgr().SetVar("CGenOutdir", path("out/").c_str());
    ASSERT_NE(app_->OpenDocumentFile(path("m.dsm")), nullptr);
    app_->Dispatch(kIdGenerateCode);

    EXPECT_EQ(Var("CompileStatus"), "ok") << LastMessageText();
    const std::string* written = memory.fs().FileBytes(path("out/names.txt"));
    ASSERT_NE(written, nullptr) << LastMessageText();
    EXPECT_EQ(*written, "A\r\nB\r\n");
    app_.reset();  // before its file system goes
}

// The start-up sets the engine's slow paths from VEXO_BUILD_EVERY_VARIABLE, as vexob does.
TEST_F(VexoAppTest, StartUpTakesTheSlowPathsFromTheEnvironment) {
    // One pass with the variable set to "1" and one with it unset; ScopedEnv restores it as each
    // pass ends, and each pass starts a new application.
    for (const char* value : {"1", static_cast<const char*>(nullptr)}) {
        const ScopedEnv every("VEXO_BUILD_EVERY_VARIABLE", value);
        Start("-e");
        EXPECT_EQ(wbtest::CurrentEngineTakesSlowPaths(), value != nullptr);
        app_.reset();
    }
}

TEST_F(VexoAppTest, TheEditorHasItsFontTabsAndNoWrap) {
    Start("-e");
    // A line with a tab and a 2000-byte line, wider than the window.
    std::string path = box_.dir().Write("m.dsm", "\tx\r\n" + std::string(2000, 'y') + "\r\n");
    app_->OpenDocumentFile(path);
    auto* view = dynamic_cast<ui::TextView*>(Frame().ActiveView());
    ASSERT_NE(view, nullptr);
    auto* edit = static_cast<QsciScintilla*>(view->Editor());
    // No wrap: the long line scrolls sideways.
    EXPECT_EQ(edit->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0);
    QFont font = edit->font();
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
    // Tab stops every 420 twips, in characters of that font.
    double stop = 420.0 / 1440.0 * edit->logicalDpiX();
    int tab = edit->tabWidth();
    double space = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    EXPECT_LE(std::abs(tab * space - stop), space / 2 + 1) << tab;
    app_->Dispatch(ui::kIdFileClose);
}

TEST_F(VexoAppTest, FileNamesShowInTheLocalesEncoding) {
    Start("-e");
    // A name whose bytes are UTF-8: the child's title, the end of the frame's title and the first
    // recent entry show it decoded as UTF-8.
    std::string path = box_.dir().Write(
        "M\xC3\xBCller Stra\xC3\x9F"
        "e.dsm",
        "object A end;\r\n");
    app_->OpenDocumentFile(path);
    QString shown = QString::fromUtf8(path.c_str());
    ASSERT_EQ(Frame().Children().size(), 1u);
    EXPECT_EQ(Frame().Children().front()->windowTitle(), shown + QStringLiteral("[*]"));
    EXPECT_TRUE(Frame().windowTitle().endsWith(shown + QStringLiteral("[*]")))
        << Frame().windowTitle().toStdString();
    Frame().UpdateCommandUi();
    EXPECT_TRUE(Frame()
                    .Action(ui::kIdFileMruFirst)
                    ->text()
                    .endsWith(QString::fromUtf8("M\xC3\xBCller Stra\xC3\x9F"
                                                "e.dsm")))
        << Frame().Action(ui::kIdFileMruFirst)->text().toStdString();
}

TEST_F(VexoAppTest, ClosingAModifiedDocumentAsksToSave) {
    Start("-e");
    std::string path = box_.dir().Write("m.dsm", "object A\n");
    app_->OpenDocumentFile(path);
    auto* view = dynamic_cast<ui::TextView*>(Frame().ActiveView());
    // Inserted at the caret, which is at the start after opening.
    view->Insert("-- note\n");
    // Cancel keeps the document open.
    host_.AnswerMessage(ui::kAnswerCancel);
    app_->Dispatch(ui::kIdFileClose);
    EXPECT_EQ(LastMessageText(), "Save changes to " + path + "?");
    EXPECT_EQ(Messages().back().buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(app_->Documents().size(), 1u);
    // Yes saves the change before closing.
    host_.AnswerMessage(ui::kAnswerYes);
    app_->Dispatch(ui::kIdFileClose);
    EXPECT_TRUE(app_->Documents().empty());
    EXPECT_EQ(TempDir::Read(path), "-- note\nobject A\n");
}

TEST_F(VexoAppTest, EditorsShowTheirTextToAssistiveToolsOnceOneStarts) {
    Start("-e");
    std::string path = box_.dir().Write("m.dsm", "object \xC3\x84 end;\n");
    app_->OpenDocumentFile(path);
    auto* view = dynamic_cast<ui::TextView*>(Frame().ActiveView());
    ASSERT_NE(view, nullptr);
    // Before any assistive tool is active the editor offers no text interface; typing still
    // modifies the document.
    QAccessibleInterface* quiet = QAccessible::queryAccessibleInterface(view->Editor());
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->textInterface(), nullptr);
    Type(view->Editor(), Qt::Key_X, "x");
    EXPECT_TRUE(ActiveDocument()->IsModified());

    QAccessible::setActive(true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view->Editor());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->textInterface(), nullptr);
    // Characters, not bytes: the UTF-8 letter counts once.
    EXPECT_EQ(iface->textInterface()->characterCount(), 15);
    view->SetCaret(3);
    Type(view->Editor(), Qt::Key_Y, "y");
    // The y goes in at byte 3, after "xob".
    EXPECT_EQ(view->Text(), "xobyject \xC3\x84 end;\n");
    QAccessible::setActive(false);
    // No discards the changes on close.
    host_.AnswerMessage(ui::kAnswerNo);
    app_->Dispatch(ui::kIdFileClose);
}

TEST_F(VexoAppTest, NewAsksForTheTypeAndAboutShowsTheVersion) {
    Start("-e");
    // Index 1 in the list of six types picks the template type, titled TemFile1, and switches to
    // the template menu.
    host_.AnswerList(1);
    app_->Dispatch(ui::kIdFileNew);
    const auto& list = host_.prompts.back();
    ASSERT_EQ(list.kind, Kind::List);
    EXPECT_EQ(list.items,
              (std::vector<std::string>{"VEXO Object Model", "VEXO Template", "VEXO Project",
                                        "XMI File", "XDSM File", "XML File"}));
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->Title(), "TemFile1");
    EXPECT_EQ(Frame().ShownMenu(), kMenuTemplate);

    std::string version, date;
    // The About dialog's version and date are read from line edits named "version" and "date"; the
    // date is 11 characters long.
    host_.AnswerDialog([&](QDialog& d) {
        version = d.findChild<QLineEdit*>("version")->text().toStdString();
        date = d.findChild<QLineEdit*>("date")->text().toStdString();
        return int(QDialog::Accepted);
    });
    app_->Dispatch(ui::kIdAppAbout);
    EXPECT_EQ(host_.prompts.back().caption, "About VEXO");
    EXPECT_EQ(version, "VEXO W32-3.8.75");
    EXPECT_EQ(date.size(), 11u);
}

}  // namespace
