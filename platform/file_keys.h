#pragma once
// Which file a path names, for telling whether two paths name one file: by what
// the system opens, not by how the paths are spelled.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace os {

class FileSystem;
struct FileInfo;

/// Keys of files: two paths get one key when they lead to one file, through a
/// symbolic link to it or to a folder on their way, a ".." after such a link,
/// another hard link of it, or a bind mount of it or of a folder on the way. A key is
/// the file's resolved absolute path, the first one seen of the file (by device and
/// inode); a file that does not exist yet gets its resolved folder, the first one
/// seen of that folder, and its name. Each folder is resolved once: a set of keys
/// lives for one run, as links changed meanwhile are not seen.
class FileKeys {
public:
    /// The key of the file at `path` (a stored text) on `fs`.
    std::string Key(FileSystem& fs, std::string_view path);
    /// Forgets the folders resolved and the files seen.
    void Clear();

private:
    /// The folder resolved, or empty when it does not exist.
    const std::string& ResolvedFolder(FileSystem& fs, std::string_view folder);

    /// `key` made the first key given to the file or folder, by device and inode,
    /// unless that name has become another one since (renamed over).
    void UseFirstName(FileSystem& fs, const FileInfo& info, std::string& key);

    struct IdHash {
        size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const {
            return std::hash<std::uint64_t>()(id.second * 31 + id.first);
        }
    };
    std::unordered_map<std::string, std::string> folders_;
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::string, IdHash> seen_;
};

/// The absolute form of `path` with "." dropped and each ".." taken as the system
/// takes it: in the folder that the part before it leads to through its links. The
/// part before the last ".." is spelled as resolved only when it leads elsewhere
/// than its lexical form. Where that part is no folder (a file, a name not there
/// yet), the name before the ".." simply goes, as on the text.
std::string SystemAbsolutePath(FileSystem& fs, std::string_view path);

/// `path` with its "." and ".." taken as SystemAbsolutePath takes them, spelled as
/// given (relative stays relative) unless a link makes the system's answer another
/// one; a path without "." or ".." is returned as it is.
std::string DotDotPath(FileSystem& fs, std::string_view path);

}  // namespace os
