// Engine messages in the workbench: message boxes, Cancel silencing, the
// titled error dialog, the generation log and the small dialogs.

#include "workbench/msg_handler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell.h"
#include "tests/workbench/support/artifacts.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/command_ids.h"
#include "workbench/message_dialogs.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

// Returns the named variable's value as a string.
std::string Var(const char* name) { return theVarMgr().GetVar(name); }

class MsgHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are cleared so that a value left by an earlier test cannot change which
        // boxes show or what an answer reads as.
        for (const char* v : {"suppress_messages", "continue_tx"}) theVarMgr().SetVar(v, nullptr);
        // A fresh app per test is wired to the scripted host and the recording shell and given a
        // program path inside the sandbox. InitInstance is left to Start, so a test can report a
        // message before the frame exists.
        app_ = std::make_unique<CVexoApp>();
        app_->SetHost(&host_);
        app_->SetShell(&shell_);
        app_->SetProgramPath(box_.dir() / "bin/vexo");
        app_->SetCommandLine("-e");
    }
    void Start() { ASSERT_TRUE(app_->InitInstance()); }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    // Counts message boxes only, not dialogs or other kinds of prompt.
    size_t Boxes() const {
        size_t n = 0;
        for (const auto& p : host_.prompts) n += p.kind == Kind::Message;
        return n;
    }

    wbtest::SettingsSandbox box_;
    ui::ScriptedUiHost host_;
    ui::RecordingShell shell_;
    std::unique_ptr<CVexoApp> app_;
};

// Each level has its own caption, buttons and icon, "\n" becomes "\r\n", and the box beeps. OK on
// the OK/Cancel box sets continue_tx to "true" and suppress_messages to "false". Level 0 has no
// caption and only OK. The question, given no scripted answer, leaves continue_tx at "false".
TEST_F(MsgHandlerTest, LevelsGiveTheirBoxesAndAnswersLandInVariables) {
    Start();
    host_.AnswerMessage(ui::kAnswerOk);
    ReportInfo("one\ntwo");
    const auto& info = host_.prompts.back();
    EXPECT_EQ(info.caption, "-- Information --");
    EXPECT_EQ(info.text, "one\r\ntwo");
    EXPECT_EQ(info.buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(info.icon, ui::Icon::Information);
    EXPECT_TRUE(info.hadOwner);
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_EQ(Var("continue_tx"), "true");
    EXPECT_EQ(Var("suppress_messages"), "false");

    theMsgHandler()->Message(0, "plain");
    EXPECT_EQ(host_.prompts.back().caption, "");
    EXPECT_EQ(host_.prompts.back().buttons, ui::Buttons::Ok);
    EXPECT_EQ(Var("continue_tx"), "true");

    ReportQuestion("Go on?");
    EXPECT_EQ(host_.prompts.back().caption, "-- Question --");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Question);
    EXPECT_EQ(Var("continue_tx"), "false");
}

// Cancel on an error box sets suppress_messages to "true", and the following warning then makes no
// box. Dispatching any command resets the variable to "false", so the next warning shows again.
TEST_F(MsgHandlerTest, CancelSilencesTheRestUntilTheNextUserCommand) {
    Start();
    host_.AnswerMessage(ui::kAnswerCancel);
    ReportError("first %s", "x");
    EXPECT_EQ(host_.prompts.back().caption, "-- Error --");
    EXPECT_EQ(host_.prompts.back().text, "first x");
    EXPECT_EQ(Var("suppress_messages"), "true");
    ReportWarning("skipped");
    EXPECT_EQ(Boxes(), 1u);
    // A user command starts with boxes enabled again.
    app_->Dispatch(kIdClearAutoOpen);
    EXPECT_EQ(Var("suppress_messages"), "false");
    ReportWarning("shown");
    EXPECT_EQ(Boxes(), 2u);
    EXPECT_EQ(host_.prompts.back().caption, "-- Warning --");
}

// Start is not called, so no frame exists to own the box.
TEST_F(MsgHandlerTest, AMessageBeforeTheFrameHasNoOwner) {
    ReportInfo("early");
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_FALSE(host_.prompts.back().hadOwner);
}

// The handler reads the title and text the dialog was given; the text keeps its plain "\n", unlike
// message-box text.
TEST_F(MsgHandlerTest, TitledErrorsShowTheirListDialog) {
    Start();
    std::string title, text;
    host_.AnswerDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<DlgShowMessageWithList&>(d);
        title = dlg.Title();
        text = dlg.Text();
        return int(QDialog::Accepted);
    });
    theMsgHandler()->TitledError("Names used twice", "A\nB");
    EXPECT_EQ(host_.prompts.back().caption, "Error Message...");
    EXPECT_EQ(title, "Names used twice");
    EXPECT_EQ(text, "A\nB");
}

