/*
 * The application object behind the Qt event loop. It owns the document types and the main frame,
 * and it registers its own handlers for File New, Print Setup, Exit and the recent-file entries.
 * Documents are opened and created through their types. Commands travel along a chain: the active
 * view, its document, the frame, then the application itself. The closing flag stops frame menu
 * and title updates while documents are torn down in bulk or at destruction.
 */
#include "platform/ui/application.h"

#include <QApplication>

#include <cerrno>
#include <cstring>

#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/shell.h"

namespace ui {

namespace {
// Set by the constructor and cleared only by the destructor of the same object, so Instance is
// null before one is built and after it goes.
Application* theApp = nullptr;
}

// The host and shell start as the owned defaults; SetHost and SetShell can point them elsewhere,
// and a null passed there brings the default back.
Application::Application(std::string title, os::FileSystem& fs)
    : title_(std::move(title)), fs_(fs), ownHost_(std::make_unique<QtUiHost>()),
      ownShell_(std::make_unique<SystemShell>()), host_(ownHost_.get()), shell_(ownShell_.get()) {
    theApp = this;
    OnCommand(kIdFileNew, [this] { OnFileNew(); });
    OnCommand(kIdFilePrintSetup, [this] { pageSetup_.Run(Host(), FrameWidget()); });
    OnCommand(kIdAppExit, [this] {
        if (frame_) frame_->close();
    });
    // Four commands with consecutive ids from kIdFileMruFirst. Each is enabled only when the list
    // exists and holds that index: with three entries, the fourth stays disabled.
    for (int i = 0; i < 4; ++i) {
        OnCommand(kIdFileMruFirst + i, [this, i] { OnFileMru(i); });
        OnCommandUpdate(kIdFileMruFirst + i, [this, i](CommandState& s) {
            s.enabled = recent_ && i < recent_->Count();
        });
    }
}

Application::~Application() {
    // Closing is set first so that windows destroyed with the frame skip menu and title updates.
    // The frame goes before the types because its windows close their documents through them.
    closing_ = true;
    frame_.reset();
    templates_.clear();
    if (theApp == this) theApp = nullptr;
}

Application* Application::Instance() { return theApp; }

int Application::Run() {
    // A failed start never enters the event loop, and exit code 1 is set before ExitInstance so
    // that an override can still replace it.
    if (!InitInstance()) {
        exitCode_ = 1;
        return ExitInstance();
    }
    exitCode_ = QApplication::exec();
    return ExitInstance();
}

void Application::SetHost(UiHost* host) { host_ = host ? host : ownHost_.get(); }
void Application::SetShell(Shell* shell) { shell_ = shell ? shell : ownShell_.get(); }

QWidget* Application::FrameWidget() const { return frame_.get(); }

void Application::SetFrame(std::unique_ptr<MainFrame> frame) { frame_ = std::move(frame); }

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    templates_.push_back(std::move(docTemplate));
}

DocTemplate* Application::TemplateFor(const std::string& path) const {
    // The first type registered wins when several extensions match the path.
    for (const auto& t : templates_)
        if (t->MatchesExtension(path)) return t.get();
    return nullptr;
}

std::string Application::FullPath(const std::string& path) const {
    return os::LexicalAbsolute(path, os::GetCwd());
}

Document* Application::OpenDocumentFile(const std::string& path) {
    if (path.empty()) return nullptr;
    DocTemplate* t = TemplateFor(path);
    if (!t) {
        MessageBox(UnknownTypeMessage(path), Buttons::Ok, Icon::Stop);
        return nullptr;
    }
    std::string full = FullPath(path);
    // Every type is searched for an open document with the full path, not only the type that
    // matched. A relative "a.txt" and its absolute spelling therefore find the same document.
    for (const auto& other : templates_)
        if (Document* open = other->FindOpen(full)) {
            if (frame_ && !open->Views().empty()) frame_->ActivateView(open->Views().front());
            return open;
        }
    Document* doc = t->CreateDocument();
    // A document that failed to open is removed from its type, so nothing half-opened stays
    // listed.
    if (!doc->OnOpenDocument(full)) {
        t->RemoveDocument(doc);
        return nullptr;
    }
    doc->SetPath(full);
    doc->SetModified(false);
    // Without a frame the document exists with no view or window.
    if (frame_) {
        std::unique_ptr<View> view = t->CreateView();
        view->Attach(doc);
        frame_->AddView(std::move(view));
    }
    // Only successful opens reach the recent-file list.
    AddToRecentFiles(full);
    return doc;
}

Document* Application::NewDocument(DocTemplate& docTemplate) {
    Document* doc = docTemplate.CreateDocument();
    // The title is given before OnNewDocument so the hook already sees it.
    doc->SetTitle(docTemplate.NextUntitledTitle());
    if (!doc->OnNewDocument()) {
        docTemplate.RemoveDocument(doc);
        return nullptr;
    }
    if (frame_) {
        std::unique_ptr<View> view = docTemplate.CreateView();
        view->Attach(doc);
        frame_->AddView(std::move(view));
    }
    return doc;
}

void Application::CloseDocumentWindows(Document* document) {
    // When the user cancels the save question, nothing closes.
    if (!document->SaveModified()) return;
    if (!frame_) {
        CloseDocument(document);
        return;
    }
    // The windows are gathered first and deleted afterwards, so the frame's child list is not
    // changed while it is walked.
    std::vector<ChildFrame*> windows;
    for (ChildFrame* c : frame_->Children())
        if (c->GetView()->GetDocument() == document) windows.push_back(c);
    // The last window's destruction destroys the document.
    for (ChildFrame* c : windows) delete c;
}

