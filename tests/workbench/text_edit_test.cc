// The editor widget on the offscreen platform: keys, mouse, clipboard,
// undo, scrolling and printing, without the workbench around it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <string>
#include <vector>

#include "platform/ui/text_edit.h"
#include "tests/platform/support/temp_dir.h"

namespace {

using ui::TextEdit;

// One key press to send: the Qt key code, its modifiers (none unless given) and the text the event
// carries, empty by default so that movement and deletion keys insert nothing.
struct Key {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    const char* text = "";
};

// The text is read as Latin-1, so each byte of k.text becomes one character; sendEvent delivers
// synchronously, so the edit has happened when Press returns, without an event loop.
void Press(TextEdit& e, const Key& k) {
    QKeyEvent ev(QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.text));
    QApplication::sendEvent(&e, &ev);
}

// Mouse events go to the viewport, where the editor takes them; the left button counts as held for
// press, move and double-click but not after release, so a move between a press and a release
// drags a selection.
void Mouse(TextEdit& e, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = {}) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, at, e.viewport()->mapToGlobal(at), Qt::LeftButton, held, mods);
    QApplication::sendEvent(e.viewport(), &ev);
}

class TextEditTest : public ::testing::Test {
protected:
    // The editor is sized and shown so its viewport has a fixed geometry, which the position, drag
    // and scrolling checks below are measured against.
    void SetUp() override {
        edit_.resize(400, 200);
        edit_.show();
        // Counts every text-change signal; tests compare this count with the number of edits that
        // really changed the text.
        edit_.onTextChanged = [this] { ++changes_; };
    }
    // The count is zeroed after loading, so only what a test does after Load is counted, whatever
    // Load itself signals.
    void Load(const std::string& text) {
        edit_.Load(text);
        changes_ = 0;
    }
    std::string Text() const { return edit_.Buffer().Text(); }
    // The width of one column in pixels, used with the 4-pixel margin the tests assume to turn
    // columns into x coordinates.
    double CharWidth() const { return QFontMetricsF(edit_.font()).horizontalAdvance('x'); }
    // Rounded up, as rows are taken to sit this many whole pixels apart below the same 4-pixel top
    // margin.
    int LineHeight() const {
        return static_cast<int>(std::ceil(QFontMetricsF(edit_.font()).height()));
    }

    TextEdit edit_;
    int changes_ = 0;
};

TEST_F(TextEditTest, KeysMoveTheCaretAndShiftSelects) {
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    struct Case {
        const char* text;
        int anchor, caret;
        std::vector<Key> keys;
        int wantAnchor, wantCaret;
    } cases[] = {
        {"ab\ncd", 1, 1, {{Qt::Key_Right}}, 2, 2},
        {"ab\ncd", 1, 1, {{Qt::Key_Left}, {Qt::Key_Left}}, 0, 0},  // stops at the start
        {"ab\ncd", 1, 1, {{Qt::Key_Down}}, 4, 4},
        {"ab\ncd", 4, 4, {{Qt::Key_Up}}, 1, 1},
        {"ab\ncd", 3, 3, {{Qt::Key_End}}, 5, 5},
        {"ab\ncd", 5, 5, {{Qt::Key_Home}}, 3, 3},
        {"ab\ncd", 1, 1, {{Qt::Key_End, ctrl}}, 5, 5},
        {"ab\ncd", 4, 4, {{Qt::Key_Home, ctrl}}, 0, 0},
        {"ab\ncd", 1, 1, {{Qt::Key_Right, shift}, {Qt::Key_Down, shift}}, 1, 5},
        {"ab\ncd", 1, 4, {{Qt::Key_Left}}, 1, 1},  // a selection collapses to its start
        {"ab\ncd", 1, 4, {{Qt::Key_Right}}, 4, 4},
        {"foo bar_1(x)", 0, 0, {{Qt::Key_Right, ctrl}}, 4, 4},
        {"foo bar_1(x)", 4, 4, {{Qt::Key_Right, ctrl}}, 9, 9},
        {"foo bar_1(x)", 9, 9, {{Qt::Key_Left, ctrl}}, 4, 4},
        {"foo bar", 7, 7, {{Qt::Key_Left, ctrl | shift}}, 7, 4},
        // The column is kept across a short line.
        {"abcd\nx\nabcd", 3, 3, {{Qt::Key_Down}, {Qt::Key_Down}}, 10, 10},
        {"abcd\nx\nabcd", 3, 3, {{Qt::Key_Down}}, 6, 6},
        // A tab is one position wide however far it reaches.
        {"\tx\nab\tc", 1, 1, {{Qt::Key_Down}}, 6, 6},
    };
    // Each case starts from freshly loaded text, and moving or selecting must never report a text
    // change. In "abcd\nx\nabcd" with the caret at 3, Down stops at 6, the end of the
    // one-character line, and a second Down goes back to column 3 of the last line, 7 + 3 = 10.
    // Ctrl+Right from 4 in "foo bar_1(x)" reaches 9: the underscore and the digit belong to the
    // word, the parenthesis does not.
    for (const Case& c : cases) {
        Load(c.text);
        edit_.SetSelection(c.anchor, c.caret);
        for (const Key& k : c.keys) Press(edit_, k);
        // The anchor is checked only as the lower end of the selection: Ctrl+Shift+Left from 7 in
        // "foo bar" leaves the anchor at 7 and the caret at 4, so the start must be 4.
        EXPECT_EQ(edit_.SelectionStart(), std::min(c.wantAnchor, c.wantCaret)) << c.text;
        EXPECT_EQ(edit_.Caret(), c.wantCaret) << c.text << " from " << c.caret;
        EXPECT_EQ(changes_, 0);
    }
}