// With ShowFileNames false, "-NEW-" opens no window.
TEST_F(MsgHandlerTest, EachGenerationTakesOverTheOneLogWindow) {
    Start();
    theVarMgr().SetVar("ShowFileNames", "false");
    TraceFileName("-NEW-");
    EXPECT_EQ(Frame().GenerationLog(), nullptr);
    theVarMgr().SetVar("ShowFileNames", "true");
    // A file traced before any "-NEW-" is dropped; it is not counted in the window opened next.
    TraceFileName("/out/dropped.cpp");
    TraceFileName("-NEW-");
    DlgFileGenerationLog* log = Frame().GenerationLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle().toStdString(), "Generating Files...");
    TraceFileName("/out/a.cpp");
    // "-NEW-x" is not the notice itself, so it is logged as a file, making two rows.
    TraceFileName("-NEW-x");
    EXPECT_EQ(log->Count(), 2);
    EXPECT_EQ(log->FileAt(1), "-NEW-x");
    // The next run, in any case of the notice, empties the same window.
    TraceFileName("-new-");
    EXPECT_EQ(Frame().GenerationLog(), log);
    EXPECT_EQ(log->Count(), 0);
    TraceFileName("/out/b.cpp");
    EXPECT_EQ(log->Count(), 1);
    EXPECT_EQ(log->FileAt(0), "/out/b.cpp");
    // EndGenerationLog keeps a window that has rows.
    EndGenerationLog();
    EXPECT_EQ(Frame().GenerationLog(), log);
    // A run that logged nothing leaves no window; one closed is gone.
    TraceFileName("-NEW-");
    EndGenerationLog();
    EXPECT_EQ(Frame().GenerationLog(), nullptr);
    TraceFileName("-NEW-");
    ASSERT_NE(Frame().GenerationLog(), nullptr);
    // Closing the window also clears the frame's pointer to it.
    Frame().GenerationLog()->close();
    EXPECT_EQ(Frame().GenerationLog(), nullptr);
}

// Message boxes run an event loop, as real ones do: windows shown before
// the box are painted while it is open.
class ModalLoopHost : public ui::ScriptedUiHost {
public:
    // Runs pending events first, as a real modal box would, then calls onBox so the test can look
    // at windows while the box is open, and only then takes the scripted answer.
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   ui::Buttons buttons, ui::Icon icon) override {
        QApplication::processEvents();
        if (onBox) onBox();
        return ScriptedUiHost::MessageBox(owner, text, caption, buttons, icon);
    }
    std::function<void()> onBox;
};

// Tells of each box, with its text, before it is answered.
class BoxHost : public ui::ScriptedUiHost {
public:
    // Hands each box's text to onBox before the answer, so the test can inspect the files at the
    // moment a box shows.
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   ui::Buttons buttons, ui::Icon icon) override {
        if (onBox) onBox(text);
        return ScriptedUiHost::MessageBox(owner, text, caption, buttons, icon);
    }
    std::function<void(const std::string&)> onBox;
};

class PaintCounter : public QObject {
public:
    // Counts paint events on the watched object; returning false lets every event through
    // unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// A warning's box used to leave the log window painted, and laid out whole,
// for every file the rest of the run wrote.
TEST(GenerationLogTest, ARunAfterAWarningsBoxDoesNotPaintTheLogForEveryFile) {
    // Builds its own app instead of using the fixture, so that it can use ModalLoopHost. The frame
    // is shown and events are processed, so its first paints are done before any counting starts.
    for (const char* v : {"suppress_messages", "continue_tx"}) theVarMgr().SetVar(v, nullptr);
    wbtest::SettingsSandbox box;
    ModalLoopHost host;
    ui::RecordingShell shell;
    CVexoApp app;
    app.SetHost(&host);
    app.SetShell(&shell);
    app.SetProgramPath(box.dir() / "bin/vexo");
    app.SetCommandLine("-e");
    ASSERT_TRUE(app.InitInstance());
    app.MainFrame()->show();
    QApplication::processEvents();

    // Each of the 400 objects gets its own file holding its name. The EDITVAR line gives the
    // single warning box, and at that box the counter is attached.
    constexpr int kObjects = 400;
    std::string model;
    for (int i = 0; i < kObjects; ++i) model += "object O" + std::to_string(i) + " end;\n";
    const std::string dsm = box.dir().Write("m.dsm", model);
    const std::string tem = box.dir().Write(
        "t.tem",
        "$$SETVAR note x\n$$EDITVAR note upcase\n.each_object\n.file <obj.name>.txt\n"
        ":<obj.name>\n.end\n");
    ASSERT_NE(app.OpenDocumentFile(dsm), nullptr);
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    theVarMgr().SetVar("CGenOutdir", box.dir().Mkdir("out").c_str());
    theVarMgr().SetVar("ShowFileNames", "true");
    theVarMgr().SetVar("ShowGenSummary", "false");

    PaintCounter counter;
    // The log window must already be visible when the warning box shows; only paints after that
    // moment are counted.
    host.onBox = [&] {
        DlgFileGenerationLog* log = app.MainFrame()->GenerationLog();
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->isVisible());
        log->List()->viewport()->installEventFilter(&counter);
    };
    app.Dispatch(kIdGenerateCode);
    // The warning is the only box, since the summary is switched off.
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_NE(host.prompts[0].text.find("'upcase' is no edit"), std::string::npos)
        << host.prompts[0].text;
    DlgFileGenerationLog* log = app.MainFrame()->GenerationLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->Count(), kObjects);
    // The last file holds its name and CRLF, so the run went on to the end after the box.
    EXPECT_EQ(TempDir::Read(box.dir() / "out/O399.txt"), "O399\r\n");
    // Shown now and then while the run goes on, not once per file.
    EXPECT_LT(counter.paints, kObjects / 4) << counter.paints;
    QApplication::processEvents();
    wbtest::Shoot(*log, "generation_log_after_warning");
}

