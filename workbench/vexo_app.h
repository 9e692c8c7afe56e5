#pragma once
// The workbench's application object: start-up, shutdown, File Open with
// its typed filters, the check that refuses empty files, and the About box.

#include <QRect>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/application.h"
#include "workbench/app_settings.h"

namespace workbench {

class CMainFrame;
class MsgHandlerForVexo;

constexpr const char kVexoVersion[] = "VEXO W32-3.8.75";

class CVexoApp : public ui::Application {
public:
    /// Installs the workbench's message handler for the life of the object.
    CVexoApp();
    ~CVexoApp() override;

    /// The program's full path and the text after the program name; set
    /// before InitInstance (main takes them from the process).
    void SetProgramPath(std::string path) { exePath_ = std::move(path); }
    void SetCommandLine(std::string text) { commandLine_ = std::move(text); }
    const std::string& ProgramPath() const { return exePath_; }

    bool InitInstance() override;
    int ExitInstance() override;
    /// Double quotes removed; an empty or unreadable file opens nothing.
    ui::Document* OpenDocumentFile(const std::string& path) override;

    CMainFrame* MainFrame() const;
    void OnFileOpen();
    void OnAppAbout();

protected:
    /// Every user command starts with message boxes enabled again.
    void OnBeforeCommand(int id) override;
    /// Refreshes the model, template and project catalogs.
    virtual void RefreshCatalogs();

private:
    std::unique_ptr<MsgHandlerForVexo> handler_;
    std::string exePath_;
    std::string commandLine_;
    // What the settings file held at start; exit writes only what changed.
    std::optional<StartValues> started_;
};

/// Where the main frame first opens: four fifths of the screen, centred.
QRect DefaultFramePlacement(const QRect& screen);

/// The command-line text of the arguments: blanks between them, an argument
/// that holds a blank in double quotes.
std::string JoinCommandLine(int argc, char** argv);

}  // namespace workbench
