#pragma once
// The recent-file list of the File menus. Qt-free.

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class RecentFileList {
public:
    RecentFileList(int size, int maxDisplay) : size_(size), maxDisplay_(maxDisplay) {}

    /// Puts the path on top; an equal entry further down moves up, the last
    /// entry falls off when the list is full.
    void Add(const std::string& path);
    void Remove(int index);
    int Size() const { return size_; }
    /// Entry i (0 = most recent); "" past the end.
    const std::string& At(int index) const;
    int Count() const { return static_cast<int>(entries_.size()); }

    /// Menu text of entry i: its file name when it lies in `currentDir`, else
    /// the path, shortened to the display length by replacing folders after
    /// the root with "..." ("/home/.../src/a.dsm").
    std::string DisplayName(int index, std::string_view currentDir) const;

private:
    int size_;
    int maxDisplay_;
    std::vector<std::string> entries_;
};

/// The shortening rule of DisplayName on its own.
std::string AbbreviatePath(std::string_view path, size_t maxChars);

}  // namespace ui
