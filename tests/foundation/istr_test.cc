#include "foundation/istr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

int x = 1, y = 2;

TEST(NamePtrMap, SetGetReplaceRemove) {
    NamePtrMap map;
    map.Set("k", nullptr);  // stored, but reads as absent
    EXPECT_EQ(map.Get("k"), nullptr);
    EXPECT_EQ(map.Count(), 1);
    map.Set("k", &x);
    EXPECT_EQ(map.Get("k"), &x);
    EXPECT_EQ(map.Count(), 1);
    map.Set("k", &y);
    EXPECT_EQ(map.Get("k"), &y);
    map.Set("k", nullptr);
    EXPECT_EQ(map.Get("k"), nullptr);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Get("K"), nullptr);  // exact bytes
}

TEST(NamePtrMap, NullNameIsEmptyName) {
    NamePtrMap map;
    map.Set("", &x);
    EXPECT_EQ(map.Get(nullptr), &x);
    map.Set(nullptr, &y);
    EXPECT_EQ(map.Get(""), &y);
}

TEST(NamePtrMap, ManyNamesAreFoundAndVisited) {
    NamePtrMap map;
    const int n = 200000;  // far beyond the initial bucket count
    static int values[n];
    for (int i = 0; i < n; ++i) map.Set(("name" + std::to_string(i)).c_str(), &values[i]);
    EXPECT_EQ(map.Count(), n);
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(map.Get(("name" + std::to_string(i)).c_str()), &values[i]);
    for (int i = 0; i < n; i += 2) map.Set(("name" + std::to_string(i)).c_str(), nullptr);
    // Removals move the names behind them; every name left must still be found.
    int wrong = 0;
    for (int i = 0; i < n; ++i)
        wrong += map.Get(("name" + std::to_string(i)).c_str()) != (i % 2 ? &values[i] : nullptr);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(map.Count(), n / 2);
    std::map<std::string, void*> seen;
    map.ForEach([&](const char* name, void* p) { seen[name] = p; });
    EXPECT_EQ(static_cast<int>(seen.size()), n / 2);
    EXPECT_EQ(seen["name7"], &values[7]);
}

TEST(HashString, RangeAndDeterminism) {
    for (const char* s : {"", "a", "abc", "name.with.dots", "\xFF\xFE"}) {
        int h = HashString(s);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 65535);
        EXPECT_EQ(h, HashString(std::string(s).c_str()));
    }
    EXPECT_EQ(HashString(""), 0);
}

TEST(IStr, EqualTextsShareOneHandle) {
    IStr a("abc");
    IStr b(AString("abc"));
    IStr c("abd");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Handle(), b.Handle());
    EXPECT_FALSE(a == c);
    EXPECT_STREQ(a.Text(), "abc");
    IStr d;
    d = "abc";
    EXPECT_TRUE(d == a);
    IStr copy(c);
    EXPECT_TRUE(copy == c);
}

// Made while the test binary's globals are built, in whatever order the files come.
const IStr madeAtStart;

TEST(IStr, DefaultMadeDuringStaticInitialisationIsTheDefault) {
    EXPECT_TRUE(madeAtStart == IStr());
    EXPECT_STREQ(madeAtStart.Text(), "");
    EXPECT_FALSE(madeAtStart == IStr(""));
}

TEST(IStr, DefaultIsNotTheInternedEmptyString) {
    IStr def;
    IStr empty("");
    IStr null(static_cast<const char*>(nullptr));
    EXPECT_FALSE(def == empty);
    EXPECT_TRUE(empty == null);
    EXPECT_STREQ(def.Text(), "");
    EXPECT_TRUE(IStr() == def);
}

TEST(IStr, PoolHoldsThePooledString) {
    IStr a("pooled-text");
    EXPECT_EQ(theIStrPool().Get("pooled-text"), a.Handle());
}

// Many names make the pool grow several times; a long one does not fit its blocks.
TEST(IStr, PoolKeepsEveryNameThroughGrowth) {
    std::vector<IStr> names;
    for (int i = 0; i < 20000; ++i) names.emplace_back(("grow-" + std::to_string(i)).c_str());
    const std::string longText(40000, 'x');
    const IStr longName(longText.c_str());
    for (int i = 0; i < 20000; ++i) {
        const std::string text = "grow-" + std::to_string(i);
        ASSERT_EQ(theIStrPool().Get(text.c_str()), names[i].Handle()) << text;
        ASSERT_EQ(names[i].Str().View(), text);
        ASSERT_TRUE(IStr(text.c_str()) == names[i]);
    }
    EXPECT_EQ(theIStrPool().Get(longText.c_str()), longName.Handle());
    EXPECT_EQ(longName.Str().Length(), 40000);
    EXPECT_EQ(theIStrPool().Get("grow-20000"), nullptr);
}

// A sweep frees the names no handle holds and only those; the table stays whole for the
// names around the freed ones (their probe runs are shifted, not cut).
TEST(IStr, SweepFreesOnlyTheNamesNoHandleHolds) {
    IStrPool& pool = theIStrPool();
    pool.Sweep();
    const int start = pool.Count();
    std::vector<IStr> kept;
    {
        std::vector<IStr> dropped;
        for (int i = 0; i < 4000; ++i) {
            std::vector<IStr>& into = i % 2 ? dropped : kept;
            into.emplace_back(("sweep-" + std::to_string(i)).c_str());
        }
    }
    IStr revived("sweep-1");  // dropped, then taken again before the sweep
    const IStr copy = kept[0];
    kept[0] = IStr("sweep-moved");  // the copy still holds the old name
    EXPECT_EQ(pool.Count(), start + 4001);
    EXPECT_EQ(pool.Sweep(), 1999);
    EXPECT_EQ(pool.Count(), start + 2002);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = "sweep-" + std::to_string(i);
        const AString* found = pool.Get(text.c_str());
        if (i == 1)
            ASSERT_EQ(found, revived.Handle());
        else if (i % 2)
            ASSERT_EQ(found, nullptr) << text;
        else
            ASSERT_EQ(found, (i == 0 ? copy : kept[i / 2]).Handle()) << text;
    }
    EXPECT_STREQ(copy.Text(), "sweep-0");
    EXPECT_EQ(pool.Sweep(), 0);
    // Freed records serve new names; equal texts still meet in one handle.
    std::vector<IStr> fresh;
    for (int i = 0; i < 2000; ++i) fresh.emplace_back(("fresh-" + std::to_string(i)).c_str());
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(IStr(("fresh-" + std::to_string(i)).c_str()) == fresh[i]);
    EXPECT_STREQ(fresh[1999].Text(), "fresh-1999");
}

// A cache keyed by the addresses of names is emptied inside the sweep, before the names
// only it held are freed: no caller has to empty it first.
std::vector<IStr>& HookedCache() {
    static auto* cache = new std::vector<IStr>;
    return *cache;
}

TEST(IStr, SweepEmptiesTheHookedCachesFirst) {
    IStrPool& pool = theIStrPool();
    static bool registered = false;
    if (!registered) pool.AddClearHook([] { HookedCache().clear(); });
    registered = true;
    pool.Sweep();
    HookedCache().emplace_back("hooked-only-here");
    EXPECT_NE(pool.Get("hooked-only-here"), nullptr);
    EXPECT_EQ(pool.Sweep(), 1);
    EXPECT_TRUE(HookedCache().empty());
    EXPECT_EQ(pool.Get("hooked-only-here"), nullptr);
}

}  // namespace