TEST_F(TextEditTest, TypingDeletingAndUndo) {
    Load("one\ntwo");
    edit_.SetCaret(3);
    // After "a" and "b" at 3, then Return and Tab, the text is "oneab\n\t\ntwo" with the caret at
    // 7, after the tab.
    for (const char* t : {"a", "b"}) Press(edit_, {Qt::Key_A, Qt::NoModifier, t});
    Press(edit_, {Qt::Key_Return});
    Press(edit_, {Qt::Key_Tab, Qt::NoModifier, "\t"});
    EXPECT_EQ(Text(), "oneab\n\t\ntwo");
    EXPECT_EQ(edit_.Caret(), 7);
    // Backspace removes the tab before the caret; Delete then removes the line break now at the
    // caret, 6, leaving "oneab\ntwo": six edits, six signals.
    Press(edit_, {Qt::Key_Backspace});
    Press(edit_, {Qt::Key_Delete});
    EXPECT_EQ(Text(), "oneab\ntwo");
    EXPECT_EQ(changes_, 6);
    // Nothing to delete: no edit, nothing reported.
    edit_.SetCaret(0);
    // Position 0 has nothing before it and 9 is the end of the nine-byte text, so neither key, nor
    // RemoveSelected with nothing selected, may change or signal anything.
    Press(edit_, {Qt::Key_Backspace});
    edit_.SetCaret(9);
    Press(edit_, {Qt::Key_Delete});
    edit_.RemoveSelected();
    EXPECT_EQ(changes_, 6);
    // Ctrl deletes a word each way.
    edit_.SetCaret(5);
    // From 5, Ctrl+Backspace removes "oneab" back to the line start; Ctrl+Delete at 0 then removes
    // only the line break. One Undo brings both back, so the two word deletions form one step, and
    // 6 + 2 edits + 1 undo make 9 signals.
    Press(edit_, {Qt::Key_Backspace, Qt::ControlModifier});
    EXPECT_EQ(Text(), "\ntwo");
    Press(edit_, {Qt::Key_Delete, Qt::ControlModifier});
    EXPECT_EQ(Text(), "two");
    edit_.Undo();
    EXPECT_EQ(Text(), "oneab\ntwo");
    EXPECT_EQ(changes_, 9);
    // Control keys type nothing.
    Press(edit_, {Qt::Key_B, Qt::ControlModifier, "\x02"});
    EXPECT_EQ(Text(), "oneab\ntwo");

    // Ctrl+Z first undoes Backspace and Delete together, then the typing of a, b, Return and Tab
    // together, which also puts the caret back where typing began.
    Press(edit_, {Qt::Key_Z, Qt::ControlModifier});  // the two deletions, at once
    EXPECT_EQ(Text(), "oneab\n\t\ntwo");
    Press(edit_, {Qt::Key_Z, Qt::ControlModifier});  // the typing, at once
    EXPECT_EQ(Text(), "one\ntwo");
    EXPECT_EQ(edit_.Caret(), 3);
    EXPECT_FALSE(edit_.Buffer().CanUndo());
    // Ctrl+Shift+Z redoes the typing step.
    Press(edit_, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier});
    EXPECT_EQ(Text(), "oneab\n\t\ntwo");
    edit_.Undo();
    edit_.Redo();
    EXPECT_EQ(Text(), "oneab\n\t\ntwo");

    // A selection is replaced by what is typed.
    edit_.SetSelection(0, 3);
    // The selected "one" gives way to the single byte typed.
    Press(edit_, {Qt::Key_X, Qt::NoModifier, "\xe9"});
    EXPECT_EQ(Text(),
              "\xe9"
              "ab\n\t\ntwo");
}

