/*
 * Shows and edits a TextBuffer's bytes in a scroll area, one byte per fixed-width column, tabs to
 * stops of 420 twips, no wrap. Edits go through Replace, which moves anchor and caret with the
 * text, hands the change to the buffer and repaints only the lines it touched; the buffer's
 * onChanged callback then clamps the selection and resets the scroll bars. The vertical scroll bar
 * counts lines and the horizontal one pixels. XOf and PositionInLine turn positions into x and
 * back by the same Advance rule DrawLine paints with, so clicks, caret and selection land on the
 * drawn columns. Painting covers only the lines in the dirty rectangle and widens the horizontal
 * range to the widest line it drew.
 */
#include "platform/ui/text_edit.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/clipboard.h"
#include "platform/ui/line_ends.h"
#include "platform/ui/ui_host.h"

namespace ui {

namespace {

// The space around the text, in pixels.
constexpr int kMargin = 4;

// Tab stops every 420 twips (a twip is 1/1440 inch), in pixels at `dpi`.
double TabStop(int dpi) { return 420.0 * dpi / 1440.0; }

// The tiny epsilon lets an x that rounding left just short of a stop count as on it, so a tab
// there still moves a full stop: with tab 28, x 10 goes to 28 and x 28 goes to 56.
double NextTab(double x, double tab) { return (std::floor(x / tab + 1e-9) + 1) * tab; }

// The x after each character of a line: a fixed advance, tabs to the next stop.
double Advance(double x, char c, double charWidth, double tab) {
    // Every other byte, control and high bytes included, takes one charWidth, as DrawLine places
    // it.
    return c == '\t' ? NextTab(x, tab) : x + charWidth;
}

// Control characters show as a dot, so every byte keeps its column.
QString Shown(const char* p, size_t n) {
    // One QChar per byte keeps string index equal to byte offset; the remaining bytes map to the
    // Latin-1 character of the same value.
    QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
    QChar* w = s.data();
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(p[i]);
        *w++ = c < 0x20 || (c >= 0x7f && c < 0xa0) ? QChar(0xb7) : QChar(c);
    }
    return s;
}

// Draws a line with its tabs from x; returns the x after its last character.
// With the glyphs of the 256 byte values at hand every character is placed
// on its column directly, without text shaping.
double DrawLine(QPainter& p, const std::string& line, double x, double baseline, double charWidth,
                double tab, const QRawFont* raw = nullptr, const quint32* glyphs = nullptr) {
    // Columns count from the line's left edge, so tab stops are measured from the line start and
    // not from the viewport.
    double col = 0;
    if (raw) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(static_cast<qsizetype>(line.size()));
        positions.reserve(static_cast<qsizetype>(line.size()));
        for (char c : line) {
            if (c == '\t') {
                col = NextTab(col, tab);
                continue;
            }
            // The table from UpdateMetrics was built through Shown, so control bytes get the dot's
            // glyph here as well.
            indexes.push_back(glyphs[static_cast<unsigned char>(c)]);
            // Positions are relative to the run's origin (x, baseline) given to drawGlyphRun.
            positions.push_back(QPointF(col, 0));
            col += charWidth;
        }
        if (!indexes.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(*raw);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            p.drawGlyphRun(QPointF(x, baseline), run);
        }
        return x + col;
    }
    // Without a raw font the text goes out in runs between tabs, each run starting at the column
    // of its first byte.
    size_t run = 0;
    double runX = 0;
    // The loop runs one past the end so the last run is drawn by the same branch as a tab: "ab\tc"
    // with charWidth 8 and tab 28 draws "ab" at 0 and "c" at 28, and returns x + 36.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
            if (i > run) p.drawText(QPointF(x + runX, baseline), Shown(line.data() + run, i - run));
            if (i == line.size()) break;
            col = NextTab(col, tab);
            run = i + 1;
            runX = col;
        } else {
            col += charWidth;
        }
    }
    return x + col;
}

bool Is(QKeyEvent* e, QKeySequence::StandardKey key) { return e->matches(key); }

// The same six sequences keyPressEvent handles first, so event() keeps them from the window's
// shortcuts.
bool IsEditKey(QKeyEvent* e) {
    for (auto k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                   QKeySequence::Redo, QKeySequence::SelectAll})
        if (e->matches(k)) return true;
    return false;
}

