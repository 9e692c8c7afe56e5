/*
 * Implements the main frame, which binds the commands that need no open document and keeps the
 * engine variables they change. Each setting command seeds a dialog from the engine variables and,
 * on OK, stores the results and writes the codegen variables. The static ShowFrameMessage is the
 * route for engine messages. Its Cancel and OK answers set the suppress-messages and continue
 * flags, and the application clears suppression again before each command. During a generation
 * run, LogGeneratedFile is called first with a new-run notice to open or clear the log window. It
 * then adds files, ForgetGeneratedFile removes them, and EndGenerationLog closes a window that
 * ended empty. theMainFrame is set by the constructor and cleared by the destructor.
 */
#include "workbench/vexo_frame.h"

#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "platform/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"
#include "workbench/app_settings.h"
#include "workbench/command_ids.h"
#include "workbench/engine_link.h"
#include "workbench/frame_logic.h"
#include "workbench/message_dialogs.h"

namespace workbench {

// Cleared only if still pointing at the frame being destroyed, so a newer frame's registration
// survives an older frame's destruction.
CMainFrame* theMainFrame = nullptr;

CMainFrame::CMainFrame(ui::Application& app)
    : ui::MainFrame(app), dialogs_(std::make_unique<FrameDialogs>()) {
    theMainFrame = this;
    OnCommand(kIdOpenActiveTemplate, [this] {
        std::string path = evar::TemplatePath();
        // An empty template path does nothing; otherwise the path goes through the application's
        // screening open.
        if (!path.empty()) app_.OpenDocumentFile(path);
    });
    OnCommand(kIdOpenDsmFromIndex, [this] { OnOpenFromCatalog(Catalog::Models); });
    OnCommand(kIdOpenTemplateFromIndex, [this] { OnOpenFromCatalog(Catalog::Templates); });
    OnCommand(kIdOpenProjectFromIndex, [this] { OnOpenFromCatalog(Catalog::Projects); });
    OnCommand(kIdClearAutoOpen, [] {
        // Clears the stored model and project names.
        evar::SetModelName("");
        evar::SetProjName("");
    });
    OnCommand(kIdShortcutGeneration, [this] { dialogs_->ShortcutGeneration(this); });
    OnCommand(kIdDsmInputOptions, [this] { OnDsmInputOptions(); });
    OnCommand(kIdSelectTemplateByTitle, [this] { OnSelectTemplateByTitle(); });
    OnCommand(kIdSelectTemplateByFile, [this] { OnSelectTemplateByFile(); });
    OnCommand(kIdOutputDirectory, [this] { OnOutputDirectory(); });
    OnCommand(kIdAdvancedOptions, [this] { OnAdvancedOptions(); });
    OnCommand(kIdExternalEditor, [this] { OnExternalEditor(); });
    OnCommand(kIdCharacteristics, [this] { OnCharacteristics(); });
    OnCommandUpdate(kIdCharacteristics, [](ui::CommandState& s) {
        const char* tem = evar::TemplatePath();
        // Enabled only when a template path is set and its file exists; OnCharacteristics repeats
        // the check when run.
        s.enabled = *tem && FileExists(tem, WorkbenchFileSystem());
    });
    // Handled as a no-op.
    OnCommand(ui::kIdHelp, [] {});
    for (const HelpTopic& t : kHelpTopics) {
        std::string file = t.file;
        // The topic is copied into the lambda so each binding keeps its own file name after the
        // loop.
        OnCommand(t.command, [this, file] { OpenHelpTopic(file); });
    }
    OnCommand(ui::kIdViewToolbar, [this] {
        if (ToolBar()) ToolBar()->setVisible(!ToolBar()->isVisible());
    });
    OnCommandUpdate(ui::kIdViewToolbar, [this](ui::CommandState& s) {
        s.checked = ToolBar() && !ToolBar()->isHidden();
    });
    // Passing isHidden() flips the status bar's visibility.
    OnCommand(ui::kIdViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    OnCommandUpdate(ui::kIdViewStatusBar,
                    [this](ui::CommandState& s) { s.checked = !statusBar()->isHidden(); });
    OnCommand(ui::kIdWindowCascade, [this] { Cascade(); });
    OnCommand(ui::kIdWindowTile, [this] { MdiArea()->tileSubWindows(); });
    // Arrange and Tile both tile the subwindows.
    OnCommand(ui::kIdWindowArrange, [this] { MdiArea()->tileSubWindows(); });
}

CMainFrame::~CMainFrame() {
    // Every log window points at logWindow_; none may reach it afterwards.
    for (const QPointer<DlgFileGenerationLog>& log : logWindows_)
        if (log) log->Detach();
    logWindow_ = nullptr;
    if (theMainFrame == this) theMainFrame = nullptr;
}

void CMainFrame::ShowFrameMessage(CMainFrame* frame, int level, const std::string& text) {
    // While suppression is set, every message is dropped without a beep or box.
    if (evar::SuppressMessages()) return;
    ui::Application* app = ui::Application::Instance();
    if (!app) return;
    MessageStyle style = MessageStyleFor(level);
    app->Host().Beep();
    int answer = app->Host().MessageBox(frame, ExpandLineFeeds(text), style.caption, style.buttons,
                                        style.icon);
    // Focus goes back to the open log window if there is one, otherwise to the frame.
    if (frame) {
        if (frame->logWindow_)
            frame->logWindow_->setFocus();
        else
            frame->setFocus();
    }
    // Cancel silences messages until the next command; OK sets the continue flag; any other answer
    // clears both.
    evar::SetSuppressMessages(answer == ui::kAnswerCancel);
    evar::SetContinueTx(answer == ui::kAnswerOk);
}

void CMainFrame::ShowMessageWithList(const std::string& title, const std::string& text) {
    ui::Application* app = ui::Application::Instance();
    if (!app) return;
    DlgShowMessageWithList dlg(app->FrameWidget(), title, text);
    app->Host().RunDialog(dlg);
}

void CMainFrame::LogGeneratedFile(const std::string& path) {
    if (IsNewGenerationNotice(path)) {
        // One window at a time: a new run takes over the window of the last one.
        if (logWindow_) {
            logWindow_->Clear();
        } else {
            // The window gets the address of logWindow_; the destructor detaches every recorded
            // window.
            logWindow_ = new DlgFileGenerationLog(this, &logWindow_);
            // Entries whose window was already deleted are pruned, so the list does not grow with
            // every run.
            std::erase_if(logWindows_, [](const auto& log) { return log.isNull(); });
            logWindows_.emplace_back(logWindow_);
        }
        logWindow_->show();
        logWindow_->raise();
        logWindow_->setFocus();
        return;
    }
    // Paths that arrive while no log window is open are dropped.
    if (logWindow_) logWindow_->AddFile(path);
}

void CMainFrame::ForgetGeneratedFile(const std::string& path) {
    if (logWindow_) logWindow_->RemoveFile(path);
}

void CMainFrame::EndGenerationLog() {
    // A window holding files stays open for the user; only an empty one closes.
    if (logWindow_ && logWindow_->Count() == 0) logWindow_->close();
}

void CMainFrame::OpenHelpTopic(const std::string& topic) {
    std::string path = HelpTopicPath(evar::ExePath(), topic);
    if (!FileExists(path.c_str(), WorkbenchFileSystem())) {
        app_.MessageBox("File does not exist: " + path, ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    // Without a viewer the user can still open the page by hand. The viewer
    // may be there and find no program for HTML pages: its status says so.
    auto tell = [path](int status) {
        ui::Application* app = ui::Application::Instance();
        if (app)
            app->MessageBox(HelpViewerFailure(status, path), ui::Buttons::Ok,
                            ui::Icon::Information);
    };
    // A false return means no viewer was started, and the same message routine reports it with
    // kNoViewer.
    if (!app_.GetShell().Open(path, tell)) tell(kNoViewer);
}

void CMainFrame::OfferActiveTemplate(const std::string& path) {
    if (app_.MessageBox("Make this the active template?", ui::Buttons::YesNo) == ui::kAnswerYes)
        evar::SetTemplatePath(path.c_str());
}

void CMainFrame::OnOpenFromCatalog(Catalog catalog) {
    std::optional<std::string> path = dialogs_->SelectFromCatalog(this, catalog);
    if (!path || path->empty()) return;
    // The template offer follows only a successful open of a template chosen from the catalog.
    if (app_.OpenDocumentFile(*path) && catalog == Catalog::Templates) OfferActiveTemplate(*path);
}

void CMainFrame::OnDsmInputOptions() {
    DsmInputOptions o{evar::NoAdaKeywords(), evar::NoCxxKeywords(), evar::NoJavaKeywords(),
                      evar::UseNamespaces()};
    // Cancel leaves all four variables unchanged; OK stores them and writes each of them.
    if (!dialogs_->DsmOptions(this, o)) return;
    evar::SetNoAdaKeywords(o.noAdaKeywords);
    evar::SetNoCxxKeywords(o.noCxxKeywords);
    evar::SetNoJavaKeywords(o.noJavaKeywords);
    evar::SetUseNamespaces(o.useNamespaces);
    for (evar::Var var : {evar::Var::kNoAdaKeywords, evar::Var::kNoCxxKeywords,
                          evar::Var::kNoJavaKeywords, evar::Var::kUseNamespaces})
        WriteCodegenVariable(var);
}

void CMainFrame::OnSelectTemplateByTitle() {
    std::optional<std::string> path = dialogs_->SelectFromCatalog(this, Catalog::Templates);
    // A cancelled or empty selection changes nothing.
    if (!path || path->empty()) return;
    evar::SetTemplatePath(path->c_str());
    WriteCodegenVariable(evar::Var::kCGenTemplate);
}

void CMainFrame::OnSelectTemplateByFile() {
    ui::FileDialogSpec spec;
    spec.defaultExt = "tem";
    spec.fileName = "*.tem";
    spec.filter = "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||";
    spec.title = "Select Codegen Template File...";
    spec.mustExist = true;
    // mustExist limits the dialog to existing files; cancel leaves the template path unchanged.
    std::optional<std::string> path = app_.Host().OpenFileName(this, spec);
    if (path) evar::SetTemplatePath(path->c_str());
}

void CMainFrame::OnOutputDirectory() {
    std::optional<std::string> folder =
        app_.Host().ChooseFolder(this, OutputFolderTitle(evar::OutputDirectory()),
                                 OutputFolderStart(evar::OutputDirectory(), evar::ModelName()));
    if (!folder) return;
    // The output path is reset to null before the new directory is stored; cancelling the chooser
    // changes neither.
    evar::SetOutPath(nullptr);
    evar::SetOutputDirectory(folder->c_str());
}

void CMainFrame::OnAdvancedOptions() {
    // The busy cursor lasts for the whole scope, including while the dialog is open.
    ui::WaitCursor wait;
    CodegenOptions o;
    if (!dialogs_->CodegenOpts(this, o)) return;
    evar::SetOutPath(nullptr);
    evar::SetOutputDirectory(o.outDir.c_str());
    evar::SetTemplatePath(o.templatePath.c_str());
    evar::SetShowFileNames(o.showFileNames);
    evar::SetShowGenSummary(o.showGenSummary);
    evar::SetStripReturns(o.stripReturns);
    evar::SetTraceTemLines(o.traceTemLines);
    evar::SetDsmSearchPath(o.dsmSearchPath.c_str());
    evar::SetTemplateSearchPath(o.temSearchPath.c_str());
    using evar::Var;
    for (Var var :
         {Var::kCGenTemplate, Var::kCGenOutdir, Var::kShowFileNames, Var::kShowGenSummary,
          Var::kStripReturns, Var::kTraceTemLines, Var::kDsmSearchPath, Var::kTemSearchPath,
          Var::kNoAdaKeywords, Var::kNoCxxKeywords, Var::kNoJavaKeywords})
        WriteCodegenVariable(var);
}

void CMainFrame::OnExternalEditor() {
    std::string editor = evar::Editor();
    if (!dialogs_->Tools(this, editor)) return;
    evar::SetEditor(editor.c_str());
    // The editor goes to the engine variable and to the browsing section under the variable's own
    // name.
    WriteSetting(kBrowsingSection, evar::Name(evar::Var::kEditor), editor.c_str());
}

void CMainFrame::OnCharacteristics() {
    std::string tem = evar::TemplatePath();
    // Without a set, existing template the command silently does nothing.
    if (tem.empty() || !FileExists(tem.c_str(), WorkbenchFileSystem())) return;
    dialogs_->ShowCharacteristics(this, tem);
}

}  // namespace workbench
