#include "foundation/ptrlist.h"

#include <cstring>

#include "foundation/astring.h"

APtrList::APtrList() = default;

APtrList::~APtrList() {
    Clear();
    // Iterators that outlive the list must not reach back into it.
    for (APtrIterator* it = iterators_; it; it = it->nextIt_) {
        it->list_ = nullptr;
        it->pos_ = -1;
        it->at_ = -1;
    }
    FreeBody(body_);
}

APtrList::Body* APtrList::NewBody(uint32_t capacity) {
    auto* body = static_cast<Body*>(PoolNew(sizeof(Body) + capacity * sizeof(void*)));
    body->size = 0;
    body->capacity = capacity;
    body->count = 0;
    body->cursor = 0;
    return body;
}

void APtrList::FreeBody(Body* body) {
    if (body) PoolDelete(body, sizeof(Body) + body->capacity * sizeof(void*));
}

void APtrList::Append(void* p) {
    if (!p) return;
    if (!body_) body_ = NewBody(1);
    if (body_->size == body_->capacity) Grow();
    body_->Items()[body_->size++] = p;
    ++body_->count;
}

// Closing up the holes is enough when they make half the array; iterators hold slots, so
// only a list without one is closed up.
void APtrList::Grow() {
    if (!iterators_ && 2 * body_->count <= body_->size) {
        Compact();
        if (body_->size < body_->capacity) return;
    }
    MoveTo(body_->capacity * 2);
}

void APtrList::MoveTo(uint32_t capacity) {
    Body* bigger = NewBody(capacity);
    std::memcpy(bigger, body_, sizeof(Body));
    bigger->capacity = capacity;
    std::memcpy(bigger->Items(), body_->Items(), body_->size * sizeof(void*));
    FreeBody(body_);
    body_ = bigger;
}

// Lists filled at once get their final size, neither a series of regrowths nor unused slots.
void APtrList::AppendAll(void* const* items, size_t n) {
    size_t live = 0;
    for (size_t i = 0; i < n; ++i)
        if (items[i]) ++live;
    if (live == 0) return;
    // Counts are 32-bit, as everywhere in the list.
    if (live > UINT32_MAX - (body_ ? body_->size : 0)) ExitOnFatal();
    const auto more = static_cast<uint32_t>(live);
    if (!body_)
        body_ = NewBody(more);
    else if (body_->capacity - body_->size < more)
        MoveTo(body_->size + more);
    void** to = body_->Items() + body_->size;
    if (live == n) {
        std::memcpy(to, items, n * sizeof(void*));
    } else {
        for (size_t i = 0; i < n; ++i)
            if (items[i]) *to++ = items[i];
    }
    body_->size += more;
    body_->count += more;
}

void APtrList::Compact() {
    void** items = body_->Items();
    uint32_t kept = 0;
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < body_->size; ++i) {
        if (!items[i]) continue;
        if (body_->cursor == i + 1) cursor = kept + 1;
        items[kept++] = items[i];
    }
    body_->size = kept;
    body_->cursor = cursor;
}

void APtrList::Unlink(long slot) {
    void** items = body_->Items();
    items[slot] = nullptr;
    --body_->count;
    for (APtrIterator* it = iterators_; it; it = it->nextIt_)
        if (it->at_ == slot) it->at_ = -1;
    if (body_->cursor == static_cast<uint32_t>(slot + 1)) body_->cursor = 0;
    if (static_cast<uint32_t>(slot + 1) != body_->size) return;
    // The last slot is never a hole, so that an append lands behind every iterator.
    while (body_->size > 0 && !items[body_->size - 1]) --body_->size;
    const long last = static_cast<long>(body_->size) - 1;
    for (APtrIterator* it = iterators_; it; it = it->nextIt_)
        if (it->pos_ > last) it->pos_ = last;
}

// An emptied list that no iterator watches frees its body, so long-lived lists hold
// nothing once their elements are gone.
void APtrList::Settle() {
    if (iterators_) return;
    if (body_->count == 0) {
        FreeBody(body_);
        body_ = nullptr;
    } else if (2 * body_->count < body_->size) {
        Compact();
    }
}

void APtrList::Remove(void* p) {
    if (!p || !body_) return;
    void** items = body_->Items();
    const uint32_t cursor = body_->cursor;
    if (cursor && items[cursor - 1] == p) {
        Unlink(static_cast<long>(cursor) - 1);
        Settle();
        return;
    }
    for (uint32_t i = 0; i < body_->size; ++i) {
        if (items[i] == p) {
            Unlink(i);
            Settle();
            return;
        }
    }
    body_->cursor = 0;
}

void APtrList::RemoveAtSlot(uint32_t slot) {
    if (!body_ || slot >= body_->size || !body_->Items()[slot]) return;
    Unlink(static_cast<long>(slot));
    Settle();
}

void APtrList::Clear() {
    if (!body_) return;
    body_->size = 0;
    body_->count = 0;
    body_->cursor = 0;
    for (APtrIterator* it = iterators_; it; it = it->nextIt_) {
        it->pos_ = -1;
        it->at_ = -1;
    }
    Settle();
}

bool Contains(const APtrList& list, const void* p) {
    if (!p || !list.body_) return false;
    void* const* items = list.body_->Items();
    for (uint32_t i = 0; i < list.body_->size; ++i)
        if (items[i] == p) return true;
    return false;
}

// Out of line: the compiler takes an iterator linked into its list for a dangling pointer.
APtrIterator::APtrIterator(const APtrList& list) : list_(const_cast<APtrList*>(&list)) {
    if (list_->body_) list_->body_->cursor = 0;
    Attach();
}

void APtrIterator::Attach() {
    prevIt_ = nullptr;
    nextIt_ = list_->iterators_;
    if (nextIt_) nextIt_->prevIt_ = this;
    list_->iterators_ = this;
}

APtrIterator::APtrIterator(const APtrIterator& other)
    : list_(other.list_), pos_(other.pos_), at_(other.at_) {
    if (list_) Attach();
}

bool APtrIterator::IsFirst() {
    if (!list_ || !list_->body_) return false;
    const long n = list_->NextLive(pos_);
    SetCursor(n);
    return n >= 0 && list_->body_->Items()[n] == list_->body_->Items()[list_->NextLive(-1)];
}

bool APtrIterator::IsLast() {
    if (!list_ || !list_->body_) return false;
    const long n = list_->NextLive(pos_);
    SetCursor(n);
    return n >= 0 && list_->body_->Items()[n] == list_->Last();
}

void* APtrIterator::RemoveNext() {
    if (!list_ || !list_->body_) return nullptr;
    const long n = list_->NextLive(pos_);
    if (n < 0) return nullptr;
    void* elem = list_->body_->Items()[n];
    // Standing on the hole walks on as standing in front of it would, without stepping over
    // every hole again when the list is drained.
    pos_ = n;
    list_->Unlink(n);
    return elem;
}
