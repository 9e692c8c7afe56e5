/*
 * Checks AString, a growable text whose pieces are given as StrRange {pos, len}, and the C-string
 * helpers beside it, by building strings and comparing Text() or the returned range with a
 * literal. The tests pin down several behaviours: out-of-range and negative ranges are clipped,
 * {0, 0} is the not-found range, and edits still work when the source lies in the string's own
 * buffer. They also cover which helpers return heap strings that the caller must free. The last
 * test runs in a child process and expects exit status 2 from both ExitOnFatal and the installed
 * new handler.
 */
#include "foundation/astring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "foundation/charset.h"

namespace {

// Copies the text into a std::string so that EXPECT_EQ compares contents rather than pointers.
// Text() gives a readable C string even for an empty AString.
std::string S(const AString& a) { return std::string(a.Text()); }

struct Owned {  // frees a heap C string returned by the helpers
    char* p;
    explicit Owned(char* q) : p(q) {}
    // Releases with std::free, so only pointers from DupString, DupRange or ExtractField belong
    // here. A null pointer is harmless, since free ignores it.
    ~Owned() { std::free(p); }
};

TEST(AString, ConstructionAndLengths) {
    EXPECT_EQ(AString().Length(), 0);
    // A null C string gives an empty string rather than failing.
    EXPECT_EQ(AString(static_cast<const char*>(nullptr)).Length(), 0);
    AString abc("abc");
    // Range {1, 10} runs past the end and is clipped to the two bytes left.
    EXPECT_EQ(S(AString(abc, {1, 10})), "bc");
    EXPECT_EQ(AString(abc, {1, 10}).Length(), 2);
    // A start equal to the length gives an empty piece.
    EXPECT_EQ(S(AString(abc, {3, 1})), "");
    // A negative position counts from the end: -2 on a length of 3 starts at index 1, so the
    // result is "b".
    EXPECT_EQ(S(AString(abc, {-2, 1})), "b");
    EXPECT_EQ(S(AString(abc, {0, 0})), "");
    const char* t = "hello";
    // The end pointer is inclusive: t+1 to t+3 covers indices 1, 2 and 3 of "hello", which gives
    // "ell".
    EXPECT_EQ(S(AString(t + 1, t + 3)), "ell");
    // A reversed pair gives an empty string rather than a negative length.
    EXPECT_EQ(S(AString(t + 3, t + 1)), "");
    EXPECT_EQ(S(AString(static_cast<const char*>(nullptr), t)), "");
    AString self("x");
    self = self;
    EXPECT_EQ(S(self), "x");
    // Appending the string to itself doubles it, so the source is read while the same string
    // grows.
    self.Append(self);
    EXPECT_EQ(S(self), "xx");
    // With an inclusive end, equal pointers select one byte, index 1 of "xx". That byte must stay
    // readable while the string is rewritten.
    self.AssignRange(self.Text() + 1, self.Text() + 1);  // source inside the own buffer
    EXPECT_EQ(S(self), "x");
}

TEST(AString, AdoptTakesOwnership) {
    AString a("old");
    a.Adopt(DupString("new text"));
    EXPECT_EQ(S(a), "new text");
    // Capacity 9 is the 8 text bytes plus the terminating NUL of the adopted buffer. Adopting null
    // afterwards keeps the current text.
    EXPECT_EQ(a.Capacity(), 9);
    a.Adopt(nullptr);
    EXPECT_EQ(S(a), "new text");
}

TEST(AString, AppendAndConcat) {
    AString a("ab");
    // A null text appends nothing.
    a.AppendText(nullptr);
    a.AppendChar('c');
    a += AString("de");
    // ConcatText returns a new string and leaves a unchanged.
    AString b = a.ConcatText("f");
    EXPECT_EQ(S(a), "abcde");
    EXPECT_EQ(S(b), "abcdef");
    std::string big;
    AString grown;
    // A thousand single-byte appends force repeated growth; the std::string built alongside is the
    // reference result.
    for (int i = 0; i < 1000; ++i) {
        grown.AppendChar(static_cast<char>('a' + i % 26));
        big += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(S(grown), big);
}

TEST(AString, Comparisons) {
    AString abc("abc");
    EXPECT_TRUE(abc.Equals(AString("abc")));
    EXPECT_TRUE(abc.NotEqualsText("ABC"));
    // An empty AString equals a null text.
    EXPECT_TRUE(AString().EqualsText(nullptr));
    EXPECT_TRUE(abc.StartsWith(""));
    EXPECT_TRUE(abc.StartsWith("ab"));
    EXPECT_TRUE(abc.EndsWith("bc"));
    // A suffix longer than the string never matches.
    EXPECT_FALSE(AString("bc").EndsWith("abc"));
    EXPECT_TRUE(AString("123").ConsistsOf(DigitSet()));
    // The empty string consists of any set, since it has no byte outside it.
    EXPECT_TRUE(AString().ConsistsOf(DigitSet()));
    EXPECT_FALSE(AString("12a").ConsistsOf(DigitSet()));
    EXPECT_EQ(S(TrueString()), "true");
    EXPECT_EQ(S(FalseString()), "false");
}

// Every search returns a StrRange. A miss and a search for the empty text both return {0, 0}, so a
// hit at position 0 differs from a miss only in len.
TEST(AString, SearchesReturnRangeOrZero) {
    AString s("ab12ab 34");
    // FindRunOf returns the whole run of set members: in "ab12ab 34" the first digits are "12" at
    // 2 and the last are "34" at 7.
    struct Case {
        StrRange got;
        int pos, len;
    } cases[] = {
        {s.Find("ab"), 0, 2},
        {s.Find("zz"), 0, 0},
        {s.FindLast("ab"), 4, 2},
        {s.FindChar('1'), 2, 1},
        {s.FindLastChar('a'), 4, 1},
        {s.FindChar('q'), 0, 0},
        {s.FindRunOf(DigitSet()), 2, 2},
        {s.FindLastRunOf(DigitSet()), 7, 2},
        {s.FindRunOf(PunctuationSet()), 0, 0},
        {s.Find(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.pos, c.pos);
        EXPECT_EQ(c.got.len, c.len);
    }
}

TEST(AString, Pieces) {
    AString s("abcdef");
    EXPECT_EQ(S(s.Substring({2, 2})), "cd");
    EXPECT_EQ(S(s.SubstringFrom(4)), "ef");
    EXPECT_EQ(S(s.SubstringFrom(6)), "");
    // Before keeps what precedes the range's start and After what follows its end: for {2, 1} that
    // is "ab" and "def".
    EXPECT_EQ(S(s.Before({2, 1})), "ab");
    EXPECT_EQ(S(s.Before({0, 3})), "");
    // A negative start counts from the end, so {-1, 1} is the last byte and Before it leaves five
    // bytes.
    EXPECT_EQ(S(s.Before({-1, 1})), "abcde");
    EXPECT_EQ(S(s.After({2, 1})), "def");
    EXPECT_EQ(S(s.After({0, 0})), "abcdef");  // the not-found range
    // A range running past the end leaves nothing after it.
    EXPECT_EQ(S(s.After({4, 5})), "");
    EXPECT_EQ(*s.PtrAt(1), 'b');
    // An index past the end gives a pointer to a NUL.
    EXPECT_EQ(*s.PtrAt(60), '\0');
}

TEST(AString, CharAtPadsWithBlanks) {
    AString ab("ab");
    // Reading index 3 of a two-byte string pads it with blanks up to that index and returns a
    // reference to the new blank. So CharAt changes the string even when it is only used to read.
    EXPECT_EQ(ab.CharAt(3), ' ');
    EXPECT_EQ(S(ab), "ab  ");
    // The returned reference writes through to the text.
    ab.CharAt(0) = 'X';
    EXPECT_EQ(S(ab), "Xb  ");
    AString e;
    // Even an empty string grows to one blank.
    EXPECT_EQ(e.CharAt(0), ' ');
    EXPECT_EQ(S(e), " ");
}

TEST(AString, KeepAndTruncate) {
    struct Case {
        const char* text;
        StrRange r;
        const char* expected;
    } cases[] = {
        {"abc", {0, 10}, "abc"}, {"abc", {-10, 10}, "abc"}, {"abc", {0, 0}, ""},
        {"abc", {5, 1}, ""},     {"abcd", {-2, 2}, "cd"},   {"abcd", {1, 2}, "bc"},
        {"abc", {3, 1}, ""},     {"abc", {1, -4}, ""},      {"abc", {2, 0x7fffffff}, "c"},
    };
    // Keep narrows the string to the clipped range. {-2, 2} on "abcd" starts two from the end and
    // keeps "cd"; a start before the beginning still keeps all of "abc"; a negative length keeps
    // nothing; a length of 0x7fffffff from 2 is clipped to the one byte left.
    for (const Case& c : cases) {
        AString s(c.text);
        s.Keep(c.r);
        EXPECT_EQ(S(s), c.expected) << c.text << " " << c.r.pos << "," << c.r.len;
    }
    AString t("abcdef");
    // TruncateOrReserve cuts to a shorter length. Asked for a larger one, it keeps the text and
    // only grows the capacity, here to at least 101 (100 bytes plus the NUL).
    t.TruncateOrReserve(2);
    EXPECT_EQ(S(t), "ab");
    t.TruncateOrReserve(100);
    EXPECT_EQ(S(t), "ab");
    EXPECT_GE(t.Capacity(), 101);
}

TEST(AString, DropFirstAndLast) {
    AString s("abc");
    // DropFirst removes and returns the first byte and DropLast removes the last, which leaves the
    // middle "b".
    EXPECT_EQ(s.DropFirst(), 'a');
    s.DropLast();
    EXPECT_EQ(S(s), "b");
    AString e;
    // On an empty string DropFirst returns NUL and DropLast does nothing.
    EXPECT_EQ(e.DropFirst(), '\0');
    e.DropLast();
    EXPECT_EQ(S(e), "");
}

TEST(AString, ReplaceRange) {
    struct Case {
        const char* text;
        StrRange r;
        const char* with;
        const char* expected;
    } cases[] = {
        {"abc", {0, 0}, "x", "xabc"},  // the not-found range inserts in front
        {"abc", {1, 1}, "XY", "aXYc"}, {"abc", {1, 10}, "Z", "aZ"},  {"abc", {9, 1}, "Z", "abcZ"},
        {"abc", {1, 1}, "", "ac"},     {"abc", {1, -1}, "Z", "abc"}, {"abc", {-1, 1}, "Z", "abZ"},
    };
    // {1, 10} is clipped at the end and replaces "bc"; a start past the end ({9, 1}) appends; a
    // negative length changes nothing; {-1, 1} replaces the last byte.
    for (const Case& c : cases) {
        AString s(c.text);
        s.ReplaceRange(c.r, AString(c.with));
        EXPECT_EQ(S(s), c.expected) << c.text << " " << c.r.pos << "," << c.r.len;
        // ReplaceRangeText must agree with ReplaceRange on every case.
        AString t(c.text);
        t.ReplaceRangeText(c.r, c.with);
        EXPECT_EQ(S(t), c.expected);
    }
    AString self("ab");
    // Inserting the string into itself at 1 with length 0 reads the original "ab" in full, which
    // gives "a" + "ab" + "b".
    self.ReplaceRange({1, 0}, self);
    EXPECT_EQ(S(self), "aabb");
}

TEST(AString, ReplaceAllNeverRescansInsertedText) {
    struct Case {
        const char* text;
        const char* needle;
        const char* with;
        const char* expected;
    } cases[] = {
        {"aXa", "a", "aa", "aaXaa"}, {"aaa", "aa", "b", "ba"},  {"abc", "z", "y", "abc"},
        {"abc", "", "y", "abc"},     {"a.b.c", ".", "", "abc"}, {"x", "x", nullptr, ""},
    };
    // The scan resumes after each inserted replacement: "aXa" with "a" to "aa" gives "aaXaa" and
    // does not grow forever. "aaa" with "aa" to "b" replaces only the first pair, leaving "ba". An
    // empty needle changes nothing, and a null replacement deletes the matches.
    for (const Case& c : cases) {
        AString s(c.text);
        s.ReplaceAll(c.needle, c.with);
        EXPECT_EQ(S(s), c.expected) << c.text;
    }
}

TEST(AString, SetEdits) {
    AString s("  a  b\t\tc  ");
    // CollapseRuns turns each run of set members into its first byte: the two blanks become one
    // blank and the two tabs one tab.
    s.CollapseRuns(WhiteSpaceSet());
    EXPECT_EQ(S(s), " a b\tc ");
    s.TrimLeft(WhiteSpaceSet());
    s.TrimRight(WhiteSpaceSet());
    EXPECT_EQ(S(s), "a b\tc");
    s.RemoveChars(WhiteSpaceSet());
    EXPECT_EQ(S(s), "abc");
    // The high byte is no white space, so TrimLeft stops there and the trailing blank stays.
    AString hi(" \xE9 ");
    hi.TrimLeft(WhiteSpaceSet());
    EXPECT_EQ(S(hi), "\xE9 ");
    // A string of only white space trims to empty.
    AString blank("   ");
    blank.TrimRight(WhiteSpaceSet());
    EXPECT_EQ(S(blank), "");
    AString up("Mixed \xE9");
    // ToUpperMap changes only ASCII letters; the high byte passes through unchanged.
    up.Translate(ToUpperMap());
    EXPECT_EQ(S(up), "MIXED \xE9");
}

TEST(AString, Unquote) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"\"abc\"", "abc"}, {"\"abc", "\"abc"}, {"\"", ""},
                 {"\"\"", ""},       {"abc", "abc"},     {"", ""}};
    // Only a quote at both ends is removed. A lone opening quote stays, yet a text that is a
    // single quote character becomes empty.
    for (const Case& c : cases) {
        AString s(c.text);
        s.Unquote();
        EXPECT_EQ(S(s), c.expected) << c.text;
    }
}

