#include "template/tem_strings.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/template/support/tem_test_support.h"

namespace {

using temtest::Describe;

struct BuildCase {
    const char* text;
    int32_t removeBlanks;
    const char* parts;
};

const BuildCase kBuildCases[] = {
    {"Name: <obj.name>;", 0, "'Name: '+<obj.name>+';'"},
    {"", 0, "-"},
    // Brackets that start no reference are text.
    {"a <> b", 0, "'a <> b'"},
    {"x < y", 0, "'x < y'"},
    {"<a", 0, "'<a'"},
    {"<a b", 0, "'<a b'"},
    {"<a:b>", 0, "'<a:b>'"},
    {"<a|<b", 0, "'<a|<b'"},
    // Escapes apply to constant text only.
    {"a \\<b> c", 0, "'a <b> c'"},
    {"\\tX\\n\\r\\q", 0, "'\tX\n\rq'"},
    {"\\tX\\n", 1, "'X'"},
    {"a\\\\b", 0, "'a\\b'"},
    {"ab\\", 0, "'ab\\'"},
    {"<x=a\\tb>", 0, "<x=a\\tb>"},
    // Tab stops: all-digit references.
    {"<20>x", 0, "@20+'x'"},
    {"<007>", 0, "@7"},
    {"<99999999999>", 0, "@2147483647"},
    // What ends the name decides.
    {"<a|b c>", 0, "<a|b c>"},
    {"<a=b c>", 0, "<a=b c>"},
    {"<a#is_empty>", 0, "<a#is_empty>"},
    {"<$$mod x y>", 0, "<$$mod x y>"},
    {"<$x:y>", 0, "<$x:y>"},
    {"<x$:y>", 0, "<x$:y>"},
    {"<xy$:y>", 0, "'<xy$:y>'"},
    {"< >", 0, "< >"},
    {"<x=\"a>b\">!", 0, "<x=\"a>b\">+'!'"},
    // Nested references make a computed reference.
    {"<obj.<key>>", 0, "<{'obj.'+<key>}>"},
    {"<a.<b>.c>d", 0, "<{'a.'+<b>+'.c'}>+'d'"},
    {"<a<b", 0, "'<a<b'"},
    // A reference that never closes takes the rest of the text.
    {"x<a|y<b>", 0, "'x'+@0"},
    // Remove-blanks touches constant parts only.
    {"a == b", 1, "'a==b'"},
    {"<a b> == c", 1, "<a b>+'==c'"},
    {" \t ", 1, "-"},
};

TEST(TemComputedString, SplitsTextIntoParts) {
    for (const BuildCase& c : kBuildCases) {
        TemComputedString s;
        s.removeBlanks = c.removeBlanks;
        s.Build(c.text);
        EXPECT_EQ(Describe(s), c.parts) << "text: " << c.text;
    }
}

TEST(TemComputedString, RebuildReplacesPartsAndNullLeavesNone) {
    TemComputedString s;
    s.Build("<a> and <b>");
    EXPECT_EQ(s.parts.Count(), 3);
    s.Build(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s.Build("x");
    EXPECT_EQ(Describe(s), "'x'");
    TIterator<TemStringPart> it(s.parts);
    EXPECT_TRUE(it.First()->IsConstant());
}

TEST(TemComputedString, DeeplyNestedTextBuildsInLinearTime) {
    // Bracket decisions are settled in one pass; a long line of brackets must
    // neither recurse deeply nor rescan.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "<<";
    TemComputedString s;
    s.Build(text.c_str());
    EXPECT_EQ(s.parts.Count(), 1);

    // Nested references deeper than any template writes them stop nesting.
    std::string nested;
    for (int i = 0; i < 50000; ++i) nested += "<a";
    nested += std::string(50000, '>');
    s.Build(nested.c_str());
    ASSERT_EQ(s.parts.Count(), 1);
    int depth = 0;
    const TemComputedString* level = &s;
    for (;;) {
        TIterator<TemStringPart> it(level->parts);
        const TemStringPart* last = nullptr;
        for (TemStringPart* p = it.First(); p; p = it.Next()) last = p;
        auto* computed = dynamic_cast<const TemStringPartComputedVariable*>(last);
        if (computed == nullptr) break;
        level = &computed->inner;
        ++depth;
    }
    EXPECT_EQ(depth, kMaxReferenceNesting);
}

TEST(TemComputedString, FindsAReferenceNeverClosedOnItsText) {
    struct Case {
        const char* text;
        int at;  // -1: none
        const char* opening;
        const char* firstPart;
        bool swallows;
    } cases[] = {
        {"<attr.name;", 0, "<attr.name", "attr", false},
        {"x = <a.b.c|none + 1", 4, "<a.b.c", "a", false},
        {"<!obj.is_iface", 0, "<!obj.is_iface", "obj", false},
        {"<$$fmt(attr.name)", 0, "<$$fmt", "", false},
        {"<attr.doc|<none> lost", 0, "<attr.doc|<none> lost", "", true},
        {"<obj.name> then <attr.name;", 16, "<attr.name", "attr", false},
        // Ordinary brackets of code, escapes and closed references are none.
        {"a < b && c<d", -1, "", "", false},
        {"i<count.x; j>0", -1, "", "", false},
        {"#include <stdio.h>", -1, "", "", false},
        {"\\<attr.name;", -1, "", "", false},
        {"<> <1.2", -1, "", "", false},
        {"<.name <9.x", -1, "", "", false},
    };
    for (const Case& c : cases) {
        const UnclosedReference found = FindUnclosedReference(c.text);
        EXPECT_EQ(found.at, c.at) << c.text;
        if (c.at < 0) continue;
        EXPECT_EQ(found.opening, c.opening) << c.text;
        EXPECT_EQ(found.firstPart, c.firstPart) << c.text;
        EXPECT_EQ(found.swallows, c.swallows) << c.text;
    }
    // Linear in the text: a long line of unclosed openings is read once.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<aaaa";
    EXPECT_EQ(FindUnclosedReference(text.c_str()).at, -1);
}

}  // namespace
