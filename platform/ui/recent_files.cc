/*
 * Keeps the most recently used paths, newest first and at most size_ of them, and turns each path
 * into menu text. The text is the bare file name when the file lies in the current directory;
 * otherwise AbbreviatePath shortens the path to maxDisplay_ characters.
 */
#include "platform/ui/recent_files.h"

#include <algorithm>

#include "platform/os_path.h"

namespace ui {

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    // Paths compare byte for byte, so two spellings of the same file are two entries.
    auto it = std::find(entries_.begin(), entries_.end(), path);
    if (it != entries_.end()) entries_.erase(it);
    entries_.insert(entries_.begin(), path);
    // Trimming after the insert drops the oldest entry: with size 4 and four entries, adding a
    // fifth keeps the new path and the three newest before it.
    if (static_cast<int>(entries_.size()) > size_) entries_.resize(static_cast<size_t>(size_));
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

const std::string& RecentFileList::At(int index) const {
    // The static empty string gives a reference that stays valid for an index out of range.
    static const std::string empty;
    return (index >= 0 && index < Count()) ? entries_[static_cast<size_t>(index)] : empty;
}

std::string RecentFileList::DisplayName(int index, std::string_view currentDir) const {
    std::string_view path = At(index);
    size_t sep = path.find_last_of("/\\");
    if (sep != std::string_view::npos && !currentDir.empty()) {
        std::string_view dir = path.substr(0, sep);
        // Trailing separators of currentDir are dropped, except a lone one, so "/home/u/" matches
        // files directly in /home/u.
        while (currentDir.size() > 1 && os::IsSeparator(currentDir.back()))
            currentDir.remove_suffix(1);
        if (dir == currentDir) path = path.substr(sep + 1);
    }
    return AbbreviatePath(path, static_cast<size_t>(maxDisplay_));
}

std::string AbbreviatePath(std::string_view path, size_t maxChars) {
    if (path.size() <= maxChars) return std::string(path);
    size_t nameAt = path.find_last_of("/\\");
    std::string_view name = nameAt == std::string_view::npos ? path : path.substr(nameAt + 1);
    // When the name alone reaches the limit, or there is no folder, only the name is returned,
    // even if it is longer than maxChars.
    if (name.size() >= maxChars || nameAt == std::string_view::npos) return std::string(name);
    // The root: a drive and separator, or a leading separator.
    size_t rootLen = 0;
    if (os::HasDrivePrefix(path)) rootLen = 2;
    if (rootLen < path.size() && os::IsSeparator(path[rootLen])) ++rootLen;
    std::string_view root = path.substr(0, rootLen);
    // Keep as many trailing components as fit after root + "...".
    size_t keepFrom = nameAt;  // the separator before the name
    for (;;) {
        size_t prev =
            keepFrom == 0 ? std::string_view::npos : path.find_last_of("/\\", keepFrom - 1);
        if (prev == std::string_view::npos || prev < rootLen) break;
        // For "/home/u/src/a.dsm" (17 characters) with maxChars 16: keeping "/src" gives 1+3+10=14
        // and "/u" gives 1+3+12=16, so both fit; the separator before "home" sits in the root, so
        // the result is "/.../u/src/a.dsm".
        if (root.size() + 3 + (path.size() - prev) > maxChars) break;
        keepFrom = prev;
    }
    return std::string(root) + "..." + std::string(path.substr(keepFrom));
}

}  // namespace ui
