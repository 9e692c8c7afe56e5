#include "foundation/istr.h"

#include <cstring>
#include <new>

#include "foundation/chunk_pool.h"
#include "foundation/ptr_table.h"

namespace {

constexpr size_t kInitialSlots = 16;

// FNV-1a with a final mix, so that the low bits that pick a bucket (the table
// size is a power of two) depend on every byte.
uint32_t Hash32(const char* s, size_t len) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < len; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

struct PearsonTable {
    unsigned char t[256];
    PearsonTable() {
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
        uint32_t seed = 1;  // fixed, so hashes are the same in every run
        for (int i = 0; i < 256; ++i) {
            seed = seed * 1103515245u + 12345u;
            int j = static_cast<int>((seed >> 16) & 0xFF);
            unsigned char tmp = t[i];
            t[i] = t[j];
            t[j] = tmp;
        }
    }
};

}  // namespace

int HashString(const char* text) {
    static const PearsonTable table;
    unsigned even = 0, odd = 0;
    if (text)
        for (int i = 0; text[i]; ++i) {
            unsigned c = static_cast<unsigned char>(text[i]);
            if (i % 2 == 0)
                even = table.t[c ^ even];
            else
                odd = table.t[c ^ odd];
        }
    return static_cast<int>(even * 256 + odd);
}

namespace {

uint16_t Tag(uint32_t hash) {
    const auto tag = static_cast<uint16_t>(hash >> 16);
    return tag ? tag : 1;
}

}  // namespace

NamePtrMap::NamePtrMap() : NamePtrMap(false) {}

NamePtrMap::NamePtrMap(bool pooled) : pooled_(pooled) { Resize(kInitialSlots); }

NamePtrMap::Entry* NamePtrMap::NewEntry(size_t len) {
    const size_t bytes = sizeof(Entry) + len + 1;
    return static_cast<Entry*>(pooled_ ? PoolNew(bytes) : MallocOrExit(bytes));
}

void NamePtrMap::FreeEntry(Entry* e) {
    if (pooled_)
        PoolDelete(e, sizeof(Entry) + e->len + 1);
    else
        std::free(e);
}

NamePtrMap::~NamePtrMap() {
    for (size_t i = 0; i < slotCount_; ++i)
        if (tags_[i]) FreeEntry(slots_[i]);
    FreeTable(slots_, slotCount_ * (sizeof(Entry*) + sizeof(uint16_t)));
}

// The slot holding the name, or the empty slot where it belongs.
size_t NamePtrMap::Slot(const char* name, size_t len, uint32_t hash) const {
    const size_t mask = slotCount_ - 1;
    const uint16_t tag = Tag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (tags_[i] == 0) return i;
        if (tags_[i] != tag) continue;
        const Entry* e = slots_[i];
        if (e->hash == hash && e->len == len && std::memcmp(e + 1, name, len) == 0) return i;
    }
}

void NamePtrMap::Resize(size_t count) {
    Entry** old = slots_;
    const uint16_t* oldTags = tags_;
    const size_t oldCount = slotCount_;
    slots_ = static_cast<Entry**>(AllocTable(count * (sizeof(Entry*) + sizeof(uint16_t))));
    tags_ = reinterpret_cast<uint16_t*>(slots_ + count);
    slotCount_ = count;
    for (size_t i = 0; i < oldCount; ++i) {
        if (!oldTags[i]) continue;
        size_t j = old[i]->hash & (count - 1);
        while (tags_[j]) j = (j + 1) & (count - 1);
        slots_[j] = old[i];
        tags_[j] = oldTags[i];
    }
    FreeTable(old, oldCount * (sizeof(Entry*) + sizeof(uint16_t)));
}

void NamePtrMap::Set(const char* name, void* p) {
    if (!name) name = "";
    const size_t len = std::strlen(name);
    const uint32_t hash = Hash32(name, len);
    size_t i = Slot(name, len, hash);
    if (tags_[i]) {
        if (p) {
            slots_[i]->ptr = p;
            return;
        }
        FreeEntry(slots_[i]);
        --count_;
        // Shift the entries behind the hole back, so that no probe run is cut short.
        const size_t mask = slotCount_ - 1;
        size_t hole = i;
        for (size_t j = (hole + 1) & mask; tags_[j]; j = (j + 1) & mask) {
            // An entry may fill the hole when the hole lies between its home and its slot.
            if (((j - slots_[j]->hash) & mask) >= ((j - hole) & mask)) {
                slots_[hole] = slots_[j];
                tags_[hole] = tags_[j];
                hole = j;
            }
        }
        tags_[hole] = 0;
        slots_[hole] = nullptr;
        return;
    }
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * slotCount_) {
        Resize(slotCount_ * 2);
        i = Slot(name, len, hash);
    }
    Entry* e = NewEntry(len);
    *e = Entry{hash, static_cast<uint32_t>(len), p};
    std::memcpy(e->Name(), name, len + 1);
    slots_[i] = e;
    tags_[i] = Tag(hash);
    ++count_;
}

