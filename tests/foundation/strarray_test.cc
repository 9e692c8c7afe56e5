/*
 * Tests for StrArray, for StrSet, which keeps its items unique, and for the key-value
 * StrAssocArray. Items copies any of them into a vector of std::string, so whole contents can be
 * compared in order.
 */
#include "foundation/strarray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/regex.h"

namespace {

std::vector<std::string> Items(const StrArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i) out.emplace_back(a.GetAt(i).Text());
    return out;
}

using V = std::vector<std::string>;

StrSet SetOf(std::initializer_list<const char*> items) {
    StrSet s;
    for (const char* t : items) s.AddText(t);
    return s;
}

TEST(StrArray, GrowthAndSpareItem) {
    StrArray a;
    // Capacity starts at 8 and becomes 16 once the eighth item is appended, keeping a spare slot
    // after the last item.
    EXPECT_EQ(a.Capacity(), 8);
    for (int i = 0; i < 8; ++i) a.AppendText("x");
    EXPECT_EQ(a.Count(), 8);
    EXPECT_EQ(a.Capacity(), 16);
    // Reads outside the items, including negative indexes, give an empty string.
    EXPECT_STREQ(a.GetAt(8).Text(), "");
    EXPECT_STREQ(a.GetAt(100).Text(), "");
    EXPECT_STREQ(a.GetAt(-1).Text(), "");
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_STREQ(a.GetAt(0).Text(), "");
}

TEST(StrArray, AtAppendsEmptyItems) {
    StrArray a;
    // At past the end appends empty items up to that index.
    a.At(3) = "d";
    EXPECT_EQ(Items(a), (V{"", "", "", "d"}));
    a.At(0) = "a";
    EXPECT_EQ(a.Find(AString("a")), 0);
    EXPECT_EQ(a.FindText("d"), 3);
    EXPECT_EQ(a.FindText("zz"), -1);
}

TEST(StrArray, RemoveAt) {
    StrArray a;
    for (const char* t : {"a", "b", "c"}) a.AppendText(t);
    // Out-of-range indexes are ignored.
    a.RemoveAt(-1);
    a.RemoveAt(3);
    EXPECT_EQ(Items(a), (V{"a", "b", "c"}));
    a.RemoveAt(0);
    EXPECT_EQ(Items(a), (V{"b", "c"}));
}

TEST(StrArray, CopyAndAssign) {
    StrArray a;
    for (const char* t : {"a", "b"}) a.AppendText(t);
    StrArray b(a);
    StrArray c;
    c.AppendText("old");
    c = a;
    // Copies are independent: changing a afterward affects neither b nor c, and the assignment
    // dropped c's old item.
    a.At(0) = "changed";
    EXPECT_EQ(Items(b), (V{"a", "b"}));
    EXPECT_EQ(Items(c), (V{"a", "b"}));
}

TEST(StrArray, Split) {
    struct Case {
        const char* text;
        const char* seps;
        V expected;
    } cases[] = {
        {"  a  b ", " ", {"a", "b"}},    {"", " ", {}},         {";;;", ";", {}},
        {"x.y.z", ".", {"x", "y", "z"}}, {"one", ",", {"one"}},
    };
    for (const Case& c : cases) {
        StrArray a;
        // The stale item shows that Split replaces the contents; runs of separators give no empty
        // items.
        a.AppendText("stale");
        a.Split(AString(c.text), CharSet(c.seps));
        EXPECT_EQ(Items(a), c.expected) << c.text;
    }
}

TEST(StrArray, CollectMatches) {
    StrArray a;
    // CollectMatches replaces the contents with each match in text order.
    a.CollectMatches(AString("a;;b;"), ARegex("[^;]+"));
    EXPECT_EQ(Items(a), (V{"a", "b"}));
    a.CollectMatches(AString("x1y22z"), ARegex("#+"));
    EXPECT_EQ(Items(a), (V{"1", "22"}));
    a.CollectMatches(AString("abc"), ARegex());  // nothing compiled: no match
    EXPECT_EQ(Items(a), V{});
}

