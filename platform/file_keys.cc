#include "platform/file_keys.h"

#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_path.h"

namespace os {

namespace {

const std::string kNone;

// The name after the last separator.
std::string_view NamePart(std::string_view path) {
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

bool IsDotName(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// The offset just past the last ".." part of the path; 0 without one.
size_t PastLastDotDot(std::string_view path) {
    size_t past = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (path.substr(start, end - start) == "..") past = end;
        start = end + 1;
    }
    return past;
}

}  // namespace

const std::string& FileKeys::ResolvedFolder(FileSystem& fs, std::string_view folder) {
    auto at = folders_.find(std::string(folder));
    if (at != folders_.end()) return at->second;
    std::string resolved = fs.RealPath(folder.empty() ? std::string_view(".") : folder);
    // A folder that does not exist yet may be made later in the run: it is asked again.
    if (resolved.empty()) return kNone;
    // A folder mounted at two places is one folder.
    FileInfo info;
    if (fs.Stat(resolved, info)) UseFirstName(fs, info, resolved);
    return folders_.emplace(std::string(folder), std::move(resolved)).first->second;
}

void FileKeys::UseFirstName(FileSystem& fs, const FileInfo& info, std::string& key) {
    const std::pair<std::uint64_t, std::uint64_t> id{info.device, info.inode};
    auto [at, added] = seen_.try_emplace(id, key);
    if (added || at->second == key) return;
    FileInfo first;
    if (fs.Stat(at->second, first) && first.device == info.device && first.inode == info.inode)
        key = at->second;
    else
        at->second = key;
}

std::string FileKeys::Key(FileSystem& fs, std::string_view path) {
    const std::string_view name = NamePart(path);
    std::string key;
    if (IsDotName(name)) {
        key = fs.RealPath(path);
    } else {
        const std::string& folder = ResolvedFolder(fs, DirectoryPart(path));
        if (!folder.empty()) key = JoinPath(folder, name);
    }
    if (key.empty()) return LexicalAbsolute(path, GetCwd());

    FileInfo info;
    if (!fs.LinkStat(key, info)) return key;
    if (info.isLink) {
        std::string target = fs.RealPath(key);
        if (target.empty() || !fs.Stat(target, info)) return key;  // a link to nothing yet
        key = std::move(target);
    }
    // Another name of a file seen before (a hard link, a bind mount): the key it had.
    UseFirstName(fs, info, key);
    return key;
}

void FileKeys::Clear() {
    folders_.clear();
    seen_.clear();
}

std::string SystemAbsolutePath(FileSystem& fs, std::string_view path) {
    // As AbsolutePath: only a path that begins with a separator needs no current folder.
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    const std::string cwd = rooted ? std::string() : GetCwd();
    if (!rooted && cwd.empty()) return std::string(path);
    const size_t past = PastLastDotDot(path);
    if (past == 0) return LexicalAbsolute(path, cwd);
    const std::string_view head = path.substr(0, past);
    const std::string_view rest = path.substr(past);
    const std::string resolved = fs.RealPath(head);
    // No folder to go up from (a file, a name not there yet): the name before goes.
    if (resolved.empty()) return LexicalAbsolute(path, cwd);
    const std::string lexical = LexicalAbsolute(head, cwd);
    const std::string& folder = fs.RealPath(lexical) == resolved ? lexical : resolved;
    return LexicalAbsolute(std::string(folder) + std::string(rest), {});
}

std::string DotDotPath(FileSystem& fs, std::string_view path) {
    std::string folded = LexicalNormal(path);
    if (folded == path) return folded;
    std::string system = SystemAbsolutePath(fs, path);
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    return system == LexicalAbsolute(folded, rooted ? std::string() : GetCwd()) ? folded : system;
}

}  // namespace os
