#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/chunk_pool.h"

class APtrIterator;

/// Ordered, non-owning list of untyped pointers, kept in one array: a removal leaves a hole
/// that walks step over, and the holes are closed up once they make half of the array and no
/// iterator is attached. It never holds a null pointer (null ends every walk), so appending
/// null is ignored. The cursor remembers the element an iterator returned last, which makes
/// removing the element just visited immediate. No virtual members: every element holds a
/// few lists, and none is ever specialised.
class APtrList {
public:
    APtrList();
    APtrList(const APtrList&) = delete;
    APtrList& operator=(const APtrList&) = delete;
    ~APtrList();

    void Append(void* p);
    /// Append of each of n pointers in turn, the list grown at most once to hold them all.
    void AppendAll(void* const* items, size_t n);
    /// Removes the first entry holding p; nothing happens when p is absent.
    void Remove(void* p);
    bool IsEmpty() const { return !body_ || body_->count == 0; }
    void Clear();

    int Count() const { return body_ ? static_cast<int>(body_->count) : 0; }
    /// Slots in use, holes included: an append lands in slot SlotCount() - 1. A slot keeps
    /// its element until the holes are closed up (after a removal or on growth).
    uint32_t SlotCount() const { return body_ ? body_->size : 0; }
    /// The element in the slot; null for a hole or a slot past the end.
    void* AtSlot(uint32_t slot) const {
        return body_ && slot < body_->size ? body_->Items()[slot] : nullptr;
    }
    /// Removes the element in the slot, as Remove would; nothing happens for a hole.
    void RemoveAtSlot(uint32_t slot);
    /// The last element, or null when empty.
    void* Last() const { return body_ && body_->size ? body_->Items()[body_->size - 1] : nullptr; }

private:
    friend class APtrIterator;
    friend bool Contains(const APtrList& list, const void* p);

    // Made on the first append and kept while an iterator is attached, so an empty list
    // costs no allocation. The entries follow the header in the same block.
    struct Body {
        uint32_t size;      // slots in use, holes included; the last one is never a hole
        uint32_t capacity;  // slots of the block
        uint32_t count;     // elements (slots that are not holes)
        uint32_t cursor;    // 1 + the slot of the element last visited; 0 for none
        void** Items() { return reinterpret_cast<void**>(this + 1); }
        void* const* Items() const { return reinterpret_cast<void* const*>(this + 1); }
    };
    static Body* NewBody(uint32_t capacity);
    static void FreeBody(Body* body);
    /// The first slot after `slot` that holds an element, or -1.
    long NextLive(long slot) const {
        void* const* items = body_->Items();
        const long size = static_cast<long>(body_->size);
        for (long i = slot + 1; i < size; ++i)
            if (items[i]) return i;
        return -1;
    }
    void Unlink(long slot);  // leaves a hole; iterators keep their places
    void Grow();
    /// A block of `capacity` slots holding what the body holds, in place of the body.
    void MoveTo(uint32_t capacity);
    void Compact();
    /// After a removal: frees an emptied body or closes up the holes where no iterator is.
    void Settle();

    Body* body_ = nullptr;
    APtrIterator* iterators_ = nullptr;  // live iterators, so unlinking never leaves one dangling
};

/// Walk: First(), then Next() until null.
class APtrIterator {
public:
    // Walks run on every template line: the common steps are inline.
    explicit APtrIterator(const APtrList& list);
    APtrIterator(const APtrIterator& other);
    APtrIterator& operator=(const APtrIterator&) = delete;
    virtual ~APtrIterator() {
        if (list_) Detach();
    }

    void* First() {
        pos_ = -1;
        if (!list_ || !list_->body_) return Returned(-1);
        return Returned(list_->NextLive(-1));
    }
    /// The iterator stands in front of the element it returned, so that removing that
    /// element leaves it where it was.
    void* Next() {
        if (!list_ || !list_->body_) return nullptr;
        const long returned = at_ >= 0 ? at_ : list_->NextLive(pos_);
        if (returned < 0) return Returned(-1);
        pos_ = returned;
        return Returned(list_->NextLive(pos_));
    }
    /// True when the element last returned is the list's first / last element (by pointer).
    bool IsFirst();
    bool IsLast();
    /// Unlinks the entry after the current one and returns its element (null at the end).
    /// Repeated calls take the elements from the head onwards.
    void* RemoveNext();

private:
    friend class APtrList;
    void Attach();
    void Detach() {
        if (prevIt_)
            prevIt_->nextIt_ = nextIt_;
        else
            list_->iterators_ = nextIt_;
        if (nextIt_) nextIt_->prevIt_ = prevIt_;
        prevIt_ = nextIt_ = nullptr;
    }
    /// Notes the slot as the one returned (-1: none) and gives its element.
    void* Returned(long slot) {
        at_ = slot;
        if (!list_->body_) return nullptr;
        SetCursor(slot);
        return slot < 0 ? nullptr : list_->body_->Items()[slot];
    }
    /// Makes the slot the list's cursor (-1: none).
    void SetCursor(long slot) { list_->body_->cursor = static_cast<uint32_t>(slot + 1); }

    APtrList* list_;
    // The slot in front of the element returned last (it may be a hole by now); -1 for the
    // start of the list.
    long pos_ = -1;
    // The slot of the element returned last while it is still there; -1 when unknown.
    // Slots between pos_ and it are holes, so it is what the next step finds first.
    long at_ = -1;
    APtrIterator* prevIt_ = nullptr;
    APtrIterator* nextIt_ = nullptr;
};

bool Contains(const APtrList& list, const void* p);

template <class T>
class TPtrList : public APtrList {
public:
    void Append(T* p) { static_cast<APtrList*>(this)->Append(static_cast<void*>(p)); }
    void AppendAll(T* const* items, size_t n) {
        static_assert(sizeof(T*) == sizeof(void*));
        APtrList::AppendAll(reinterpret_cast<void* const*>(items), n);
    }
    void Remove(T* p) { static_cast<APtrList*>(this)->Remove(static_cast<void*>(p)); }
};

template <class T>
class TIterator : public APtrIterator {
public:
    explicit TIterator(const APtrList& list) : APtrIterator(list) {}
    T* First() { return static_cast<T*>(APtrIterator::First()); }
    T* Next() { return static_cast<T*>(APtrIterator::Next()); }
    T* RemoveNext() { return static_cast<T*>(APtrIterator::RemoveNext()); }
};

/// Calls Accept(visitor) on every element of the walk, from the head.
template <class Iter, class Visitor>
void AcceptAll(Iter&& it, Visitor&& visitor) {
    for (auto* p = it.First(); p; p = it.Next()) p->Accept(visitor);
}

/// Deletes every element through its destructor; the list keeps its nodes and is
/// cleared or destroyed by its owner right afterwards.
template <class T>
void DeleteAll(TPtrList<T>& list) {
    TIterator<T> it(list);
    for (T* p = it.First(); p; p = it.Next()) delete p;
}
