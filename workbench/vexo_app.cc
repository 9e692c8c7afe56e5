/*
 * Runs the workbench's application object. The constructor installs the message handler and binds
 * File Open and About. InitInstance loads the start-up variables and recent files, records what
 * the settings held, registers the document types, and creates and places the main frame. It then
 * opens any document named on the command line and refreshes the catalogs. ExitInstance passes the
 * recorded values to the save calls. Every path, whether from the command line, File Open or
 * elsewhere, passes through the OpenDocumentFile override before the base class sees it.
 */
#include "workbench/vexo_app.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/ui/recent_files.h"
#include "workbench/app_icons.h"
#include "workbench/app_settings.h"
#include "workbench/doc_types.h"
#include "workbench/engine_link.h"
#include "workbench/file_catalogs.h"
#include "workbench/frame_logic.h"
#include "workbench/frame_menus.h"
#include "workbench/msg_handler.h"
#include "workbench/vexo_frame.h"

namespace workbench {

// Falls back to the engine's file system whenever no application instance exists, so callers need
// not check for one.
os::FileSystem& WorkbenchFileSystem() {
    ui::Application* app = ui::Application::Instance();
    return app ? app->FileSystem() : EngineFileSystem();
}

CVexoApp::CVexoApp()
    : ui::Application("VEXO", EngineFileSystem()), handler_(std::make_unique<MsgHandlerForVexo>()) {
    // The destructor clears this before handler_ is destroyed, so no message can reach a deleted
    // handler.
    SetMsgHandler(handler_.get());
    // On Linux this link resolves to the running executable; SetProgramPath may replace it before
    // InitInstance.
    exePath_ = os::RealPath("/proc/self/exe");
    OnCommand(ui::kIdFileOpen, [this] { OnFileOpen(); });
    OnCommand(ui::kIdAppAbout, [this] { OnAppAbout(); });
}

CVexoApp::~CVexoApp() { SetMsgHandler(nullptr); }

CMainFrame* CVexoApp::MainFrame() const { return dynamic_cast<CMainFrame*>(Frame()); }

bool CVexoApp::InitInstance() {
    SetEngineSlowPathsFromEnvironment();
    LoadStartupVariables(commandLine_, exePath_);
    EnableRecentFiles(kRecentFileCount, kRecentDisplayLength);
    LoadRecentFiles(*RecentFiles());
    // Taken after the recent list is loaded, so the snapshot includes it.
    started_ = CaptureStartValues(RecentFiles());
    RegisterDocumentTypes(*this);

    // Desktops whose theme lacks the standard pictures still get Adwaita's.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    auto frame = std::make_unique<CMainFrame>(*this);
    // On failure the unique_ptr deletes the half-made frame and start-up reports failure.
    if (!frame->Create(MainFrameSpec())) return false;
    SetFrame(std::move(frame));
    QApplication::setWindowIcon(AppIcon());
    Frame()->setWindowIcon(AppIcon());
    // With no primary screen the frame keeps the geometry Qt gives it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        Frame()->setGeometry(DefaultFramePlacement(screen->availableGeometry()));
    Frame()->show();

    std::string open = StartupDocument(commandLine_);
    // Goes through the override, so quotes are stripped and empty files refused here too.
    if (!open.empty()) OpenDocumentFile(open);
    RefreshCatalogs();
    return true;
}

int CVexoApp::ExitInstance() {
    // Null when no start values were captured.
    const StartValues* started = started_ ? &*started_ : nullptr;
    SaveExitVariables(started);
    if (RecentFiles()) SaveRecentFiles(*RecentFiles(), started);
    return ui::Application::ExitInstance();
}

void CVexoApp::RefreshCatalogs() { RefreshAllCatalogs(); }

void CVexoApp::OnBeforeCommand(int) { evar::SetSuppressMessages(false); }

// Quotes anywhere in the text are dropped, not only at the ends: "\"/tmp/a b.dsm\"" becomes /tmp/a
// b.dsm, undoing the quoting JoinCommandLine adds.
ui::Document* CVexoApp::OpenDocumentFile(const std::string& given) {
    std::string path;
    for (char c : given)
        if (c != '"') path += c;
    os::FileSystem& fs = FileSystem();
    os::FsResult opened;
    // A path that neither exists nor names a special file fails silently with null.
    if (!fs.TryOpenRead(path, opened)) {
        // A FIFO is refused with a word, before anything waits on it.
        if (FileExists(path.c_str(), fs) ||
            os::SpecialFileOfError(opened.error()) != os::SpecialFile::kNone)
            ReportFileError(path, opened.error(), true);
        return nullptr;
    }
    os::FileInfo info;
    // A failed stat or a directory or other non-regular file opens nothing and shows no message.
    if (!fs.Stat(path, info) || !info.isRegular) return nullptr;
    if (info.size == 0) {
        MessageBox("The file " + path + " is a \r\nzero length file");
        return nullptr;
    }
    return ui::Application::OpenDocumentFile(path);
}

// The active view's kind and document path choose the dialog's filters and start folder; a view
// with no kind counts as "CView".
void CVexoApp::OnFileOpen() {
    ui::View* view = Frame() ? Frame()->ActiveView() : nullptr;
    std::string kind = view ? view->Kind() : std::string();
    std::string docPath = view && view->GetDocument() ? view->GetDocument()->Path() : std::string();
    if (view && kind.empty()) kind = "CView";
    std::string folder;
    ui::FileDialogSpec spec = OpenFileSpec(kind, docPath, folder);
    // The working directory moves to the chosen folder only when a view is active.
    if (view) os::SetCwd(folder);
    std::optional<std::string> chosen = Host().OpenFileName(FrameWidget(), spec);
    // A cancelled dialog yields no value and nothing happens.
    if (!chosen) return;
    // A file refused is no template to make active.
    if (!OpenDocumentFile(*chosen)) return;
    if (LooksLikeTemplate(*chosen) &&
        MessageBox("Make this the active template?", ui::Buttons::YesNo) == ui::kAnswerYes)
        evar::SetTemplatePath(chosen->c_str());
}

void CVexoApp::OnAppAbout() {
    // The widgets created below end up owned by dlg through its layouts and are deleted when dlg
    // leaves scope.
    QDialog dlg(FrameWidget());
    dlg.setObjectName(QStringLiteral("CAboutDlg"));
    dlg.setWindowTitle(QStringLiteral("About VEXO"));
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(AppIconImage(48)));
    auto* version = new QLineEdit(QString::fromLatin1(kVexoVersion));
    version->setObjectName(QStringLiteral("version"));
    version->setReadOnly(true);
    auto* date = new QLineEdit(QString::fromLatin1(__DATE__));
    date->setObjectName(QStringLiteral("date"));
    date->setReadOnly(true);
    auto* form = new QFormLayout;
    auto* versionLabel = new QLabel(QStringLiteral("VEXO &Version"));
    // The buddy lets the label's Alt key move focus to its field.
    versionLabel->setBuddy(version);
    auto* dateLabel = new QLabel(QStringLiteral("Build &Date"));
    dateLabel->setBuddy(date);
    form->addRow(versionLabel, version);
    form->addRow(dateLabel, date);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    Host().RunDialog(dlg);
}

// Integer division throughout: a 1920x1080 screen at 0,0 gives 1536x864 at 192,108.
QRect DefaultFramePlacement(const QRect& screen) {
    QSize size(screen.width() * 4 / 5, screen.height() * 4 / 5);
    return QRect(screen.x() + (screen.width() - size.width()) / 2,
                 screen.y() + (screen.height() - size.height()) / 2, size.width(), size.height());
}

// Starts at 1 to skip the program name; {"vexo", "a b", "c"} gives "a b" in quotes followed by c.
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        if (arg.find(' ') != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

}  // namespace workbench
