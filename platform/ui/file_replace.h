#pragma once
// Replacing a file's content without ever leaving half a file. Qt-free.

#include <string>
#include <string_view>

namespace ui {

/// Writes the bytes beside the file and renames them over it; errno tells
/// why when it returns false.
bool ReplaceFileBytes(const std::string& path, std::string_view bytes);

}  // namespace ui