// A disk that fills up at any write of Generate Code: the "Generated File(s)" window
// lists exactly the files that the run wrote, as many as its summary counts; a file
// left as it was is in no list, and it is back as it was before its box shows.
TEST(GenerationLogTest, TheLogListsOnlyTheFilesThatTheRunWrote) {
    for (const char* v : {"suppress_messages", "continue_tx"}) theVarMgr().SetVar(v, nullptr);
    // An in-memory file system whose writes can be made to fail after a given count.
    wbtest::MemorySandbox memory;
    const auto path = wbtest::MemorySandbox::Path;
    BoxHost host;
    ui::RecordingShell shell;
    auto app = std::make_unique<CVexoApp>();
    app->SetHost(&host);
    app->SetShell(&shell);
    app->SetProgramPath(path("bin/vexo"));
    app->SetCommandLine("-e");
    ASSERT_TRUE(app->InitInstance());
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
    std::string model;
    for (const std::string& name : names) model += "object " + name + " end;\r\n";
    memory.fs().AddFile(path("m.dsm"), model);
    ASSERT_NE(app->OpenDocumentFile(path("m.dsm")), nullptr);
    theVarMgr().SetVar("CGenTemplate", path("t.tem").c_str());
    theVarMgr().SetVar("CGenOutdir", path("out/").c_str());
    theVarMgr().SetVar("ShowFileNames", "true");
    theVarMgr().SetVar("ShowGenSummary", "true");
    const auto file = [&](const std::string& name) { return path("out/" + name + ".txt"); };
    // Without a box while a file is written, and with one (a message of its template
    // line): a file logged before its write failed leaves the log again.
    for (const char* tem : {".each_object\n.file <obj.name>.txt\n:new <obj.name>\n.end\n",
                            ".each_object\n.file <obj.name>.txt\n:**INFO about <obj.name>\n:new "
                            "<obj.name>\n.end\n"}) {
        SCOPED_TRACE(tem);
        memory.fs().AddFile(path("t.tem"), tem);
        bool wholeRun = false;
        // Each run lets `writes` writes succeed and fails the next, starting from 0 and adding one
        // per run, until a run writes all six files. The limit of 40 bounds the loop in case that
        // never happens.
        for (long writes = 0; !wholeRun; ++writes) {
            SCOPED_TRACE("writes before the disk is full: " + std::to_string(writes));
            ASSERT_LT(writes, 40);
            // Every output is reset to "old X" before each run, so any file the run left alone is
            // recognisable afterwards.
            for (const std::string& name : names) memory.fs().AddFile(file(name), "old " + name);
            // Each file is whole, old or new, when a write error's box shows.
            host.onBox = [&](const std::string& text) {
                // Only write-error boxes matter; at each one, every file must hold either its
                // whole old or its whole new content, never a partial write.
                if (text.find("cannot be written") == std::string::npos) return;
                for (const std::string& name : names) {
                    const std::string* bytes = memory.fs().FileBytes(file(name));
                    EXPECT_TRUE(bytes &&
                                (*bytes == "old " + name || *bytes == "new " + name + "\r\n"))
                        << name << ": " << (bytes ? *bytes : "(none)");
                }
            };
            host.prompts.clear();
            // OK to every box, so that the summary shows too.
            for (size_t box = 0; box <= 2 * names.size(); ++box) host.AnswerMessage(ui::kAnswerOk);
            memory.fs().FailWritesAfter(writes);
            app->Dispatch(kIdGenerateCode);
            // -1 lifts the limit again, so the checks below and the next reset can write.
            memory.fs().FailWritesAfter(-1);
            std::vector<std::string> written;
            for (const std::string& name : names)
                if (*memory.fs().FileBytes(file(name)) != "old " + name)
                    written.push_back(file(name));
            std::vector<std::string> listed;
            if (DlgFileGenerationLog* log = app->MainFrame()->GenerationLog())
                for (int row = 0; row < log->Count(); ++row) listed.push_back(log->FileAt(row));
            // The log's rows, in order, must equal the files whose content changed, taken in name
            // order; a run that opened no window must have changed nothing.
            EXPECT_EQ(listed, written);
            ASSERT_FALSE(host.prompts.empty());
            const std::string summary = host.prompts.back().text;
            // The summary counts the same number of files as the log lists.
            EXPECT_NE(summary.find("Files:  " + std::to_string(written.size())), std::string::npos)
                << summary;
            wholeRun = written.size() == names.size();
        }
    }
    app.reset();  // before its file system goes
}

