#include "platform/ui/document.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/os_path.h"
#include "platform/ui/application.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/ui_host.h"

namespace ui {

Document::Document() {
    OnCommand(kIdFileSave, [this] { DoFileSave(); });
    OnCommand(kIdFileSaveAs, [this] { DoSave(std::string()); });
    OnCommand(kIdFileClose, [this] { App().CloseDocumentWindows(this); });
}
Document::~Document() = default;

void Document::SetPath(const std::string& path) {
    path_ = path;
    size_t sep = path.find_last_of("/\\");
    SetTitle(sep == std::string::npos ? path : path.substr(sep + 1));
}

void Document::SetTitle(const std::string& title) {
    title_ = title;
    for (View* v : views_) v->OnUpdate(nullptr);
    App().OnDocumentTitleChanged(this);
}

void Document::SetModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    App().OnDocumentTitleChanged(this);
}

void Document::AddView(View* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void Document::RemoveView(View* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void Document::UpdateAllViews(View* sender) {
    for (View* v : views_)
        if (v != sender) v->OnUpdate(sender);
}

bool Document::OnNewDocument() {
    SetModified(false);
    return true;
}

bool Document::OnOpenDocument(const std::string&) { return false; }
bool Document::OnSaveDocument(const std::string&) { return false; }

Application& Document::App() const { return *Application::Instance(); }

bool Document::DoSave(const std::string& path) {
    std::string target = path;
    if (target.empty()) {
        FileDialogSpec spec;
        spec.title = "Save As";
        std::string ext = template_ ? template_->Spec().extension : std::string();
        spec.fileName = title_;
        if (!ext.empty() && !template_->MatchesExtension(spec.fileName)) spec.fileName += ext;
        if (!ext.empty()) {
            spec.filter = template_->Spec().filterName + "|*" + ext + "||";
            spec.defaultExt = ext.substr(1);
        }
        spec.mustExist = false;
        std::optional<std::string> chosen = App().Host().SaveFileName(App().FrameWidget(), spec);
        if (!chosen || chosen->empty()) return false;
        target = *chosen;
        size_t sep = target.find_last_of("/\\");
        if (!ext.empty() &&
            target.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos)
            target += ext;
    }
    if (!OnSaveDocument(target)) return false;
    if (target != path_) {
        SetPath(App().FullPath(target));
        App().AddToRecentFiles(path_);
    }
    SetModified(false);
    return true;
}

bool Document::SaveModified() {
    if (!modified_) return true;
    std::string name = path_.empty() ? title_ : path_;
    int answer = App().MessageBox("Save changes to " + name + "?", Buttons::YesNoCancel);
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerNo) return true;
    return DoFileSave();
}

TextDocument::TextDocument() : store_(std::make_unique<QsciScintilla>()) {
    // No change notices: on each one QScintilla counts the characters up to
    // the change. Leaving the save point says that the text changed.
    store_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    QObject::connect(store_.get(), &QsciScintillaBase::SCN_SAVEPOINTLEFT, [this] {
        if (!loading_) SetModified(true);
    });
    // Undo or redo back to the saved text: nothing is left to save.
    QObject::connect(store_.get(), &QsciScintillaBase::SCN_SAVEPOINTREACHED, [this] {
        if (!loading_ && savePointSaved_) Document::SetModified(false);
    });
    SetBytes({});
}

void TextDocument::SetModified(bool modified) {
    // The next edit leaves the save point again.
    if (!modified) store_->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    // Marked modified by hand (a reformatted text, say): the save point is no
    // longer the saved text, until the next save.
    savePointSaved_ = !modified || (savePointSaved_ &&
                                    store_->SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0);
    Document::SetModified(modified);
}

TextDocument::~TextDocument() = default;

std::string_view TextDocument::Bytes() const {
    auto length = static_cast<size_t>(store_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (length == 0) return {};
    // The pointer closes the gap once; reading it again costs nothing.
    const auto* text = static_cast<const char*>(
        store_->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return {text, length};
}

void TextDocument::BeginLoad() {
    loading_ = true;
    // The loaded text is no step to undo.
    store_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    store_->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
}

void TextDocument::EndLoad(View* sender) {
    using S = QsciScintillaBase;
    // Read where the editor keeps them: its buffer ends at its text, so this
    // moves nothing. The code page only says how the bytes show.
    std::string_view bytes = Bytes();
    lineEnd_ = MostUsedLineEnd(bytes);
    long mode = lineEnd_ == "\n" ? S::SC_EOL_LF : lineEnd_ == "\r" ? S::SC_EOL_CR : S::SC_EOL_CRLF;
    QsciScintilla& s = *store_;
    s.SendScintilla(S::SCI_SETCODEPAGE, IsUtf8(bytes) ? long{S::SC_CP_UTF8} : 0L);
    s.SendScintilla(S::SCI_SETEOLMODE, mode);
    s.SendScintilla(S::SCI_SETUNDOCOLLECTION, 1UL);
    s.SendScintilla(S::SCI_EMPTYUNDOBUFFER);
    s.SendScintilla(S::SCI_SETSAVEPOINT);
    loading_ = false;
    UpdateAllViews(sender);
}

void TextDocument::SetBytes(std::string_view bytes, View* sender) {
    BeginLoad();
    // With a length: SCI_SETTEXT would stop at the first NUL.
    if (!bytes.empty())
        store_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                              static_cast<uintptr_t>(bytes.size()), bytes.data());
    EndLoad(sender);
}

void TextDocument::EditBytes(std::string_view bytes) {
    std::string_view now = Bytes();
    size_t head = 0;
    const size_t most = std::min(now.size(), bytes.size());
    while (head < most && now[head] == bytes[head]) ++head;
    size_t tail = 0;
    while (tail < most - head && now[now.size() - 1 - tail] == bytes[bytes.size() - 1 - tail])
        ++tail;
    if (head == now.size() && head == bytes.size()) return;
    using S = QsciScintillaBase;
    QsciScintilla& s = *store_;
    s.SendScintilla(S::SCI_BEGINUNDOACTION);
    s.SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(head),
                    static_cast<long>(now.size() - tail));
    const std::string_view middle = bytes.substr(head, bytes.size() - head - tail);
    s.SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(middle.size()), middle.data());
    s.SendScintilla(S::SCI_ENDUNDOACTION);
}

