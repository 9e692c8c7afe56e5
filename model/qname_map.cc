#include "model/qname_map.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/astring.h"
#include "foundation/chunk_pool.h"
#include "foundation/ptr_table.h"

// Name maps live no longer than their model, so keys come from the engine pool; the part
// follows the last field directly, in what would be the struct's padding, since most parts
// are a few bytes.
struct QNameMap::Key {
    Key* prefix;  // held; null for a name of one part
    void* ptr;    // the entry's pointer while a map holds the key
    uint32_t refs;
    uint32_t partLength : 31;
    uint32_t entered : 1;  // a map holds the key as an entry
    uint32_t state;        // the running hash over the whole name
    char* Part();
    const char* Part() const;
};

namespace {

constexpr size_t kKeyFields = offsetof(QNameMap::Key, state) + sizeof(uint32_t);

// At least the struct's size, so that a key is a whole object however short its part.
size_t KeyBytes(size_t partLength) {
    return std::max(sizeof(QNameMap::Key), kKeyFields + partLength);
}

}  // namespace

char* QNameMap::Key::Part() { return reinterpret_cast<char*>(this) + kKeyFields; }
const char* QNameMap::Key::Part() const { return reinterpret_cast<const char*>(this) + kKeyFields; }

namespace {

using Key = QNameMap::Key;

constexpr uint32_t kHashStart = 2166136261u;

uint32_t Feed(uint32_t h, const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(s[i]);
        h *= 16777619u;
    }
    return h;
}

uint32_t Finish(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

void Hold(Key* k) {
    if (k) ++k->refs;
}

void Release(Key* k) {
    while (k && --k->refs == 0) {
        Key* prefix = k->prefix;
        PoolDelete(k, KeyBytes(k->partLength));
        k = prefix;
    }
}

// Most parts are a few bytes: copied in at most two overlapping words rather than by a call.
void CopyPart(char* to, std::string_view part) {
    const char* from = part.data();
    const size_t n = part.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0 && n < 4) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    } else if (n > 16) {
        std::memcpy(to, from, n);
    }
}

Key* NewKey(Key* prefix, std::string_view part, uint32_t state) {
    // Names come from texts of int length; a longer one cannot be held, like memory that runs out.
    if (part.size() > std::numeric_limits<int32_t>::max()) ExitOnFatal();
    Key* k = static_cast<Key*>(PoolNew(KeyBytes(part.size())));
    k->prefix = prefix;
    k->ptr = nullptr;
    k->refs = 0;
    k->partLength = static_cast<uint32_t>(part.size()) & 0x7fffffffu;
    k->entered = 0;
    k->state = state;
    Hold(prefix);
    CopyPart(k->Part(), part);
    return k;
}

/// True when the key spells `text`, compared from the end, part by part.
bool Spells(const Key* k, std::string_view text) {
    size_t end = text.size();
    for (; k; k = k->prefix) {
        if (k->partLength > end) return false;
        end -= k->partLength;
        if (std::memcmp(text.data() + end, k->Part(), k->partLength) != 0) return false;
        if (k->prefix && (end == 0 || text[--end] != '.')) return false;
    }
    return end == 0;
}

/// The whole name of prefix's key, a dot and `part`.
std::string NameText(const Key* prefix, std::string_view part) {
    size_t length = part.size();
    for (const Key* q = prefix; q; q = q->prefix) length += size_t{q->partLength} + 1;
    std::string text(length, '\0');
    size_t end = length - part.size();
    std::memcpy(text.data() + end, part.data(), part.size());
    for (const Key* q = prefix; q; q = q->prefix) {
        text[--end] = '.';
        end -= q->partLength;
        std::memcpy(text.data() + end, q->Part(), q->partLength);
    }
    return text;
}