// With no row selected, neither button starts anything. After Select(0), the editor "notepad.exe"
// leads to xdg-open and "sh" to sh itself, while the folder button opens the file's parent
// directory. An empty Editor gives an error box.
TEST_F(MsgHandlerTest, LogButtonsOpenTheEditorTheFolderAndCopyThePath) {
    Start();
    theVarMgr().SetVar("ShowFileNames", "true");
    TraceFileName("-NEW-");
    TraceFileName("/out/src/a b.cpp");
    DlgFileGenerationLog* log = Frame().GenerationLog();
    log->OpenSelectedFile();
    log->OpenContainingFolder();
    EXPECT_TRUE(shell_.started.empty());

    log->Select(0);
    theVarMgr().SetVar("Editor", "notepad.exe");
    log->OpenSelectedFile();
    theVarMgr().SetVar("Editor", "sh");
    log->OpenSelectedFile();
    log->OpenContainingFolder();
    ASSERT_EQ(shell_.started.size(), 3u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", "/out/src/a b.cpp"}));
    EXPECT_EQ(shell_.started[1], (std::vector<std::string>{"sh", "/out/src/a b.cpp"}));
    EXPECT_EQ(shell_.started[2], (std::vector<std::string>{"xdg-open", "/out/src"}));

    theVarMgr().SetVar("Editor", "");
    log->OpenSelectedFile();
    EXPECT_EQ(host_.prompts.back().text, "No 'Editor' variable defined in .INI file.");
    EXPECT_EQ(host_.prompts.back().caption, "-- Error --");

    log->CopyFilePath();
    EXPECT_EQ(ui::ClipboardText(), "/out/src/a b.cpp");
    // Registering the same name twice gives the same format, and data holding a NUL byte
    // round-trips whole because its length is given explicitly.
    std::string format = ui::RegisterClipboardFormat("VexoProjItem");
    EXPECT_EQ(format, ui::RegisterClipboardFormat("VexoProjItem"));
    ui::SetClipboardData(format, std::string("a\0b", 3));
    EXPECT_TRUE(ui::ClipboardHasFormat(format));
    EXPECT_EQ(ui::ClipboardData(format), std::string("a\0b", 3));
}

// Rejected input shows a box and leaves the dialog not accepted. Surrounding spaces are trimmed,
// and both 0 and 500000 are allowed.
TEST_F(MsgHandlerTest, TheLineDialogTakesOnlyWholeNumbersInRange) {
    Start();
    struct Case {
        const char* input;
        const char* message;  // null: accepted
        int line;
    } cases[] = {
        {"abc", "Enter an integer.", 0},
        {"12x", "Enter an integer.", 0},
        {"", "Enter an integer.", 0},
        {"600000", "Enter an integer between 0 and 500000.", 0},
        {"-1", "Enter an integer between 0 and 500000.", 0},
        {" 42 ", nullptr, 42},
        {"500000", nullptr, 500000},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case keeps one case's result from carrying over to the next.
        DlgGetLine dlg(&Frame());
        size_t before = host_.prompts.size();
        dlg.Field()->setText(QString::fromLatin1(c.input));
        dlg.accept();
        if (c.message) {
            ASSERT_EQ(host_.prompts.size(), before + 1) << c.input;
            EXPECT_EQ(host_.prompts.back().text, c.message);
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(host_.prompts.size(), before) << c.input;
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.Line(), c.line);
        }
    }
    // The question dialog is titled "Question", and checking its box makes DontAskAgain true.
    CDlgQuestion question(&Frame(), "Generate anyway?");
    EXPECT_EQ(question.windowTitle().toStdString(), "Question");
    question.DontAskBox()->setChecked(true);
    EXPECT_TRUE(question.DontAskAgain());
}

}  // namespace
