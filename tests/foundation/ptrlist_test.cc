#include "foundation/ptrlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int a = 1, b = 2, c = 3, d = 4;

std::vector<int*> Walk(const APtrList& list) {
    std::vector<int*> out;
    TIterator<int> it(list);
    for (int* p = it.First(); p; p = it.Next()) out.push_back(p);
    return out;
}

TEST(PtrList, EmptyList) {
    TPtrList<int> list;
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Append(nullptr);  // a null would end every walk early
    EXPECT_TRUE(list.IsEmpty());
}

TEST(PtrList, AppendWalkAndRemove) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &c}) list.Append(p);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&a, &b, &c}));
    list.Remove(&d);  // absent: nothing changes
    EXPECT_EQ(list.Count(), 3);
    list.Remove(&b);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&a, &c}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(Contains(list, &c));
    EXPECT_FALSE(Contains(list, &b));
}

TEST(PtrList, WalkEndsAndStaysAtEnd) {
    TPtrList<int> list;
    list.Append(&a);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PtrList, RemovingTheVisitedElementSkipsItsFollower) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &c, &d}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);
    list.Remove(&a);  // through the cursor
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&b, &c, &d}));
}

TEST(PtrList, RemovingTheNodeInFrontOfAnIteratorKeepsItValid) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &c}) list.Append(p);
    TIterator<int> it(list);
    it.First();
    EXPECT_EQ(it.Next(), &b);  // the iterator now stands on a's node
    list.Remove(&a);
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PtrList, DuplicatePointers) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &a}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);
    EXPECT_TRUE(it.IsFirst());
    EXPECT_TRUE(it.IsLast());  // a is also the last element
    it.Next();
    EXPECT_FALSE(it.IsFirst());
    EXPECT_FALSE(it.IsLast());
    EXPECT_EQ(it.Next(), &a);
    EXPECT_TRUE(it.IsFirst());
    EXPECT_TRUE(it.IsLast());
    list.Remove(&a);  // the cursor points at the second a: that one goes
    EXPECT_EQ(Walk(list), (std::vector<int*>{&a, &b}));
    list.Remove(&a);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&b}));
}

TEST(PtrList, ClearAndRemoveNextLeaveNoDanglingCursor) {
    // Each of these would touch a freed node if the cursor or the iterator kept it.
    TPtrList<int> list;
    for (int* p : {&a, &b, &c}) list.Append(p);
    {
        TIterator<int> it(list);
        it.First();
        it.Next();
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Remove(&b);
        EXPECT_EQ(it.Next(), nullptr);
    }
    for (int* p : {&a, &b, &c}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);  // cursor on a's node
    EXPECT_EQ(it.RemoveNext(), &a);
    list.Remove(&b);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&c}));
    TIterator<int> drain(list);
    EXPECT_EQ(drain.RemoveNext(), &c);
    EXPECT_EQ(drain.RemoveNext(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(PtrList, IteratorOutlivingItsList) {
    auto* list = new TPtrList<int>;
    list->Append(&a);
    TIterator<int> it(*list);
    it.First();
    delete list;
    EXPECT_EQ(it.Next(), nullptr);
}

struct Counted {
    static int alive;
    Counted() { ++alive; }
    virtual ~Counted() { --alive; }
};
int Counted::alive = 0;

TEST(PtrList, DeleteAllFreesEveryElementOnce) {
    {
        TPtrList<Counted> list;
        for (int i = 0; i < 5; ++i) list.Append(new Counted);
        EXPECT_EQ(Counted::alive, 5);
        DeleteAll(list);
        EXPECT_EQ(Counted::alive, 0);
    }
    EXPECT_EQ(Counted::alive, 0);
}

struct Visitor {
    std::string seen;
};
struct Visitable {
    char tag;
    void Accept(Visitor& v) { v.seen += tag; }
};

TEST(PtrList, AcceptAllVisitsInOrder) {
    Visitable x{'x'}, y{'y'};
    TPtrList<Visitable> list;
    list.Append(&x);
    list.Append(&y);
    Visitor v;
    AcceptAll(TIterator<Visitable>(list), v);
    EXPECT_EQ(v.seen, "xy");
}

#ifndef VEXO_SANITIZE
// Long-lived lists must not pin the pool once their elements are gone.
TEST(PtrList, AnEmptiedListHoldsNoBlockUnlessAnIteratorWatchesIt) {
    const size_t before = EnginePool().LiveBlocks();
    TPtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    list.Remove(&a);
    list.Remove(&b);
    EXPECT_EQ(EnginePool().LiveBlocks(), before);
    list.Append(&c);
    list.Clear();
    EXPECT_EQ(EnginePool().LiveBlocks(), before);

    list.Append(&d);
    {
        TIterator<int> it(list);
        EXPECT_EQ(it.First(), &d);
        list.Remove(&d);  // the body stays: the iterator stands on its sentinel
        EXPECT_EQ(it.Next(), nullptr);
        EXPECT_GT(EnginePool().LiveBlocks(), before);
    }
    list.Clear();
    EXPECT_EQ(EnginePool().LiveBlocks(), before);
}
#endif

}  // namespace
