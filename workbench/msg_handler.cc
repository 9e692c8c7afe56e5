#include "workbench/msg_handler.h"

#include "workbench/vexo_frame.h"

namespace workbench {

void MsgHandlerForVexo::Message(int level, const char* text) {
    CMainFrame::ShowFrameMessage(theMainFrame, level, text ? text : "");
}

void MsgHandlerForVexo::TitledError(const char* title, const char* text) {
    CMainFrame::ShowMessageWithList(title ? title : "", text ? text : "");
}

void MsgHandlerForVexo::FileCreated(const char* path) {
    if (theMainFrame) theMainFrame->LogGeneratedFile(path ? path : "");
}

void EndGenerationLog() {
    if (theMainFrame) theMainFrame->EndGenerationLog();
}

void ReportQuestion(const char* text) { theMsgHandler()->Message(4, text); }

}  // namespace workbench
