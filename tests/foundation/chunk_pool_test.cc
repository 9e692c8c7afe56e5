/*
 * Checks ChunkPool, which serves blocks up to kMaxBlock from mapped chunks and keeps freed blocks
 * for reuse by requests of the same rounded size. It releases all mapped memory only once no block
 * is live. Requests over kMaxBlock go to the heap and are neither counted as live nor mapped. Free
 * takes the size again, so each test remembers the size of each block.
 */
#include "foundation/chunk_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Keeps each block's size, because Free needs it back.
struct Block {
    void* p;
    size_t size;
};

TEST(ChunkPoolTest, FreedBlocksAreReusedBySizeOnly) {
    ChunkPool pool;
    void* keep = pool.Allocate(8);  // holds the pool open between the steps
    void* a = pool.Allocate(24);
    void* b = pool.Allocate(40);
    EXPECT_NE(a, b);
    pool.Free(a, 24);
    // Another size never gets the freed block; a size that rounds alike does.
    void* c = pool.Allocate(32);
    EXPECT_NE(c, a);
    EXPECT_EQ(pool.Allocate(21), a);
    pool.Free(b, 40);
    pool.Free(c, 32);
    // b comes back for 40 although a 32-byte block was freed after it, so freed blocks are kept
    // apart by size.
    EXPECT_EQ(pool.Allocate(40), b);
    // keep, a and b are live; c is back in the pool and does not count.
    EXPECT_EQ(pool.LiveBlocks(), 3u);
    pool.Free(b, 40);
    pool.Free(a, 21);
    pool.Free(keep, 8);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(ChunkPoolTest, BlocksOfEverySizeKeepTheirBytes) {
    ChunkPool pool;
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round)
        for (size_t size = 1; size <= ChunkPool::kMaxBlock; size += 7) {
            void* p = pool.Allocate(size);
            // Every block must be 8-byte aligned, for all sizes stepped by 7 up to kMaxBlock.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            // Filling each block with its own index byte and checking afterwards catches any two
            // blocks that overlap.
            std::memset(p, static_cast<int>(blocks.size() & 0xff), size);
            blocks.push_back({p, size});
        }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i].p);
        for (size_t k = 0; k < blocks[i].size; ++k) ASSERT_EQ(bytes[k], i & 0xff) << i;
    }
    for (const Block& b : blocks) pool.Free(b.p, b.size);
}

TEST(ChunkPoolTest, EverythingGoesBackOnceNothingIsLive) {
    ChunkPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 200000; ++i) blocks.push_back(pool.Allocate(48));  // several chunks
    const size_t mapped = pool.MappedBytes();
    EXPECT_GE(mapped, blocks.size() * 48);
    for (size_t i = 1; i < blocks.size(); ++i) pool.Free(blocks[i], 48);
    // Freeing all blocks but one releases nothing, even though they span several chunks: memory
    // goes back only when the whole pool has nothing live.
    EXPECT_EQ(pool.MappedBytes(), mapped);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    pool.Free(blocks[0], 48);
    EXPECT_EQ(pool.MappedBytes(), 0u);
    EXPECT_EQ(pool.LiveBlocks(), 0u);

    // The emptied pool starts over.
    void* p = pool.Allocate(48);
    EXPECT_GT(pool.MappedBytes(), 0u);
    // The restarted pool maps less than the several chunks it held before.
    EXPECT_LT(pool.MappedBytes(), mapped);
    pool.Free(p, 48);
    EXPECT_EQ(pool.MappedBytes(), 0u);
}

TEST(ChunkPoolTest, LargeBlocksComeFromTheHeap) {
    ChunkPool pool;
    void* big = pool.Allocate(ChunkPool::kMaxBlock + 1);
    std::memset(big, 1, ChunkPool::kMaxBlock + 1);
    // A block over kMaxBlock is neither counted as live nor mapped by the pool.
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.MappedBytes(), 0u);
    pool.Free(big, ChunkPool::kMaxBlock + 1);
}

}  // namespace
