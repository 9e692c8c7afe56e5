#pragma once
// The one message sink of the process and the report functions over it.

#include "foundation/astring.h"

/// Message levels of MsgHandler::Message.
enum MsgLevel : int {
    kMsgContinuation = 0,
    kMsgError = 1,
    kMsgWarning = 2,
    kMsgInfo = 3,
    kMsgPlain = 4,
};

/// Base of every host's sink; every operation does nothing here.
class MsgHandler {
public:
    virtual ~MsgHandler();
    virtual void Message(int level, const char* text);
    virtual void TitledError(const char* title, const char* text);
    /// A generated file is being written; "-NEW-" announces a new generation run.
    virtual void FileCreated(const char* path);
    /// The file of the last FileCreated was left as it was (or not made): it is no
    /// generated file of the run.
    virtual void FileNotWritten(const char* path);
    /// A step of the run that is no file of its own ($$SHELLCMD, $$COPYDIR): `text`
    /// names it ("ShellCmd: make"). This one passes it on as FileCreated, as the
    /// console shows it.
    virtual void CommandNotice(const char* text);
    /// The run waits for another process that holds one of its output folders: called
    /// once when the wait begins (`first`, with the text that says what it waits for),
    /// then about ten times a second while it lasts. False stops the wait; the run then
    /// writes nothing more. This one reports the text as a warning and waits.
    virtual bool FolderWait(const char* text, bool first);
};

/// The console sink: prefixed lines on standard output.
class TextMsgHandler : public MsgHandler {
public:
    void Message(int level, const char* text) override;
    void TitledError(const char* title, const char* text) override;
    void FileCreated(const char* path) override;
};

/// The installed sink; never null (a do-nothing sink until a host installs one).
MsgHandler* theMsgHandler();
/// Installs the host's sink (the host keeps ownership); null restores the do-nothing sink.
void SetMsgHandler(MsgHandler* handler);

/// The error for a model, template or import saved as UTF-16 or UTF-32: the file, then
/// the encoding's name.
inline constexpr char kWideTextFileError[] = "The file '%s' is %s text; save it as UTF-8.";

/// Each argument in turn replaces the first "%s" of the text built so far, searched
/// after the last argument put in (never inside one); an argument without a "%s" left
/// goes in front.
AString FillMessageArgs(const AString& text, const AString* const* args, int count);

void ReportError(const AString& text);
void ReportError(const AString& text, const AString& a1);
void ReportError(const AString& text, const AString& a1, const AString& a2);
void ReportError(const AString& text, const AString& a1, const AString& a2, const AString& a3);
void ReportWarning(const AString& text);
void ReportWarning(const AString& text, const AString& a1);
void ReportWarning(const AString& text, const AString& a1, const AString& a2);
void ReportWarning(const AString& text, const AString& a1, const AString& a2, const AString& a3);
/// Error-level messages reported since start-up or the engine's last reset
/// (the batch program's exit code depends on it).
int ReportedErrorCount();

void ReportInfo(const AString& text);
void ReportInfo(const AString& text, const AString& a1);
void ReportInfo(const AString& text, const AString& a1, const AString& a2);
void ReportInfo(const AString& text, const AString& a1, const AString& a2, const AString& a3);

/// Announces a created file to the sink when "ShowFileNames" is exactly "true".
void TraceFileName(const char* path);
/// Announces a command step to the sink (CommandNotice) when "ShowFileNames" is "true".
void TraceCommand(const char* text);
/// TraceFileName for a generated file whose writing may yet fail: the notice waits
/// until ReleaseFileName, or until any message or notice goes to the sink first, so
/// that it keeps its place among them.
void HoldFileName(const char* path);
/// The held file is settled and written: its notice goes to the sink now.
void ReleaseFileName();
/// The held file was not written: a notice still held is dropped; one that went to
/// the sink already is taken back with FileNotWritten.
void RetractFileName();
