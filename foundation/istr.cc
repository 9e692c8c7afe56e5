#include "foundation/istr.h"

#include <cstring>
#include <new>

#include "foundation/chunk_pool.h"

namespace {

constexpr size_t kInitialBuckets = 16;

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

NamePtrMap::NamePtrMap() : NamePtrMap(false) {}

NamePtrMap::NamePtrMap(bool pooled)
    : buckets_(static_cast<Entry**>(CallocOrExit(kInitialBuckets, sizeof(Entry*)))),
      bucketCount_(kInitialBuckets),
      pooled_(pooled) {}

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
    for (size_t b = 0; b < bucketCount_; ++b) {
        Entry* e = buckets_[b];
        while (e) {
            Entry* next = e->next;
            FreeEntry(e);
            e = next;
        }
    }
    std::free(buckets_);
}

// The link that points at the entry for name, or the null link at the end of its bucket.
NamePtrMap::Entry** NamePtrMap::Slot(const char* name, size_t len, uint32_t hash) const {
    Entry** link = &buckets_[hash & (bucketCount_ - 1)];
    while (*link) {
        Entry* e = *link;
        if (e->hash == hash && e->len == len && std::memcmp(e->Name(), name, len) == 0) return link;
        link = &e->next;
    }
    return link;
}

void NamePtrMap::Grow() {
    const size_t old = bucketCount_;
    size_t count = old * 2;
    Entry** fresh = static_cast<Entry**>(MallocOrExit(count * sizeof(Entry*)));
    // Bucket b splits into b and b + old; each keeps the order of its entries.
    for (size_t b = 0; b < old; ++b) {
        Entry** low = &fresh[b];
        Entry** high = &fresh[b + old];
        for (Entry* e = buckets_[b]; e; e = e->next) {
            if (e->hash & old) {
                *high = e;
                high = &e->next;
            } else {
                *low = e;
                low = &e->next;
            }
        }
        *low = nullptr;
        *high = nullptr;
    }
    std::free(buckets_);
    buckets_ = fresh;
    bucketCount_ = count;
}

void NamePtrMap::Set(const char* name, void* p) {
    if (!name) name = "";
    size_t len = std::strlen(name);
    uint32_t hash = Hash32(name, len);
    Entry** link = Slot(name, len, hash);
    if (Entry* e = *link) {
        if (p) {
            e->ptr = p;
        } else {
            *link = e->next;
            FreeEntry(e);
            --count_;
        }
        return;
    }
    Entry* e = NewEntry(len);
    *e = Entry{nullptr, hash, static_cast<uint32_t>(len), p};
    std::memcpy(e->Name(), name, len + 1);
    *link = e;
    if (static_cast<size_t>(++count_) > bucketCount_) Grow();
}

void* NamePtrMap::Get(const char* name) const {
    if (!name) name = "";
    size_t len = std::strlen(name);
    Entry* e = *Slot(name, len, Hash32(name, len));
    return e ? e->ptr : nullptr;
}

void NamePtrMap::ForEach(const std::function<void(const char* name, void* p)>& fn) const {
    for (size_t b = 0; b < bucketCount_; ++b)
        for (Entry* e = buckets_[b]; e; e = e->next) fn(e->Name(), e->ptr);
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

IStrPool::Record** IStrPool::Slot(std::string_view text, uint32_t hash) const {
    const size_t mask = slotCount_ - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Record* r = slots_[i];
        if (r == nullptr ||
            (r->hash == hash && r->len == text.size() &&
             std::memcmp(r->Text(), text.data(), text.size()) == 0))
            return &slots_[i];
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
    slots_ = static_cast<Record**>(CallocOrExit(count, sizeof(Record*)));
    slotCount_ = count;
    for (size_t i = 0; i < oldCount; ++i)
        if (Record* r = old[i])
            *Slot(std::string_view(r->Text(), r->len), r->hash) = r;
    std::free(old);
}

const AString* IStrPool::Get(const char* text) const {
    if (slotCount_ == 0) return nullptr;
    const std::string_view t(text ? text : "");
    const Record* r = *Slot(t, Hash32(t.data(), t.size()));
    return r ? &r->str : nullptr;
}

const AString* IStrPool::Intern(const char* text) {
    return Intern(std::string_view(text ? text : ""));
}

const AString* IStrPool::Intern(std::string_view t) {
    const uint32_t hash = Hash32(t.data(), t.size());
    if (slotCount_ != 0)
        if (const Record* r = *Slot(t, hash)) return &r->str;
    // Kept at most three quarters full, so probe runs stay short.
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * slotCount_) Grow();
    Record*& slot = *Slot(t, hash);
    slot = NewRecord(t, hash);
    ++count_;
    return &slot->str;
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
