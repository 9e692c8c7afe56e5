/*
 * Checks the message layer. The Report functions build text and pass it with a level (1 error, 2
 * warning, 3 info) to the handler installed by SetMsgHandler. TextMsgHandler prints to stdout with
 * a level prefix, and file notices go out only while ShowFileNames is "true". RecordingHandler
 * captures what reaches the sink, and Installed restores the default on scope exit. Printed runs
 * one call on a fresh TextMsgHandler and returns its stdout.
 */
#include "foundation/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/varmgr.h"

namespace {

struct Recorded {
    int level;
    std::string text;
};

class RecordingHandler : public MsgHandler {
public:
    void Message(int level, const char* text) override { messages.push_back({level, text}); }
    void FileCreated(const char* path) override { files.push_back(path); }
    std::vector<Recorded> messages;
    std::vector<std::string> files;
};

// Uninstalling in the destructor also runs when an assertion ends a test early, so the local
// handler is never left installed.
class Installed {
public:
    explicit Installed(MsgHandler* h) { SetMsgHandler(h); }
    ~Installed() { SetMsgHandler(nullptr); }
};

// Each argument replaces the next "%s" after the previous insertion, and when no slot is left it
// goes in front of the whole text. "%s then" with "1%s" and "2" first gives "1%s then"; scanning
// resumes after "1%s", finds no slot, and puts "2" in front to make "21%s then".
TEST(ReportFunctions, FillPercentSInTurnNeverInsideAnArgument) {
    RecordingHandler h;
    Installed installed(&h);
    ReportError("File %s not found", "a.txt");
    ReportWarning("%s and %s", "x", "y");
    ReportInfo("no slot", "x", "y");
    ReportError("%s then", "1%s", "2");  // the first one's "%s" is its own text
    ReportError("File '%s' is not %s.", "gen/a%s%s.txt", "there");
    ReportInfo("%s %s %s", "a", "b", "c");
    ReportWarning("100%% %s", "done");  // "%%" is nothing special
    ReportError("plain");
    ReportInfo("%s", "");
    ASSERT_EQ(h.messages.size(), 9u);
    std::vector<std::pair<int, std::string>> expected = {
        {1, "File a.txt not found"},
        {2, "x and y"},
        {3, "yxno slot"},
        {1, "21%s then"},
        {1, "File 'gen/a%s%s.txt' is not there."},
        {3, "a b c"},
        {2, "100%% done"},
        {1, "plain"},
        {3, ""},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(h.messages[i].level, expected[i].first) << i;
        EXPECT_EQ(h.messages[i].text, expected[i].second) << i;
    }
}

// Passing null installs a default rather than leaving no handler, and that default writes nothing
// to stdout.
TEST(ReportFunctions, DefaultSinkIsNeverNullAndSilent) {
    SetMsgHandler(nullptr);
    ASSERT_NE(theMsgHandler(), nullptr);
    testing::internal::CaptureStdout();
    ReportError("nobody listens");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

std::string Printed(void (*show)(TextMsgHandler&)) {
    TextMsgHandler h;
    testing::internal::CaptureStdout();
    show(h);
    return testing::internal::GetCapturedStdout();
}

// Levels 1 to 3 get a 12-character prefix, and every later line is indented by 12 blanks; level 0
// prints just that indent. Carriage returns are dropped. Level 4 prints bare text, any other level
// prints "UNKNOWN" with no blank, and a null text prints nothing.
TEST(TextMsgHandler, PrefixesIndentedContinuationsAndNoCarriageReturns) {
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(1, "File a.txt not found"); }),
              "***ERROR    File a.txt not found\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(2, "a\nb"); }),
              " **WARNING  a\n            b\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(3, "x\r\ny\r"); }),
              "  *INFO     x\n            y\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(0, "more"); }), "            more\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(4, "plain"); }), "plain\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(7, "odd"); }), "UNKNOWNodd\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(1, ""); }), "***ERROR    \n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.Message(1, nullptr); }), "");
}

// The title becomes an error line and each text line a continuation, but a null title prints
// nothing. FileCreated prints an info "Creating:" line, except for "-NEW-" and null, which stay
// silent.
TEST(TextMsgHandler, TitledErrorAndFileNotices) {
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.TitledError("Load failed", "line 1\nline 2"); }),
              "***ERROR    Load failed\n            line 1\n            line 2\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.TitledError(nullptr, "x"); }), "");
    EXPECT_EQ(Printed([](TextMsgHandler& h) { h.FileCreated("out/a.h"); }),
              "  *INFO     Creating: out/a.h\n");
    EXPECT_EQ(Printed([](TextMsgHandler& h) {
                  h.FileCreated("-NEW-");
                  h.FileCreated(nullptr);
              }),
              "");
}

// Only the exact value "true" lets TraceFileName reach FileCreated; unset, "TRUE" and "1" are
// ignored. The variable is cleared afterwards so later tests see it unset.
TEST(TraceFileName, OnlyWhenShowFileNamesIsExactlyTrue) {
    RecordingHandler h;
    Installed installed(&h);
    for (const char* value : {static_cast<const char*>(nullptr), "TRUE", "1", "true"}) {
        theVarMgr().SetVar("ShowFileNames", value);
        TraceFileName(value ? value : "unset");
    }
    theVarMgr().SetVar("ShowFileNames", nullptr);
    EXPECT_EQ(h.files, std::vector<std::string>{"true"});
}

// A held file notice keeps its place: it goes to the sink before the next message
// or notice, or when the file is released; a file not written is taken back (dropped
// while held, FileNotWritten once sent).
TEST(HoldFileName, TheNoticeWaitsForTheFileAndIsTakenBackWhenItIsNotWritten) {
    struct Sink : MsgHandler {
        void Message(int, const char* text) override { seen.push_back(text); }
        void FileCreated(const char* path) override { seen.push_back(std::string("+") + path); }
        void FileNotWritten(const char* path) override { seen.push_back(std::string("-") + path); }
        std::vector<std::string> seen;
    } sink;
    Installed installed(&sink);
    theVarMgr().SetVar("ShowFileNames", "true");
    HoldFileName("a");
    ReleaseFileName();  // written whole
    HoldFileName("b");
    RetractFileName();  // failed before anything else came: never announced
    HoldFileName("c");
    ReportWarning("while c is written");
    RetractFileName();  // failed after the warning: taken back
    HoldFileName("d");
    TraceFileName("ShellCmd: x");
    ReleaseFileName();
    HoldFileName("e");
    HoldFileName("f");  // the next file: e was whole
    ReleaseFileName();
    ReleaseFileName();  // nothing held
    RetractFileName();  // nothing held
    theVarMgr().SetVar("ShowFileNames", nullptr);
    HoldFileName("g");
    ReleaseFileName();
    // "b" never appears. "c" goes out when the warning arrives and is taken back after it. "d"
    // precedes the traced command, "e" goes out when "f" is held, and "f" on release. "g" is
    // silent because ShowFileNames was cleared.
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"+a", "+c", "while c is written", "-c", "+d",
                                                   "+ShellCmd: x", "+e", "+f"}));
}

}  // namespace
