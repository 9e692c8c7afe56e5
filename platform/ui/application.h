#pragma once
// The application object: start and exit hooks, document types, opening
// files, the recent-file list, and the routing of commands from the active
// view through its document and the main frame to the application.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/document.h"
#include "platform/ui/page_setup.h"
#include "platform/ui/ui_host.h"

class QWidget;

namespace os {
class FileSystem;
}

namespace ui {

class MainFrame;
class RecentFileList;
class Shell;

class Application : public CommandTarget {
public:
    /// Reads and writes its documents through `fs` (not owned; it outlives the object).
    Application(std::string title, os::FileSystem& fs);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The one application object; null before it is made.
    static Application* Instance();

    const std::string& Title() const { return title_; }
    /// The file system its host took at start-up.
    os::FileSystem& FileSystem() const { return fs_; }

    /// Start-up; false ends the program before the event loop.
    virtual bool InitInstance() { return true; }
    /// Shutdown; returns the exit code.
    virtual int ExitInstance() { return exitCode_; }
    /// InitInstance, the event loop, ExitInstance. Needs a QApplication.
    int Run();

    UiHost& Host() { return *host_; }
    void SetHost(UiHost* host);
    Shell& GetShell() { return *shell_; }
    void SetShell(Shell* shell);

    MainFrame* Frame() const { return frame_.get(); }
    QWidget* FrameWidget() const;
    void SetFrame(std::unique_ptr<MainFrame> frame);

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return templates_; }
    /// The type whose extension ends the path, ignoring case; null when none.
    DocTemplate* TemplateFor(const std::string& path) const;

    /// Opens the file with the type its extension names; an open document of
    /// that path is activated instead. Null when nothing opens.
    virtual Document* OpenDocumentFile(const std::string& path);
    /// A new untitled document of the type, in a new window.
    Document* NewDocument(DocTemplate& docTemplate);
    /// File Close: after the save-changes question, closes every window of
    /// the document, which destroys it.
    void CloseDocumentWindows(Document* document);
    /// Destroys a document whose last window closed.
    void CloseDocument(Document* document);
    /// Asks about every modified document; false when the user cancels.
    bool SaveAllModified();
    void CloseAllDocuments();
    bool Closing() const { return closing_; }
    std::vector<Document*> Documents() const;

    /// Creates the recent-file list (the framework has none by default).
    void EnableRecentFiles(int size, int maxDisplay);
    RecentFileList* RecentFiles() const { return recent_.get(); }
    void AddToRecentFiles(const std::string& path);

    /// The framework's message box: the application title as caption, the
    /// warning icon for OK boxes and a question mark for Yes/No boxes.
    int MessageBox(const std::string& text, Buttons buttons = Buttons::Ok);
    /// The same with the icon of the message's level.
    int MessageBox(const std::string& text, Buttons buttons, Icon icon);
    /// The framework's message for a file that cannot be read or written, with the reason.
    void ReportFileError(const std::string& path, int error, bool reading);
    /// What opening says of a file whose extension no document type takes.
    std::string UnknownTypeMessage(const std::string& path) const;
    /// The path made absolute against the current directory (lexically).
    std::string FullPath(const std::string& path) const;

    /// Runs a command through the routing; false when nothing handles it.
    bool Dispatch(int id);
    CommandState QueryCommand(int id) const;
    bool IsEnabled(int id) const { return QueryCommand(id).enabled; }
    bool IsChecked(int id) const { return QueryCommand(id).checked; }
    /// Active view, its document, the frame, the application.
    std::vector<const CommandTarget*> CommandChain() const;

    /// A document's title or modified flag changed.
    void OnDocumentTitleChanged(Document* document);

    void SetExitCode(int code) { exitCode_ = code; }

    /// The page Print and Print Preview use; File > Print Setup sets it.
    PageSetup& Page() { return pageSetup_; }

protected:
    /// Called before every routed command.
    virtual void OnBeforeCommand(int /*id*/) {}
    /// File New: the type is asked for when there are several.
    void OnFileNew();
    void OnFileMru(int index);

private:
    std::string title_;
    os::FileSystem& fs_;
    std::unique_ptr<UiHost> ownHost_;
    std::unique_ptr<Shell> ownShell_;
    UiHost* host_;
    Shell* shell_;
    std::unique_ptr<RecentFileList> recent_;
    // Declared before the frame: the frame's windows close their documents.
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::unique_ptr<MainFrame> frame_;
    PageSetup pageSetup_;
    int exitCode_ = 0;
    bool closing_ = false;
};

}  // namespace ui