// From "0123456789" with "67" selected at 6..8: inserting two bytes more than are removed before
// it moves the selection to 8..10; an insertion at 11, past its end, leaves it; one at 9 widens it
// to 8..11; removing 7..11, which covers it, closes it at 7.
TEST_F(TextEditTest, ReplaceKeepsTheSelectionWithItsText) {
    Load("0123456789");
    edit_.SetSelection(6, 8);
    edit_.Replace(1, 3, "abcd");  // before it: the selection moves on
    EXPECT_EQ(edit_.SelectedText(), "67");
    edit_.Replace(11, 11, "\n\n");  // after it: it stays
    EXPECT_EQ(edit_.SelectedText(), "67");
    edit_.Replace(9, 9, "-");  // within it: it holds the new text too
    EXPECT_EQ(edit_.SelectedText(), "6-7");
    edit_.Replace(7, 11, "");  // around it: it closes where the text went
    EXPECT_EQ(edit_.SelectionStart(), 7);
    EXPECT_EQ(edit_.Caret(), 7);
}

TEST_F(TextEditTest, ClipboardCutCopyPaste) {
    Load("alpha beta");
    edit_.SetSelection(0, 5);
    Press(edit_, {Qt::Key_C, Qt::ControlModifier});
    // Ctrl+C puts the selection on the system clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "alpha");
    edit_.SetSelection(5, 10);
    edit_.Cut();
    EXPECT_EQ(Text(), "alpha");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " beta");
    // The clipboard holds a CR LF and a lone CR; pasting at 0 turns each into LF, giving the five
    // bytes "x\ny\nz" and leaving the caret at 5.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny\rz"));
    EXPECT_TRUE(edit_.CanPaste());
    edit_.SetCaret(0);
    Press(edit_, {Qt::Key_V, Qt::ControlModifier});
    EXPECT_EQ(Text(), "x\ny\nzalpha");  // every line break one LF
    EXPECT_EQ(edit_.Caret(), 5);
    // Nothing selected: copy and cut leave the clipboard alone.
    edit_.Copy();
    edit_.Cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "x\r\ny\rz");
}

