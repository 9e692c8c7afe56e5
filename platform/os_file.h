#pragma once
// Files: opening, status, creation and removal, whole-file and line reads.
// Every path goes through NativePath. Streams are binary on Linux; the
// text-mode readers below drop a CR that stands directly before LF, as
// Windows text mode did.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace os {

/// fopen of the path exactly as spelled. A 't' or 'b' in the mode is ignored
/// (the stream is binary); text reads go through ReadTextLine/ReadTextFile.
std::FILE* OpenFile(std::string_view path, const char* mode);

/// As OpenFile, but for an input named in a stored text: a read mode ("r",
/// "rb") falls back to ResolveCase when the path does not exist as spelled.
std::FILE* OpenInput(std::string_view path, const char* mode);

struct FileInfo {
    bool isDir = false;
    bool isRegular = false;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since the epoch
    std::int64_t mtimeNsec = 0;
};

/// Status of the path (symlinks followed); false when it does not exist.
bool Stat(std::string_view path, FileInfo& info);
bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);
/// True when the path is a directory in which this process may create files.
bool IsWritableDirectory(std::string_view path);

/// Creates one directory (mode 0777 before umask); false when it exists or fails.
bool MakeDir(std::string_view path);
/// Creates the directory and missing parents; true when it is a directory afterwards.
bool MakeDirs(std::string_view path);
bool RemoveDir(std::string_view path);
bool Unlink(std::string_view path);
/// Renames, replacing an existing target.
bool Rename(std::string_view from, std::string_view to);

/// True when both paths exist and name the same file (device and inode).
bool SameFile(std::string_view a, std::string_view b);

/// The canonical path (symlinks resolved); "" when it does not exist.
std::string RealPath(std::string_view path);

/// Sets the modification and access times (seconds, nanoseconds).
bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec);

/// Whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::string& out);
/// Whole file in text mode (every CR LF read as LF); case fallback as OpenInput.
bool ReadTextFile(std::string_view path, std::string& out);

/// Drops every CR that stands directly before an LF, in place.
void DropCrBeforeLf(std::string& text);

/// Reads one whole line of any length in text mode: the LF and a CR before it
/// are removed. `sawNewline` tells whether the line ended with an LF. False
/// at end of file when nothing was read.
bool ReadTextLine(std::FILE* f, std::string& line, bool* sawNewline = nullptr);

/// Removes a final LF and a CR directly before it; true when there was an LF.
bool DropLineEnd(std::string& line);

/// Reads one whole line with its line end kept, as bytes. False at end of file.
bool ReadRawLine(std::FILE* f, std::string& line);

/// Creates a new empty file with a unique name beside `path` (same directory)
/// and opens it "wb+"; `tempName` receives its name. When `path` exists the
/// new file gets its permissions, so it can be renamed over it; otherwise those
/// of any new file (0666 less the umask). Null on failure.
std::FILE* CreateTempBeside(std::string_view path, std::string& tempName);

/// A name for a temporary file beside the native path, likely unused.
std::string TempPathBeside(std::string_view nativePath);

/// As CreateTempBeside for a native path, as a descriptor open for reading and
/// writing with the permissions of any new file; -1 on failure.
int CreateTempFdBeside(std::string_view nativePath, std::string& tempName);

/// An anonymous temporary file, removed when closed.
std::FILE* OpenTempFile();

}  // namespace os
