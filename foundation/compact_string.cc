#include "foundation/compact_string.h"

#include "foundation/chunk_pool.h"

namespace {

// The block: the length, the characters, their NUL.
size_t BlockSize(size_t length) { return sizeof(uint32_t) + length + 1; }

// True when the block of a text of length from can take a text of length to: the pool cuts
// both alike. Sanitizer builds take blocks of the exact size from the heap, so only a
// shorter text fits there.
bool FitsInPlace(size_t from, size_t to) {
#ifdef VEXO_SANITIZE
    if (to > from) return false;
#endif
    constexpr size_t kGrain = ChunkPool::kGrain;
    return BlockSize(from) <= ChunkPool::kMaxBlock && BlockSize(to) <= ChunkPool::kMaxBlock &&
           (BlockSize(from) + kGrain - 1) / kGrain == (BlockSize(to) + kGrain - 1) / kGrain;
}

}  // namespace

CompactString& CompactString::operator=(CompactString&& other) noexcept {
    if (this != &other) {
        Release(chars_);
        chars_ = other.chars_;
        other.chars_ = nullptr;
    }
    return *this;
}

void CompactString::Assign(std::string_view text) {
    // A value set again and again (a template's named value) keeps its block.
    if (chars_ != nullptr && !text.empty() && FitsInPlace(LengthOf(chars_), text.size())) {
        const auto n = static_cast<Length32>(text.size());
        std::memmove(chars_, text.data(), n);
        chars_[n] = '\0';
        std::memcpy(chars_ - sizeof n, &n, sizeof n);
        return;
    }
    char* old = chars_;
    chars_ = nullptr;
    if (!text.empty()) {
        const auto n = static_cast<Length32>(text.size());
        char* block = static_cast<char*>(PoolNew(BlockSize(n)));
        std::memcpy(block, &n, sizeof n);
        chars_ = block + sizeof n;
        std::memcpy(chars_, text.data(), n);
        chars_[n] = '\0';
    }
    // Last: the text may have been read from the old block.
    Release(old);
}

void CompactString::Release(char* chars) {
    if (chars != nullptr) {
        const uint32_t n = LengthOf(chars);
        PoolDelete(chars - sizeof(Length32), BlockSize(n));
    }
}
