/*
 * Interns texts into pooled records, found through an open-addressed table whose slots carry
 * 16-bit tags, and maps names to pointers with the same slot type. TaggedSlots does the probing:
 * Find returns either the matching slot or the empty slot where an insert goes, Put fills that
 * slot, Clear removes by shifting later records back, and Resize rehashes from each record's
 * stored hash. IStr handles count references on their IStrRecord, and a record whose count falls
 * to zero is queued on the pool's unused list. Only Sweep, after running the clear hooks, removes
 * queued records still at zero and returns their memory to size-class free lists or the heap.
 */
#include "foundation/istr.h"

#include <cstring>
#include <new>

#include "foundation/chunk_pool.h"
#include "foundation/ptr_table.h"

namespace {

// NamePtrMap's starting slot count; a power of two, as the masking in Find needs.
constexpr size_t kInitialSlots = 16;

// FNV-1a with a final mix, so that the low bits that pick a bucket (the table
// size is a power of two) depend on every byte.
uint32_t Hash32(const char* s, size_t len) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < len; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    // The final shifts fold high bits down, because Find takes the home slot from the low bits
    // (hash & mask) and Tag takes the top 16 bits.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Starts from the identity, and each position swaps with one picked by a linear congruential step;
// swaps keep the table a permutation of 0..255.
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

// Two Pearson chains, one over the even-indexed bytes and one over the odd-indexed, give the high
// and low byte, so the result lies in 0..65535. Null and "" both give 0. For a one-byte text only
// the even chain runs, so the result is t[c] * 256.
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

// Tag 0 marks an empty slot, so a hash whose top 16 bits are zero gets tag 1. A tag match only
// filters, and Find still compares the full hash and then the record.
uint16_t Tag(uint32_t hash) {
    const auto tag = static_cast<uint16_t>(hash >> 16);
    return tag ? tag : 1;
}

}  // namespace

// Probes linearly from the home slot hash & mask, wrapping at count. The loop ends only because
// both tables stay at most three quarters full, so an empty slot always exists. count must already
// be nonzero, which is why IStrPool checks for an empty table before probing.
template <class Record>
template <class Same>
size_t TaggedSlots<Record>::Find(uint32_t hash, Same&& same) const {
    const size_t mask = count - 1;
    const uint16_t tag = Tag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (tags[i] == 0) return i;
        if (tags[i] == tag && records[i]->hash == hash && same(*records[i])) return i;
    }
}

// Allocates one block holding newCount record pointers followed by newCount tags, then reinserts
// each record at the first free slot from its stored hash, with no comparisons since the records
// are distinct. Record pointers are unchanged but slots move, so a slot found before a Resize must
// be found again.
template <class Record>
void TaggedSlots<Record>::Resize(size_t newCount) {
    TaggedSlots old = *this;
    records = static_cast<Record**>(AllocTable(newCount * (sizeof(Record*) + sizeof(uint16_t))));
    tags = reinterpret_cast<uint16_t*>(records + newCount);
    count = newCount;
    for (size_t i = 0; i < old.count; ++i) {
        if (!old.tags[i]) continue;
        size_t j = old.records[i]->hash & (count - 1);
        while (tags[j]) j = (j + 1) & (count - 1);
        records[j] = old.records[i];
        tags[j] = old.tags[i];
    }
    old.Free();
}

template <class Record>
void TaggedSlots<Record>::Put(size_t slot, Record* r) {
    records[slot] = r;
    tags[slot] = Tag(r->hash);
}

// Backward-shift deletion over the run after the hole. Example with 8 slots and the hole at 3: a
// record at 4 with home 3 has distance 1 >= 1 and moves to 3. A record at 4 with home 4 has
// distance 0 < 1 and stays, since moving it before its home would hide it from Find.
template <class Record>
void TaggedSlots<Record>::Clear(size_t slot) {
    const size_t mask = count - 1;
    size_t hole = slot;
    for (size_t j = (hole + 1) & mask; tags[j]; j = (j + 1) & mask) {
        // A record may fill the hole when the hole lies between its home and its slot.
        if (((j - records[j]->hash) & mask) >= ((j - hole) & mask)) {
            records[hole] = records[j];
            tags[hole] = tags[j];
            hole = j;
        }
    }
    records[hole] = nullptr;
    tags[hole] = 0;
}

template <class Record>
void TaggedSlots<Record>::Free() {
    FreeTable(records, count * (sizeof(Record*) + sizeof(uint16_t)));
    *this = TaggedSlots();
}

