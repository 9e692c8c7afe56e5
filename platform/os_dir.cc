/*
 * Lists directories through opendir and readdir, drops the "." and ".." entries, and sorts what is
 * left with CompareFolded, so the order does not depend on the order the file system returns. It
 * also reads a directory's device and inode, and gets or changes the current directory. Each path
 * first goes through NativePath; an empty native path means the current directory when listing,
 * but failure for SetCwd.
 */
#include "platform/os_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/os_path.h"

namespace os {

bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) {
    out.clear();
    std::string native = NativePath(path);
    if (native.empty()) native = ".";
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return false;
    // fstatat against the open directory's descriptor stats each entry without joining folder and
    // name into a path; flags 0 follows symlinks, so a link to a directory lists as a directory.
    int fd = ::dirfd(dir);
    while (struct dirent* ent = ::readdir(dir)) {
        std::string_view name(ent->d_name);
        if (name == "." || name == "..") continue;
        DirEntry e;
        e.name.assign(name);
        struct stat st;
        // An entry that cannot be stat'ed, for example one removed in the meantime, is still
        // listed, with isDir and special false.
        if (::fstatat(fd, ent->d_name, &st, 0) == 0) {
            e.isDir = S_ISDIR(st.st_mode);
            e.special = !e.isDir && !S_ISREG(st.st_mode);
        }
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    // Sorts by folded name, so "b" lands between "A" and "C" whatever order readdir gave.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        return CompareFolded(a.name, b.name) < 0;
    });
    return true;
}

bool ListNames(std::string_view path, std::vector<std::string>& out) {
    out.clear();
    std::string native = NativePath(path);
    if (native.empty()) native = ".";
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return false;
    while (struct dirent* ent = ::readdir(dir)) {
        std::string_view name(ent->d_name);
        if (name == "." || name == "..") continue;
        out.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return CompareFolded(a, b) < 0; });
    return true;
}

bool GetDirId(std::string_view path, DirId& id) {
    struct stat st;
    // stat follows symlinks, so a link to a directory yields its target's identity; for anything
    // that is not a directory, id is left untouched.
    if (::stat(NativePath(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return true;
}

std::string GetCwd() {
    std::string buf(512, '\0');
    for (;;) {
        // Doubles the buffer for as long as getcwd reports ERANGE (512, 1024, 2048 and so on); any
        // other error gives "".
        if (::getcwd(buf.data(), buf.size())) {
            // getcwd writes a zero-terminated string, and trimming to its length drops the unused
            // zero bytes of the buffer.
            buf.resize(std::char_traits<char>::length(buf.data()));
            return buf;
        }
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

bool SetCwd(std::string_view path) {
    std::string native = NativePath(path);
    return !native.empty() && ::chdir(native.c_str()) == 0;
}

}  // namespace os
