#include "platform/ui/text_view.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/ui/application.h"
#include "platform/ui/line_ends.h"
#include "platform/ui/text_edit.h"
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

}  // namespace

TextView::TextView() : edit_(new TextEdit) {
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setFont(FixedFont());
    edit_->onTextChanged = [this] {
        if (GetDocument()) GetDocument()->SetModified(true);
    };
    OnCommand(kIdEditCut, [this] { edit_->Cut(); });
    OnCommand(kIdEditCopy, [this] { edit_->Copy(); });
    OnCommand(kIdEditPaste, [this] { edit_->Paste(); });
    OnCommand(kIdEditUndo, [this] { edit_->Undo(); });
    OnCommand(kIdEditSelectAll, [this] { edit_->SelectAll(); });
    OnCommand(kIdEditClear, [this] { edit_->RemoveSelected(); });
    OnCommand(kIdFilePrint, [this] { Print(); });
    OnCommand(kIdFilePrintPreview, [this] { PrintPreview(); });
    auto hasSelection = [this](CommandState& s) { s.enabled = edit_->HasSelection(); };
    OnCommandUpdate(kIdEditCut, hasSelection);
    OnCommandUpdate(kIdEditCopy, hasSelection);
    OnCommandUpdate(kIdEditClear, hasSelection);
    OnCommandUpdate(kIdEditPaste, [this](CommandState& s) { s.enabled = edit_->CanPaste(); });
    OnCommandUpdate(kIdEditUndo,
                    [this](CommandState& s) { s.enabled = edit_->Buffer().CanUndo(); });
}

// The widget belongs to its window; the window deletes it.
TextView::~TextView() = default;

QWidget* TextView::Widget() { return edit_; }

void TextView::SetBytes(const std::string& bytes) { edit_->Load(bytes, &crlf_); }

std::string TextView::EditorText() const { return edit_->Buffer().Text(); }

std::string TextView::Bytes() const {
    std::string_view text = edit_->Buffer().Contiguous();
    return crlf_ ? FromEditorLines(text, true) : std::string(text);
}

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
    edit_->Print(printer);
}

void TextView::PrintPreview() {
    QPrinter printer;
    SetMargins(printer);
    QPrintPreviewDialog dlg(&printer, edit_);
    dlg.setObjectName(QStringLiteral("PrintPreviewDialog"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, edit_,
                     [this](QPrinter* p) { edit_->Print(*p); });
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
