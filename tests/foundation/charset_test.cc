/*
 * Checks CharSet, a set over the 256 byte values, and the CharMap byte translations, by counting
 * members with MemberCount and running forward and backward scans over short literals. NUL stays
 * out of every set, even after Invert or Add, and no set tested holds a byte of 0x80 or above
 * except through inversion.
 */
#include "foundation/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts members by testing all 256 byte values with Contains.
int MemberCount(const CharSet& s) {
    int n = 0;
    for (int c = 0; c < 256; ++c) n += s.Contains(c) ? 1 : 0;
    return n;
}

TEST(CharSet, EmptySetHasNoMemberAndSkipsNothing) {
    // An empty set's Find stops at the terminating NUL, and its Skip moves nowhere.
    CharSet none("");
    EXPECT_EQ(MemberCount(none), 0);
    const char* s = "abc";
    EXPECT_EQ(none.Skip(s), s);
    EXPECT_EQ(*none.Find(s), '\0');
    // A null definition string also gives an empty set.
    EXPECT_EQ(MemberCount(CharSet(nullptr)), 0);
}

TEST(CharSet, InvertCoversHighBytesButNeverNul) {
    CharSet s = WhiteSpaceSet();
    s.Invert();
    EXPECT_FALSE(s.Contains(0));
    for (char w : std::string(" \n\t\v\b\r\f")) EXPECT_FALSE(s.Contains(w));
    EXPECT_TRUE(s.Contains(0x80));
    EXPECT_TRUE(s.Contains(0xFF));
    // The complement has 255 - 7 members: the 256 byte values minus NUL minus seven white-space
    // bytes, which here include backspace.
    EXPECT_EQ(MemberCount(s), 255 - 7);
    EXPECT_EQ(MemberCount(~WhiteSpaceSet()), 255 - 7);
    // AnyCharSet holds every byte but NUL, so its complement is empty.
    EXPECT_EQ(MemberCount(~AnyCharSet()), 0);
}

TEST(CharSet, UnionAndAdd) {
    CharSet s("ab");
    s |= CharSet("bc");
    s.Add('\0');  // NUL can never become a member
    // 'b' is in both inputs, so the union has three members.
    EXPECT_EQ(MemberCount(s), 3);
    EXPECT_EQ(MemberCount(CharSet("x") | CharSet("y")), 2);
}

TEST(CharSet, ForwardScansStopAtNul) {
    const char* s = "  ab  ";
    // Skip returns a pointer past the leading members and Find a pointer to the first member; over
    // AnyCharSet, Skip runs to the NUL.
    EXPECT_EQ(WhiteSpaceSet().Skip(s), s + 2);
    EXPECT_EQ(WhiteSpaceSet().Find(s + 2), s + 4);
    EXPECT_EQ(*AnyCharSet().Skip(s), '\0');
}

TEST(CharSet, BackwardScansGiveIndexOrMinusOne) {
    struct Case {
        const CharSet& set;
        const char* text;
        bool skip;
        int expected;
    } cases[] = {
        {DigitSet(), "ab12cd", false, 3},   {DigitSet(), "abcd", false, -1},
        {WhiteSpaceSet(), "ab  ", true, 1}, {WhiteSpaceSet(), "   ", true, -1},
        {WhiteSpaceSet(), "", true, -1},    {WhiteSpaceSet(), "\xE9 ", true, 0},
    };
    for (const Case& c : cases) {
        // FindLast gives the index of the last member and SkipLast that of the last non-member,
        // each -1 when there is none. In "ab  " the last non-blank 'b' is at 1.
        int got = c.skip ? c.set.SkipLast(c.text) : c.set.FindLast(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
    }
    // An explicit end limits the scan.
    const char* t = "1ab2";
    // The digit at index 3 lies beyond the end t+2, so the last digit found is the 1 at index 0.
    EXPECT_EQ(DigitSet().FindLast(t, t + 2), 0);
    EXPECT_EQ(DigitSet().SkipLast(t, t), -1);
}

TEST(CharMap, TranslatesBytesAndLeavesHighBytes) {
    char s[] = "aZ\xE9(x,y)";
    // Translate rewrites the buffer in place and returns it; a null buffer returns null.
    ToUpperMap().Translate(s);
    EXPECT_STREQ(s, "AZ\xE9(X,Y)");
    ToLowerMap().Translate(s);
    EXPECT_STREQ(s, "az\xE9(x,y)");
    // Parentheses and commas each become one blank, so the length is kept.
    ParenCommaToBlankMap().Translate(s);
    EXPECT_STREQ(s, "az\xE9 x y ");
    EXPECT_EQ(ToUpperMap().Translate(nullptr), nullptr);
}

TEST(CharSet, CommonSets) {
    // These counts fix the exact size of each set, so adding or removing a byte fails here.
    // PunctuationSet's 31 leaves out the underscore.
    EXPECT_EQ(MemberCount(PunctuationSet()), 31);
    EXPECT_FALSE(PunctuationSet().Contains('_'));
    EXPECT_EQ(MemberCount(LetterSet()), 52);
    EXPECT_EQ(MemberCount(NameStartSet()), 53);
    EXPECT_EQ(MemberCount(NameCharSet()), 64);
    EXPECT_EQ(MemberCount(NumberSet()), 11);
    EXPECT_EQ(MemberCount(ArgSeparatorSet()), 10);
    EXPECT_EQ(MemberCount(AssignSeparatorSet()), 8);
    EXPECT_EQ(MemberCount(PathSeparatorSet()), 2);
    for (int c = 0x80; c < 256; ++c) {
        EXPECT_FALSE(LetterSet().Contains(c));
        EXPECT_FALSE(DigitSet().Contains(c));
        EXPECT_FALSE(WhiteSpaceSet().Contains(c));
    }
}

}  // namespace
