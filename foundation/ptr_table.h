#pragma once

#include <cstddef>
#include <cstdint>

/// Zeroed memory for a large hash table, backed by huge pages once it is big enough:
/// lookups that land anywhere in a table of many megabytes then cost few TLB misses.
/// Never null: failure ends the process with code 2. Freed with the same size.
void* AllocTable(size_t bytes);
void FreeTable(void* table, size_t bytes);

/// Map from an object's address to a small value, for side tables of model elements:
/// open addressing with linear probing, at most three quarters full. A removal shifts the
/// entries behind it back, so no tombstones pile up while walks add and remove entries.
///
/// No destructor, so that a table can be a global that elements still reach while the
/// process exits; an owner that outlives its elements calls Free.
template <class V>
class PtrTable {
public:
    constexpr PtrTable() = default;
    PtrTable(const PtrTable&) = delete;
    PtrTable& operator=(const PtrTable&) = delete;

    bool Empty() const { return used_ == 0; }
    size_t Count() const { return used_; }

    /// The key's value, or null.
    V* Find(const void* key) const {
        if (used_ == 0) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (slots_[i].key == nullptr) return nullptr;
        }
    }
    /// Adds the key or replaces its value.
    void Put(const void* key, const V& value) {
        if (used_ != 0)
            for (size_t i = Home(key); slots_[i].key != nullptr; i = (i + 1) & mask_)
                if (slots_[i].key == key) {
                    slots_[i].value = value;
                    return;
                }
        if (4 * (used_ + 1) > 3 * Size()) Grow();
        Place(Slot{key, value});
        ++used_;
    }
    /// Removes the key; false when it was absent. With out set, the value is moved there.
    bool Take(const void* key, V* out = nullptr) {
        if (used_ == 0) return false;
        size_t hole = Home(key);
        while (slots_[hole].key != key) {
            if (slots_[hole].key == nullptr) return false;
            hole = (hole + 1) & mask_;
        }
        if (out) *out = slots_[hole].value;
        for (size_t j = (hole + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
            // An entry may fill the hole when the hole lies between its home and its slot.
            if (((j - Home(slots_[j].key)) & mask_) >= ((j - hole) & mask_)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --used_;
        return true;
    }
    /// Calls fn(key, value) for every entry, in no particular order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (size_t i = 0; i < Size(); ++i)
            if (slots_[i].key != nullptr) fn(slots_[i].key, slots_[i].value);
    }
    void Free() {
        FreeTable(slots_, Size() * sizeof(Slot));
        slots_ = nullptr;
        mask_ = 0;
        shift_ = 64;
        used_ = 0;
    }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };
    size_t Home(const void* key) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15u) >>
                                   shift_);
    }
    void Place(const Slot& s) {
        size_t i = Home(s.key);
        while (slots_[i].key != nullptr) i = (i + 1) & mask_;
        slots_[i] = s;
    }
    size_t Size() const { return slots_ ? mask_ + 1 : 0; }
    void Grow() {
        Slot* old = slots_;
        const size_t oldSize = Size();
        const size_t size = oldSize ? oldSize * 2 : 64;
        slots_ = static_cast<Slot*>(AllocTable(size * sizeof(Slot)));
        mask_ = size - 1;
        shift_ = 64;
        for (size_t n = size; n > 1; n /= 2) --shift_;
        for (size_t i = 0; i < oldSize; ++i)
            if (old[i].key != nullptr) Place(old[i]);
        FreeTable(old, oldSize * sizeof(Slot));
    }

    Slot* slots_ = nullptr;
    size_t mask_ = 0;
    unsigned shift_ = 64;
    size_t used_ = 0;
};
