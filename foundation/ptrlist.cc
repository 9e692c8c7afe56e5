#include "foundation/ptrlist.h"

APtrList::APtrList() = default;

APtrList::~APtrList() {
    Clear();
    // Iterators that outlive the list must not reach back into it.
    for (APtrIterator* it = iterators_; it; it = it->nextIt_) {
        it->list_ = nullptr;
        it->current_ = nullptr;
    }
}

void APtrList::Append(void* p) {
    if (!p) return;
    Node* n = new Node{sentinel_->prev, sentinel_, p};
    sentinel_->prev->next = n;
    sentinel_->prev = n;
    ++count_;
}

void APtrList::Unlink(Node* n) {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    if (cursor_ == n) cursor_ = nullptr;
    // An iterator standing on the node moves back one, so its Next still finds
    // what followed the node.
    for (APtrIterator* it = iterators_; it; it = it->nextIt_)
        if (it->current_ == n) it->current_ = n->prev;
    delete n;
    --count_;
}

void APtrList::Remove(void* p) {
    if (!p) return;
    if (cursor_ && cursor_->elem == p) {
        Unlink(cursor_);
        return;
    }
    for (Node* n = sentinel_->next; n != sentinel_; n = n->next) {
        if (n->elem == p) {
            Unlink(n);
            return;
        }
    }
    cursor_ = nullptr;
}

bool APtrList::IsEmpty() const { return sentinel_->next == sentinel_; }

void APtrList::Clear() {
    while (sentinel_->next != sentinel_) Unlink(sentinel_->next);
    cursor_ = nullptr;
    count_ = 0;
}

bool Contains(const APtrList& list, const void* p) {
    if (!p) return false;
    for (APtrList::Node* n = list.sentinel_->next; n != list.sentinel_; n = n->next)
        if (n->elem == p) return true;
    return false;
}

APtrIterator::APtrIterator(const APtrList& list)
    : list_(const_cast<APtrList*>(&list)), current_(list_->sentinel_) {
    list_->cursor_ = nullptr;
    Attach();
}

APtrIterator::APtrIterator(const APtrIterator& other) : list_(other.list_), current_(other.current_) {
    if (list_) Attach();
}

APtrIterator::~APtrIterator() {
    if (list_) Detach();
}

void APtrIterator::Attach() {
    prevIt_ = nullptr;
    nextIt_ = list_->iterators_;
    if (nextIt_) nextIt_->prevIt_ = this;
    list_->iterators_ = this;
}

void APtrIterator::Detach() {
    if (prevIt_)
        prevIt_->nextIt_ = nextIt_;
    else
        list_->iterators_ = nextIt_;
    if (nextIt_) nextIt_->prevIt_ = prevIt_;
    prevIt_ = nextIt_ = nullptr;
}

void* APtrIterator::First() {
    if (!list_) return nullptr;
    current_ = list_->sentinel_;
    APtrList::Node* n = current_->next;
    list_->cursor_ = n == list_->sentinel_ ? nullptr : n;
    return n->elem;
}

void* APtrIterator::Next() {
    if (!list_) return nullptr;
    APtrList::Node* s = list_->sentinel_;
    if (current_->next != s) current_ = current_->next;
    APtrList::Node* n = current_->next;
    list_->cursor_ = n == s ? nullptr : n;
    return n->elem;
}

bool APtrIterator::IsFirst() {
    if (!list_) return false;
    APtrList::Node* n = current_->next;
    APtrList::Node* s = list_->sentinel_;
    list_->cursor_ = n == s ? nullptr : n;
    return n != s && n->elem == s->next->elem;
}

bool APtrIterator::IsLast() {
    if (!list_) return false;
    APtrList::Node* n = current_->next;
    APtrList::Node* s = list_->sentinel_;
    list_->cursor_ = n == s ? nullptr : n;
    return n != s && n->elem == s->prev->elem;
}

void* APtrIterator::RemoveNext() {
    if (!list_) return nullptr;
    APtrList::Node* n = current_->next;
    if (n == list_->sentinel_) return nullptr;
    void* elem = n->elem;
    list_->Unlink(n);
    return elem;
}
