/*
 * Lists the entries of a directory, or of a whole tree, into a StrArray without changing the
 * current directory. ScanDirectory turns the given text into an absolute path with no trailing
 * '/', then hands it to a TreeWalk. The walk lists each directory through the given
 * os::FileSystem, adds its files first and then its sub-directories, and descends depth-first when
 * asked. It remembers every directory's device and inode pair, so a directory reached twice
 * through links is listed once. The four List helpers fix the flags, and both recursive ones
 * always ask for full paths.
 */
#include "foundation/dir_scan.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_keys.h"
#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_path.h"
#include "platform/run_names.h"

namespace {

// A bare drive "X:" names that drive's root.
std::string WithDriveRoot(const char* path) {
    // Null reads as empty, which makes ChangeDir fail and ScanDirectory add nothing; "C:" becomes
    // "C:\".
    std::string p(path ? path : "");
    if (!p.empty() && p.back() == ':') p.push_back('\\');
    return p;
}

std::string FullPath(const std::string& prefix, const std::string& name) {
    // The root prefix is not doubled: "/" and "etc" give "/etc", while "/usr" and "etc" give
    // "/usr/etc".
    return prefix == "/" ? "/" + name : prefix + "/" + name;
}

class TreeWalk {
public:
    TreeWalk(StrArray& result, bool fullPaths, bool directories, bool recursive, os::FileSystem& fs)
        : result_(result), fs_(fs), fullPaths_(fullPaths), directories_(directories),
          recursive_(recursive) {}

    void Scan(const std::string& absolute) {
        os::DirId id;
        // A directory whose id cannot be read, or whose id this walk has already seen, adds
        // nothing, which also ends any cycle of links.
        if (!fs_.GetDirId(absolute, id) || !visited_.insert({id.dev, id.ino}).second) return;
        std::vector<os::DirEntry> entries;
        if (!fs_.ListDirectory(absolute, entries)) return;
        if (!directories_) {
            // A run's journal and temporaries are its own, not the folder's files.
            for (const os::DirEntry& e : entries)
                if (!e.isDir && !os::IsRunsOwnName(e.name)) Add(absolute, e.name);
        }
        for (const os::DirEntry& e : entries) {
            if (!e.isDir) continue;
            if (directories_) Add(absolute, e.name);
            // Recursion always follows the full path, even when entries are added as bare names.
            if (recursive_) Scan(FullPath(absolute, e.name));
        }
    }

private:
    void Add(const std::string& prefix, const std::string& name) {
        result_.AppendText(fullPaths_ ? FullPath(prefix, name).c_str() : name.c_str());
    }

    StrArray& result_;
    os::FileSystem& fs_;
    bool fullPaths_, directories_, recursive_;
    std::set<std::pair<dev_t, ino_t>> visited_;  // each directory is walked once
};

}  // namespace

AString GetCurrentDir() {
    std::string cwd = os::GetCwd();
    while (cwd.size() > 1 && os::IsSeparator(cwd.back())) cwd.pop_back();
    return AString(cwd.c_str());
}

bool ChangeDir(const char* path) {
    std::string p = WithDriveRoot(path);
    return !p.empty() && os::SetCwd(p);
}

void ScanDirectory(const char* directory, StrArray& result, bool fullPaths, bool directories,
                   bool recursive, os::FileSystem& fs) {
    std::string dir = WithDriveRoot(directory);
    if (dir.empty()) return;
    std::string cwd = os::GetCwd();
    // An unreadable current directory ends the scan before any entry is added.
    if (cwd.empty()) return;
    // ".." as every directive takes it: where a link leads, else on the text.
    std::string absolute = os::SystemAbsolutePath(fs, dir);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    TreeWalk(result, fullPaths, directories, recursive, fs).Scan(absolute);
}

StrArray ListFiles(const char* directory, bool fullPaths, os::FileSystem& fs) {
    StrArray r;
    ScanDirectory(directory, r, fullPaths, false, false, fs);
    return r;
}

StrArray ListDirs(const char* directory, bool fullPaths, os::FileSystem& fs) {
    StrArray r;
    ScanDirectory(directory, r, fullPaths, true, false, fs);
    return r;
}

StrArray ListFilesRecursive(const char* directory, os::FileSystem& fs) {
    StrArray r;
    ScanDirectory(directory, r, true, false, true, fs);
    return r;
}

StrArray ListDirsRecursive(const char* directory, os::FileSystem& fs) {
    StrArray r;
    ScanDirectory(directory, r, true, true, true, fs);
    return r;
}