bool TextDocument::OnNewDocument() {
    SetBytes({});
    return Document::OnNewDocument();
}

bool TextDocument::OnOpenDocument(const std::string& path) {
    // The file goes straight into the editor's buffer, which is made its size
    // first: a large file is neither held twice nor moved as it grows.
    class ToStore : public os::PieceSink {
    public:
        explicit ToStore(QsciScintilla& store) : store_(store) {}
        // Two bytes to spare: reading the text through one pointer then
        // needs no larger buffer.
        void Expect(size_t length) override {
            store_.SendScintilla(QsciScintillaBase::SCI_ALLOCATE,
                                 static_cast<unsigned long>(length + 2));
        }
        void Take(std::string_view piece) override {
            store_.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                 static_cast<uintptr_t>(piece.size()), piece.data());
        }

    private:
        QsciScintilla& store_;
    };
    BeginLoad();
    ToStore sink(*store_);
    const os::FsResult read = App().FileSystem().ReadFilePieces(path, sink);
    // No part of a file that failed is shown as if it were all of it.
    if (!read) store_->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    EndLoad(nullptr);
    if (!read) {
        App().ReportFileError(path, read.error(), true);
        return false;
    }
    SetModified(false);
    return true;
}

bool TextDocument::OnSaveDocument(const std::string& path) {
    // Renamed over the old file, so a read-only one is replaced as well.
    const os::FsResult written =
        App().FileSystem().WriteFile(path, Bytes(), os::ReadOnlyTarget::kReplace);
    if (!written) App().ReportFileError(path, written.error(), false);
    return written.Ok();
}

View::~View() {
    if (document_) document_->RemoveView(this);
}

const std::string& View::Kind() const {
    static const std::string none;
    return document_ && document_->Template() ? document_->Template()->Spec().viewKind : none;
}

void View::Attach(Document* document) {
    document_ = document;
    if (document) document->AddView(this);
}

DocTemplate::DocTemplate(DocTemplateSpec spec, DocFactory makeDocument, ViewFactory makeView)
    : spec_(std::move(spec)), makeDocument_(std::move(makeDocument)),
      makeView_(std::move(makeView)) {}

DocTemplate::~DocTemplate() = default;

bool DocTemplate::MatchesExtension(const std::string& path) const {
    const std::string& ext = spec_.extension;
    if (ext.empty() || path.size() < ext.size()) return false;
    return os::EqualsFolded(std::string_view(path).substr(path.size() - ext.size()), ext);
}

Document* DocTemplate::FindOpen(const std::string& fullPath) const {
    for (const auto& d : documents_)
        if (!d->Path().empty() && d->Path() == fullPath) return d.get();
    return nullptr;
}

Document* DocTemplate::CreateDocument() {
    std::unique_ptr<Document> doc = makeDocument_();
    doc->template_ = this;
    documents_.push_back(std::move(doc));
    return documents_.back().get();
}

void DocTemplate::RemoveDocument(Document* document) {
    auto it = std::find_if(
        documents_.begin(), documents_.end(),
        [document](const std::unique_ptr<Document>& d) { return d.get() == document; });
    if (it == documents_.end()) return;
    std::unique_ptr<Document> doomed = std::move(*it);
    documents_.erase(it);
}

std::string DocTemplate::NextUntitledTitle() { return spec_.docName + std::to_string(++untitled_); }

}  // namespace ui