TEST_F(TextEditTest, MouseSetsTheCaretOnTheTabStopsAndSelects) {
    Load("\tab cd\nxyz");
    double cw = CharWidth();
    // Row centres: half a line below the 4-pixel top margin for the first line, one line height
    // further for the second.
    int row0 = 4 + LineHeight() / 2;
    int row1 = row0 + LineHeight();
    // The tab reaches the first stop, 420 twips in; then one column per character.
    const double tab = 420.0 * edit_.logicalDpiX() / 1440.0;
    // A click goes to the nearer boundary: 40% into the tab gives 0, 60% gives 1; the tab plus 1.6
    // columns lies between 2 (after "a") and 3 (after "b"), nearer 3.
    EXPECT_EQ(edit_.PositionAt(QPoint(4 + static_cast<int>(tab * 0.4), row0)), 0);
    EXPECT_EQ(edit_.PositionAt(QPoint(4 + static_cast<int>(tab * 0.6), row0)), 1);
    EXPECT_EQ(edit_.PositionAt(QPoint(4 + static_cast<int>(tab + 1.6 * cw), row0)), 3);
    EXPECT_EQ(edit_.PositionAt(QPoint(390, row0)), 6);  // past the end of the line
    // The x of the left margin below all text gives column 0 of the last line, which starts at 7.
    EXPECT_EQ(edit_.PositionAt(QPoint(4, 190)), 7);     // below the last line

    // Pressing at 1 and dragging to column 2 of the second line (7 + 2 = 9) selects 1..9; a
    // Shift-press at 7 then moves only the caret end, keeping the anchor at 1.
    Mouse(edit_, QEvent::MouseButtonPress, QPointF(4 + tab * 0.6, row0));
    Mouse(edit_, QEvent::MouseMove, QPointF(4 + 2 * cw, row1));
    Mouse(edit_, QEvent::MouseButtonRelease, QPointF(4 + 2 * cw, row1));
    EXPECT_EQ(edit_.SelectedText(), "ab cd\nxy");
    Mouse(edit_, QEvent::MouseButtonPress, QPointF(4, row1), Qt::ShiftModifier);
    EXPECT_EQ(edit_.SelectedText(), "ab cd\n");
    Mouse(edit_, QEvent::MouseButtonRelease, QPointF(4, row1));
    // A double-click 4.5 columns past the tab lands inside "cd", at 4..6, and selects the whole
    // word.
    Mouse(edit_, QEvent::MouseButtonDblClick, QPointF(4 + tab + 4.5 * cw, row0));
    EXPECT_EQ(edit_.SelectedText(), "cd");

    // Dropped text goes in where it falls.
    QMimeData data;
    data.setText(QStringLiteral("D\r\n"));
    // One column into the second line is position 8; the dropped "D\r\n" goes in there with its
    // break turned into LF.
    QPointF at(4 + cw, row1);
    // The drag-enter must be accepted for a drop to follow; both events are sent straight to the
    // viewport.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit_.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit_.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Text(), "\tab cd\nxD\nyz");
}

TEST_F(TextEditTest, TheCaretIsScrolledIntoSight) {
    std::string text;
    // A thousand short lines, then a last line of 300 bytes, far wider than the 400-pixel editor.
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    text += std::string(300, 'w');
    Load(text);
    EXPECT_EQ(edit_.TopLine(), 0);
    edit_.SetCaret(edit_.Buffer().LineStart(500));
    int top = edit_.TopLine();
    // The number of whole rows the viewport shows below its top margin; the caret's line must be
    // among them.
    int rows = (edit_.viewport()->height() - 4) / LineHeight();
    EXPECT_LE(top, 500);
    EXPECT_GT(top + rows, 500);
    // PageDown moves both the caret and the top line by exactly that many rows.
    Press(edit_, {Qt::Key_PageDown});
    EXPECT_EQ(edit_.Buffer().LineOf(edit_.Caret()), 500 + rows);
    EXPECT_EQ(edit_.TopLine(), top + rows);
    Press(edit_, {Qt::Key_End, Qt::ControlModifier});  // the end of the long last line
    // Ctrl+End scrolls to the bottom and sideways, as the last line is wider than the view; Home
    // brings the horizontal bar back to 0.
    EXPECT_EQ(edit_.verticalScrollBar()->value(), edit_.verticalScrollBar()->maximum());
    EXPECT_GT(edit_.horizontalScrollBar()->value(), 0);
    Press(edit_, {Qt::Key_Home});
    EXPECT_EQ(edit_.horizontalScrollBar()->value(), 0);
}

TEST_F(TextEditTest, PrintingFillsPageAfterPage) {
    std::string text;
    // Three hundred lines with a tab each, too many for a few pages.
    for (int i = 0; i < 300; ++i) text += "line\t" + std::to_string(i) + "\n";
    Load(text);
    TempDir dir;
    std::string pdf = dir / "out.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    edit_.Print(printer);
    std::string bytes = TempDir::Read(pdf);
    ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
    int pages = 0;
    // The newline after "/Type /Page" keeps the page tree's "/Type /Pages" entry from being
    // counted; each match moves the search one byte on.
    for (size_t at = 0; (at = bytes.find("/Type /Page\n", at)) != std::string::npos; ++at) ++pages;
    EXPECT_GT(pages, 3);  // 300 lines do not fit on few pages
}

}  // namespace
