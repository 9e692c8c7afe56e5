#pragma once
// The workbench's sink for engine messages: message boxes, the titled
// error dialog and the generation log, all reached through the main frame.

#include <QPointer>
#include <string>

#include "foundation/messages.h"

namespace workbench {

class DlgFolderWait;

class MsgHandlerForVexo : public MsgHandler {
public:
    void Message(int level, const char* text) override;
    void TitledError(const char* title, const char* text) override;
    void FileCreated(const char* path) override;
    void FileNotWritten(const char* path) override;
    /// Shows what the run waits for in a window over the frame, with Stop, and keeps
    /// the windows painted while it waits; false once the user stopped the wait.
    bool FolderWait(const char* text, bool first) override;
    /// The wait is over: its window goes. Whatever the run reports next comes after it.
    void EndFolderWait();
    /// The window of the current wait, or null.
    DlgFolderWait* FolderWaitWindow() const;

    /// What the summary of the running generation says after its counts.
    std::string summaryNote;

private:
    QPointer<DlgFolderWait> wait_;
};

/// After a generation that began with "-NEW-": a log window that got no file goes,
/// and so does the window of a wait (EndFolderWait).
void EndGenerationLog();
/// After a generation: the window of a folder wait that the run left open goes.
void EndFolderWait();

/// While it lives, a generation from the model at `modelPath` (a full path)
/// with no output folder set writes into the model's folder, and its summary
/// names that folder; with an output folder set it changes nothing.
class ModelFolderOutput {
public:
    explicit ModelFolderOutput(const std::string& modelPath);
    ~ModelFolderOutput();
    ModelFolderOutput(const ModelFolderOutput&) = delete;
    ModelFolderOutput& operator=(const ModelFolderOutput&) = delete;

private:
    bool active_ = false;
    bool hadOutPath_ = false;
};

/// A yes/no question (level 4); the answer is in "continue_tx".
void ReportQuestion(const char* text);

}  // namespace workbench
