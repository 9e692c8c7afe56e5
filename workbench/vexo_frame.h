#pragma once
// The workbench's main frame: the commands that need no open document, and
// the owner of the message boxes, the message-with-list dialog and the
// generation-log window through which the message handler reports.

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/mdi_frame.h"
#include "workbench/frame_dialogs.h"

namespace workbench {

class DlgFileGenerationLog;

class CMainFrame : public ui::MainFrame {
public:
    explicit CMainFrame(ui::Application& app);
    ~CMainFrame() override;

    /// A message box for an engine message of the level (Part of the
    /// handler); `frame` may be null before the frame exists.
    static void ShowFrameMessage(CMainFrame* frame, int level, const std::string& text);
    void ShowFrameMessage(int level, const std::string& text) {
        ShowFrameMessage(this, level, text);
    }
    static void ShowMessageWithList(const std::string& title, const std::string& text);
    void LogGeneratedFile(const std::string& path);
    /// A file logged by the running generation was left as it was: it leaves the log.
    void ForgetGeneratedFile(const std::string& path);
    /// After a generation: its log window goes when the run logged no file.
    void EndGenerationLog();
    DlgFileGenerationLog* GenerationLog() const { return logWindow_; }

    void OpenHelpTopic(const std::string& topic);
    /// Advanced Generation Options; also run directly by the shortcut dialog.
    void OnAdvancedOptions();

    FrameDialogs& Dialogs() { return *dialogs_; }
    void SetDialogs(std::unique_ptr<FrameDialogs> dialogs) { dialogs_ = std::move(dialogs); }

private:
    void OnOpenFromCatalog(Catalog catalog);
    void OnDsmInputOptions();
    void OnSelectTemplateByTitle();
    void OnSelectTemplateByFile();
    void OnOutputDirectory();
    void OnExternalEditor();
    void OnCharacteristics();
    /// Asks "Make this the active template?"; Yes sets "CGenTemplate".
    void OfferActiveTemplate(const std::string& path);

    std::unique_ptr<FrameDialogs> dialogs_;
    DlgFileGenerationLog* logWindow_ = nullptr;
    /// Every log window still open or not yet deleted; each points at logWindow_.
    std::vector<QPointer<DlgFileGenerationLog>> logWindows_;
};

/// The one main frame, or null while there is none.
extern CMainFrame* theMainFrame;

}  // namespace workbench
