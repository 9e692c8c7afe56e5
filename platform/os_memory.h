#pragma once
// Memory taken straight from the system, for allocators of our own.

#include <cstddef>

namespace os {

/// The size of a huge page, and the alignment MapPages gives when asked for huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

/// The bytes rounded up to whole huge pages.
constexpr std::size_t WholeHugePages(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

/// Zeroed, readable and writable pages (bytes rounded up to whole pages); null on failure.
/// With huge set, the block is aligned to kHugePage and the system is asked to back it
/// with huge pages, so touching it costs one fault per huge page.
void* MapPages(std::size_t bytes, bool huge);
/// Gives back a block from MapPages with the same size.
void UnmapPages(void* block, std::size_t bytes);

}  // namespace os
