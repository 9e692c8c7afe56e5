#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A set of paths with one byte each for the caller. A path is kept as its folder,
/// stored once for all its files, and its name, back to back in one block and found
/// through a table of offsets: a run of many thousands of files remembers them for
/// little more than their names.
class PathMarks {
public:
    /// The path's byte: 0 for a path noted now for the first time, otherwise what the
    /// caller left there. Valid until the next call.
    unsigned char& Note(std::string_view path);
    /// Forgets every path and gives back the memory.
    void Clear();
    size_t Count() const { return files_.count; }

private:
    /// Byte strings, each after a byte for the caller and its length, found by hash.
    struct Table {
        /// The offset of the key's record, added when absent.
        uint32_t Insert(std::string_view key);
        size_t Find(std::string_view key, uint32_t hash) const;
        void Grow();

        struct Slot {
            uint32_t hash;
            uint32_t at;  // the record's offset + 1; 0 for an empty slot
        };
        std::vector<unsigned char> bytes;
        std::vector<Slot> slots;  // a power of two, at most three quarters full
        size_t count = 0;
    };

    Table folders_;    // each path up to its last '/'
    Table files_;      // the folder's offset in folders_, then the name after the '/'
    std::string key_;  // a files_ key being built
};
