#pragma once
// The settings file "Vexo.INI": where it lives and how one value is read, on the file
// system the caller names.

#include <string>
#include <vector>

namespace os {
class FileSystem;
}

/// The settings directory, found once per call among the environment's
/// candidates; owned by the function, valid until the next call. Never null.
const char* FindSettingsDirectory(os::FileSystem& fs);

/// The value of `key` in the first section `section` of directory/file, as a
/// new heap string (free()), read as the workbench reads it: without the blanks
/// around it, nor a pair of quotes around it; the caller's `defaultValue` pointer itself when
/// an argument is null or empty, the file cannot be opened (reported), or the
/// key is not found. `line`, when given, receives the file line of the value
/// found, or 0.
char* ReadSettingsValue(const char* directory, const char* fileName, const char* section,
                        const char* key, const char* defaultValue, os::FileSystem& fs,
                        int* line = nullptr);

/// A line of a section that the reader can take no value from.
struct SettingsLineFault {
    int line = 0;      // 1-based
    std::string text;  // as it stands, without its line end
};

/// The lines of the first section `section` of directory/file that are neither
/// blank, nor a comment (';' or '#' first), nor "key=value" with a key. Empty
/// when the file cannot be opened (not reported) or has no such section.
std::vector<SettingsLineFault> FindSettingsLineFaults(const char* directory, const char* fileName,
                                                      const char* section, os::FileSystem& fs);