bool IsWordChar(char c) {
    // The cast keeps isalnum off negative values; bytes from 0x80 up count as word bytes, so a
    // UTF-8 sequence never splits a word for word moves or double-clicks.
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

}  // namespace

TextEdit::TextEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without key compression every key press arrives as its own event and is its own edit.
    setAttribute(Qt::WA_KeyCompression, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    // Every buffer change, loads and undo included, comes back through OnBufferChanged.
    buffer_.onChanged = [this] { OnBufferChanged(); };
    UpdateMetrics();
}

void TextEdit::UpdateMetrics() {
    QFontMetricsF fm(font());
    charWidth_ = fm.horizontalAdvance(QLatin1Char('x'));
    // At least one pixel, as VisibleLines, PositionAt and paintEvent divide by it.
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(fm.height())));
    rawFont_ = QRawFont::fromFont(font());
    QString all(256, Qt::Uninitialized);
    for (int c = 0; c < 256; ++c) {
        char byte = static_cast<char>(c);
        all[c] = Shown(&byte, 1).at(0);
    }
    QList<quint32> glyphs = rawFont_.glyphIndexesForString(all);
    // A font that cannot give one glyph per byte value loses the raw font, and paintEvent falls
    // back to drawText.
    if (glyphs.size() != 256) rawFont_ = QRawFont();
    for (int c = 0; c < glyphs.size() && c < 256; ++c) glyphs_[static_cast<size_t>(c)] = glyphs[c];
    UpdateScrollBars();
    viewport()->update();
}

void TextEdit::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) UpdateMetrics();
    QAbstractScrollArea::changeEvent(e);
}

// At least one row, so page moves and scroll ranges still advance on a tiny viewport: height 100
// with lineHeight 16 gives (100 - 4) / 16 = 6.
int TextEdit::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

int TextEdit::TopLine() const { return verticalScrollBar()->value(); }

void TextEdit::UpdateScrollBars() {
    int rows = VisibleLines();
    // The highest value puts the last line at the bottom: 100 lines and 6 rows give 0 to 94.
    verticalScrollBar()->setRange(0, std::max(0, buffer_.LineCount() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    // Recorded so OnBufferChanged can skip this when the line count stays.
    shownLines_ = buffer_.LineCount();
    shownWidth_ = std::max(widest_, buffer_.LongestLine() * charWidth_);
    int w = viewport()->width();
    horizontalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(shownWidth_ + charWidth_) + 2 * kMargin - w));
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(charWidth_)));
}

void TextEdit::Widen(double width) {
    // Returns at once when the range already holds the width, the common case for the calls from
    // painting and caret moves.
    if (width <= shownWidth_) return;
    // Some room beyond: a line that grows key by key resets the scroll bar,
    // which paints the whole frame again, only now and then.
    widest_ = std::max(widest_, width + 16 * charWidth_);
    UpdateScrollBars();
}

void TextEdit::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

// paintEvent reads the scroll bar values itself, so a scroll only needs the viewport painted
// again.
void TextEdit::scrollContentsBy(int, int) { viewport()->update(); }

std::string TextEdit::LineText(int line) const {
    return buffer_.Text(buffer_.LineStart(line), buffer_.LineEnd(line));
}

double TextEdit::XOf(int pos) const {
    int line = buffer_.LineOf(pos);
    const double tab = TabStop(logicalDpiX());
    double x = 0;
    // Walks from the line start to pos, so the cost grows with the column.
    for (int i = buffer_.LineStart(line); i < pos; ++i) x = Advance(x, buffer_.At(i), charWidth_, tab);
    return x;
}

void TextEdit::OnBufferChanged() {
    int size = buffer_.Size();
    // An undo or a load can shrink the text under the selection.
    anchor_ = std::min(anchor_, size);
    caret_ = std::min(caret_, size);
    // Typing within a line leaves the scroll bars alone.
    if (buffer_.LineCount() != shownLines_) UpdateScrollBars();
    Widen(buffer_.LongestLine() * charWidth_);
    // During Replace, localEdit_ is set and Replace repaints just the lines it touched.
    if (!localEdit_) viewport()->update();
}

