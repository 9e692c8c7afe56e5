// The editors' commands over a text and a selection, without a window.

#include <gtest/gtest.h>

#include <string>

#include "foundation/regex.h"
#include "workbench/editor_logic.h"

namespace {

using workbench::Edit;
using workbench::Sel;

// An Edit replaces the bytes in [from, to) with `with`, and `after` is the selection once it is
// applied.
std::string Apply(const std::string& text, const Edit& e) {
    return text.substr(0, e.from) + e.with + text.substr(e.to);
}

TEST(EditorLogicTest, WrapsSelectionInStatement) {
    struct Case {
        const char* text;
        Sel sel;
        const char* want;
        int caret;
        const char* eol = "\n";
    } cases[] = {
        {"a\nb", {0, 3}, ".for_each attr in XXX.attributes\n    a\n    b\n.end\n", 50},
        {"a\nb\n", {0, 4}, ".for_each attr in XXX.attributes\n    a\n    b\n.end\n", 50},
        {"xy", {1, 1}, "x.for_each attr in XXX.attributes\n\n.end\ny", 40},
        // the body keeps its own line ends; the new lines take the file's
        {"a\r\nb\rc",
         {0, 6},
         ".for_each attr in XXX.attributes\r\n    a\r\n    b\r    c\r\n.end\r\n",
         60,
         "\r\n"},
        {"a\rb", {0, 3}, ".for_each attr in XXX.attributes\r    a\r    b\r.end\r", 50, "\r"},
    };
    for (const Case& c : cases) {
        Edit e =
            workbench::WrapInStatement(c.text, c.sel, "for_each attr in XXX.attributes", c.eol);
        EXPECT_EQ(Apply(c.text, e), c.want) << c.text;
        EXPECT_EQ(e.after.start, c.caret) << c.text;
        EXPECT_EQ(e.after.end, c.caret) << c.text;
    }
}

TEST(EditorLogicTest, PrefixesAndUndentsLines) {
    const std::string six = "l1\nl2\nline3\nl4\nl5\nl6\n";
    struct Case {
        std::string text;
        Sel sel;
        const char* prefix;  // null: undent
        std::string want;
        Sel after;
    } cases[] = {
        // middle of line 3 to the start of line 6: lines 3 to 5
        {six, {8, 18}, "    ", "l1\nl2\n    line3\n    l4\n    l5\nl6\n", {8, 30}},
        {six, {8, 18}, "#", "l1\nl2\n#line3\n#l4\n#l5\nl6\n", {8, 21}},
        {"a\nb", {0, 3}, "--", "--a\n--b", {0, 7}},
        {"a\nb", {0, 3}, "    :", "    :a\n    :b", {0, 13}},
        // caret inside a line prefixes it; at the start of a later line nothing
        {"ab\ncd", {1, 1}, "#", "#ab\ncd", {1, 4}},
        {"ab\ncd", {0, 0}, "#", "#ab\ncd", {0, 4}},
        {"ab\ncd", {3, 3}, "#", "ab\ncd", {3, 3}},
        {"   x\n        y\n\tz", {0, 17}, nullptr, "   x\n    y\n\tz", {0, 13}},
        {"    a\n  b", {0, 9}, nullptr, "a\n  b", {0, 5}},
        // CR LF and lone CR lines, each keeping its line end
        {"a\r\nb\rc\r\nd", {0, 7}, "#", "#a\r\n#b\r#c\r\nd", {0, 11}},
        {"    a\r\n    b\r\n", {0, 14}, nullptr, "a\r\nb\r\n", {0, 6}},
    };
    for (const Case& c : cases) {
        Edit e = c.prefix ? workbench::PrefixLines(c.text, c.sel, c.prefix)
                          : workbench::UndentLines(c.text, c.sel);
        EXPECT_EQ(Apply(c.text, e), c.want) << c.text;
        EXPECT_EQ(e.after.start, c.after.start) << c.text;
        EXPECT_EQ(e.after.end, c.after.end) << c.text;
    }
}

TEST(EditorLogicTest, EscapesCharsAndReplacements) {
    std::string text = "a<b>\\c";
    // A backslash goes before each "<", ">" and "\".
    EXPECT_EQ(Apply(text, workbench::EscapeChars(text, {0, 6})), "a\\<b\\>\\\\c");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\tb", "a\tb"},  {"a\\\\n", "a\\\n"}, {"x\\ry", "x\ry"},
        {"end\\", "end\\"}, {"\\q", "\\q"},
    };
    for (const Case& c : cases) EXPECT_EQ(workbench::EscapeReplacement(c.in), c.out) << c.in;
}

