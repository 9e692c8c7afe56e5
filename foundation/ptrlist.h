#pragma once

#include <cstddef>

#include "foundation/chunk_pool.h"

class APtrIterator;

/// Ordered, non-owning list of untyped pointers: circular, doubly linked through a
/// sentinel. It never holds a null pointer (null ends every walk), so appending null
/// is ignored. The cursor remembers the node an iterator returned last, which makes
/// removing the element just visited immediate. No virtual members: every element
/// holds a few lists, and none is ever specialised.
class APtrList {
public:
    APtrList();
    APtrList(const APtrList&) = delete;
    APtrList& operator=(const APtrList&) = delete;
    ~APtrList();

    void Append(void* p);
    /// Removes the first node holding p; nothing happens when p is absent.
    void Remove(void* p);
    bool IsEmpty() const { return !body_ || body_->head.next == &body_->head; }
    void Clear();

    int Count() const { return body_ ? body_->count : 0; }
    /// The last element, or null when empty.
    void* Last() const { return body_ ? body_->head.prev->elem : nullptr; }

private:
    friend class APtrIterator;
    friend bool Contains(const APtrList& list, const void* p);

    struct Node {
        static void* operator new(size_t size) { return PoolNew(size); }
        static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
        Node* prev;
        Node* next;
        void* elem;
    };
    // Made on the first append and kept while an iterator is attached, so an empty list
    // costs no allocation and iterators never see the sentinel move.
    struct Body {
        static void* operator new(size_t size) { return PoolNew(size); }
        static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
        Node head{&head, &head, nullptr};
        Node* cursor = nullptr;
        int count = 0;
    };
    void Unlink(Node* n);  // frees n and repairs every cursor that pointed at it
    void DropEmptyBody();
    /// The sentinel, or null while no body exists.
    Node* Sentinel() const { return body_ ? &body_->head : nullptr; }

    Body* body_ = nullptr;
    APtrIterator* iterators_ = nullptr;  // live iterators, so unlinking never leaves one dangling
};

/// Walk: First(), then Next() until null.
class APtrIterator {
public:
    explicit APtrIterator(const APtrList& list);
    APtrIterator(const APtrIterator& other);
    APtrIterator& operator=(const APtrIterator&) = delete;
    virtual ~APtrIterator();

    void* First();
    void* Next();
    /// True when the element last returned is the list's first / last element (by pointer).
    bool IsFirst();
    bool IsLast();
    /// Unlinks the node after the current one and returns its element (null at the end).
    /// Repeated calls take the elements from the head onwards.
    void* RemoveNext();

private:
    friend class APtrList;
    void Attach();
    void Detach();

    /// The node last returned; null stands for the sentinel (also before the list has one).
    APtrList::Node* Current() const { return current_ ? current_ : list_->Sentinel(); }

    APtrList* list_;
    APtrList::Node* current_;
    APtrIterator* prevIt_ = nullptr;
    APtrIterator* nextIt_ = nullptr;
};

bool Contains(const APtrList& list, const void* p);

template <class T>
class TPtrList : public APtrList {
public:
    void Append(T* p) { static_cast<APtrList*>(this)->Append(static_cast<void*>(p)); }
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