void TextEdit::Load(std::string_view bytes, bool* crlf) {
    // Cleared before loading, so the last file's widest line no longer sets the horizontal range.
    widest_ = 0;
    shownWidth_ = 0;
    buffer_.Load(bytes, crlf);
    UpdateScrollBars();
    SetCaret(0);
    horizontalScrollBar()->setValue(0);
}

void TextEdit::UpdateLines(int first, int last) {
    int top = TopLine();
    int height = viewport()->height();
    int y0 = first <= top ? 0 : kMargin + (first - top) * lineHeight_;
    int y1 =
        last >= top + height / lineHeight_ + 1 ? height : kMargin + (last - top + 1) * lineHeight_;
    if (y1 > y0 && y0 < height) viewport()->update(0, y0, viewport()->width(), y1 - y0);
}

std::string TextEdit::SelectedText() const {
    return buffer_.Text(SelectionStart(), SelectionEnd());
}

void TextEdit::SetSelection(int anchor, int caret) {
    int size = buffer_.Size();
    // Read before anchor and caret change, so the repaint covers both the old and the new
    // selection.
    int lo = SelectionStart();
    int hi = SelectionEnd();
    anchor_ = std::clamp(anchor, 0, size);
    caret_ = std::clamp(caret, 0, size);
    // Any move but up or down forgets the wanted column; the vertical move in keyPressEvent puts
    // it back.
    wantedX_ = -1;
    // Restarts the blink, so the caret is seen right after every move.
    ShowCaret();
    EnsureCaretVisible();
    // Only the lines the selection leaves or reaches are painted again.
    UpdateLines(buffer_.LineOf(std::min(lo, SelectionStart())),
                buffer_.LineOf(std::max(hi, SelectionEnd())));
}

void TextEdit::EnsureCaretVisible() {
    int line = buffer_.LineOf(caret_);
    QScrollBar* v = verticalScrollBar();
    int rows = VisibleLines();
    if (line < v->value())
        v->setValue(line);
    else if (line >= v->value() + rows)
        v->setValue(line - rows + 1);
    QScrollBar* h = horizontalScrollBar();
    double x = XOf(caret_);
    int w = viewport()->width() - 2 * kMargin;
    // The range must first reach x, since setValue clamps to it.
    Widen(x);
    if (x < h->value())
        h->setValue(static_cast<int>(x));
    else if (x + charWidth_ > h->value() + w)
        h->setValue(static_cast<int>(x + charWidth_) - w);
}

void TextEdit::Replace(int from, int to, std::string_view text, bool typed) {
    int size = buffer_.Size();
    from = std::clamp(from, 0, size);
    // to never falls below from, so the range is never reversed.
    to = std::clamp(to, from, size);
    if (from == to && text.empty()) return;
    int lines = buffer_.LineCount();
    int delta = static_cast<int>(text.size()) - (to - from);
    // The selection moves with the text around it, as a cursor would.
    auto follow = [&](int p) { return p < from ? p : p >= to ? p + delta : from; };
    anchor_ = follow(anchor_);
    caret_ = follow(caret_);
    localEdit_ = true;
    buffer_.Replace(from, to, text, typed);
    localEdit_ = false;
    int end = from + static_cast<int>(text.size());
    UpdateLines(buffer_.LineOf(from),
                buffer_.LineCount() == lines ? buffer_.LineOf(end) : buffer_.LineCount());
    wantedX_ = -1;
    if (onTextChanged) onTextChanged();
}

void TextEdit::Insert(std::string_view text, bool typed) {
    int from = SelectionStart();
    Replace(from, SelectionEnd(), text, typed);
    // Replace moved the caret already; SetCaret also clears the selection and scrolls to the
    // caret.
    SetCaret(from + static_cast<int>(text.size()));
}

void TextEdit::Cut() {
    if (!HasSelection()) return;
    // Copies before removing, since the removal takes the selected text away.
    Copy();
    RemoveSelected();
}

void TextEdit::Copy() const {
    if (HasSelection()) SetClipboardText(SelectedText());
}

void TextEdit::Paste() {
    if (CanPaste()) Insert(ToEditorLines(ClipboardText()));
}

