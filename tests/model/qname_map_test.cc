#include "model/qname_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int a, b, c;

// A name made of a prefix key and a part is the same name as its whole text.
TEST(QNameMap, KeysOfPartsAndWholeTextsNameTheSameEntries) {
    QNameMap map;
    {
        const QNameMap::KeyRef top = map.MakeKey(nullptr, "A");
        map.Set(top, &a);
        const QNameMap::KeyRef inner = map.MakeKey(top.get(), "B");
        map.Set(inner, &b);
        map.Set(map.MakeKey(inner.get(), "C"), &c);
    }
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Get("A"), &a);
    EXPECT_EQ(map.Get("A.B"), &b);
    EXPECT_EQ(map.Get("A.B.C"), &c);
    for (const char* other : {"B", "B.C", "A.C", "A.B.", "A.BC", "", "AxB"})
        EXPECT_EQ(map.Get(other), nullptr) << other;

    // A whole text replaces the entry that parts spelled, and the other way round.
    map.Set("A.B", &c);
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Get("A.B"), &c);
    map.Set("X.Y", &a);
    const QNameMap::KeyRef x = map.MakeKey(nullptr, "X");
    map.Set(map.MakeKey(x.get(), "Y"), &b);
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Get("X.Y"), &b);
    EXPECT_EQ(map.Get("X"), nullptr);
}

// Removal keeps the longer names that extend a removed one, and a dropped
// name that was never there stays absent, while a null Set enters it.
TEST(QNameMap, RemovalAndDropping) {
    QNameMap map;
    const QNameMap::KeyRef top = map.MakeKey(nullptr, "A");
    map.Set(top, &a);
    map.Set(map.MakeKey(top.get(), "B"), &b);
    map.Drop(map.MakeKey(nullptr, "A"));
    EXPECT_EQ(map.Get("A"), nullptr);
    EXPECT_EQ(map.Get("A.B"), &b);
    EXPECT_EQ(map.Count(), 1);

    map.Drop(map.MakeKey(nullptr, "missing"));
    EXPECT_EQ(map.Count(), 1);
    map.Set("missing", nullptr);
    EXPECT_EQ(map.Count(), 2);
    map.Drop(map.MakeKey(nullptr, "missing"));  // holds no pointer: stays
    EXPECT_EQ(map.Count(), 2);
    map.Set("missing", &c);
    map.Set("missing", nullptr);
    EXPECT_EQ(map.Count(), 1);
}

// Keys hold their entry's pointer: one entered in two maps keeps an entry in each,
// and a key taken out of a map can be entered again.
TEST(QNameMap, AKeyEnteredInTwoMapsKeepsBothEntries) {
    QNameMap first;
    QNameMap second;
    const QNameMap::KeyRef top = first.MakeKey(nullptr, "A");
    const QNameMap::KeyRef key = first.MakeKey(top.get(), "B");
    first.Set(key, &a);
    second.Set(key, &b);
    EXPECT_EQ(first.Get("A.B"), &a);
    EXPECT_EQ(second.Get("A.B"), &b);
    second.Set(key, &c);
    EXPECT_EQ(first.Get("A.B"), &a);
    EXPECT_EQ(second.Get("A.B"), &c);

    first.Drop(key);
    EXPECT_EQ(first.Get("A.B"), nullptr);
    EXPECT_EQ(second.Get("A.B"), &c);
    first.Set(key, &b);
    EXPECT_EQ(first.Get("A.B"), &b);
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.Count(), 1);
}

// Many entries and a deep chain: every name is found after the table grew.
TEST(QNameMap, DeepChainsAndManyEntries) {
    QNameMap map;
    QNameMap::KeyRef key;
    std::string name;
    for (int i = 0; i < 5000; ++i) {
        const std::string part = "o" + std::to_string(i);
        key = map.MakeKey(key.get(), part);
        map.Set(key, &a);
        name += (i ? "." : "") + part;
    }
    EXPECT_EQ(map.Count(), 5000);
    EXPECT_EQ(map.Get(name.c_str()), &a);
    EXPECT_EQ(map.Get("o0.o1.o2"), &a);
    for (int i = 0; i < 2000; ++i) map.Set(("flat" + std::to_string(i)).c_str(), &b);
    EXPECT_EQ(map.Get("flat1999"), &b);
    EXPECT_EQ(map.Get(name.c_str()), &a);
}

// Entering in one probe names the same entries as Set with a made key: it
// replaces an entry spelled whole, and its key extends to longer names.
TEST(QNameMap, EnterReplacesAndExtendsLikeSet) {
    QNameMap map;
    map.Set("A.B", &a);
    const QNameMap::KeyRef top = map.Enter(nullptr, "A", &b);
    const QNameMap::KeyRef inner = map.Enter(top.get(), "B", &c);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Get("A"), &b);
    EXPECT_EQ(map.Get("A.B"), &c);
    map.Enter(inner.get(), "C", &a);
    EXPECT_EQ(map.Get("A.B.C"), &a);
    map.Enter(top.get(), "B", &b);
    EXPECT_EQ(map.Get("A.B"), &b);
    EXPECT_EQ(map.Count(), 3);

    // Room made ahead keeps every entry findable, whatever was entered before.
    map.Reserve(3000);
    for (int i = 0; i < 3000; ++i) map.Enter(top.get(), "m" + std::to_string(i), &c);
    EXPECT_EQ(map.Count(), 3003);
    EXPECT_EQ(map.Get("A.m2999"), &c);
    EXPECT_EQ(map.Get("A.B.C"), &a);
    map.Drop(map.MakeKey(top.get(), "m0"));
    EXPECT_EQ(map.Get("A.m0"), nullptr);
    EXPECT_EQ(map.Get("A.m1"), &c);
}

// Parts of every length up to well past a few words spell their names whole, and a part
// differing in any one byte is another name.
TEST(QNameMap, PartsOfEveryLengthKeepTheirBytes) {
    QNameMap map;
    const QNameMap::KeyRef top = map.Enter(nullptr, "T", &a);
    std::string part;
    for (int n = 1; n <= 40; ++n) {
        part += static_cast<char>('a' + n % 26);
        map.Add(top.get(), part, &b);
        map.Add(nullptr, part, &c);
    }
    part.clear();
    for (int n = 1; n <= 40; ++n) {
        part += static_cast<char>('a' + n % 26);
        EXPECT_EQ(map.Get(("T." + part).c_str()), &b) << n;
        EXPECT_EQ(map.Get(part.c_str()), &c) << n;
        for (size_t i = 0; i < part.size(); ++i) {
            std::string other = part;
            other[i] = 'Z';
            EXPECT_EQ(map.Get(("T." + other).c_str()), nullptr) << n << " " << i;
        }
    }
    EXPECT_EQ(map.Count(), 81);
}

}  // namespace
