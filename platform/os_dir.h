#pragma once
// Directories: listings in a fixed order, the current directory, identities
// for loop-free walks. Paths are passed through NativePath.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace os {

struct DirEntry {
    std::string name;
    bool isDir = false;    // follows symlinks: a link to a directory is a directory
    bool special = false;  // a FIFO, a socket or a device, as os::SpecialFile tells
};

/// Entries of a directory, sorted by ASCII-case-folded name, ties by bytes.
/// Dot entries are listed, "." and ".." never. False when it cannot be opened.
bool ListDirectory(std::string_view path, std::vector<DirEntry>& out);

/// Names only, in the same order as ListDirectory.
bool ListNames(std::string_view path, std::vector<std::string>& out);

/// Device and inode of a directory (symlinks followed).
struct DirId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const DirId&) const = default;
};
bool GetDirId(std::string_view path, DirId& id);

/// The current directory as the system reports it; "" when it cannot be read.
std::string GetCwd();

/// Changes the current directory; true on success.
bool SetCwd(std::string_view path);

}  // namespace os
