#include "model/live_lists.h"

#include "foundation/chunk_pool.h"

void LiveListCore::Leave(void* element) {
    ++dead_[element];
    ++deadCount_;
    if (2 * static_cast<size_t>(deadCount_) > size_) Purge();
}

// The blocks come from the engine's pool, whose large chunks sit on huge pages: a block
// of fresh heap costs a page fault, and a big model fills thousands. Every block goes back
// as the last element of its stretch is destroyed (Purge), so the pool can still be given
// back once no model element is left.
LiveListCore::~LiveListCore() {
    for (void** block : blocks_) PoolDelete(block, kBlockBytes);
}

void LiveListCore::AddBlock() { blocks_.push_back(static_cast<void**>(PoolNew(kBlockBytes))); }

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
        PoolDelete(blocks_.back(), kBlockBytes);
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
