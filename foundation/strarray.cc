/*
 * Keeps strings in insertion order with a lookup that scans short arrays. Past 16 items the lookup
 * uses a hash index from string hash to position, rebuilt lazily after any change other than an
 * append. StrSet builds unique-item sets on StrArray's Find and Append, and does difference and
 * intersection in one filtering pass. StrAssocArray keeps keys and values in two arrays aligned by
 * position.
 */
#include "foundation/strarray.h"

#include <functional>
#include <string_view>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/regex.h"

namespace {

// Small arrays are searched directly; the index pays off only beyond this.
constexpr int kIndexThreshold = 16;

size_t HashOf(std::string_view s) { return std::hash<std::string_view>()(s); }

const AString& SpareItem() {
    // Allocated once and never freed, so the empty item returned for a bad index stays valid for
    // the whole run.
    static const AString* spare = new AString();
    return *spare;
}

}  // namespace

StrArray::StrArray() { items_.reserve(static_cast<size_t>(capacity_)); }

// The index is not copied; indexValid_ starts false, so the copy builds its own on its first
// indexed lookup.
StrArray::StrArray(const StrArray& other) : capacity_(other.capacity_), items_(other.items_) {}

StrArray& StrArray::operator=(const StrArray& other) {
    Assign(other);
    return *this;
}

StrArray::~StrArray() = default;

void StrArray::Clear() {
    items_.clear();
    Invalidate();
}

void StrArray::Append(const AString& text) {
    // capacity_ only reports a size, while the vector grows by itself; from the start of 8, the
    // eighth append raises it to 16.
    items_.push_back(text);
    // Capacity doubles (not +8 per step) so that filling an array stays linear.
    while (Count() >= capacity_) capacity_ *= 2;
    // An append keeps a built index current by adding the new position; an unbuilt index stays
    // unbuilt.
    if (indexValid_) index_.emplace(HashOf(items_.back().View()), Count() - 1);
}

void StrArray::AppendText(const char* text) { Append(AString(text)); }

const AString& StrArray::GetAt(int index) const {
    if (index < 0 || index >= Count()) return SpareItem();
    return items_[static_cast<size_t>(index)];
}

AString& StrArray::At(int index) {
    if (index < 0) index = 0;
    while (Count() <= index) Append(AString());
    // The caller may rewrite the item through the returned reference, so the index cannot be
    // trusted afterwards.
    Invalidate();
    return items_[static_cast<size_t>(index)];
}

void StrArray::BuildIndex() const {
    index_.clear();
    index_.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        index_.emplace(HashOf(items_[i].View()), static_cast<int>(i));
    indexValid_ = true;
}

int StrArray::Lookup(const char* text, size_t len) const {
    std::string_view t(text, len);
    // Up to 16 items a byte comparison per item is cheaper than hashing, and no index is built for
    // them.
    if (Count() <= kIndexThreshold) {
        for (int i = 0; i < Count(); ++i)
            if (items_[static_cast<size_t>(i)].View() == t) return i;
        return -1;
    }
    if (!indexValid_) BuildIndex();
    int best = -1;
    // Equal hashes may come from different strings, so each candidate is compared. The smallest
    // equal position is kept, because the array may hold duplicates and the multimap's order among
    // them is not relied on.
    auto range = index_.equal_range(HashOf(t));
    for (auto it = range.first; it != range.second; ++it)
        if ((best < 0 || it->second < best) && items_[static_cast<size_t>(it->second)].View() == t)
            best = it->second;
    return best;
}

int StrArray::Find(const AString& text) const {
    return Lookup(text.Text(), static_cast<size_t>(text.Length()));
}

int StrArray::FindText(const char* text) const {
    if (!text) text = "";
    return Lookup(text, std::char_traits<char>::length(text));
}

void StrArray::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Invalidate();
}

void StrArray::Split(const AString& text, const CharSet& separators) {
    Clear();
    const char* p = text.Text();
    for (;;) {
        // Skip steps past leading separators and Find stops at the next one, so separator runs
        // yield no empty items: "a,,b" split on ',' gives "a" and "b".
        p = separators.Skip(p);
        if (!*p) break;
        const char* end = separators.Find(p);
        Append(AString(p, end - 1));
        p = end;
    }
}

void StrArray::CollectMatches(const AString& text, const ARegex& regex) {
    Clear();
    int pos = 0;
    for (;;) {
        StrRange r = regex.Match(text, pos);
        if (r.len <= 0) break;
        Append(text.Substring(r));
        // Matches are never empty, so pos strictly advances and the loop ends; with "#+" the text
        // "ab12cd34" gives "12", then "34".
        pos = r.pos + r.len;
    }
}

void StrArray::Assign(const StrArray& other) {
    if (this == &other) return;
    items_ = other.items_;
    while (Count() >= capacity_) capacity_ *= 2;
    Invalidate();
}

namespace {

std::unordered_set<std::string_view> ViewsOf(const StrArray& a) {
    std::unordered_set<std::string_view> set;
    set.reserve(static_cast<size_t>(a.Count()));
    for (int i = 0; i < a.Count(); ++i) set.insert(a.GetAt(i).View());
    return set;
}

}  // namespace

void StrSet::Add(const AString& text) {
    if (Find(text) < 0) Append(text);
}

void StrSet::AddText(const char* text) {
    if (FindText(text) < 0) AppendText(text);
}

void StrSet::AddAll(const StrArray& other) {
    if (&other == this) return;
    for (int i = 0; i < other.Count(); ++i) Add(other.GetAt(i));
}

void StrSet::Remove(const AString& text) { RemoveAt(Find(text)); }

namespace {

// Keeps the items of a for which keep(item) holds, in order, rebuilding a in one pass.
template <class Pred>
void Filter(StrSet& a, Pred keep) {
    // Appends without the uniqueness test, since a's items are already unique. One Assign replaces
    // per-item RemoveAt calls, each of which would erase from the middle and drop the index.
    StrSet kept;
    for (int i = 0; i < a.Count(); ++i)
        if (keep(a.GetAt(i))) kept.Append(a.GetAt(i));
    a.Assign(kept);
}

}  // namespace

void StrSet::RemoveAll(const StrArray& other) {
    if (&other == this) {
        Clear();
        return;
    }
    // The views point into other's items, which stay untouched while this set is rebuilt.
    auto drop = ViewsOf(other);
    Filter(*this, [&](const AString& s) { return drop.count(s.View()) == 0; });
}

void StrSet::Intersect(const StrSet& other) {
    if (&other == this) return;
    auto keep = ViewsOf(other);
    Filter(*this, [&](const AString& s) { return keep.count(s.View()) != 0; });
}

StrSet StrSet::Difference(const StrArray& other) const {
    StrSet r(*this);
    r.RemoveAll(other);
    return r;
}

AString& StrAssocArray::At(const AString& key) {
    int i = keys_.Find(key);
    if (i < 0) {
        keys_.Append(key);
        i = keys_.Count() - 1;
    }
    // values_.At pads with empty items up to i, so a new key's value sits at the key's position.
    return values_.At(i);
}

bool StrAssocArray::Contains(const AString& key) const { return keys_.Find(key) >= 0; }

void StrAssocArray::Remove(const AString& key) {
    int i = keys_.Find(key);
    if (i < 0) return;
    // Both arrays lose the same position, keeping keys and values aligned.
    keys_.RemoveAt(i);
    values_.RemoveAt(i);
}