bool TextEdit::CanPaste() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void TextEdit::Undo() {
    int caret = buffer_.Undo();
    // A negative caret means there was nothing to undo.
    if (caret < 0) return;
    SetCaret(caret);
    if (onTextChanged) onTextChanged();
}

void TextEdit::Redo() {
    int caret = buffer_.Redo();
    if (caret < 0) return;
    SetCaret(caret);
    if (onTextChanged) onTextChanged();
}

int TextEdit::PositionAt(QPoint p) const {
    // Points above the top margin count as the first row; PositionInLine clamps rows past the end
    // to the last line.
    int row = p.y() < kMargin ? 0 : (p.y() - kMargin) / lineHeight_;
    return PositionInLine(TopLine() + row, p.x() - kMargin + horizontalScrollBar()->value());
}

int TextEdit::PositionInLine(int line, double want) const {
    line = std::clamp(line, 0, buffer_.LineCount() - 1);
    int pos = buffer_.LineStart(line);
    const double tab = TabStop(logicalDpiX());
    double x = 0;
    for (int end = buffer_.LineEnd(line); pos < end; ++pos) {
        double next = Advance(x, buffer_.At(pos), charWidth_, tab);
        // Breaks at the first character whose midpoint lies beyond want; with charWidth 8, want 11
        // passes the first midpoint 4 and stops at 12, one byte in.
        if (want < (x + next) / 2) break;
        x = next;
    }
    return pos;
}

void TextEdit::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    p.setFont(font());
    QFontMetricsF fm(font());
    const QPalette& pal = palette();
    int topLine = TopLine();
    QRect dirty = e->rect();
    // Only the lines the dirty rectangle reaches are drawn.
    int first = topLine + std::max(0, dirty.top() - kMargin) / lineHeight_;
    int last = std::min(buffer_.LineCount() - 1,
                        topLine + std::max(0, dirty.bottom() - kMargin) / lineHeight_);
    double left = kMargin - horizontalScrollBar()->value();
    int selStart = SelectionStart();
    int selEnd = SelectionEnd();
    double widest = 0;
    const QRawFont* raw = rawFont_.isValid() ? &rawFont_ : nullptr;
    const double tab = TabStop(logicalDpiX());
    for (int line = first; line <= last; ++line) {
        int top = kMargin + (line - topLine) * lineHeight_;
        double baseline = top + fm.ascent();
        std::string text = LineText(line);
        p.setPen(pal.color(QPalette::Text));
        widest =
            std::max(widest, DrawLine(p, text, left, baseline, charWidth_, tab, raw, glyphs_.data()) - left);
        int start = buffer_.LineStart(line);
        int end = start + static_cast<int>(text.size());
        // A selected line break shows as a little room after the line.
        if (selStart < selEnd && selStart <= end && selEnd > start) {
            double x0 = left + XOf(std::max(selStart, start));
            double x1 = left + XOf(std::min(selEnd, end)) + (selEnd > end ? charWidth_ / 2 : 0);
            QRectF band(x0, top, x1 - x0, lineHeight_);
            p.fillRect(band, pal.brush(QPalette::Highlight));
            p.save();
            p.setClipRect(band);
            p.setPen(pal.color(QPalette::HighlightedText));
            // The line drawn again, clipped to the band, gives the selected bytes the highlight
            // colour without splitting the line into pieces.
            DrawLine(p, text, left, baseline, charWidth_, tab, raw, glyphs_.data());
            p.restore();
        }
    }
    int caretLine = buffer_.LineOf(caret_);
    // The caret is a one-pixel bar, shown only with focus and in the blink's on phase.
    if (hasFocus() && caretOn_ && caretLine >= first && caretLine <= last) {
        double x = left + XOf(caret_);
        int top = kMargin + (caretLine - topLine) * lineHeight_;
        p.fillRect(QRectF(x, top, 1, lineHeight_), pal.brush(QPalette::Text));
    }
    // A line wider than the horizontal range widens it once it has been painted.
    Widen(widest);
}

