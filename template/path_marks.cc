/*
 * Gives each path a byte the caller can mark, storing every folder once. Note splits a path at its
 * last '/' and adds the folder to folders_. It then adds the folder's 4-byte offset followed by
 * the file name to files_, and returns the first byte of that record. Each Table appends its
 * records to one byte vector and finds them through a power-of-two slot array with linear probing.
 * Grow doubles that array before it gets more than three quarters full.
 */
#include "template/path_marks.h"

#include <cstring>
#include <functional>
#include <limits>

#include "foundation/astring.h"

namespace {

// A record is the caller's byte, the key's length as four native-endian bytes, then the key
// itself.
constexpr size_t kHeader = 1 + sizeof(uint32_t);

uint32_t HashOf(std::string_view key) {
    const size_t h = std::hash<std::string_view>{}(key);
    // Folds the hash to 32 bits; slots keep it so most probes skip the byte comparison.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t LengthAt(const unsigned char* record) {
    uint32_t length;
    std::memcpy(&length, record + 1, sizeof length);
    return length;
}

}  // namespace

size_t PathMarks::Table::Find(std::string_view key, uint32_t hash) const {
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots[i];
        // An empty slot ends the probe: the key is absent, and this is the slot Insert fills.
        if (s.at == 0) return i;
        if (s.hash != hash) continue;
        const unsigned char* record = bytes.data() + (s.at - 1);
        if (LengthAt(record) == key.size() &&
            std::memcmp(record + kHeader, key.data(), key.size()) == 0)
            return i;
    }
}

void PathMarks::Table::Grow() {
    // Starts at 64 slots and doubles, so the size stays a power of two and `mask` works.
    std::vector<Slot> old(slots.empty() ? 64 : slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
        if (s.at == 0) continue;
        size_t i = s.hash & mask;
        while (slots[i].at) i = (i + 1) & mask;
        slots[i] = s;
    }
}

uint32_t PathMarks::Table::Insert(std::string_view key) {
    const uint32_t hash = HashOf(key);
    // Grows before Find so the returned slot index stays valid. With 64 slots, the 49th key gives
    // 196 > 192 and grows to 128.
    if (4 * (count + 1) > 3 * slots.size()) Grow();
    const size_t i = Find(key, hash);
    if (slots[i].at) return slots[i].at - 1;

    const size_t at = bytes.size();
    // Offsets are 32 bits: 4 GiB of paths in one run is past what memory holds anyway.
    if (at + kHeader + key.size() >= std::numeric_limits<uint32_t>::max()) ExitOnFatal();
    const auto length = static_cast<uint32_t>(key.size());
    bytes.resize(at + kHeader + key.size());
    unsigned char* record = bytes.data() + at;
    record[0] = 0;
    std::memcpy(record + 1, &length, sizeof length);
    if (!key.empty()) std::memcpy(record + kHeader, key.data(), key.size());
    // The offset is stored plus one so a record at offset 0 is not mistaken for an empty slot.
    slots[i] = Slot{hash, static_cast<uint32_t>(at + 1)};
    ++count;
    return static_cast<uint32_t>(at);
}

unsigned char& PathMarks::Note(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
    // The folder keeps its trailing '/': "a/b.txt" gives folder "a/" and name "b.txt". A path
    // without '/' gets the empty folder.
    const uint32_t folder = folders_.Insert(path.substr(0, cut));
    key_.assign(reinterpret_cast<const char*>(&folder), sizeof folder);
    key_.append(path.substr(cut));
    // The reference points into `bytes`, which a later Insert may reallocate.
    return files_.bytes[files_.Insert(key_)];
}

void PathMarks::Clear() {
    // Assigning new tables drops the vectors' capacity too, which clear() would keep.
    folders_ = Table();
    files_ = Table();
    key_ = std::string();
}
