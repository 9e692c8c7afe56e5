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
#include <vector>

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
    void Set(const char* name, void* p);
    /// Removes the entry when it holds a pointer; anything else stays as it is.
    void Drop(const KeyRef& key);
    /// The stored pointer, or null when absent.
    void* Get(const char* name) const;

    int Count() const { return count_; }

private:
    template <class Same>
    size_t Find(uint32_t hash, Same&& same) const;
    void Grow();
    void Erase(size_t slot);

    std::vector<Key*> slots_;  // null for an empty slot
    int count_ = 0;
};
