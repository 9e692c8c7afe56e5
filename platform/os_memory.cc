#include "platform/os_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace os {

namespace {

std::size_t WholePages(std::size_t bytes) { return (bytes + 4095) & ~std::size_t{4095}; }

}  // namespace

void* MapPages(std::size_t bytes, bool huge) {
    bytes = WholePages(bytes);
    // Over-map by one huge page and trim both ends to get the alignment.
    const std::size_t slack = huge ? kHugePage : 0;
    void* raw =
        mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    if (!huge) return raw;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    const std::uintptr_t mappedEnd = start + bytes + slack;
    if (mappedEnd > tail) munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: where huge pages are off the block works with small ones.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void UnmapPages(void* block, std::size_t bytes) { munmap(block, WholePages(bytes)); }

}  // namespace os
