#pragma once
// The settings file "Vexo.INI": where it lives and how one value is read, on the file
// system the caller names.

namespace os {
class FileSystem;
}

/// The settings directory, found once per call among the environment's
/// candidates; owned by the function, valid until the next call. Never null.
const char* FindSettingsDirectory(os::FileSystem& fs);

/// The value of `key` in the first section `section` of directory/file, as a
/// new heap string (free()); the caller's `defaultValue` pointer itself when
/// an argument is null or empty, the file cannot be opened (reported), or the
/// key is not found.
char* ReadSettingsValue(const char* directory, const char* fileName, const char* section,
                        const char* key, const char* defaultValue, os::FileSystem& fs);
