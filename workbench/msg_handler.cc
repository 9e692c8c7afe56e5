/*
 * Routes the engine's reports to the workbench's main frame as message boxes, titled errors and
 * lines of the generated-file log. Each of these reports first hides any folder-wait window, so
 * the report shows after it. FolderWait keeps one reused DlgFolderWait over the frame and runs
 * pending events for a short slice on each call, answering false once Stop was used.
 * ModelFolderOutput is a scope guard: for one generation it points an unset output directory at
 * the model's folder and appends a note naming that folder to the summary, and it undoes both on
 * destruction.
 */
#include "workbench/msg_handler.h"

#include <QCoreApplication>
#include <string_view>

#include "foundation/engine_vars.h"
#include "workbench/frame_logic.h"
#include "workbench/message_dialogs.h"
#include "workbench/vexo_frame.h"

namespace workbench {

namespace {

// Matched by prefix, so the folder note goes only onto the final finished or failed report and
// never onto the run's other messages.
bool IsGenerationSummary(std::string_view text) {
    return text.starts_with("Code Generation Is Finished.") ||
           text.starts_with("Code Generation Failed.");
}

// The run asks about ten times a second; the windows get most of each pause.
constexpr int kWaitSliceMs = 60;

}  // namespace

void MsgHandlerForVexo::Message(int level, const char* text) {
    EndFolderWait();
    std::string shown = text ? text : "";
    // summaryNote is non-empty only while a ModelFolderOutput is active, so outside such a run the
    // summary passes unchanged.
    if (!summaryNote.empty() && IsGenerationSummary(shown)) shown += summaryNote;
    CMainFrame::ShowFrameMessage(theMainFrame, level, shown);
}

ModelFolderOutput::ModelFolderOutput(const std::string& modelPath) {
    // With an output directory already set, or a path with no '/' to cut a folder from, nothing
    // changes; active_ stays false and the destructor does nothing either.
    if (*evar::OutputDirectory() || modelPath.find('/') == std::string::npos) return;
    const std::string folder = ContainingFolder(modelPath);
    active_ = true;
    // Records whether OutPath was set beforehand, so that the destructor resets it only when it
    // was empty at the start.
    hadOutPath_ = *evar::OutPath() != '\0';
    // An empty containing folder becomes "/", because an empty setting would read as unset.
    evar::SetOutputDirectory(folder.empty() ? "/" : folder.c_str());
    if (auto* handler = dynamic_cast<MsgHandlerForVexo*>(theMsgHandler()))
        handler->summaryNote = "\n\n   Folder:  " + std::string(evar::OutputDirectory()) +
                               " (the model's folder, as no output directory is set)";
}

// The setting stays unset: the next model's generation goes beside that model.
ModelFolderOutput::~ModelFolderOutput() {
    if (!active_) return;
    // Emptied rather than restored: the constructor only acted when the setting was empty.
    evar::SetOutputDirectory("");
    if (!hadOutPath_) evar::SetOutPath(nullptr);
    if (auto* handler = dynamic_cast<MsgHandlerForVexo*>(theMsgHandler()))
        handler->summaryNote.clear();
}

void MsgHandlerForVexo::TitledError(const char* title, const char* text) {
    EndFolderWait();
    CMainFrame::ShowMessageWithList(title ? title : "", text ? text : "");
}

void MsgHandlerForVexo::FileCreated(const char* path) {
    EndFolderWait();
    if (theMainFrame) theMainFrame->LogGeneratedFile(path ? path : "");
}

void MsgHandlerForVexo::FileNotWritten(const char* path) {
    EndFolderWait();
    if (theMainFrame) theMainFrame->ForgetGeneratedFile(path ? path : "");
}

bool MsgHandlerForVexo::FolderWait(const char* text, bool first) {
    // With no frame there is nothing to show over, so the base handler's behaviour applies.
    if (!theMainFrame) return MsgHandler::FolderWait(text, first);
    if (!wait_) wait_ = new DlgFolderWait(theMainFrame);
    // The text is set anew at the start of a wait, or when a message hid the window part-way
    // through one.
    if (first || !wait_->isVisible()) wait_->Begin(text ? text : "");
    // Runs events for at most 60 ms per call, so the window paints and can take the Stop click;
    // the run calls again for each further slice.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kWaitSliceMs);
    // The frame may have gone with its windows while the events ran.
    if (wait_ && !wait_->Stopped()) return true;
    EndFolderWait();
    // The run answers the user's Stop, whatever an earlier Cancel silenced.
    evar::SetSuppressMessages(false);
    return false;
}

void MsgHandlerForVexo::EndFolderWait() {
    // Hidden rather than deleted, so the next wait reuses the window; wait_ being a QPointer turns
    // null if the window is destroyed along with the frame.
    if (wait_ && wait_->isVisible()) wait_->hide();
}

DlgFolderWait* MsgHandlerForVexo::FolderWaitWindow() const {
    return wait_ && wait_->isVisible() ? wait_.data() : nullptr;
}

void EndFolderWait() {
    // Does nothing when the installed handler is of another type.
    if (auto* handler = dynamic_cast<MsgHandlerForVexo*>(theMsgHandler())) handler->EndFolderWait();
}

void EndGenerationLog() {
    EndFolderWait();
    if (theMainFrame) theMainFrame->EndGenerationLog();
}

// Goes through Message, so any folder-wait window is hidden before the question shows.
void ReportQuestion(const char* text) { theMsgHandler()->Message(4, text); }

}  // namespace workbench
