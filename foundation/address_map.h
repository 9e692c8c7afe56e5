#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

/// Map from a tuple of N addresses to a value, for caches keyed by objects that keep their
/// address while they are in the map (interned names, say): open addressing with linear
/// probing over a power-of-two table, at most half full. Entries are never removed one by
/// one; Clear empties the map. A value's address holds until the next insertion.
template <class V, size_t N = 1>
class AddressMap {
public:
    using Key = std::array<const void*, N>;

    AddressMap() = default;

    size_t Count() const { return used_; }

    /// The key's value, or null. The first address of a key is never null.
    V* Find(const Key& key) {
        if (used_ == 0) return nullptr;
        Slot& s = slots_[SlotOf(slots_.data(), mask_, key)];
        return s.key[0] == nullptr ? nullptr : &s.value;
    }
    /// The key's value; a value made with V{} when the key was absent, and then `added`
    /// (when given) is set.
    V& At(const Key& key, bool* added = nullptr) {
        if (used_ != 0) {
            Slot& s = slots_[SlotOf(slots_.data(), mask_, key)];
            if (s.key[0] != nullptr) return s.value;
        }
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        Slot& s = slots_[SlotOf(slots_.data(), mask_, key)];
        s.key = key;
        ++used_;
        if (added) *added = true;
        return s.value;
    }
    /// Calls fn(value) for every entry, in no particular order.
    template <class Fn>
    void ForEach(Fn&& fn) {
        for (Slot& s : slots_)
            if (s.key[0] != nullptr) fn(s.value);
    }
    void Clear() {
        slots_.clear();
        mask_ = 0;
        used_ = 0;
    }

private:
    struct Slot {
        Key key{};
        V value{};
    };
    static size_t SlotOf(const Slot* table, size_t mask, const Key& key) {
        static constexpr uint64_t kMix[] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu,
                                            0x165667B19E3779F9u};
        static_assert(N >= 1 && N <= std::size(kMix), "keys of one to three addresses");
        uint64_t mixed = reinterpret_cast<uintptr_t>(key[0]) * kMix[0];
        for (size_t k = 1; k < N; ++k) mixed ^= reinterpret_cast<uintptr_t>(key[k]) * kMix[k];
        if constexpr (N > 1) mixed *= 0xBF58476D1CE4E5B9u;
        size_t i = static_cast<size_t>(mixed >> 32) & mask;
        while (table[i].key[0] != nullptr && table[i].key != key) i = (i + 1) & mask;
        return i;
    }
    void Grow() {
        std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2);
        const size_t mask = bigger.size() - 1;
        for (Slot& s : slots_)
            if (s.key[0] != nullptr) {
                Slot& to = bigger[SlotOf(bigger.data(), mask, s.key)];
                to.key = s.key;
                to.value = std::move(s.value);
            }
        slots_.swap(bigger);
        mask_ = mask;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};
