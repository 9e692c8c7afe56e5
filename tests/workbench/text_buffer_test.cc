// The editor's byte buffer: loading, edits against a plain string, the line
// index, and undo with its grouping.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/ui/text_buffer.h"

namespace {

using ui::TextBuffer;

// The line starts of a plain text, to hold the buffer's index against.
std::vector<int> Starts(const std::string& text) {
    std::vector<int> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(static_cast<int>(i) + 1);
    return starts;
}

void ExpectSame(const TextBuffer& b, const std::string& text) {
    ASSERT_EQ(b.Text(), text);
    std::vector<int> starts = Starts(text);
    ASSERT_EQ(b.LineCount(), static_cast<int>(starts.size()));
    for (int i = 0; i < b.LineCount(); ++i) ASSERT_EQ(b.LineStart(i), starts[i]) << i;
    for (int p = 0; p <= b.Size(); ++p) {
        int line = b.LineOf(p);
        ASSERT_LE(b.LineStart(line), p);
        ASSERT_GE(b.LineEnd(line), p);
    }
}

TEST(TextBufferTest, LoadTurnsEveryLineBreakIntoOneLfAndKeepsNul) {
    struct Case {
        std::string bytes;
        std::string text;
        bool crlf;
    } cases[] = {
        {"", "", false},
        {"a\r\nb\r\n", "a\nb\n", true},
        {"a\nb\r\n", "a\nb\n", false},  // the first break decides
        {"a\rb\r\r\nc", "a\nb\n\nc", false},
        {"\r\n", "\n", true},
        {std::string("x\0y\r\n\0", 6), std::string("x\0y\n\0", 5), true},
    };
    for (const Case& c : cases) {
        TextBuffer b;
        bool crlf = !c.crlf;
        b.Load(c.bytes, &crlf);
        ExpectSame(b, c.text);
        EXPECT_EQ(crlf, c.crlf) << c.bytes;
    }
    TextBuffer b;
    b.Load("ab\nabcdef\nx");
    EXPECT_EQ(b.LongestLine(), 6);
    EXPECT_EQ(b.Contiguous(), "ab\nabcdef\nx");
}

TEST(TextBufferTest, EditsAnywhereKeepTextAndLinesRight) {
    std::mt19937 rng(7);
    TextBuffer b;
    std::string text = "first\nsecond\n\nthird line\n";
    b.Load(text);
    const char* pieces[] = {"", "x", "\n", "ab\ncd", "\n\n\n", "long piece without breaks"};
    for (int i = 0; i < 2000; ++i) {
        int size = static_cast<int>(text.size());
        int from = static_cast<int>(rng() % static_cast<unsigned>(size + 1));
        int to = from + static_cast<int>(rng() % 8u);
        if (to > size) to = size;
        std::string with = pieces[rng() % 6];
        if (i % 97 == 0) with.assign(9000, 'g');  // more than the gap holds
        b.Replace(from, to, with, i % 3 == 0);
        text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
        if (i % 50 == 0) {
            ASSERT_NO_FATAL_FAILURE(ExpectSame(b, text)) << i;
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(b, text));
    EXPECT_EQ(b.Contiguous(), text);
    // Undoing everything brings back the loaded text; redoing, the last.
    while (b.CanUndo()) b.Undo();
    ExpectSame(b, "first\nsecond\n\nthird line\n");
    while (b.CanRedo()) b.Redo();
    ExpectSame(b, text);
}

TEST(TextBufferTest, UndoStepsGroupsAndTyping) {
    TextBuffer b;
    int changes = 0;
    b.onChanged = [&changes] { ++changes; };
    b.Load("one\ntwo\n");
    EXPECT_FALSE(b.CanUndo());
    changes = 0;

    // Typing joins while it goes on where it stopped.
    b.Replace(3, 3, "a", true);
    b.Replace(4, 4, "b", true);
    b.Replace(5, 5, "\n", true);
    b.Replace(0, 0, "c", true);  // elsewhere: a new step
    EXPECT_EQ(b.Text(), "coneab\n\ntwo\n");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(b.Undo(), 0);
    EXPECT_EQ(b.Undo(), 3);
    EXPECT_EQ(b.Text(), "one\ntwo\n");
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(b.Redo(), 6);
    EXPECT_EQ(b.Text(), "oneab\n\ntwo\n");

    // A group is one step, nested or not; an edit drops what could be redone.
    b.BeginGroup();
    b.Replace(0, 3, "ONE");
    b.BeginGroup();
    b.Replace(7, 10, "TWO");
    b.EndGroup();
    b.EndGroup();
    EXPECT_EQ(b.Text(), "ONEab\n\nTWO\n");
    EXPECT_FALSE(b.CanRedo());
    b.Undo();
    EXPECT_EQ(b.Text(), "oneab\n\ntwo\n");
    // Typing after a non-typed edit starts a step of its own.
    b.Replace(0, 0, "x");
    b.Replace(1, 1, "y", true);
    b.Undo();
    EXPECT_EQ(b.Text(), "xoneab\n\ntwo\n");
    EXPECT_EQ(b.Undo(), 0);
    EXPECT_EQ(b.Undo(), 3);
    EXPECT_EQ(b.Undo(), -1);
    // Deleting key after key, backwards or forwards, is one step too.
    b.Load("abcdef");
    b.Replace(3, 4, "", true);
    b.Replace(2, 3, "", true);
    b.Replace(2, 3, "", true);
    b.Replace(0, 1, "", true);  // not next to the others
    EXPECT_EQ(b.Text(), "bf");
    b.Undo();
    EXPECT_EQ(b.Undo(), 5);
    EXPECT_EQ(b.Text(), "abcdef");
    EXPECT_FALSE(b.CanUndo());
    b.Replace(2, 2, "");  // nothing: no step, no signal
    EXPECT_FALSE(b.CanUndo());
    b.Replace(2, 2, "z");
    b.ClearUndo();
    EXPECT_FALSE(b.CanUndo());
    EXPECT_FALSE(b.CanRedo());
}

}  // namespace
