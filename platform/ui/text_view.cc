#include "platform/ui/text_view.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/application.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"

namespace ui {

namespace {

using S = QsciScintillaBase;

QFont FixedFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

// Tab stops every 420 twips, as a tab width in characters of the font.
int TabWidth(const QsciScintilla& edit) {
    double stop = 420.0 / 1440.0 * edit.logicalDpiX();
    double space = QFontMetricsF(edit.font()).horizontalAdvance(QLatin1Char(' '));
    return std::max(1, static_cast<int>(std::lround(stop / std::max(1.0, space))));
}

// QScintilla's accessible counts the characters from the start of the text
// to the caret on every change and caret move, which costs a keystroke in a
// large file tens of milliseconds. Qt makes accessibles even while no
// assistive tool listens, so until one does the editors get a plain widget
// accessible and report no text changes; when one starts, they get
// QScintilla's own again.
void ReportTextChanges(QsciScintilla& edit, bool on) {
    edit.SendScintilla(S::SCI_SETMODEVENTMASK,
                       on ? static_cast<unsigned long>(S::SC_MODEVENTMASKALL) : 0UL);
}

// Whether an assistive tool listens, as the last activation change said.
bool assistiveTool = false;

QAccessibleInterface* QuietAccessible(const QString& className, QObject* object) {
    if (assistiveTool || className != QLatin1String("QsciScintilla") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

class AccessibilityWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        assistiveTool = active;
        for (QWidget* w : QApplication::allWidgets()) {
            auto* edit = qobject_cast<QsciScintilla*>(w);
            // The documents' hidden editors have no window and stay quiet.
            if (!edit || !edit->parentWidget()) continue;
            ReportTextChanges(*edit, active);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
            if (active && iface && !iface->textInterface())
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
};

void WatchAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    assistiveTool = QAccessible::isActive();
    QAccessible::installFactory(QuietAccessible);
    static AccessibilityWatch watch;
    QAccessible::installActivationObserver(&watch);
}

// An Alt key with text that no menu or key took reaches the editor, which
// would type the text; it types nothing.
class UnboundAltKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers();
        return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
               !key->text().isEmpty() && key->text().front().isPrint();
    }
};

// The keys and the middle button that paste, copy and cut go to the view's own
// commands: the editor's would end a paste at a NUL and copy a NUL as a blank.
class ClipboardEvents : public QObject {
public:
    explicit ClipboardEvents(TextView& view) : QObject(view.Editor()), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(e);
            const bool paste = key->matches(QKeySequence::Paste);
            const bool copy = key->matches(QKeySequence::Copy);
            const bool cut = key->matches(QKeySequence::Cut);
            if (!paste && !copy && !cut) return false;
            e->accept();
            if (e->type() != QEvent::KeyPress) return true;
            if (paste)
                view_.Paste();
            else if (copy)
                view_.Copy();
            else
                view_.Cut();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (watched != view_.Editor()->viewport() || mouse->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            if (e->type() == QEvent::MouseButtonPress) {
                view_.Editor()->setFocus();
                view_.SetCaret(view_.PositionAt(mouse->position().toPoint()));
                view_.Paste(true);
            }
            return true;
        }
        default: return false;
        }
    }

private:
    TextView& view_;
};

void SetPage(QPrinter& printer) { Application::Instance()->Page().ApplyTo(printer); }

}  // namespace

