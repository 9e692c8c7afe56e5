#include "foundation/chunk_pool.h"

#include <new>

#include "foundation/astring.h"
#include "platform/os_memory.h"

namespace {

// Chunks double from the first size up to the last, so a small model maps little and a
// large one few chunks; from the huge page size on they are backed by huge pages.
// One huge page: small first chunks would cost a page fault every 4 KiB.
constexpr size_t kFirstChunk = os::kHugePage;
constexpr size_t kLastChunk = size_t{32} << 20;

constinit ChunkPool gEnginePool;

}  // namespace

ChunkPool& EnginePool() { return gEnginePool; }

void* ChunkPool::AllocateElsewhere(size_t size) {
    if (size > kMaxBlock) return ::operator new(size);
    const size_t slot = (size + kGrain - 1) / kGrain;
    ++live_;
    return Carve(slot == 0 ? kGrain : slot * kGrain);
}

void ChunkPool::Free(void* p, size_t size) {
    if (p == nullptr) return;
    if (size > kMaxBlock) {
        ::operator delete(p);
        return;
    }
    const size_t slot = (size + kGrain - 1) / kGrain;
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_[slot];
    free_[slot] = block;
    if (--live_ == 0) ReleaseAll();
}

void* ChunkPool::Carve(size_t bytes) {
    if (static_cast<size_t>(end_ - bump_) < bytes) AddChunk(bytes);
    void* block = bump_;
    bump_ += bytes;
    return block;
}

// The rest of the current chunk stays unused: it is smaller than the block asked for.
void ChunkPool::AddChunk(size_t bytes) {
    size_t size = nextChunk_ == 0 ? kFirstChunk : nextChunk_;
    while (size < bytes + sizeof(Chunk)) size *= 2;
    void* raw = os::MapPages(size, size >= os::kHugePage);
    if (raw == nullptr) ExitOnFatal();
    auto* chunk = static_cast<Chunk*>(raw);
    chunk->next = chunks_;
    chunk->bytes = size;
    chunks_ = chunk;
    mapped_ += size;
    bump_ = static_cast<char*>(raw) + sizeof(Chunk);
    end_ = static_cast<char*>(raw) + size;
    nextChunk_ = size < kLastChunk ? size * 2 : kLastChunk;
}

void ChunkPool::ReleaseAll() {
    while (chunks_ != nullptr) {
        Chunk* chunk = chunks_;
        chunks_ = chunk->next;
        os::UnmapPages(chunk, chunk->bytes);
    }
    for (FreeBlock*& head : free_) head = nullptr;
    bump_ = end_ = nullptr;
    nextChunk_ = 0;
    mapped_ = 0;
}
