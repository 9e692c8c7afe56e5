#include "model/live_lists.h"

#include <cstdlib>

#include "foundation/astring.h"

void LiveListCore::Leave(void* element) {
    ++dead_[element];
    ++deadCount_;
    if (2 * static_cast<size_t>(deadCount_) > size_) Purge();
}

// The blocks come from the heap, not the engine's pool, which is given back once no model
// element is left.
LiveListCore::~LiveListCore() {
    for (void** block : blocks_) std::free(block);
}

void LiveListCore::AddBlock() {
    blocks_.push_back(static_cast<void**>(MallocOrExit(kPerBlock * sizeof(void*))));
}

void LiveListCore::Purge() {
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
        void* p = At(i);
        auto d = dead_.find(p);
        if (d != dead_.end() && d->second > 0)
            --d->second;
        else
            At(kept++) = p;
    }
    size_ = kept;
    while (blocks_.size() > (size_ + kPerBlock - 1) / kPerBlock) {
        std::free(blocks_.back());
        blocks_.pop_back();
    }
    // A list that was read is rebuilt; one never read stays without nodes.
    if (synced_ > 0) {
        list_.Clear();
        for (size_t i = 0; i < size_; ++i) list_.Append(At(i));
        synced_ = size_;
    }
    dead_.clear();
    deadCount_ = 0;
}