TextView::TextView() : edit_(new QsciScintilla) {
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setFont(FixedFont());
    edit_->setWrapMode(QsciScintilla::WrapNone);
    for (int m = 0; m < 5; ++m) edit_->setMarginWidth(m, 0);
    // Pasted text takes the document's line end, as typed text does.
    edit_->SendScintilla(S::SCI_SETPASTECONVERTENDINGS, 1UL);
    // The widget's own caret signal counts the characters from the start of
    // the line at every caret move, tens of milliseconds on a line of
    // megabytes; nothing here listens to it and brace matching is off.
    QObject::disconnect(edit_, SIGNAL(SCN_UPDATEUI(int)), edit_, SLOT(handleUpdateUI(int)));
    edit_->installEventFilter(new UnboundAltKeys(edit_));
    auto* clipboardEvents = new ClipboardEvents(*this);
    edit_->installEventFilter(clipboardEvents);
    edit_->viewport()->installEventFilter(clipboardEvents);
    QObject::connect(edit_, &QsciScintilla::selectionChanged, edit_, [this] { OfferSelection(); });
    WatchAccessibility();
    ReportTextChanges(*edit_, assistiveTool);
    OnCommand(kIdEditCut, [this] { Cut(); });
    OnCommand(kIdEditCopy, [this] { Copy(); });
    OnCommand(kIdEditPaste, [this] { Paste(); });
    OnCommand(kIdEditUndo, [this] { Undo(); });
    OnCommand(kIdEditRedo, [this] { Redo(); });
    OnCommand(kIdEditSelectAll, [this] { edit_->selectAll(); });
    OnCommand(kIdEditClear, [this] { edit_->removeSelectedText(); });
    OnCommand(kIdFilePrint, [this] { Print(); });
    OnCommand(kIdFilePrintPreview, [this] { PrintPreview(); });
    auto hasSelection = [this](CommandState& s) { s.enabled = HasSelection(); };
    OnCommandUpdate(kIdEditCut, hasSelection);
    OnCommandUpdate(kIdEditCopy, hasSelection);
    OnCommandUpdate(kIdEditClear, hasSelection);
    OnCommandUpdate(kIdEditPaste, [this](CommandState& s) {
        s.enabled = edit_->SendScintilla(S::SCI_CANPASTE) != 0;
    });
    OnCommandUpdate(kIdEditUndo, [this](CommandState& s) { s.enabled = CanUndo(); });
    OnCommandUpdate(kIdEditRedo, [this](CommandState& s) { s.enabled = CanRedo(); });
}

// The widget belongs to its window; the window deletes it.
TextView::~TextView() = default;

QWidget* TextView::Widget() { return edit_; }

QAbstractScrollArea* TextView::Editor() const { return edit_; }

void TextView::ShowDocument() {
    auto* doc = dynamic_cast<const TextDocument*>(GetDocument());
    if (!doc || doc == shown_) return;
    shown_ = doc;
    edit_->setDocument(doc->Store().document());
    // Tab width and line end belong to the document; the same for every view.
    edit_->SendScintilla(S::SCI_SETTABWIDTH, static_cast<unsigned long>(TabWidth(*edit_)));
    edit_->SendScintilla(S::SCI_SETUSETABS, 1UL);
}

std::string_view TextView::Text() const {
    if (auto* doc = dynamic_cast<const TextDocument*>(GetDocument())) return doc->Bytes();
    return {};
}

int TextView::Size() const { return static_cast<int>(edit_->SendScintilla(S::SCI_GETLENGTH)); }

std::string_view TextView::LineEnd() const {
    auto* doc = dynamic_cast<const TextDocument*>(GetDocument());
    return doc ? doc->LineEnd() : std::string_view("\r\n");
}

std::string TextView::BytesOf(const QString& text) const {
    QByteArray bytes =
        edit_->SendScintilla(S::SCI_GETCODEPAGE) == S::SC_CP_UTF8 ? text.toUtf8() : text.toLatin1();
    return bytes.toStdString();
}

QString TextView::TextOf(std::string_view bytes) const {
    const auto size = static_cast<qsizetype>(bytes.size());
    return edit_->SendScintilla(S::SCI_GETCODEPAGE) == S::SC_CP_UTF8
               ? QString::fromUtf8(bytes.data(), size)
               : QString::fromLatin1(bytes.data(), size);
}

int TextView::Caret() const { return static_cast<int>(edit_->SendScintilla(S::SCI_GETCURRENTPOS)); }

int TextView::SelectionStart() const {
    return static_cast<int>(edit_->SendScintilla(S::SCI_GETSELECTIONSTART));
}

int TextView::SelectionEnd() const {
    return static_cast<int>(edit_->SendScintilla(S::SCI_GETSELECTIONEND));
}

std::string TextView::SelectedText() const {
    int from = SelectionStart(), to = SelectionEnd();
    std::string_view text = Text();
    if (from >= to || static_cast<size_t>(to) > text.size()) return {};
    return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void TextView::SetSelection(int anchor, int caret) {
    int size = Size();
    anchor = std::clamp(anchor, 0, size);
    caret = std::clamp(caret, 0, size);
    edit_->SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(anchor),
                         static_cast<long>(caret));
}

