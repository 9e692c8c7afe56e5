#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "foundation/astring.h"

class CharSet;
class ARegex;

/// Growable array of AString items; items compare as exact byte strings.
/// Reading an index outside 0 .. Count()-1 gives an empty item.
class StrArray {
public:
    StrArray();
    StrArray(const StrArray& other);
    StrArray& operator=(const StrArray& other);  // Assign
    virtual ~StrArray();

    int Count() const { return static_cast<int>(items_.size()); }
    int Capacity() const { return capacity_; }

    void Clear();
    void Append(const AString& text);
    void AppendText(const char* text);
    /// The item, or "" for an index outside the items.
    const AString& GetAt(int index) const;
    /// Writable item; empty items are appended until index exists (index < 0 counts as 0).
    /// Do not keep the reference across later calls on the array.
    AString& At(int index);
    int Find(const AString& text) const;  // first equal item, -1 when absent
    int FindText(const char* text) const;
    void RemoveAt(int index);  // out of range: ignored
    /// Clears, then appends every maximal run of non-separators.
    void Split(const AString& text, const CharSet& separators);
    /// Clears, then appends every successive match of the expression.
    void CollectMatches(const AString& text, const ARegex& regex);
    void Assign(const StrArray& other);

private:
    void Invalidate() { indexValid_ = false; }
    void BuildIndex() const;
    int Lookup(const char* text, size_t len) const;

    int capacity_ = 8;
    std::vector<AString> items_;
    // Hash index over the items, built on the first lookup after a change other
    // than an append, so that set operations stay linear.
    mutable std::unordered_multimap<size_t, int> index_;
    mutable bool indexValid_ = false;
};

/// StrArray with unique items in order of first insertion.
class StrSet : public StrArray {
public:
    StrSet() = default;
    StrSet(const StrSet&) = default;
    StrSet& operator=(const StrSet&) = default;

    void Add(const AString& text);
    void AddText(const char* text);
    void AddAll(const StrArray& other);  // union, other's order, behind the present items
    void Remove(const AString& text);
    void RemoveAll(const StrArray& other);  // difference in place
    void Intersect(const StrSet& other);    // keeps the items also in other, present order
    StrSet Difference(const StrArray& other) const;
};

/// Keys (a StrSet) and a parallel array of values.
class StrAssocArray {
public:
    StrAssocArray() = default;
    virtual ~StrAssocArray() = default;

    /// Writable value; an absent key is added with "".
    AString& At(const AString& key);
    bool Contains(const AString& key) const;
    void Remove(const AString& key);

    int Count() const { return keys_.Count(); }
    const StrSet& Keys() const { return keys_; }
    const StrArray& Values() const { return values_; }

private:
    StrSet keys_;
    StrArray values_;
};