void Application::CloseDocument(Document* document) {
    if (DocTemplate* t = document->Template()) t->RemoveDocument(document);
    if (frame_ && !closing_) {
        frame_->UpdateMenuBar();
        frame_->UpdateTitle();
    }
}

std::vector<Document*> Application::Documents() const {
    std::vector<Document*> out;
    for (const auto& t : templates_)
        for (const auto& d : t->Documents()) out.push_back(d.get());
    return out;
}

bool Application::SaveAllModified() {
    for (Document* d : Documents())
        if (!d->SaveModified()) return false;
    return true;
}

void Application::CloseAllDocuments() {
    // Closing is held for the bulk close so that no window updates menus as it goes; any documents
    // left once the windows are gone are removed from the back.
    closing_ = true;
    if (frame_)
        for (ChildFrame* c : frame_->Children()) delete c;
    for (const auto& t : templates_)
        while (!t->Documents().empty()) t->RemoveDocument(t->Documents().back().get());
    closing_ = false;
}

void Application::EnableRecentFiles(int size, int maxDisplay) {
    recent_ = std::make_unique<RecentFileList>(size, maxDisplay);
}

void Application::AddToRecentFiles(const std::string& path) {
    if (recent_) recent_->Add(path);
}

int Application::MessageBox(const std::string& text, Buttons buttons) {
    Icon icon = (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? Icon::Question
                                                                               : Icon::Exclamation;
    return MessageBox(text, buttons, icon);
}

int Application::MessageBox(const std::string& text, Buttons buttons, Icon icon) {
    return host_->MessageBox(FrameWidget(), text, title_, buttons, icon);
}

std::string Application::UnknownTypeMessage(const std::string& path) const {
    // An extension counts only when the last dot follows the last separator: "d.v/file" has none,
    // "a/b.txt" gives ".txt". Three types read "x, y and z".
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (sep == std::string::npos || dot > sep);
    std::string types;
    for (size_t i = 0; i < templates_.size(); ++i) {
        if (i > 0) types += i + 1 == templates_.size() ? " and " : ", ";
        types += templates_[i]->Spec().extension;
    }
    return "Failed to open document " + path + ".\nNo document type opens " +
           (hasExtension ? "\"" + path.substr(dot) + "\" files" : "files without an extension") +
           (types.empty() ? std::string(".") : "; the types are " + types + ".");
}

void Application::ReportFileError(const std::string& path, int error, bool reading) {
    // The special-file case is asked first, then the access errors, and only then the generic
    // system message.
    if (const os::SpecialFile kind = os::SpecialFileOfError(error); kind != os::SpecialFile::kNone)
        MessageBox(path + " is " + os::SpecialFileName(kind) + ", not a file.", Buttons::Ok,
                   Icon::Stop);
    else if (error == EACCES || error == EPERM || error == EROFS)
        MessageBox("Access to " + path + " was denied.", Buttons::Ok, Icon::Stop);
    else
        MessageBox("An unexpected error occurred while " +
                       std::string(reading ? "reading " : "writing ") + path + ": " +
                       std::strerror(error) + ".",
                   Buttons::Ok, Icon::Stop);
}

std::vector<const CommandTarget*> Application::CommandChain() const {
    std::vector<const CommandTarget*> chain;
    // With no active view, the chain holds only the frame and the application.
    if (frame_)
        if (View* v = frame_->ActiveView()) {
            chain.push_back(v);
            chain.push_back(v->GetDocument());
        }
    chain.push_back(frame_.get());
    chain.push_back(this);
    return chain;
}

bool Application::Dispatch(int id) {
    // A disabled command is not run; after a routed one the frame refreshes its command states.
    if (!QueryCommand(id).enabled) return false;
    OnBeforeCommand(id);
    bool handled = RouteCommand(CommandChain(), id);
    if (frame_ && !closing_) frame_->UpdateCommandUi();
    return handled;
}

CommandState Application::QueryCommand(int id) const { return RouteUpdate(CommandChain(), id); }

void Application::OnDocumentTitleChanged(Document*) {
    if (frame_ && !closing_) frame_->UpdateTitle();
}

void Application::OnFileNew() {
    if (templates_.empty()) return;
    DocTemplate* chosen = templates_.front().get();
    if (templates_.size() > 1) {
        std::vector<std::string> names;
        for (const auto& t : templates_) names.push_back(t->Spec().newName);
        int index = host_->ChooseFromList(FrameWidget(), "New", "&New", names);
        // A negative or out-of-range choice means the dialog was cancelled, and nothing is made.
        if (index < 0 || index >= static_cast<int>(templates_.size())) return;
        chosen = templates_[static_cast<size_t>(index)].get();
    }
    NewDocument(*chosen);
}

void Application::OnFileMru(int index) {
    if (!recent_ || index >= recent_->Count()) return;
    std::string path = recent_->At(index);
    // When the open fails, every entry with that path is removed, wherever it stands in the list
    // by now.
    if (!OpenDocumentFile(path)) {
        // The entry may have moved; remove it wherever it stands now.
        for (int i = 0; i < recent_->Count(); ++i)
            if (recent_->At(i) == path) recent_->Remove(i);
    }
}

}  // namespace ui