TEST(AString, CamelAndFlatCase) {
    struct Case {
        const char* text;
        const char* camel;
        const char* flat;
    } cases[] = {
        {"  my_var name ", "MyVarname", "my_varname"},
        {"_ab", "_ab", "ab"},
        {"ab_", "Ab_", "ab"},
        {"MyXMLReader", "MyXMLReader", "my_xml_reader"},
        {"my_var", "MyVar", "my_var"},
        {"", "", ""},
        {"\xE9t\xE9_x", "\xE9t\xE9X", "\xE9t\xE9x"},  // high bytes are no letters
        {"a\bb", "A\bb", "a\bb"},                     // backspace is no C white space
        {"ABC", "ABC", "abc"},
    };
    // ToCamelCase removes white space, upper-cases a letter in first place, and upper-cases a
    // letter after an inner underscore while dropping that underscore ("my_var" gives "MyVar"). An
    // underscore at either end stays.
    for (const Case& c : cases) {
        AString camel(c.text);
        camel.ToCamelCase();
        EXPECT_EQ(S(camel), c.camel) << c.text;
        // ToFlatCase lower-cases and puts an underscore where a capital starts a new word:
        // "MyXMLReader" gives "my_xml_reader", while "ABC" stays one word. In these cases an
        // underscore survives only between two letters.
        AString flat(c.text);
        flat.ToFlatCase();
        EXPECT_EQ(S(flat), c.flat) << c.text;
    }
}

