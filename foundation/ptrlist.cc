#include "foundation/ptrlist.h"

APtrList::APtrList() = default;

APtrList::~APtrList() {
    Clear();
    // Iterators that outlive the list must not reach back into it.
    for (APtrIterator* it = iterators_; it; it = it->nextIt_) {
        it->list_ = nullptr;
        it->current_ = nullptr;
    }
    delete body_;
}

void APtrList::Append(void* p) {
    if (!p) return;
    if (!body_) body_ = new Body;
    Node* s = &body_->head;
    Node* n = new Node{s->prev, s, p};
    s->prev->next = n;
    s->prev = n;
    ++body_->count;
}

void APtrList::Unlink(Node* n) {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    if (body_->cursor == n) body_->cursor = nullptr;
    // An iterator standing on the node moves back one, so its Next still finds
    // what followed the node.
    for (APtrIterator* it = iterators_; it; it = it->nextIt_)
        if (it->current_ == n) it->current_ = n->prev;
    delete n;
    --body_->count;
}

void APtrList::Remove(void* p) {
    if (!p || !body_) return;
    Node* cursor = body_->cursor;
    if (cursor && cursor->elem == p) {
        Unlink(cursor);
        DropEmptyBody();
        return;
    }
    Node* s = &body_->head;
    for (Node* n = s->next; n != s; n = n->next) {
        if (n->elem == p) {
            Unlink(n);
            DropEmptyBody();
            return;
        }
    }
    body_->cursor = nullptr;
}

// An emptied list that no iterator watches frees its body, so long-lived lists (the
// registries of live elements) hold nothing once their elements are gone.
void APtrList::DropEmptyBody() {
    if (body_->count > 0 || iterators_) return;
    delete body_;
    body_ = nullptr;
}

void APtrList::Clear() {
    if (!body_) return;
    Node* s = &body_->head;
    while (s->next != s) Unlink(s->next);
    body_->cursor = nullptr;
    body_->count = 0;
    DropEmptyBody();
}

bool Contains(const APtrList& list, const void* p) {
    if (!p || !list.body_) return false;
    const APtrList::Node* s = &list.body_->head;
    for (APtrList::Node* n = s->next; n != s; n = n->next)
        if (n->elem == p) return true;
    return false;
}

APtrIterator::APtrIterator(const APtrList& list)
    : list_(const_cast<APtrList*>(&list)), current_(nullptr) {
    if (list_->body_) list_->body_->cursor = nullptr;
    Attach();
}

APtrIterator::APtrIterator(const APtrIterator& other)
    : list_(other.list_), current_(other.current_) {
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
    current_ = nullptr;
    if (!list_ || !list_->body_) return nullptr;
    APtrList::Node* s = list_->Sentinel();
    APtrList::Node* n = s->next;
    list_->body_->cursor = n == s ? nullptr : n;
    return n->elem;
}

void* APtrIterator::Next() {
    if (!list_ || !list_->body_) return nullptr;
    APtrList::Node* s = list_->Sentinel();
    APtrList::Node* cur = Current();
    if (cur->next != s) cur = cur->next;
    current_ = cur == s ? nullptr : cur;
    APtrList::Node* n = cur->next;
    list_->body_->cursor = n == s ? nullptr : n;
    return n->elem;
}

bool APtrIterator::IsFirst() {
    if (!list_ || !list_->body_) return false;
    APtrList::Node* n = Current()->next;
    APtrList::Node* s = list_->Sentinel();
    list_->body_->cursor = n == s ? nullptr : n;
    return n != s && n->elem == s->next->elem;
}

bool APtrIterator::IsLast() {
    if (!list_ || !list_->body_) return false;
    APtrList::Node* n = Current()->next;
    APtrList::Node* s = list_->Sentinel();
    list_->body_->cursor = n == s ? nullptr : n;
    return n != s && n->elem == s->prev->elem;
}

void* APtrIterator::RemoveNext() {
    if (!list_ || !list_->body_) return nullptr;
    APtrList::Node* n = Current()->next;
    if (n == list_->Sentinel()) return nullptr;
    void* elem = n->elem;
    list_->Unlink(n);
    return elem;
}
