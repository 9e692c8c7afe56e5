/*
 * Tests for TPtrList, a list of element pointers, and TIterator, which walks it with First and
 * Next and returns null at the end. Most tests pin down what happens when the list changes under a
 * live iterator: the element just returned is removed, the one in front of it is removed, the list
 * is cleared, or the list is deleted. ReferenceList models the same rules on std::list. A
 * randomized test drives both with the same operations and compares counts, last elements and
 * final contents. The last tests cover DeleteAll, AcceptAll and whether an emptied list still
 * holds a pool block.
 */
#include "foundation/ptrlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Only the addresses matter: they are four distinct non-null pointers to store, and the values are
// never read.
int a = 1, b = 2, c = 3, d = 4;

// Walks through the APtrList base with a TIterator<int>; a null return ends the loop, so the
// result is complete only because the list never stores a null.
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

// Appending many at once leaves the list as appending them one by one: nulls skipped, onto
// an empty list, a full one, or one with holes and an iterator watching it.
TEST(PtrList, AppendAllActsAsAppendingEach) {
    int* const items[] = {&a, nullptr, &b, &c, nullptr, &d};
    TPtrList<int> once;
    // A count of zero appends nothing.
    once.AppendAll(items, 0);
    EXPECT_TRUE(once.IsEmpty());
    // The two nulls in items are skipped, so six pointers give four elements.
    once.AppendAll(items, std::size(items));
    EXPECT_EQ(Walk(once), (std::vector<int*>{&a, &b, &c, &d}));
    EXPECT_EQ(once.Count(), 4);
    once.Append(&a);  // beyond the room made: grows as usual
    // The first three entries are &a, null and &b, so &a and &b follow the &a appended just
    // before: a, b, c, d, a, a, b.
    once.AppendAll(items, 3);
    EXPECT_EQ(Walk(once), (std::vector<int*>{&a, &b, &c, &d, &a, &a, &b}));

    TPtrList<int> holed;
    for (int* p : {&a, &b, &c}) holed.Append(p);
    TIterator<int> it(holed);
    EXPECT_EQ(it.First(), &a);
    // Removing b while the iterator stands on a leaves a hole in front of c, and the appended b, c
    // and d must still come after c.
    holed.Remove(&b);
    holed.AppendAll(items + 2, 4);
    // The walk goes on from a through c into the appended b, c and d, then ends; Count gives five
    // (a, c, b, c, d), so the removed slot is not counted.
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(it.Next(), &b);
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(it.Next(), &d);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(holed.Count(), 5);
    EXPECT_EQ(holed.Last(), &d);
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
    // Once the end is reached, further Next calls keep returning null instead of restarting.
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PtrList, RemovingTheVisitedElementSkipsItsFollower) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &c, &d}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);
    list.Remove(&a);  // through the cursor
    // Trace: First leaves the iterator in front of a; removing a leaves it in front of b, so Next
    // steps past b and returns c, while b itself stays in the list.
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&b, &c, &d}));
}

TEST(PtrList, RemovingTheNodeInFrontOfAnIteratorKeepsItValid) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &c}) list.Append(p);
    TIterator<int> it(list);
    it.First();
    EXPECT_EQ(it.Next(), &b);  // the iterator now stands on a's node
    // The iterator is moved back to the start of the list, so Next steps onto b and returns c.
    list.Remove(&a);
    EXPECT_EQ(it.Next(), &c);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PtrList, DuplicatePointers) {
    TPtrList<int> list;
    for (int* p : {&a, &b, &a}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);
    // IsFirst and IsLast compare the pointer under the iterator with the first and last elements
    // rather than its position, so a node holding &a counts as both.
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
        // Clear must reset the iterator and drop the cursor, as ReferenceList::Clear does; the
        // Remove and Next that follow then see an empty list.
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Remove(&b);
        EXPECT_EQ(it.Next(), nullptr);
    }
    for (int* p : {&a, &b, &c}) list.Append(p);
    TIterator<int> it(list);
    EXPECT_EQ(it.First(), &a);  // cursor on a's node
    // RemoveNext removes and returns the element the iterator last returned, here a, and the
    // iterator stays at the start of the list.
    EXPECT_EQ(it.RemoveNext(), &a);
    list.Remove(&b);
    EXPECT_EQ(Walk(list), (std::vector<int*>{&c}));
    // A fresh iterator has returned nothing, so RemoveNext takes the first element; once the list
    // is empty it returns null.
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
    // The list is deleted while the iterator still refers to it, and the test requires the next
    // call to return null.
    delete list;
    EXPECT_EQ(it.Next(), nullptr);
}

