// A generation that waits for a folder another run holds: the workbench stays
// painted, says what it waits for, takes no keys into its editors meanwhile,
// and stops the wait on the user's word.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/messages.h"
#include "tests/batch/support/vexob_process.h"
#include "tests/workbench/support/app_fixture.h"
#include "workbench/command_ids.h"
#include "workbench/editor_views.h"
#include "workbench/message_dialogs.h"
#include "workbench/msg_handler.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;

constexpr char kWaitText[] =
    "Another run (process 4242) is writing in the folder '/x/out'; this run waits for it to end.";

class FolderWaitTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp({"suppress_messages", "continue_tx", "ModelName", "CGenTemplate", "CGenOutdir",
                  "ShowGenSummary", "ShowFileNames"});
        Frame().show();
    }
    CMainFrame& Frame() { return *dynamic_cast<CMainFrame*>(app_->MainFrame()); }
    static MsgHandlerForVexo& Sink() { return *dynamic_cast<MsgHandlerForVexo*>(theMsgHandler()); }
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    // Runs `during` from the event loop of the next call of the sink.
    static bool WaitOnce(bool first, std::function<void()> during = {}) {
        if (during) QTimer::singleShot(0, during);
        return Sink().FolderWait(kWaitText, first);
    }
    // A key as the window system hands it to a window.
    static void Type(QWidget& into, Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(into.windowHandle(), &press);
        QCoreApplication::sendEvent(into.windowHandle(), &release);
    }
    void TypeIntoFrame(Qt::Key key, const QString& text) { Type(Frame(), key, text); }
};

TEST_F(FolderWaitTest, TheWaitSaysWhatItWaitsForAndKeepsTheWindowsAlive) {
    bool ran = false;
    bool painted = false;
    EXPECT_TRUE(WaitOnce(true, [&] {
        ran = true;
        painted = !Frame().grab().isNull();
    }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(painted);
    DlgFolderWait* window = Sink().FolderWaitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Text(), kWaitText);
    EXPECT_EQ(window->windowTitle().toStdString(), "Waiting...");
    // No box: the run goes on asking while the window is up.
    EXPECT_EQ(MessageCount(), 0u);
    EXPECT_TRUE(WaitOnce(false));
    EXPECT_EQ(Sink().FolderWaitWindow(), window);

    // Whatever the run says next comes after the wait.
    ReportWarning("next");
    EXPECT_EQ(Sink().FolderWaitWindow(), nullptr);
    EXPECT_EQ(LastMessage(), "next");
    EXPECT_TRUE(WaitOnce(true));
    EndGenerationLog();
    EXPECT_EQ(Sink().FolderWaitWindow(), nullptr);
}

TEST_F(FolderWaitTest, StopEscapeAndClosingEachStopTheWait) {
    const struct {
        const char* how;
        std::function<void(DlgFolderWait&)> act;
    } cases[] = {
        {"Stop", [](DlgFolderWait& w) { w.StopButton()->click(); }},
        {"Escape",
         [](DlgFolderWait& w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&w, &esc);
         }},
        {"close", [](DlgFolderWait& w) { w.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A Cancel earlier in the run does not silence what the run says of the stop.
        host_.AnswerMessage(ui::kAnswerCancel);
        ReportWarning("earlier");
        ASSERT_TRUE(WaitOnce(true));
        DlgFolderWait* window = Sink().FolderWaitWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(WaitOnce(false, [&] { c.act(*window); }));
        EXPECT_EQ(Sink().FolderWaitWindow(), nullptr);
        ReportError("stopped");
        EXPECT_EQ(LastMessage(), "stopped");
        // The next wait starts afresh.
        EXPECT_TRUE(WaitOnce(true));
        EndFolderWait();
    }
}

// Keys typed while the run waits reach the wait's window, never the editor behind it.
TEST_F(FolderWaitTest, KeysTypedDuringTheWaitDoNotReachTheEditors) {
    const std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    ASSERT_NE(app_->OpenDocumentFile(model), nullptr);
    Frame().activateWindow();
    View().SelectRangeAndFocus(0, 0);
    QApplication::processEvents();
    TypeIntoFrame(Qt::Key_X, "x");
    ASSERT_EQ(View().Bytes(), "xobject A end;\n");  // the key goes to the editor at other times

    ASSERT_TRUE(WaitOnce(true));
    EXPECT_TRUE(WaitOnce(false, [&] { TypeIntoFrame(Qt::Key_Y, "y"); }));
    // Nor do the keys typed on stop the run: only Escape does.
    DlgFolderWait* window = Sink().FolderWaitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitOnce(false, [&] {
        for (auto [key, text] : {std::pair{Qt::Key_Space, " "}, std::pair{Qt::Key_Return, "\r"},
                                 std::pair{Qt::Key_Enter, "\r"}, std::pair{Qt::Key_Z, "z"}})
            Type(*window, key, QString::fromLatin1(text));
    }));
    EXPECT_EQ(Sink().FolderWaitWindow(), window);
    EndFolderWait();
    QApplication::processEvents();
    EXPECT_EQ(View().Bytes(), "xobject A end;\n");
}

// Without a frame there is no window to show it in: the text is reported and the run
// waits, as every host does.
TEST(FolderWaitWithoutFrameTest, TheTextIsReportedAndTheRunWaits) {
    wbtest::SettingsSandbox box;
    ui::ScriptedUiHost host;
    CVexoApp app;
    app.SetHost(&host);
    MsgHandlerForVexo sink;
    EXPECT_TRUE(sink.FolderWait(kWaitText, true));
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].text, kWaitText);
    EXPECT_EQ(host.prompts[0].caption, "-- Warning --");
    EXPECT_EQ(sink.FolderWaitWindow(), nullptr);
}