/// True when two keys spell the same name.
bool SameName(const Key* a, const Key* b) {
    while (a != b) {
        if (!a || !b || a->state != b->state) return false;
        if (a->partLength != b->partLength ||
            std::memcmp(a->Part(), b->Part(), a->partLength) != 0 || !a->prefix != !b->prefix)
            // Rare: equal names whose parts are cut elsewhere.
            return Spells(b, NameText(a->prefix, std::string_view(a->Part(), a->partLength)));
        a = a->prefix;
        b = b->prefix;
    }
    return true;
}
constexpr size_t kInitialSlots = 16;

// The home slot takes the high bits of the mixed hash, the tag the low ones.
uint16_t TagOf(uint32_t mixed) {
    const auto tag = static_cast<uint16_t>(mixed);
    return tag ? tag : 1;
}

}  // namespace

QNameMap::KeyRef::KeyRef(Key* key) : key_(key) { Hold(key_); }
QNameMap::KeyRef::KeyRef(const KeyRef& other) : key_(other.key_) { Hold(key_); }
QNameMap::KeyRef& QNameMap::KeyRef::operator=(const KeyRef& other) {
    Hold(other.key_);
    Release(key_);
    key_ = other.key_;
    return *this;
}
QNameMap::KeyRef::~KeyRef() { Release(key_); }

QNameMap::QNameMap() { Resize(kInitialSlots); }

QNameMap::~QNameMap() {
    for (size_t i = 0; i < size_; ++i)
        if (tags_[i]) {
            keys_[i]->entered = 0;
            Release(keys_[i]);
        }
    FreeTable(keys_, size_ * (sizeof(Key*) + sizeof(uint16_t)));
}

template <class Same>
size_t QNameMap::Find(uint32_t state, Same&& same) const {
    const uint32_t mixed = Finish(state);
    const uint16_t tag = TagOf(mixed);
    for (size_t i = Home(mixed);; i = Next(i)) {
        if (tags_[i] == 0) return i;
        if (tags_[i] == tag && keys_[i]->state == state && same(keys_[i])) return i;
    }
}

// The slot of the name of prefix's key, a dot and `part`, or the empty slot where it belongs.
size_t QNameMap::FindPart(const Key* prefix, std::string_view part, uint32_t state) const {
    return Find(state, [&](const Key* k) {
        if (k->prefix == prefix)
            return k->partLength == part.size() &&
                   std::memcmp(k->Part(), part.data(), part.size()) == 0;
        // Rare: an equal name whose parts are cut elsewhere.
        return Spells(k, NameText(prefix, part));
    });
}

namespace {

uint32_t StateOf(const Key* prefix, std::string_view part) {
    const uint32_t state = prefix ? Feed(prefix->state, ".", 1) : kHashStart;
    return Feed(state, part.data(), part.size());
}

}  // namespace

QNameMap::KeyRef QNameMap::MakeKey(const Key* prefix, std::string_view part) const {
    const uint32_t state = StateOf(prefix, part);
    const size_t at = FindPart(prefix, part, state);
    if (tags_[at]) return KeyRef(keys_[at]);
    return KeyRef(NewKey(const_cast<Key*>(prefix), part, state));
}

QNameMap::KeyRef QNameMap::Enter(const Key* prefix, std::string_view part, void* p) {
    if (!p) {
        KeyRef key = MakeKey(prefix, part);
        Set(key, p);
        return key;
    }
    return KeyRef(EnterKey(prefix, part, p));
}

QNameMap::Key* QNameMap::EnterKey(const Key* prefix, std::string_view part, void* p) {
    if (!p) {
        Set(MakeKey(prefix, part), p);
        return nullptr;
    }
    GrowFor(static_cast<size_t>(count_) + 1);
    const uint32_t state = StateOf(prefix, part);
    const size_t at = FindPart(prefix, part, state);
    if (tags_[at]) {
        keys_[at]->ptr = p;
        return keys_[at];
    }
    Key* key = NewKey(const_cast<Key*>(prefix), part, state);
    Hold(key);
    key->ptr = p;
    key->entered = 1;
    Put(at, key);
    ++count_;
    return key;
}

