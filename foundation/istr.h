#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/astring.h"

/// The slots of an open-addressed table of records that keep their own hash: linear probing
/// over one block holding the record pointers, then a 16-bit tag of each record's hash (0 for
/// an empty slot), so that a probe reads a record only when its tag matches.
template <class Record>
struct TaggedSlots {
    /// The slot whose record same() accepts, or the empty slot where such a record belongs.
    template <class Same>
    size_t Find(uint32_t hash, Same&& same) const;
    /// Moves the records into count slots (a power of two).
    void Resize(size_t count);
    void Put(size_t slot, Record* r);
    /// Empties a slot and shifts the records behind it back, so no probe run is cut short.
    void Clear(size_t slot);
    void Free();

    Record** records = nullptr;
    uint16_t* tags = nullptr;
    size_t count = 0;  // a power of two, or 0 before the first resize
};

/// Hashed map from a name (exact byte string) to an untyped pointer. Owns its name
/// copies, never the pointers. A null name is treated as "". The table grows with
/// its content, so lookups stay constant-time for any number of names.
class NamePtrMap {
public:
    NamePtrMap();
    /// With pooled set, the entries come from the engine pool: for maps that live no
    /// longer than a model.
    explicit NamePtrMap(bool pooled);
    NamePtrMap(const NamePtrMap&) = delete;
    NamePtrMap& operator=(const NamePtrMap&) = delete;
    virtual ~NamePtrMap();

    /// Absent name: a new entry (also for a null pointer). Present: a non-null
    /// pointer replaces the stored one, a null pointer removes the entry.
    virtual void Set(const char* name, void* p);
    /// The stored pointer, or null when absent (or stored as null).
    virtual void* Get(const char* name) const;
    /// Calls fn for every entry. The order is unspecified.
    virtual void ForEach(const std::function<void(const char* name, void* p)>& fn) const;

    int Count() const { return count_; }

private:
    // One allocation per entry: the name's bytes follow the struct, so a lookup
    // touches one block rather than two.
    struct Entry {
        uint32_t hash;
        uint32_t len;
        void* ptr;
        char* Name() { return reinterpret_cast<char*>(this + 1); }
    };
    size_t Slot(const char* name, size_t len, uint32_t hash) const;
    Entry* NewEntry(size_t len);
    void FreeEntry(Entry* e);

    TaggedSlots<Entry> table_;  // at most three quarters full
    int count_ = 0;
    bool pooled_ = false;
};

/// 0 .. 65535; equal names hash equally.
int HashString(const char* text);

/// The pool's record of one interned text: the AString (the handle), the count of the IStr
/// handles on it, and the text behind it.
struct IStrRecord {
    AString str;  // reads the text behind the record
    uint32_t hash;
    uint32_t len;
    uint32_t refs;    // IStr handles; at 0 the record waits for the next sweep
    uint32_t queued;  // on the pool's list of records that fell to 0
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

/// The record of every default IStr: outside the pool, holding one handle of its own so it is
/// never released, and never destroyed, since IStr globals drop their handles during exit.
/// Constant-initialised, so a default IStr made by any static initialiser finds it ready.
union DefaultIStrRecord {
    constexpr DefaultIStrRecord() : rec{AString(), 0, 0, 1, 0} {}
    ~DefaultIStrRecord() {}
    IStrRecord rec;
};
extern DefaultIStrRecord gDefaultIStrRecord;

/// Interned string: a pointer-like handle to the pooled text. Equal texts give the
/// identical handle, so comparison is by identity. A default IStr refers to an empty
/// string that is not in the pool (it differs from IStr("")). Each handle counts on its
/// record, so a name no handle refers to any more can be freed (IStrPool::Sweep).
class IStr {
public:
    // Inline: every element builds several, mostly to overwrite them.
    IStr() noexcept : rec_(&gDefaultIStrRecord.rec) { ++rec_->refs; }
    IStr(const char* text);  // null interns ""
    IStr(const AString& text);
    /// Interns the bytes of the view, which need no NUL after them.
    explicit IStr(std::string_view text);
    IStr(const IStr& other) noexcept : rec_(other.rec_) { ++rec_->refs; }
    IStr& operator=(const IStr& other) noexcept {
        ++other.rec_->refs;
        Drop(rec_);
        rec_ = other.rec_;
        return *this;
    }
    IStr& operator=(const char* text);
    ~IStr() { Drop(rec_); }

    const AString& Str() const { return rec_->str; }
    const char* Text() const { return rec_->str.Text(); }
    /// Identity of the pooled string; stable while a handle on it lives, and until the next
    /// sweep after the last one is gone.
    const AString* Handle() const { return &rec_->str; }

    friend bool operator==(const IStr& a, const IStr& b) { return a.rec_ == b.rec_; }

private:
    static void Drop(IStrRecord* r) {
        if (--r->refs == 0) Unused(r);
    }
    [[gnu::noinline]] static void Unused(IStrRecord* r);

    IStrRecord* rec_;
};

/// The pool of interned strings. Never destroyed: each text is kept once, with its AString,
/// in one record cut from large blocks, and found through an open-addressed table, since
/// regeneration interns several names per preserved section. A record that no IStr refers to
/// any more stays until Sweep, which frees it for reuse by the next records of its size.
/// One pool for every engine of the process, without a lock or atomic reference counts:
/// one engine runs at a time per process (template/engine_state.h).
class IStrPool {
public:
    IStrPool() = default;
    IStrPool(const IStrPool&) = delete;
    IStrPool& operator=(const IStrPool&) = delete;

    /// The interned string of that text, or null when it was never interned (or was swept).
    const AString* Get(const char* text) const;
    /// The interned string of that text, made when absent.
    const AString* Intern(const char* text);
    const AString* Intern(std::string_view text);
    IStrRecord* InternRecord(std::string_view text);
    int Count() const { return count_; }

    /// Notes a record whose last handle went away.
    void Unused(IStrRecord* r);
    /// Frees every record that no IStr refers to; answers how many. Runs the clear hooks
    /// first, so a cache keyed by handles or texts is empty before an address can be reused.
    /// Only where nothing else keeps the text or the Handle() of a name without an IStr on
    /// it: between generation runs.
    int Sweep();
    /// A cache that keys on the addresses of names registers its emptying here; the hook
    /// runs at the start of every sweep. Hooks are never removed: register caches that
    /// live as long as the process.
    void AddClearHook(void (*clear)());

private:
    using Record = IStrRecord;
    struct FreeRecord {
        FreeRecord* next;
    };
    static constexpr size_t kBlock = size_t{64} << 10;
    static constexpr size_t kLargest = kBlock / 4;  // larger records come from the heap
    size_t Slot(std::string_view text, uint32_t hash) const;
    Record* NewRecord(std::string_view text, uint32_t hash);
    void FreeRecordMemory(Record* r);

    TaggedSlots<Record> table_;  // at most three quarters full
    int count_ = 0;
    char* bump_ = nullptr;
    char* end_ = nullptr;
    std::vector<Record*> unused_;  // fell to no handle since the last sweep
    std::vector<void (*)()> clearHooks_;
    FreeRecord* free_[kLargest / 8 + 1] = {};  // freed blocks by size in 8-byte steps
};

IStrPool& theIStrPool();

template <>
struct std::hash<IStr> {
    size_t operator()(const IStr& s) const noexcept { return std::hash<const void*>()(s.Handle()); }
};