// The walk and removal rules spelled out on a doubly linked list: an iterator stands in
// front of the element it returned, a removed node's watchers step back one, and Remove
// tries the cursor first.
class ReferenceList {
public:
    using Pos = std::list<int*>::iterator;
    // A reference iterator: before is the node in front of the element it last returned, so the
    // element it stands on is After(before).
    struct Walker {
        Pos before;  // end(): the start of the list
    };

    void Append(int* p) { items_.push_back(p); }
    // The cursor is the node last visited through any walker. Remove tries it first, so that with
    // duplicates the visited copy goes, then falls back to the first equal element from the front;
    // when nothing matches, the cursor is still dropped.
    void Remove(int* p) {
        if (cursor_ != items_.end() && *cursor_ == p) return Erase(cursor_);
        for (Pos n = items_.begin(); n != items_.end(); ++n)
            if (*n == p) return Erase(n);
        cursor_ = items_.end();
    }
    // Sends every walker back to the start before the nodes go, so none keeps an erased position.
    void Clear() {
        for (Walker* w : walkers_) w->before = items_.end();
        items_.clear();
        cursor_ = items_.end();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    int* Last() const { return items_.empty() ? nullptr : items_.back(); }
    std::vector<int*> Items() const { return {items_.begin(), items_.end()}; }

    // Attaching a walker also drops the cursor, so after a new iterator Remove searches from the
    // front.
    void Attach(Walker& w) {
        w.before = items_.end();
        cursor_ = items_.end();
        walkers_.push_back(&w);
    }
    void Detach(Walker& w) { walkers_.erase(std::find(walkers_.begin(), walkers_.end(), &w)); }
    int* First(Walker& w) {
        w.before = items_.end();
        return Visit(items_.begin());
    }
    // Advances before only while something follows it, so at the end before stays on the last node
    // and repeated calls keep returning null.
    int* Next(Walker& w) {
        if (After(w.before) != items_.end()) w.before = After(w.before);
        return Visit(After(w.before));
    }
    // Compares values, not positions, and like a walk step it sets the cursor on the node under
    // the walker.
    bool IsFirst(Walker& w) {
        Pos n = After(w.before);
        Visit(n);
        return n != items_.end() && *n == items_.front();
    }
    bool IsLast(Walker& w) {
        Pos n = After(w.before);
        Visit(n);
        return n != items_.end() && *n == items_.back();
    }
    // Removes the element after before, which is the one last returned, or the first when nothing
    // has been returned yet; the cursor changes only if it was on that node.
    int* RemoveNext(Walker& w) {
        Pos n = After(w.before);
        if (n == items_.end()) return nullptr;
        int* p = *n;
        Erase(n);
        return p;
    }

private:
    // end() doubles as the position in front of the first node, so After(end) is begin; this is
    // what makes before == end mean the walker is at the start.
    Pos After(Pos n) { return n == items_.end() ? items_.begin() : std::next(n); }
    // Every visited node becomes the cursor, so the next Remove of an equal pointer takes this
    // node.
    int* Visit(Pos n) {
        cursor_ = n;
        return n == items_.end() ? nullptr : *n;
    }
    // Walkers standing on the erased node step back one node, or to the start when it was the
    // first; this is how the iterator in RemovingTheNodeInFrontOfAnIteratorKeepsItValid goes on to
    // return c.
    void Erase(Pos n) {
        const Pos back = n == items_.begin() ? items_.end() : std::prev(n);
        for (Walker* w : walkers_)
            if (w->before == n) w->before = back;
        if (cursor_ == n) cursor_ = items_.end();
        items_.erase(n);
    }

    std::list<int*> items_;
    Pos cursor_ = items_.end();
    std::vector<Walker*> walkers_;
};

// Random appends, removals, walks and iterators coming and going, so that holes, growth,
// closing up and the cursor meet in every order; duplicates included.
TEST(PtrList, BehavesAsTheLinkedListItReplaces) {
    // Only six slots to point at, so random picks append the same pointer often and duplicates are
    // common.
    int values[6] = {};
    // The fixed seed replays the same sequence on every run, and SCOPED_TRACE names the round,
    // step and op of a failing assertion.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        TPtrList<int> list;
        ReferenceList ref;
        std::optional<TIterator<int>> its[2];
        ReferenceList::Walker walkers[2];
        for (int step = 0; step < 3000; ++step) {
            const int which = static_cast<int>(random() % 2);
            int* value = &values[random() % 6];
            auto& it = its[which];
            auto& w = walkers[which];
            // Ops 0, 1 and 9 to 11 append. Odd rounds draw from twelve values and append in five
            // of twelve, which lets the list grow, while even rounds draw from nine and append in
            // two of nine.
            const unsigned op = random() % (round % 2 ? 12 : 9);
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " step " << step << " op " << op);
            if (op >= 9 || op < 2) {
                list.Append(value);
                ref.Append(value);
            } else if (op == 2) {
                list.Remove(value);
                ref.Remove(value);
            } else if (op == 3) {
                // Each TIterator is paired with a Walker; detaching before the reset keeps ref's
                // watcher list in step with the live iterators.
                if (it) ref.Detach(w);
                it.reset();
                if (random() % 2) {
                    it.emplace(list);
                    ref.Attach(w);
                }
            } else if (op == 4 && random() % 20 == 0) {
                list.Clear();
                ref.Clear();
            } else if (it && op == 5) {
                ASSERT_EQ(it->First(), ref.First(w));
            } else if (it && op == 6) {
                ASSERT_EQ(it->Next(), ref.Next(w));
            } else if (it && op == 7) {
                ASSERT_EQ(it->RemoveNext(), ref.RemoveNext(w));
            } else if (it && op == 8) {
                ASSERT_EQ(it->IsFirst(), ref.IsFirst(w));
                ASSERT_EQ(it->IsLast(), ref.IsLast(w));
            }
            ASSERT_EQ(list.Count(), ref.Count());
            ASSERT_EQ(list.Last(), ref.Last());
        }
        for (int i = 0; i < 2; ++i)
            if (its[i]) ref.Detach(walkers[i]);
        // The full order is compared once per round, after the walkers are detached.
        EXPECT_EQ(Walk(list), ref.Items());
    }
}

struct Counted {
    static int alive;
    // Each construction adds one and each destruction takes one, so alive counts the objects not
    // yet destroyed.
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
    // alive is still zero after the list itself is destroyed, so destroying the list frees no
    // element a second time.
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
    // AcceptAll takes an iterator over the list and calls Accept on each element in walk order,
    // which the tags in seen reflect.
    AcceptAll(TIterator<Visitable>(list), v);
    EXPECT_EQ(v.seen, "xy");
}

#ifndef VEXO_SANITIZE
// Long-lived lists must not pin the pool once their elements are gone.
TEST(PtrList, AnEmptiedListHoldsNoBlockUnlessAnIteratorWatchesIt) {
    // Counting blocks before the list exists lets the test compare against whatever other code
    // already holds.
    const size_t before = EnginePool().LiveBlocks();
    TPtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    list.Remove(&a);
    // Removing every element one by one must give the block back, and so must Clear below.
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
        // While the iterator lives, the emptied list still holds a block; once the iterator is
        // gone, Clear releases it.
        EXPECT_GT(EnginePool().LiveBlocks(), before);
    }
    list.Clear();
    EXPECT_EQ(EnginePool().LiveBlocks(), before);
}
#endif

}  // namespace
