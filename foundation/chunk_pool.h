#pragma once

#include <cstddef>

/// Allocator for the many small objects that live as long as a model. Blocks are cut
/// from large chunks taken straight from the system (backed by huge pages once they are
/// big enough, so a model costs few page faults), freed blocks are kept per size for
/// reuse, and every chunk goes back to the system as soon as no block is live. Blocks
/// carry no header: a block is freed with the size it was allocated with.
///
/// One pool for every engine of the process, without a lock or atomic counts: only engine
/// objects allocate here and one engine runs at a time per process (template/engine_state.h; the
/// workbench's Qt threads never make or delete them).
class ChunkPool {
public:
    /// Blocks above this size come from the ordinary heap.
    static constexpr size_t kMaxBlock = 4096;
    /// Block sizes are rounded up to a multiple of this.
    static constexpr size_t kGrain = 8;

    constexpr ChunkPool() = default;
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    /// Never null: failure ends the process with code 2.
    void* Allocate(size_t size) {
        // Inline for the common cases: a freed block of the size, or room in the chunk.
        if (size <= kMaxBlock) {
            const size_t slot = (size + kGrain - 1) / kGrain;
            if (FreeBlock* block = free_[slot]) {
                free_[slot] = block->next;
                ++live_;
                return block;
            }
            const size_t bytes = slot == 0 ? kGrain : slot * kGrain;
            if (static_cast<size_t>(end_ - bump_) >= bytes) {
                void* block = bump_;
                bump_ += bytes;
                ++live_;
                return block;
            }
        }
        return AllocateElsewhere(size);
    }
    void Free(void* p, size_t size);

    /// Blocks handed out and not yet freed (heap blocks above kMaxBlock not counted).
    size_t LiveBlocks() const { return live_; }
    /// Bytes of chunks held from the system.
    size_t MappedBytes() const { return mapped_; }

private:
    struct Chunk {
        Chunk* next;
        size_t bytes;
    };
    struct FreeBlock {
        FreeBlock* next;
    };
    /// A heap block above kMaxBlock, or a block of a new chunk.
    void* AllocateElsewhere(size_t size);
    void* Carve(size_t bytes);
    void AddChunk(size_t bytes);
    void ReleaseAll();

    FreeBlock* free_[kMaxBlock / kGrain + 1] = {};
    char* bump_ = nullptr;
    char* end_ = nullptr;
    Chunk* chunks_ = nullptr;
    size_t nextChunk_ = 0;  // size of the next chunk; 0 before the first
    size_t live_ = 0;
    size_t mapped_ = 0;
};

/// The pool of the engine's model objects, symbols and list nodes.
ChunkPool& EnginePool();

// Class-specific operator new/delete forward here. Sanitizer builds use the plain heap,
// so that AddressSanitizer sees every block and every use after free.
#ifdef VEXO_SANITIZE
inline void* PoolNew(size_t size) { return ::operator new(size); }
// Unsized: clang leaves sized deallocation off by default.
inline void PoolDelete(void* p, size_t) { ::operator delete(p); }
#else
inline void* PoolNew(size_t size) { return EnginePool().Allocate(size); }
inline void PoolDelete(void* p, size_t size) { EnginePool().Free(p, size); }
#endif

/// Allocator for standard containers that live as long as a model.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(PoolNew(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { PoolDelete(p, n * sizeof(T)); }
    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};