// The byte a NUL travels as through the formatter: none the text holds, no
// blank, no line end, no backspace.
TEST(EditorLogicTest, ANulTravelsAsAControlByteTheTextLacks) {
    // Takes the lowest control byte absent from the text, skipping backspace and 0x09 to 0x0D.
    // With 0x01 to 0x07 taken it gives 0x0E, then 0x7F, then nothing.
    EXPECT_EQ(workbench::NulStandIn(std::string("a\0b", 3)), '\x01');
    std::string text("\x01\x02\x03\x04\x05\x06\x07", 7);
    EXPECT_EQ(workbench::NulStandIn(text), '\x0E');
    for (int b = 0x0E; b < 0x20; ++b) text += static_cast<char>(b);
    EXPECT_EQ(workbench::NulStandIn(text), '\x7F');
    text += '\x7F';
    EXPECT_EQ(workbench::NulStandIn(text), std::nullopt);
}

TEST(EditorLogicTest, SelectsIdentifiersAndFindsLines) {
    struct Case {
        const char* text;
        int p;
        Sel want;
    } cases[] = {
        {"obj_2.name", 2, {0, 5}}, {"obj_2.name", 7, {6, 10}}, {"x = obj_2.name", 5, {4, 9}},
        {"a b", 1, {2, 3}},        {"ab\xe9z", 1, {0, 2}},     {"ab", 2, {2, 2}},
    };
    for (const Case& c : cases) {
        Sel s = workbench::IdentifierAt(c.text, c.p);
        EXPECT_EQ(s.start, c.want.start) << c.text << " at " << c.p;
        EXPECT_EQ(s.end, c.want.end) << c.text << " at " << c.p;
    }
    EXPECT_EQ(workbench::LineStart("a\nbc\nd", 0), 0);
    EXPECT_EQ(workbench::LineStart("a\nbc\nd", 1), 0);
    EXPECT_EQ(workbench::LineStart("a\nbc\nd", 3), 5);
    EXPECT_EQ(workbench::LineStart("a\nbc\nd", 9), 6);
    EXPECT_EQ(workbench::LineStart("a\r\nbc\rd\ne", 3), 6);
    EXPECT_EQ(workbench::LineStart("a\r\nbc\rd\ne", 4), 8);
}

TEST(EditorLogicTest, FindsAndReplacesByEnginePatterns) {
    // In this engine pattern, "#" stands for a digit.
    ARegex digits("#+");
    std::string text = "a1 b22 c333";
    Sel s = workbench::FindRegex(digits, text, 0, false);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.end, 2);
    s = workbench::FindRegex(digits, text, 6, false);
    EXPECT_EQ(s.start, 8);
    EXPECT_EQ(s.end, 11);
    // Without wrap, a search with no match gives an empty selection at the start position.
    s = workbench::FindRegex(digits, text, 11, false);  // no wrap: nothing
    EXPECT_EQ(s.start, 11);
    EXPECT_EQ(s.end, 11);
    s = workbench::FindRegex(digits, text, 11, true);  // wraps to the first
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.end, 2);

    EXPECT_EQ(workbench::ReplaceAllRegex(digits, text, "<n>"), "a<n> b<n> c<n>");
    // a replacement that matches again is not replaced twice
    EXPECT_EQ(workbench::ReplaceAllRegex(ARegex("b"), "abcb", "bb"), "abbcbb");
    EXPECT_EQ(workbench::ReplaceAllRegex(ARegex("zz"), "abc", "x"), "abc");
}

