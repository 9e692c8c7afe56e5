#include "platform/ui/text_view.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include "platform/ui/application.h"
#include "platform/ui/line_ends.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"

namespace ui {

namespace {

QFont FixedFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

// ToEditorLines and FromBytes in one pass: a long model is copied once.
QString ToEditorString(const std::string& bytes, bool* crlf) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* w = out.data();
    bool seenBreak = false;
    *crlf = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            bool pair = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            if (!seenBreak) *crlf = pair;
            seenBreak = true;
            if (pair) ++i;
            c = '\n';
        }
        *w++ = QChar(c);
    }
    out.truncate(w - out.data());
    return out;
}

// The editor's setPlainText also gives the whole text the insertion format, which
// splits every line's fragment once more; the document's own keeps one format.
void Fill(QPlainTextEdit& edit, const QString& text) {
    edit.document()->setPlainText(text);
    edit.moveCursor(QTextCursor::Start);
}

}  // namespace

class ShowFilter : public QObject {
public:
    explicit ShowFilter(const TextView& view) : view_(view) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) view_.FillPending();
        return false;
    }

private:
    const TextView& view_;
};

TextView::TextView()
    : edit_(new QPlainTextEdit), showFilter_(std::make_unique<ShowFilter>(*this)) {
    edit_->installEventFilter(showFilter_.get());
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A scroll bar that came and went would change the width, and each width
    // change lays out every line again.
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setFont(FixedFont());
    edit_->setUndoRedoEnabled(true);
    QObject::connect(edit_->document(), &QTextDocument::contentsChanged, [this] {
        if (!loading_ && GetDocument()) GetDocument()->SetModified(true);
    });
    OnCommand(kIdEditCut, [this] { edit_->cut(); });
    OnCommand(kIdEditCopy, [this] { edit_->copy(); });
    OnCommand(kIdEditPaste, [this] { edit_->paste(); });
    OnCommand(kIdEditUndo, [this] { edit_->undo(); });
    OnCommand(kIdEditSelectAll, [this] { edit_->selectAll(); });
    OnCommand(kIdEditClear, [this] { edit_->textCursor().removeSelectedText(); });
    OnCommand(kIdFilePrint, [this] { Print(); });
    OnCommand(kIdFilePrintPreview, [this] { PrintPreview(); });
    auto hasSelection = [this](CommandState& s) { s.enabled = edit_->textCursor().hasSelection(); };
    OnCommandUpdate(kIdEditCut, hasSelection);
    OnCommandUpdate(kIdEditCopy, hasSelection);
    OnCommandUpdate(kIdEditClear, hasSelection);
    OnCommandUpdate(kIdEditPaste, [this](CommandState& s) { s.enabled = edit_->canPaste(); });
    OnCommandUpdate(kIdEditUndo,
                    [this](CommandState& s) { s.enabled = edit_->document()->isUndoAvailable(); });
}

// The widget belongs to its window; the window deletes it.
TextView::~TextView() = default;

QWidget* TextView::Widget() { return edit_; }

void TextView::SetBytes(const std::string& bytes) {
    if (!edit_->isVisible()) {
        pending_ = bytes;
        hasPending_ = true;
        return;
    }
    hasPending_ = false;
    pending_.clear();
    loading_ = true;
    Fill(*edit_, ToEditorString(bytes, &crlf_));
    loading_ = false;
}

void TextView::FillPending() const {
    if (!hasPending_) return;
    hasPending_ = false;
    auto* self = const_cast<TextView*>(this);
    self->loading_ = true;
    Fill(*edit_, ToEditorString(pending_, &self->crlf_));
    self->loading_ = false;
    std::string().swap(pending_);
}

std::string TextView::EditorText() const {
    FillPending();
    // The raw text keeps U+00A0, which toPlainText would turn into a blank.
    QString raw = edit_->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return ToBytes(raw);
}

std::string TextView::Bytes() const { return FromEditorLines(EditorText(), crlf_); }

void TextView::OnUpdate(View*) {
    if (auto* doc = dynamic_cast<TextDocument*>(GetDocument())) SetBytes(doc->Bytes());
}

namespace {

void SetMargins(QPrinter& printer) {
    printer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
}

}  // namespace

void TextView::Print() {
    QPrinter printer;
    SetMargins(printer);
    QPrintDialog dlg(&printer, edit_);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    if (Application::Instance()->Host().RunDialog(dlg) != QDialog::Accepted) return;
    WaitCursor wait;
    edit_->print(&printer);
}

void TextView::PrintPreview() {
    QPrinter printer;
    SetMargins(printer);
    QPrintPreviewDialog dlg(&printer, edit_);
    dlg.setObjectName(QStringLiteral("PrintPreviewDialog"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, edit_,
                     [this](QPrinter* p) { edit_->print(p); });
    Application::Instance()->Host().RunDialog(dlg);
}

void TextView::CommitToDocument() {
    auto* doc = dynamic_cast<TextDocument*>(GetDocument());
    if (!doc) return;
    bool modified = doc->IsModified();
    doc->SetBytes(Bytes(), this);
    doc->SetModified(modified);
}

}  // namespace ui