TEST(AString, NumberConversions) {
    // A true second argument formats the value as a boolean: zero is "false" and 7 is "true".
    EXPECT_EQ(S(AString::FromInt(0, true)), "false");
    EXPECT_EQ(S(AString::FromInt(7, true)), "true");
    EXPECT_EQ(S(AString::FromInt(-5)), "-5");
    // The most negative int is written as -2147483647 - 1 because 2147483648 does not fit in an
    // int literal.
    EXPECT_EQ(S(AString::FromInt(-2147483647 - 1)), "-2147483648");
    // The expected texts are what printf's %g gives: six significant digits, no trailing zeros,
    // and exponent form for large values, as in 1.23457e+08.
    EXPECT_EQ(S(AString::FromReal(0.5)), "0.5");
    EXPECT_EQ(S(AString::FromReal(1e20)), "1e+20");
    EXPECT_EQ(S(AString::FromReal(123456789.0)), "1.23457e+08");
    EXPECT_EQ(S(AString::FromReal(3.0)), "3");
}

TEST(CString, DupAndRanges) {
    // Both duplicators return null for a null source and a heap copy otherwise, which Owned frees.
    EXPECT_EQ(DupString(nullptr), nullptr);
    Owned d(DupString("abc"));
    EXPECT_STREQ(d.p, "abc");
    const char* t = "hello";
    // DupRange includes the byte at its end pointer, so t+1 to t+2 copies "el"; a reversed pair
    // gives an empty string, not null.
    Owned r(DupRange(t + 1, t + 2));
    EXPECT_STREQ(r.p, "el");
    Owned e(DupRange(t + 2, t + 1));
    EXPECT_STREQ(e.p, "");
    EXPECT_EQ(DupRange(nullptr, t), nullptr);
}

