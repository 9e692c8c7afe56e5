#pragma once
// Private-profile (INI) files with the semantics of the Windows profile
// functions: sections and keys match ignoring ASCII case, blanks around keys
// and values are trimmed, one pair of matching quotes around a value is
// stripped, and writes change the file in place, keeping every other line,
// comment and the file's line-end style. Qt-free.

#include <optional>
#include <string>
#include <string_view>

namespace os {
class FileSystem;
}

namespace ui {

// Each reads and writes the file through `fs`.

/// The value of `key` in the first section named `section`, whole; nothing
/// when the file, the section or the key is missing.
std::optional<std::string> FindPrivateProfileString(os::FileSystem& fs, std::string_view section,
                                                    std::string_view key, const std::string& path);

/// The value as FindPrivateProfileString finds it, else the default.
std::string GetPrivateProfileString(os::FileSystem& fs, std::string_view section,
                                    std::string_view key, std::string_view defaultValue,
                                    const std::string& path);

/// Sets `key` to `value` in `section`, creating the file, the section and the
/// key as needed. A null value removes the key; a null key removes the whole
/// section. New files use CR LF. False when the file cannot be written.
bool WritePrivateProfileString(os::FileSystem& fs, std::string_view section, const char* key,
                               const char* value, const std::string& path);

}  // namespace ui
