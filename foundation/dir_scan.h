#pragma once
// Listings of a directory or a directory tree for the file and directory
// iterators. Entries come in ASCII-case-folded name order; a directory
// reached again through a symlink is not walked twice. The process's current
// directory is never changed by a scan.

#include "foundation/astring.h"
#include "foundation/strarray.h"

namespace os {
class FileSystem;
}

/// The current directory, without a trailing separator ("/" for the root);
/// "" when it cannot be read.
AString GetCurrentDir();

/// Makes the path the current directory; a bare drive "X:" means "X:\\".
bool ChangeDir(const char* path);

/// Appends the entries of `directory` to `result`: files (only when
/// `directories` is false) and then sub-directories (listed when
/// `directories` is true, scanned when `recursive` is true), as full paths
/// (the directory's absolute form, '/', the name) or bare names. A directory
/// that cannot be opened adds nothing. The directories are read from `fs`.
void ScanDirectory(const char* directory, StrArray& result, bool fullPaths, bool directories,
                   bool recursive, os::FileSystem& fs);

StrArray ListFiles(const char* directory, bool fullPaths, os::FileSystem& fs);
StrArray ListDirs(const char* directory, bool fullPaths, os::FileSystem& fs);
StrArray ListFilesRecursive(const char* directory, os::FileSystem& fs);
StrArray ListDirsRecursive(const char* directory, os::FileSystem& fs);