TEST(CString, ExtractField) {
    struct Case {
        int n;
        const char* expected;
    } cases[] = {{1, "a"}, {2, "b"}, {3, ""}, {0, "c"}, {4, "c"}, {5, ""}};
    // Fields of "a,b,,c" are numbered from 1, and field 3 is the empty one between the commas.
    // Both 0 and 4 give the last field "c", and 5, past the end, gives an empty string.
    for (const Case& c : cases) {
        Owned f(ExtractField("a,b,,c", ',', c.n));
        EXPECT_STREQ(f.p, c.expected) << c.n;
    }
    // Field 0 is the last field, which for a text without separators is all of it.
    Owned whole(ExtractField("abc", ',', 0));
    EXPECT_STREQ(whole.p, "abc");
    EXPECT_EQ(ExtractField(nullptr, ',', 1), nullptr);
}

TEST(CString, FindClosingQuote) {
    const char* one = R"(a\"b"c)";  // quote after one backslash is escaped
    EXPECT_EQ(FindClosingQuote(one), one + 4);
    const char* two = R"(a\\"b")";  // two backslashes: the quote closes
    EXPECT_EQ(FindClosingQuote(two), two + 3);
    const char* none = "abc";
    // Without a closing quote the input pointer itself comes back, so that pointer means either no
    // quote or a quote at offset 0.
    EXPECT_EQ(FindClosingQuote(none), none);
    const char* first = "\"x";  // the closing quote right at the start
    EXPECT_EQ(FindClosingQuote(first), first);
}