void TextView::Replace(int from, int to, std::string_view bytes) {
    int size = Size();
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    edit_->SendScintilla(S::SCI_BEGINUNDOACTION);
    edit_->SendScintilla(S::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                         static_cast<long>(to));
    // The editor asserts a text, even an empty one.
    edit_->SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                         bytes.empty() ? "" : bytes.data());
    edit_->SendScintilla(S::SCI_ENDUNDOACTION);
}

void TextView::Insert(std::string_view bytes) {
    int from = SelectionStart();
    Replace(from, SelectionEnd(), bytes);
    SetCaret(from + static_cast<int>(bytes.size()));
}

void TextView::InsertText(const QString& text) { Insert(WithLineEnds(BytesOf(text), LineEnd())); }

// A column the editor copied pastes as a column, by the editor.
void TextView::Paste(bool selection) {
    const QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data || !data->hasText()) return;
    if (!selection && (data->hasFormat(QStringLiteral("text/x-qscintilla-rectangular")) ||
                       data->hasFormat(QStringLiteral("MSDEVColumnSelect")))) {
        edit_->paste();
        return;
    }
    InsertText(data->text());
}

bool TextView::SelectionIsRectangle() const {
    return edit_->SendScintilla(S::SCI_SELECTIONISRECTANGLE) != 0 ||
           edit_->SendScintilla(S::SCI_GETSELECTIONS) > 1;
}

void TextView::Copy() {
    if (!HasSelection()) return;
    if (SelectionIsRectangle()) {
        edit_->copy();
        return;
    }
    QGuiApplication::clipboard()->setText(TextOf(SelectedText()));
}

void TextView::Cut() {
    if (!HasSelection()) return;
    if (SelectionIsRectangle()) {
        edit_->cut();
        return;
    }
    Copy();
    Insert({});
}

void TextView::OfferSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !HasSelection() || SelectionIsRectangle()) return;
    const std::string_view text = Text();
    const auto from = static_cast<size_t>(SelectionStart());
    const auto to = std::min(text.size(), static_cast<size_t>(SelectionEnd()));
    if (from >= to || !std::memchr(text.data() + from, 0, to - from)) return;
    clipboard->setText(TextOf(text.substr(from, to - from)), QClipboard::Selection);
}

void TextView::Undo() { edit_->SendScintilla(S::SCI_UNDO); }

bool TextView::CanUndo() const { return edit_->SendScintilla(S::SCI_CANUNDO) != 0; }

void TextView::Redo() { edit_->SendScintilla(S::SCI_REDO); }

bool TextView::CanRedo() const { return edit_->SendScintilla(S::SCI_CANREDO) != 0; }

void TextView::ClearUndo() { edit_->SendScintilla(S::SCI_EMPTYUNDOBUFFER); }

int TextView::PositionAt(QPoint viewportPos) const {
    return static_cast<int>(edit_->SendScintilla(S::SCI_POSITIONFROMPOINT,
                                                 static_cast<unsigned long>(viewportPos.x()),
                                                 static_cast<long>(viewportPos.y())));
}

void TextView::OnUpdate(View*) {
    ShowDocument();
    // Taking a document on sets the view's line end on it; the file's wins.
    std::string_view eol = LineEnd();
    long mode = eol == "\n" ? S::SC_EOL_LF : eol == "\r" ? S::SC_EOL_CR : S::SC_EOL_CRLF;
    edit_->SendScintilla(S::SCI_SETEOLMODE, mode);
}

void TextView::Print() {
    QsciPrinter printer;
    SetPage(printer);
    QPrintDialog dlg(&printer, edit_);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    if (Application::Instance()->Host().RunDialog(dlg) != QDialog::Accepted) return;
    WaitCursor wait;
    printer.printRange(edit_);
}

void TextView::PrintPreview() {
    QsciPrinter printer;
    SetPage(printer);
    QPrintPreviewDialog dlg(&printer, edit_);
    dlg.setObjectName(QStringLiteral("PrintPreviewDialog"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, edit_,
                     [this, &printer](QPrinter*) { printer.printRange(edit_); });
    Application::Instance()->Host().RunDialog(dlg);
}

}  // namespace ui