void TextEdit::Print(QPrinter& printer) const {
    QPainter p;
    if (!p.begin(&printer)) return;
    p.setFont(font());
    QFontMetricsF fm(font(), &printer);
    double charWidth = fm.horizontalAdvance(QLatin1Char('x'));
    double height = fm.height();
    double tab = TabStop(printer.logicalDpiX());
    QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    int perPage = std::max(1, static_cast<int>(page.height() / height));
    p.setClipRect(QRectF(0, 0, page.width(), page.height()));
    for (int line = 0; line < buffer_.LineCount(); ++line) {
        if (line > 0 && line % perPage == 0) printer.newPage();
        double top = (line % perPage) * height;
        // No raw font here, so DrawLine sets the text in runs with the printer's metrics.
        DrawLine(p, LineText(line), 0, top + fm.ascent(), charWidth, tab);
    }
}

bool TextEdit::event(QEvent* e) {
    // The editor keeps the keys it edits with from the window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        bool plainText = !k->text().isEmpty() && k->text().at(0).isPrint() &&
                         !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (k->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        // Arrows, paging and Backspace stay with the editor unless Alt is down.
        case Qt::Key_Backspace: plainText = !(k->modifiers() & Qt::AltModifier); break;
        case Qt::Key_Delete:
            plainText = !(k->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
            break;
        default: break;
        }
        if (plainText || IsEditKey(k)) {
            // An accepted override sends the key to keyPressEvent rather than to a window
            // shortcut.
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// Tab never moves focus, so it reaches keyPressEvent and types a tab.
bool TextEdit::focusNextPrevChild(bool) { return false; }

int TextEdit::WordLeft(int pos) const {
    // At a line start only the line break is stepped over; otherwise blanks go, then a run of word
    // bytes or one other byte: "foo  |bar" ends before "foo".
    if (pos > 0 && buffer_.At(pos - 1) == '\n') return pos - 1;
    while (pos > 0 && (buffer_.At(pos - 1) == ' ' || buffer_.At(pos - 1) == '\t')) --pos;
    if (pos > 0 && IsWordChar(buffer_.At(pos - 1))) {
        while (pos > 0 && IsWordChar(buffer_.At(pos - 1))) --pos;
    } else if (pos > 0 && buffer_.At(pos - 1) != '\n') {
        --pos;
    }
    return pos;
}

// The mirror of WordLeft, but blanks after the word are skipped too, so the caret lands on the
// next word.
int TextEdit::WordRight(int pos) const {
    int size = buffer_.Size();
    if (pos < size && buffer_.At(pos) == '\n') return pos + 1;
    if (pos < size && IsWordChar(buffer_.At(pos))) {
        while (pos < size && IsWordChar(buffer_.At(pos))) ++pos;
    } else if (pos < size) {
        ++pos;
    }
    while (pos < size && (buffer_.At(pos) == ' ' || buffer_.At(pos) == '\t')) ++pos;
    return pos;
}

// Extending keeps the anchor; otherwise anchor and caret meet at pos.
void TextEdit::MoveCaret(int pos, bool extend) { SetSelection(extend ? anchor_ : pos, pos); }

void TextEdit::keyPressEvent(QKeyEvent* e) {
    if (Is(e, QKeySequence::Copy)) return Copy();
    if (Is(e, QKeySequence::Cut)) return Cut();
    if (Is(e, QKeySequence::Paste)) return Paste();
    if (Is(e, QKeySequence::Undo)) return Undo();
    if (Is(e, QKeySequence::Redo)) return Redo();
    if (Is(e, QKeySequence::SelectAll)) return SelectAll();
    bool shift = e->modifiers() & Qt::ShiftModifier;
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    int line = buffer_.LineOf(caret_);
    auto vertical = [&](int to) {
        // Taken once for a run of up and down moves, so a caret at x 80 that passes a three-byte
        // line comes back to x 80 on the next long line.
        if (wantedX_ < 0) wantedX_ = XOf(caret_);
        double keep = wantedX_;
        MoveCaret(PositionInLine(to, keep), shift);
        // MoveCaret cleared wantedX_, so the kept value is put back.
        wantedX_ = keep;
    };
    switch (e->key()) {
    case Qt::Key_Left:
        if (ctrl)
            MoveCaret(WordLeft(caret_), shift);
        else if (HasSelection() && !shift)
            SetCaret(SelectionStart());
        else
            MoveCaret(caret_ - 1, shift);
        return;
    case Qt::Key_Right:
        if (ctrl)
            MoveCaret(WordRight(caret_), shift);
        else if (HasSelection() && !shift)
            SetCaret(SelectionEnd());
        else
            MoveCaret(caret_ + 1, shift);
        return;
    case Qt::Key_Up: return vertical(line - 1);
    case Qt::Key_Down: return vertical(line + 1);
    case Qt::Key_PageUp:
        // The view goes a page first; the caret's move then scrolls only if it fell out of sight.
        verticalScrollBar()->setValue(TopLine() - VisibleLines());
        return vertical(line - VisibleLines());
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(TopLine() + VisibleLines());
        return vertical(line + VisibleLines());
    case Qt::Key_Home: return MoveCaret(ctrl ? 0 : buffer_.LineStart(line), shift);
    case Qt::Key_End: return MoveCaret(ctrl ? buffer_.Size() : buffer_.LineEnd(line), shift);
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        if (HasSelection()) return RemoveSelected();
        bool back = e->key() == Qt::Key_Backspace;
        int to = ctrl ? (back ? WordLeft(caret_) : WordRight(caret_))
                      : std::clamp(caret_ + (back ? -1 : 1), 0, buffer_.Size());
        int from = std::min(caret_, to);
        // Key after key, the deletions undo as one.
        Replace(from, std::max(caret_, to), {}, true);
        return SetCaret(from);
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: return Insert("\n", true);
    case Qt::Key_Tab:
        // Tab with a modifier goes on to the text check below.
        if (e->modifiers() == Qt::NoModifier) return Insert("\t", true);
        break;
    default: break;
    }
    QString text = e->text();
    // Ctrl keys type nothing unless Alt is down too, so Ctrl+Alt, which some layouts send for
    // AltGr, still types.
    if (!text.isEmpty() && text.at(0).isPrint() && !(ctrl && !(e->modifiers() & Qt::AltModifier))) {
        Insert(ToBytes(text), true);
        return;
    }
    // Ignored keys go on to the parent widget.
    e->ignore();
}

void TextEdit::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    int pos = PositionAt(e->position().toPoint());
    MoveCaret(pos, e->modifiers() & Qt::ShiftModifier);
    // Only a drag begun by a left press extends the selection in mouseMoveEvent.
    dragging_ = true;
}

void TextEdit::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    QPoint at = e->position().toPoint();
    if (at.y() >= 0 && at.y() < viewport()->height()) return MoveCaret(PositionAt(at), true);
    // Dragged past the top or the bottom: the view follows a line at a time.
    int line = at.y() < 0 ? TopLine() - 1 : TopLine() + VisibleLines();
    MoveCaret(PositionInLine(line, at.x() - kMargin + horizontalScrollBar()->value()), true);
}

void TextEdit::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TextEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    int pos = PositionAt(e->position().toPoint());
    int start = pos;
    int end = pos;
    while (start > 0 && IsWordChar(buffer_.At(start - 1))) --start;
    while (end < buffer_.Size() && IsWordChar(buffer_.At(end))) ++end;
    SetSelection(start, end);
}

void TextEdit::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TextEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

// Dropped text is copied in where it falls.
void TextEdit::dropEvent(QDropEvent* e) {
    if (!e->mimeData()->hasText()) return e->ignore();
    // The caret goes where the text falls, and Insert puts the dropped text there.
    SetCaret(PositionAt(e->position().toPoint()));
    Insert(ToEditorLines(ToBytes(e->mimeData()->text())));
    e->acceptProposedAction();
}

void TextEdit::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // focusOutEvent stopped the blink, so it starts again here.
    ShowCaret();
    viewport()->update();
}

void TextEdit::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    viewport()->update();
}

void TextEdit::ShowCaret() {
    caretOn_ = true;
    int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The timer fires at half the flash time and each tick toggles the caret, so 1000 ms toggles
    // every 500; a flash time of 0 leaves the caret steady.
    if (flash > 0 && hasFocus())
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void TextEdit::timerEvent(QTimerEvent* e) {
    // Other timers go to the base class.
    if (e->timerId() != blink_.timerId()) return QAbstractScrollArea::timerEvent(e);
    caretOn_ = !caretOn_;
    int line = buffer_.LineOf(caret_);
    // Only the caret's line is painted again.
    UpdateLines(line, line);
}

}  // namespace ui