void QNameMap::Reserve(size_t more) { GrowFor(static_cast<size_t>(count_) + more); }

void QNameMap::Set(const KeyRef& ref, void* p) {
    Key* key = const_cast<Key*>(ref.get());
    if (!key) return;
    size_t at = Find(key->state, [&](const Key* k) { return SameName(k, key); });
    if (tags_[at]) {
        if (p)
            keys_[at]->ptr = p;
        else
            Erase(at);
        return;
    }
    if (4 * (static_cast<size_t>(count_) + 1) > 3 * size_) {
        GrowFor(static_cast<size_t>(count_) + 1);
        at = Find(key->state, [&](const Key* k) { return SameName(k, key); });
    }
    // A key holds one entry's pointer: another map's entry gets a key of its own here.
    if (key->entered)
        key = NewKey(key->prefix, std::string_view(key->Part(), key->partLength), key->state);
    Hold(key);
    key->ptr = p;
    key->entered = 1;
    Put(at, key);
    ++count_;
}

void QNameMap::Drop(const KeyRef& ref) {
    const Key* key = ref.get();
    if (!key) return;
    const size_t at = Find(key->state, [&](const Key* k) { return SameName(k, key); });
    if (tags_[at] && keys_[at]->ptr) Erase(at);
}

void QNameMap::Set(const char* name, void* p) { Set(MakeKey(nullptr, name ? name : ""), p); }

void* QNameMap::Get(const char* name) const {
    const std::string_view text(name ? name : "");
    const size_t at = Find(Feed(kHashStart, text.data(), text.size()),
                           [&](const Key* k) { return Spells(k, text); });
    return tags_[at] ? keys_[at]->ptr : nullptr;
}

void QNameMap::Put(size_t slot, Key* key) {
    keys_[slot] = key;
    tags_[slot] = TagOf(Finish(key->state));
}

// Kept at most three quarters full, so probe runs stay short; a table of any size, so
// that one sized for a known count is no larger than it needs.
void QNameMap::GrowFor(size_t entries) {
    if (4 * entries > 3 * size_) Resize(std::max(2 * size_, entries / 3 * 4 + 4));
}

void QNameMap::Resize(size_t slots) {
    Key** oldKeys = keys_;
    const uint16_t* oldTags = tags_;
    const size_t oldSize = size_;
    keys_ = static_cast<Key**>(AllocTable(slots * (sizeof(Key*) + sizeof(uint16_t))));
    tags_ = reinterpret_cast<uint16_t*>(keys_ + slots);
    size_ = slots;
    for (size_t j = 0; j < oldSize; ++j) {
        if (!oldTags[j]) continue;
        size_t i = Home(Finish(oldKeys[j]->state));
        while (tags_[i]) i = Next(i);
        keys_[i] = oldKeys[j];
        tags_[i] = oldTags[j];
    }
    FreeTable(oldKeys, oldSize * (sizeof(Key*) + sizeof(uint16_t)));
}

// Backward-shift deletion keeps every probe run whole.
void QNameMap::Erase(size_t slot) {
    Key* gone = keys_[slot];
    gone->ptr = nullptr;
    gone->entered = 0;
    Release(gone);
    // Distance forward from a to b, around the end of the table.
    auto ahead = [this](size_t a, size_t b) { return b >= a ? b - a : b + size_ - a; };
    size_t hole = slot;
    for (size_t j = Next(hole); tags_[j]; j = Next(j)) {
        if (ahead(Home(Finish(keys_[j]->state)), j) >= ahead(hole, j)) {
            keys_[hole] = keys_[j];
            tags_[hole] = tags_[j];
            hole = j;
        }
    }
    keys_[hole] = nullptr;
    tags_[hole] = 0;
    --count_;
}