NamePtrMap::NamePtrMap() : NamePtrMap(false) {}

// Sized at construction, so Find never meets an empty table here.
NamePtrMap::NamePtrMap(bool pooled) : pooled_(pooled) { table_.Resize(kInitialSlots); }

// The Entry and its name bytes plus NUL share one block. FreeEntry recomputes the same size from
// len and passes it back to PoolDelete.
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

// Frees every name entry; the stored pointers are never freed.
NamePtrMap::~NamePtrMap() {
    for (size_t i = 0; i < table_.count; ++i)
        if (table_.tags[i]) FreeEntry(table_.records[i]);
    table_.Free();
}

// The slot holding the name, or the empty slot where it belongs.
size_t NamePtrMap::Slot(const char* name, size_t len, uint32_t hash) const {
    return table_.Find(
        hash, [&](Entry& e) { return e.len == len && std::memcmp(e.Name(), name, len) == 0; });
}

// One probe decides every case: an occupied slot is updated, or freed and cleared for a null p,
// and an empty slot gets a new entry even for a null p. With 16 slots, inserting a 13th name gives
// 4 * 13 = 52 > 48, so the table doubles to 32 slots. The slot is then searched again because
// Resize moved the records.
void NamePtrMap::Set(const char* name, void* p) {
    if (!name) name = "";
    const size_t len = std::strlen(name);
    const uint32_t hash = Hash32(name, len);
    size_t i = Slot(name, len, hash);
    if (table_.tags[i]) {
        if (p) {
            table_.records[i]->ptr = p;
            return;
        }
        FreeEntry(table_.records[i]);
        table_.Clear(i);
        --count_;
        return;
    }
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * table_.count) {
        table_.Resize(table_.count * 2);
        i = Slot(name, len, hash);
    }
    Entry* e = NewEntry(len);
    *e = Entry{hash, static_cast<uint32_t>(len), p};
    // Copies the NUL too, so Name() is a C string that ForEach can hand out.
    std::memcpy(e->Name(), name, len + 1);
    table_.Put(i, e);
    ++count_;
}

void* NamePtrMap::Get(const char* name) const {
    if (!name) name = "";
    const size_t len = std::strlen(name);
    const size_t i = Slot(name, len, Hash32(name, len));
    return table_.tags[i] ? table_.records[i]->ptr : nullptr;
}

void NamePtrMap::ForEach(const std::function<void(const char* name, void* p)>& fn) const {
    for (size_t i = 0; i < table_.count; ++i)
        if (table_.tags[i]) fn(table_.records[i]->Name(), table_.records[i]->ptr);
}

// The slot holding the text, or the empty slot where it belongs.
size_t IStrPool::Slot(std::string_view text, uint32_t hash) const {
    return table_.Find(hash, [&](const Record& r) {
        return r.len == text.size() && std::memcmp(r.Text(), text.data(), text.size()) == 0;
    });
}

namespace {

// Header, text and NUL, rounded up to a multiple of 8, so bytes / 8 indexes the free lists and
// bump allocations keep 8-byte alignment. A total of 41 bytes takes 48 and uses list 6.
size_t RecordBytes(size_t len) { return (sizeof(IStrRecord) + len + 1 + 7) & ~size_t{7}; }

}  // namespace

// Takes memory from the heap for records over kLargest, otherwise from the free list of exactly
// this rounded size, otherwise from the current bump block. The text is copied after the header
// with a NUL, and the record is built in place; its AString borrows those copied chars.
IStrPool::Record* IStrPool::NewRecord(std::string_view text, uint32_t hash) {
    const size_t bytes = RecordBytes(text.size());
    char* block;
#ifdef VEXO_SANITIZE
    // One heap block each, so that AddressSanitizer sees a use after a sweep.
    block = static_cast<char*>(MallocOrExit(bytes));
#else
    // kBlock is 65536 and kLargest is 16384, so sizes up to 16384 map to free lists 1 through
    // 2048.
    if (bytes > kLargest) {
        block = static_cast<char*>(MallocOrExit(bytes));
    } else if (FreeRecord* reused = free_[bytes / 8]) {
        free_[bytes / 8] = reused->next;
        block = reinterpret_cast<char*>(reused);
    } else {
        // The rest of a block too small for the record stays unused.
        if (static_cast<size_t>(end_ - bump_) < bytes) {
            // The previous block is not freed, because records cut from it are still in use.
            bump_ = static_cast<char*>(MallocOrExit(kBlock));
            end_ = bump_ + kBlock;
        }
        block = bump_;
        bump_ += bytes;
    }
#endif
    char* chars = block + sizeof(Record);
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    // refs starts at 0 and the IStr constructors raise it. A record made through Intern alone is
    // never queued, so Sweep never removes it.
    return new (block) Record{AString::Borrowing(chars, text.size()), hash,
                              static_cast<uint32_t>(text.size()), 0, 0};
}