TEST(EditorLogicTest, FindsTextWhateverItsCaseAndWraps) {
    std::string text = "Obj a obj b OBJ";
    struct Case {
        int from;
        Sel want;
    } cases[] = {{0, {0, 3}}, {3, {6, 9}}, {9, {12, 15}}, {15, {0, 3}}};
    for (const Case& c : cases) {
        // Finds a match at or after `from`. At the end it wraps to the first match; with no match
        // it returns an empty selection at `from`.
        Sel s = workbench::FindTextNoCase(text, "oBj", c.from);
        EXPECT_EQ(s.start, c.want.start) << c.from;
        EXPECT_EQ(s.end, c.want.end) << c.from;
    }
    Sel none = workbench::FindTextNoCase(text, "zz", 4);
    EXPECT_EQ(none.start, 4);
    EXPECT_EQ(none.end, 4);
}

TEST(EditorLogicTest, SkeletonTablesHoldEveryCommand) {
    for (const auto& row : workbench::kModelElements) {
        // Each model element text starts with two CR LFs and then "-- ".
        EXPECT_EQ(std::string(row.text).substr(0, 7), "\r\n\r\n-- ") << row.id;
    }
    EXPECT_EQ(workbench::kTemplateStatements[20].id, 20821);
    EXPECT_STREQ(workbench::kTemplateStatements[1].text, "for_each obj in XXX.objects");
}

}  // namespace

TEST(EditorLogicTest, FindDialogSearchHonoursCaseWordAndDirection) {
    using workbench::FindOptions;
    // The three option fields are match case, whole word and downward, as the case comments read
    // them.
    std::string text = "obj Obj object obj";  // 0, 4, 8, 15
    struct Case {
        Sel sel;
        FindOptions opt;
        Sel want;
    } cases[] = {
        {{0, 0}, {}, {0, 3}},                        // at the caret
        {{0, 3}, {}, {4, 7}},                        // the selected match is passed over
        {{1, 1}, {true, false, true}, {8, 11}},      // case counts: Obj is skipped
        {{5, 5}, {false, true, true}, {15, 18}},     // whole word: "object" is skipped
        {{15, 18}, {false, true, true}, {0, 3}},     // wraps once
        {{15, 18}, {false, false, false}, {8, 11}},  // upward
        {{0, 3}, {true, true, false}, {15, 18}},     // upward wraps to the end
    };
    for (const Case& c : cases) {
        Sel s = workbench::FindPlain(text, "obj", c.sel, c.opt);
        EXPECT_EQ(s.start, c.want.start) << c.sel.start << " " << c.opt.down;
        EXPECT_EQ(s.end, c.want.end) << c.sel.start << " " << c.opt.down;
    }
    // With no match, an empty selection is returned at the selection's end.
    Sel none = workbench::FindPlain(text, "zz", {2, 3}, {});
    EXPECT_EQ(none.start, 3);
    EXPECT_EQ(none.end, 3);
}

TEST(EditorLogicTest, ReplaceAllRunsFromTheSelectionToTheEndAsOneEdit) {
    std::string text = "a.b.c.d";
    std::optional<workbench::Edit> e = workbench::ReplaceAllPlain(text, ".", "::", {3, 3}, {});
    ASSERT_TRUE(e);
    std::string out = text.substr(0, e->from) + e->with + text.substr(e->to);
    // Replaces the dots at bytes 3 and 5. The text up to after the last replacement, "a.b::c::",
    // is 8 bytes long.
    EXPECT_EQ(out, "a.b::c::d");   // the occurrences before the selection stay
    EXPECT_EQ(e->after.start, 8);  // after the last replacement
    // A replacement that holds the text is not searched again.
    e = workbench::ReplaceAllPlain("xx", "x", "xx", {0, 0}, {});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->with, "xxxx");
    // With no occurrence, no edit is returned.
    EXPECT_FALSE(workbench::ReplaceAllPlain(text, "z", "y", {0, 0}, {}));
}
