#pragma once
// A map from qualified names to elements in which a name is kept as the key
// of its prefix, a dot and its last part: the names of a deep nesting share
// their prefixes, so their keys cost memory in proportion to the nesting, not
// to its square. Lookups by the whole text work as in a map of texts. A key
// holds its entry's pointer and the table only the keys, so an entry costs its
// key and one word of table.

#include <cstddef>
#include <cstdint>
#include <string_view>

class QNameMap {
public:
    struct Key;

    /// A counted reference to a key: keys live while a map or a longer key holds them.
    class KeyRef {
    public:
        KeyRef() = default;
        explicit KeyRef(Key* key);
        KeyRef(const KeyRef& other);
        KeyRef& operator=(const KeyRef& other);
        ~KeyRef();
        const Key* get() const { return key_; }

    private:
        Key* key_ = nullptr;
    };

    QNameMap();
    QNameMap(const QNameMap&) = delete;
    QNameMap& operator=(const QNameMap&) = delete;
    ~QNameMap();

    /// The key of prefix's name, a dot and `part` (just `part` without a
    /// prefix): the one this map stores for that name when there is one.
    KeyRef MakeKey(const Key* prefix, std::string_view part) const;

    /// Absent name: a new entry. Present: a non-null pointer replaces the
    /// stored one, a null pointer removes the entry.
    void Set(const KeyRef& key, void* p);
    /// Set(MakeKey(prefix, part), p) for a non-null p in one probe; answers the entry's key.
    KeyRef Enter(const Key* prefix, std::string_view part, void* p);
    /// Enter without answering the key.
    void Add(const Key* prefix, std::string_view part, void* p) { EnterKey(prefix, part, p); }
    /// Room for that many more entries, so that entering them never grows the table.
    void Reserve(size_t more);
    void Set(const char* name, void* p);
    /// Removes the entry when it holds a pointer; anything else stays as it is.
    void Drop(const KeyRef& key);
    /// The stored pointer, or null when absent.
    void* Get(const char* name) const;

    int Count() const { return count_; }

private:
    template <class Same>
    size_t Find(uint32_t state, Same&& same) const;
    size_t FindPart(const Key* prefix, std::string_view part, uint32_t state) const;
    /// Enter for a non-null p; the key stays valid while the map holds it.
    Key* EnterKey(const Key* prefix, std::string_view part, void* p);
    void Put(size_t slot, Key* key);
    size_t Home(uint32_t mixed) const { return (uint64_t{mixed} * size_) >> 32; }
    size_t Next(size_t slot) const { return slot + 1 == size_ ? 0 : slot + 1; }
    void GrowFor(size_t entries);
    void Resize(size_t slots);
    void Erase(size_t slot);

    // One block: the keys, then a 16-bit tag of each key's hash (0 for an empty
    // slot), so that a probe reads a key only when its tag matches.
    Key** keys_ = nullptr;
    uint16_t* tags_ = nullptr;
    size_t size_ = 0;
    int count_ = 0;
};
