/*
 * Routes every report to one sink. theMsgHandler picks the installed handler or a do-nothing one,
 * and before handing it out it sends any file notice held by HoldFileName, so that notice comes
 * before whatever follows. The report functions fill in "%s" arguments, count errors in the
 * foundation state and pass the text on. A file notice moves from kNone to kHeld in HoldFileName,
 * from kHeld to kSent on any access to the sink, and back to kNone in ReleaseFileName or
 * RetractFileName. TextMsgHandler writes prefixed lines to standard output.
 */
#include "foundation/messages.h"

#include <cstdio>
#include <string_view>

#include "foundation/engine_vars.h"
#include "foundation/foundation_state.h"
#include "foundation/varmgr.h"

MsgHandler::~MsgHandler() = default;
void MsgHandler::Message(int, const char*) {}
void MsgHandler::TitledError(const char*, const char*) {}
void MsgHandler::FileCreated(const char*) {}
void MsgHandler::FileNotWritten(const char*) {}
void MsgHandler::CommandNotice(const char* text) { FileCreated(text); }

bool MsgHandler::FolderWait(const char* text, bool first) {
    if (first) Message(kMsgWarning, text);
    return true;
}

namespace {

constexpr const char kIndent[] = "            ";  // continuation lines line up under the prefix

// Returns a reference, so SetMsgHandler writes into whichever foundation state is current.
MsgHandler*& InstalledHandler() { return theFoundationState().messageHandler; }

// Does nothing, so it holds no state.
MsgHandler& SilentHandler() {
    static MsgHandler* silent = new MsgHandler;
    return *silent;
}

// An unknown level prints the bare prefix "UNKNOWN" with no padding.
const char* LevelPrefix(int level) {
    switch (level) {
    case kMsgContinuation: return kIndent;
    case kMsgError: return "***ERROR    ";
    case kMsgWarning: return " **WARNING  ";
    case kMsgInfo: return "  *INFO     ";
    case kMsgPlain: return "";
    default: return "UNKNOWN";
    }
}

// Counts an error before the sink is reached; theMsgHandler also sends a held file notice ahead of
// this message.
void Report(int level, const AString& text, const AString* const* args, int count) {
    AString message = FillMessageArgs(text, args, count);
    if (level == kMsgError) ++theFoundationState().errorCount;
    theMsgHandler()->Message(level, message.Text());
}

}  // namespace

MsgHandler* theMsgHandler() {
    MsgHandler* handler = InstalledHandler();
    if (!handler) handler = &SilentHandler();
    // Whatever reaches the sink next comes after the file being written.
    FoundationState& state = theFoundationState();
    // Only a held notice is sent, and only once; kSent remains so RetractFileName knows to send
    // FileNotWritten.
    if (state.fileNotice == FoundationState::FileNotice::kHeld) {
        state.fileNotice = FoundationState::FileNotice::kSent;
        handler->FileCreated(state.noticePath.Text());
    }
    return handler;
}

void SetMsgHandler(MsgHandler* handler) { InstalledHandler() = handler; }

int ReportedErrorCount() { return theFoundationState().errorCount; }

// Example: for "Copy %s to %s" with the arguments "a%sb" and "c", the first "%s" at 5 becomes
// "a%sb" and from is 9. The next search then skips the inserted "%s" and finds the one at 13,
// giving "Copy a%sb to c".
AString FillMessageArgs(const AString& text, const AString* const* args, int count) {
    AString out(text);
    // Only the text after the last argument put in is searched: a "%s" inside an
    // argument (a file name, say) is that argument's own text.
    size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const size_t slot = out.View().find("%s", from);
        if (slot != std::string_view::npos) {
            out.ReplaceRange({static_cast<int>(slot), 2}, *args[i]);
            from = slot + static_cast<size_t>(args[i]->Length());
        } else {
            // Prepending shifts the text by the argument's length, so from moves by the same
            // amount. With "Done" and "x", out becomes "xDone" and from becomes 1.
            out = *args[i] + out;
            from += static_cast<size_t>(args[i]->Length());
        }
    }
    return out;
}

// Carriage returns are dropped, and each newline is followed by the indent, so continuation lines
// line up under the prefix.
void TextMsgHandler::Message(int level, const char* text) {
    if (!text) return;
    std::fputs(LevelPrefix(level), stdout);
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') continue;
        std::putc(*p, stdout);
        if (*p == '\n') std::fputs(kIndent, stdout);
    }
    std::putc('\n', stdout);
    std::fflush(stdout);
}

// The title goes on the error line, and the text follows as indented continuation lines.
void TextMsgHandler::TitledError(const char* title, const char* text) {
    if (!title || !text) return;
    std::fputs("***ERROR    ", stdout);
    std::fputs(title, stdout);
    std::putc('\n', stdout);
    Message(kMsgContinuation, text);
}

void TextMsgHandler::FileCreated(const char* path) {
    // The run marker "-NEW-" prints nothing on the console.
    if (!path || AString(path) == "-NEW-") return;
    std::fputs("  *INFO     Creating: ", stdout);
    std::fputs(path, stdout);
    std::putc('\n', stdout);
    std::fflush(stdout);
}

// Defines four overloads for each report function, taking zero to three arguments, and packs the
// arguments as a pointer array for FillMessageArgs.
#define VEXO_REPORT_FUNCTIONS(Name, level)                                                    \
    void Name(const AString& text) { Report(level, text, nullptr, 0); }                       \
    void Name(const AString& text, const AString& a1) {                                       \
        const AString* args[] = {&a1};                                                        \
        Report(level, text, args, 1);                                                         \
    }                                                                                         \
    void Name(const AString& text, const AString& a1, const AString& a2) {                    \
        const AString* args[] = {&a1, &a2};                                                   \
        Report(level, text, args, 2);                                                         \
    }                                                                                         \
    void Name(const AString& text, const AString& a1, const AString& a2, const AString& a3) { \
        const AString* args[] = {&a1, &a2, &a3};                                              \
        Report(level, text, args, 3);                                                         \
    }

VEXO_REPORT_FUNCTIONS(ReportError, kMsgError)
VEXO_REPORT_FUNCTIONS(ReportWarning, kMsgWarning)
VEXO_REPORT_FUNCTIONS(ReportInfo, kMsgInfo)

#undef VEXO_REPORT_FUNCTIONS

void TraceFileName(const char* path) {
    if (evar::ShowFileNames()) theMsgHandler()->FileCreated(path);
}

void TraceCommand(const char* text) {
    if (evar::ShowFileNames()) theMsgHandler()->CommandNotice(text);
}

// A second HoldFileName first sends the earlier held notice through theMsgHandler, so a new path
// never replaces one still waiting.
void HoldFileName(const char* path) {
    if (!path || !evar::ShowFileNames()) return;
    theMsgHandler();  // sends a notice still held
    FoundationState& state = theFoundationState();
    state.noticePath = path;
    state.fileNotice = FoundationState::FileNotice::kHeld;
}

// Sends the notice if it is still held, then clears the state, so a later RetractFileName sends no
// FileNotWritten.
void ReleaseFileName() {
    theMsgHandler();
    theFoundationState().fileNotice = FoundationState::FileNotice::kNone;
}

// The state is read and reset before the sink is touched. A held notice is therefore dropped
// without ever being sent, and only a notice already sent is taken back.
void RetractFileName() {
    FoundationState& state = theFoundationState();
    const bool sent = state.fileNotice == FoundationState::FileNotice::kSent;
    state.fileNotice = FoundationState::FileNotice::kNone;
    if (sent) theMsgHandler()->FileNotWritten(state.noticePath.Text());
}