// Code Generation (Ctrl+G) into a folder that a real vexob holds while its template's
// shell command sleeps.
class HeldFolderTest : public FolderWaitTest {
protected:
    void SetUp() override {
        FolderWaitTest::SetUp();
        out_ = box_.dir().Mkdir("out");
        model_ = box_.dir().Write("m.dsm", "object A end;\n");
        ready_ = box_.dir() / "holding";
        holder_ = box_.dir().Write(
            "hold.tem", ".file held.txt\n:held\n$$SHELLCMD touch '" + ready_ + "' && sleep 5\n");
        theVarMgr().SetVar("CGenTemplate",
                           box_.dir().Write("wb.tem", ".file wb.txt\n:mine\n").c_str());
        theVarMgr().SetVar("CGenOutdir", out_.c_str());
        theVarMgr().SetVar("ShowGenSummary", "true");
    }
    // The other run, once it holds the folder.
    std::unique_ptr<stoptest::VexobProcess> Hold() {
        stoptest::Launch launch;
        launch.args = {model_, holder_, out_};
        auto other = std::make_unique<stoptest::VexobProcess>(box_.dir().path(), launch);
        for (int i = 0; i < 1000 && !std::filesystem::exists(ready_) && !other->Ended(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(std::filesystem::exists(ready_)) << other->Wait().output;
        return other;
    }
    // Ctrl+G in the model's window; `onWait` runs from the event loop while the run waits.
    void Generate(const std::function<void(DlgFolderWait&)>& onWait) {
        ASSERT_NE(app_->OpenDocumentFile(model_), nullptr);
        QAction* action = Frame().Action(kIdGenerateCode);
        ASSERT_TRUE(action->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+G"))));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            DlgFolderWait* window = Sink().FolderWaitWindow();
            if (!window) return;
            ++ticks_;
            waited_ = window->Text();
            painted_ = painted_ || !Frame().grab().isNull();
            onWait(*window);
        });
        poll.start(20);
        action->trigger();
    }

    std::string out_, model_, ready_, holder_;
    std::string waited_;
    bool painted_ = false;
    int ticks_ = 0;
};

TEST_F(HeldFolderTest, AStoppedWaitWritesNothingAndSaysSo) {
    auto other = Hold();
    host_.AnswerMessage(ui::kAnswerOk);  // the error goes on to the summary
    Generate([](DlgFolderWait& w) { w.StopButton()->click(); });
    EXPECT_FALSE(other->Ended());  // stopped before the other run let go
    // It names the other process by its id.
    EXPECT_TRUE(waited_.starts_with("Another run (process ")) << waited_;
    EXPECT_TRUE(waited_.ends_with(") is writing in the folder '" + out_ +
                                  "'; this run waits for it to end."))
        << waited_;
    EXPECT_TRUE(painted_);
    EXPECT_FALSE(std::filesystem::exists(out_ + "/wb.txt"));
    EXPECT_EQ(Sink().FolderWaitWindow(), nullptr);
    ASSERT_EQ(MessageCount(), 2u);
    EXPECT_EQ(host_.prompts[0].text, "The file '" + out_ +
                                         "/wb.txt' is not written: the wait for the folder '" +
                                         out_ + "' was stopped.\r\nThe run writes nothing more.");
    EXPECT_EQ(host_.prompts[1].text.rfind("Code Generation Failed.", 0), 0u)
        << host_.prompts[1].text;
    EXPECT_EQ(other->Wait().exitCode, 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out_))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"held.txt"});
    EXPECT_EQ(stoptest::ReadBytes(out_ + "/held.txt"), "held\r\n");
}

TEST_F(HeldFolderTest, AWaitThatEndsWritesTheFiles) {
    auto other = Hold();
    Generate([](DlgFolderWait&) {});
    EXPECT_TRUE(other->Ended());
    EXPECT_NE(waited_.find("'" + out_ + "'"), std::string::npos) << waited_;
    EXPECT_GT(ticks_, 2);
    EXPECT_TRUE(painted_);
    EXPECT_EQ(Sink().FolderWaitWindow(), nullptr);
    EXPECT_EQ(stoptest::ReadBytes(out_ + "/wb.txt"), "mine\r\n");
    EXPECT_NE(LastMessage().find("Code Generation Is Finished."), std::string::npos)
        << LastMessage();
}

}  // namespace
