#pragma once
// The editor widget of the text views over a TextBuffer: a fixed-pitch font,
// no wrap, tab stops every 80 pixels, and only the lines in sight painted,
// so a long text opens in the time it takes to read it.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/text_buffer.h"

class QPrinter;

namespace ui {

class TextEdit : public QAbstractScrollArea {
public:
    explicit TextEdit(QWidget* parent = nullptr);

    /// Shows new text (see TextBuffer::Load), the caret at its start.
    void Load(std::string_view bytes, bool* crlf = nullptr);
    TextBuffer& Buffer() { return buffer_; }
    const TextBuffer& Buffer() const { return buffer_; }
    /// Called after every edit through the editor (not after a load).
    std::function<void()> onTextChanged;

    int Caret() const { return caret_; }
    int SelectionStart() const { return std::min(anchor_, caret_); }
    int SelectionEnd() const { return std::max(anchor_, caret_); }
    bool HasSelection() const { return anchor_ != caret_; }
    std::string SelectedText() const;
    /// Selects from anchor to caret, each kept inside the text, and scrolls
    /// the caret into sight.
    void SetSelection(int anchor, int caret);
    void SetCaret(int pos) { SetSelection(pos, pos); }
    void SelectAll() { SetSelection(0, buffer_.Size()); }

    /// Replaces [from, to) by the text (LF line breaks) as one undo step
    /// (typing joins the typing before); the selection moves with the text
    /// around it.
    void Replace(int from, int to, std::string_view text, bool typed = false);
    /// Replaces the selection by the text; the caret goes after it.
    void Insert(std::string_view text, bool typed = false);
    void RemoveSelected() { Insert({}); }
    void Cut();
    void Copy() const;
    void Paste();
    bool CanPaste() const;
    void Undo();
    void Redo();

    /// The position nearest to a point of the viewport.
    int PositionAt(QPoint viewportPos) const;
    int TopLine() const;
    /// The lines on the printer, page by page, in the editor's font.
    void Print(QPrinter& printer) const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnBufferChanged();
    /// The caret shown at once and blinking from there.
    void ShowCaret();
    void UpdateMetrics();
    void UpdateScrollBars();
    /// Paints the lines again that are in sight; `last` past the end of the
    /// view reaches its bottom.
    void UpdateLines(int first, int last);
    /// Widens the scrolled area to hold a line that wide.
    void Widen(double width);
    void EnsureCaretVisible();
    int VisibleLines() const;
    std::string LineText(int line) const;
    /// The x of the position within its line, from the line's left edge.
    double XOf(int pos) const;
    /// The position of a line nearest to an x from the line's left edge.
    int PositionInLine(int line, double x) const;
    void MoveCaret(int pos, bool extend);
    int WordLeft(int pos) const;
    int WordRight(int pos) const;

    TextBuffer buffer_;
    int anchor_ = 0;
    int caret_ = 0;
    double wantedX_ = -1;  // kept across up and down moves
    bool dragging_ = false;
    bool caretOn_ = true;
    QBasicTimer blink_;
    bool localEdit_ = false;  // Insert paints the lines it changed itself
    double charWidth_ = 8;
    int lineHeight_ = 16;
    QRawFont rawFont_;
    std::array<quint32, 256> glyphs_{};
    double widest_ = 0;  // the widest line painted so far
    // What the scroll bars were last set for.
    int shownLines_ = -1;
    double shownWidth_ = 0;
};

}  // namespace ui