TEST(CString, FindMatchingAngle) {
    // The result is the first '>' outside a closed double-quoted span, after nested '<' pairs are
    // matched. In "a<b>c>d" the inner pair closes at 3 and the match is at 5.
    struct Case {
        const char* text;
        int expected;  // offset of the result
    } cases[] = {
        {"a>b", 1},   {"a<b>c>d", 5},  {"\">\">x", 3},  // quoted '>' is skipped
        {"\"a>b", 2},  // an unclosed quote is an ordinary character
        {"abc", 3},    // none: the terminating NUL
        {"", 0},      {"\"\"<x>>", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMatchingAngle(c.text) - c.text, c.expected) << c.text;
}

TEST(CString, CountOccurrences) {
    // Matches do not overlap: "aaaa" holds two "aa", not three. An empty needle or a null text
    // counts zero.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("abcabc", "bc"), 2);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
    EXPECT_EQ(CountOccurrences(nullptr, "a"), 0);
}

TEST(AllocationFailureDeathTest, ExitsWithCodeTwo) {
    // EXPECT_EXIT runs the call in a child process, so the test binary survives the exit with
    // status 2.
    EXPECT_EXIT(ExitOnFatal(), ::testing::ExitedWithCode(2), "");
    // Failing operator new goes through the handler installed at start-up. (Calling it
    // directly: the sanitizers' allocators abort on impossible sizes instead.)
    std::new_handler handler = std::get_new_handler();
    // If no handler were installed, a failing operator new would throw std::bad_alloc instead of
    // reaching the fatal exit.
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), ::testing::ExitedWithCode(2), "");
}

}  // namespace