TEST(StrArray, FindStaysCorrectAcrossEdits) {
    // Large enough to go through the lookup index.
    StrArray a;
    for (int i = 0; i < 100; ++i) a.AppendText(("n" + std::to_string(i)).c_str());
    a.AppendText("n5");
    // The index must give the first of equal items and follow edits: once item 5 is renamed, 'n5'
    // is found only at its duplicate, 100, and removing item 0 shifts 'renamed' to 4.
    EXPECT_EQ(a.FindText("n5"), 5);  // the first of equal items
    EXPECT_EQ(a.FindText("n99"), 99);
    a.At(5) = "renamed";
    EXPECT_EQ(a.FindText("n5"), 100);
    EXPECT_EQ(a.FindText("renamed"), 5);
    a.RemoveAt(0);
    EXPECT_EQ(a.FindText("renamed"), 4);
    a.AppendText("late");
    EXPECT_EQ(a.FindText("late"), 100);
}

TEST(StrSet, AddKeepsItemsUnique) {
    StrSet s;
    // Duplicates are dropped, and the order of first insertion is kept.
    for (const char* t : {"a", "b", "a", "c", "b"}) s.AddText(t);
    s.Add(AString("c"));
    EXPECT_EQ(Items(s), (V{"a", "b", "c"}));
    s.Remove(AString("b"));
    s.Remove(AString("zz"));
    EXPECT_EQ(Items(s), (V{"a", "c"}));
}

TEST(StrSet, SetOperations) {
    StrSet s = SetOf({"a", "b", "c"});
    s.AddAll(SetOf({"b", "d"}));
    EXPECT_EQ(Items(s), (V{"a", "b", "c", "d"}));

    StrSet i = SetOf({"a", "b", "c"});
    // Results keep the order of the set operated on, not of the argument.
    i.Intersect(SetOf({"c", "a"}));
    EXPECT_EQ(Items(i), (V{"a", "c"}));

    StrSet r = SetOf({"a", "b", "c", "d"});
    r.RemoveAll(SetOf({"d", "b", "x"}));
    EXPECT_EQ(Items(r), (V{"a", "c"}));

    StrSet base = SetOf({"a", "b", "c"});
    StrSet diff = base.Difference(SetOf({"b"}));
    EXPECT_EQ(Items(diff), (V{"a", "c"}));
    EXPECT_EQ(Items(base), (V{"a", "b", "c"}));

    // A set passed to its own operations: AddAll and Intersect leave it unchanged, and RemoveAll
    // empties it.
    base.AddAll(base);
    base.Intersect(base);
    EXPECT_EQ(Items(base), (V{"a", "b", "c"}));
    base.RemoveAll(base);
    EXPECT_EQ(Items(base), V{});
}

TEST(StrSet, LargeSetsStayUnique) {
    StrSet s;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 50000; ++i) s.AddText(("item" + std::to_string(i)).c_str());
    EXPECT_EQ(s.Count(), 50000);
    StrSet odd;
    for (int i = 1; i < 50000; i += 2) odd.AddText(("item" + std::to_string(i)).c_str());
    s.RemoveAll(odd);
    EXPECT_EQ(s.Count(), 25000);
    // Removing the odd items leaves the even ones in order, so index 1 holds item2.
    EXPECT_STREQ(s.GetAt(1).Text(), "item2");
}

TEST(StrAssocArray, AtContainsRemove) {
    StrAssocArray m;
    EXPECT_FALSE(m.Contains(AString("k")));
    // At on a missing key inserts it with an empty value, so Contains is true afterward.
    EXPECT_STREQ(m.At(AString("k")).Text(), "");
    EXPECT_TRUE(m.Contains(AString("k")));
    m.At(AString("a")) = "1";
    m.At(AString("b")) = "2";
    m.Remove(AString("k"));
    EXPECT_FALSE(m.Contains(AString("k")));
    // Keys and values keep insertion order after a removal.
    EXPECT_EQ(Items(m.Keys()), (V{"a", "b"}));
    EXPECT_EQ(Items(m.Values()), (V{"1", "2"}));
    EXPECT_STREQ(m.At(AString("b")).Text(), "2");
    m.Remove(AString("absent"));
    EXPECT_EQ(m.Count(), 2);
}

}  // namespace