// Destroys the record before the free-list link is written over its first bytes. Large records go
// back to the heap.
void IStrPool::FreeRecordMemory(Record* r) {
    [[maybe_unused]] const size_t bytes = RecordBytes(r->len);
    r->~Record();
#ifdef VEXO_SANITIZE
    std::free(r);
#else
    if (bytes > kLargest) {
        std::free(r);
        return;
    }
    auto* block = reinterpret_cast<FreeRecord*>(r);
    block->next = free_[bytes / 8];
    free_[bytes / 8] = block;
#endif
}

// Never creates a record; with no table yet it answers null without probing.
const AString* IStrPool::Get(const char* text) const {
    if (table_.count == 0) return nullptr;
    const std::string_view t(text ? text : "");
    const size_t slot = Slot(t, Hash32(t.data(), t.size()));
    return table_.tags[slot] ? &table_.records[slot]->str : nullptr;
}

const AString* IStrPool::Intern(const char* text) {
    return Intern(std::string_view(text ? text : ""));
}

const AString* IStrPool::Intern(std::string_view t) { return &InternRecord(t)->str; }

IStrRecord* IStrPool::InternRecord(std::string_view t) {
    const uint32_t hash = Hash32(t.data(), t.size());
    if (table_.count != 0) {
        const size_t slot = Slot(t, hash);
        if (table_.tags[slot]) return table_.records[slot];
    }
    // Kept at most three quarters full, so probe runs stay short.
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * table_.count)
        table_.Resize(table_.count == 0 ? 1024 : table_.count * 2);
    // Probed again because a resize moved the slots, or because an empty table gave no slot
    // before.
    const size_t slot = Slot(t, hash);
    table_.Put(slot, NewRecord(t, hash));
    ++count_;
    return table_.records[slot];
}

// queued keeps a record on the list at most once, even if its count falls to 0 several times
// between sweeps. A record that gains handles again stays listed, and Sweep skips it.
void IStrPool::Unused(Record* r) {
    if (r->queued) return;
    r->queued = 1;
    unused_.push_back(r);
}

void IStrPool::AddClearHook(void (*clear)()) { clearHooks_.push_back(clear); }

// Each listed record is unqueued, then removed only if its count is still 0. Its slot is found by
// address, not by text, and cleared before the memory is reused.
int IStrPool::Sweep() {
    // The caches drop their handles first: what only they held falls to no handle here.
    for (void (*clear)() : clearHooks_) clear();
    int freed = 0;
    for (Record* r : unused_) {
        r->queued = 0;
        if (r->refs != 0) continue;
        table_.Clear(table_.Find(r->hash, [r](const Record& other) { return &other == r; }));
        FreeRecordMemory(r);
        --count_;
        ++freed;
    }
    // A sweep after a large model must not keep that model's worth of list.
    if (unused_.capacity() > 4096)
        std::vector<Record*>().swap(unused_);
    else
        unused_.clear();
    return freed;
}

constinit DefaultIStrRecord gDefaultIStrRecord;

IStrPool& theIStrPool() {
    // Allocated on first use and never deleted, so IStr destructors that run at exit still reach
    // it.
    static IStrPool* pool = new IStrPool();
    return *pool;
}

namespace {

IStrRecord* Intern(std::string_view text) { return theIStrPool().InternRecord(text); }

std::string_view ViewOf(const char* text) { return text ? std::string_view(text) : ""; }

}  // namespace

IStr::IStr(const char* text) : rec_(Intern(ViewOf(text))) { ++rec_->refs; }
IStr::IStr(const AString& text) : rec_(Intern(text.View())) { ++rec_->refs; }
IStr::IStr(std::string_view text) : rec_(Intern(text)) { ++rec_->refs; }

// The new record gains its handle before the old one is dropped, so assigning the same text never
// lets the count touch 0 and queue the record.
IStr& IStr::operator=(const char* text) {
    IStrRecord* r = Intern(ViewOf(text));
    ++r->refs;
    Drop(rec_);
    rec_ = r;
    return *this;
}

// Hands the record to the pool, which queues it for the next Sweep.
void IStr::Unused(IStrRecord* r) { theIStrPool().Unused(r); }