void* NamePtrMap::Get(const char* name) const {
    if (!name) name = "";
    const size_t len = std::strlen(name);
    const uint32_t hash = Hash32(name, len);
    const size_t i = Slot(name, len, hash);
    return tags_[i] ? slots_[i]->ptr : nullptr;
}

void NamePtrMap::ForEach(const std::function<void(const char* name, void* p)>& fn) const {
    for (size_t i = 0; i < slotCount_; ++i)
        if (tags_[i]) fn(slots_[i]->Name(), slots_[i]->ptr);
}

struct IStrPool::Record {
    AString str;  // reads the text behind the record
    uint32_t hash;
    uint32_t len;
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

namespace {

constexpr size_t kPoolBlock = size_t{64} << 10;

}  // namespace

// The slot holding the text, or the empty slot where it belongs.
size_t IStrPool::Slot(std::string_view text, uint32_t hash) const {
    const size_t mask = slotCount_ - 1;
    const uint16_t tag = Tag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (tags_[i] == 0) return i;
        if (tags_[i] != tag) continue;
        const Record* r = slots_[i];
        if (r->hash == hash && r->len == text.size() &&
            std::memcmp(r->Text(), text.data(), text.size()) == 0)
            return i;
    }
}

IStrPool::Record* IStrPool::NewRecord(std::string_view text, uint32_t hash) {
    const size_t bytes = (sizeof(Record) + text.size() + 1 + 7) & ~size_t{7};
    char* block;
    if (bytes > kPoolBlock / 4) {
        block = static_cast<char*>(MallocOrExit(bytes));
    } else {
        // The rest of a block too small for the record stays unused.
        if (static_cast<size_t>(end_ - bump_) < bytes) {
            bump_ = static_cast<char*>(MallocOrExit(kPoolBlock));
            end_ = bump_ + kPoolBlock;
        }
        block = bump_;
        bump_ += bytes;
    }
    char* chars = block + sizeof(Record);
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    return new (block) Record{AString::Borrowing(chars, text.size()), hash,
                              static_cast<uint32_t>(text.size())};
}

void IStrPool::Grow() {
    const size_t count = slotCount_ == 0 ? 1024 : slotCount_ * 2;
    Record** old = slots_;
    const size_t oldCount = slotCount_;
    slots_ = static_cast<Record**>(AllocTable(count * (sizeof(Record*) + sizeof(uint16_t))));
    tags_ = reinterpret_cast<uint16_t*>(slots_ + count);
    slotCount_ = count;
    for (size_t i = 0; i < oldCount; ++i)
        if (Record* r = old[i]) {
            const size_t slot = Slot(std::string_view(r->Text(), r->len), r->hash);
            slots_[slot] = r;
            tags_[slot] = Tag(r->hash);
        }
    FreeTable(old, oldCount * (sizeof(Record*) + sizeof(uint16_t)));
}

const AString* IStrPool::Get(const char* text) const {
    if (slotCount_ == 0) return nullptr;
    const std::string_view t(text ? text : "");
    const size_t slot = Slot(t, Hash32(t.data(), t.size()));
    return tags_[slot] ? &slots_[slot]->str : nullptr;
}

const AString* IStrPool::Intern(const char* text) {
    return Intern(std::string_view(text ? text : ""));
}

const AString* IStrPool::Intern(std::string_view t) {
    const uint32_t hash = Hash32(t.data(), t.size());
    if (slotCount_ != 0) {
        const size_t slot = Slot(t, hash);
        if (tags_[slot]) return &slots_[slot]->str;
    }
    // Kept at most three quarters full, so probe runs stay short.
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * slotCount_) Grow();
    const size_t slot = Slot(t, hash);
    slots_[slot] = NewRecord(t, hash);
    tags_[slot] = Tag(hash);
    ++count_;
    return &slots_[slot]->str;
}

IStrPool& theIStrPool() {
    static IStrPool* pool = new IStrPool();
    return *pool;
}

namespace {

const AString* Intern(const char* text) { return theIStrPool().Intern(text); }

const AString* EmptyUnpooled() {
    static const AString* empty = new AString();
    return empty;
}

}  // namespace

IStr::IStr() : str_(EmptyUnpooled()) {}
IStr::IStr(const char* text) : str_(Intern(text)) {}
IStr::IStr(const AString& text) : str_(theIStrPool().Intern(text.View())) {}

IStr& IStr::operator=(const char* text) {
    str_ = Intern(text);
    return *this;
}
