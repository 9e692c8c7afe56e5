#pragma once
// Files on the disk: status, creation and removal. Every path goes through
// NativePath. Reading and writing files goes through os::FileSystem.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

/// What a path names that is neither a regular file nor a folder. Reading one may wait
/// for ever (a FIFO without a writer) or never end (a device), and opening a FIFO to
/// write waits for a reader: no program takes one as an input, nor a FIFO or a socket
/// as an output.
enum class SpecialFile : unsigned char { kNone, kFifo, kSocket, kDevice };

/// Whose a file is (-1: not known), which a copy of it gets where the process may give it.
struct FileOwner {
    std::int64_t user = -1;
    std::int64_t group = -1;
};

struct FileInfo {
    bool isDir = false;
    bool isRegular = false;
    SpecialFile special = SpecialFile::kNone;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since the epoch
    std::int64_t mtimeNsec = 0;
    /// Which file it is: two paths with the same device and inode name one file.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;      // the names the file has (hard links)
    bool isLink = false;          // LinkStat only: the path itself is a symbolic link
    unsigned permissions = 0644;  // the permission bits (mode & 07777)
    FileOwner owner;
};

/// The kind of a file by the mode bits of its status (st_mode).
SpecialFile SpecialFileOf(unsigned mode);
/// The error number, of our own past the system's, with which an open refuses a
/// special file; 0 for kNone.
int SpecialFileError(SpecialFile kind);
/// The kind that an error number of SpecialFileError stands for; kNone for any other.
SpecialFile SpecialFileOfError(int error);
/// "a FIFO", "a socket", "a device"; "" for kNone.
const char* SpecialFileName(SpecialFile kind);
/// The reason that an error number gives in a message: "it is a FIFO, not a file" (or
/// a socket, a device) for one of SpecialFileError, else the system's text (an error of
/// 0 reads as EIO's).
const char* ErrorText(int error);

/// Status of the path (symlinks followed); false when it does not exist.
bool Stat(std::string_view path, FileInfo& info);
/// Status of the path itself: a symbolic link there is not followed.
bool LinkStat(std::string_view path, FileInfo& info);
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

/// Drops every CR that stands directly before an LF, in place.
void DropCrBeforeLf(std::string& text);

/// Removes a final LF and a CR directly before it; true when there was an LF.
bool DropLineEnd(std::string& line);

/// The length of the UTF-8 byte-order mark that begins the text: 3, or 0 without one.
/// Editors that save "UTF-8 with BOM" put one before the first line; a text reader skips
/// it, as it is no part of the text.
size_t ByteOrderMarkLength(std::string_view text);

/// Removes a UTF-8 byte-order mark from the start of the text, in place.
void DropByteOrderMark(std::string& text);

/// A name for a temporary file beside the native path, likely unused:
/// ".NAME.vexo-tmp-PID-XXXXXX", NAME the target's name (its first 200 bytes)
/// and PID this process.
std::string TempPathBeside(std::string_view nativePath);
/// Whether the file name (no folder) is one TempPathBeside gives.
bool IsTempName(std::string_view name);

/// Creates a new empty file with a unique name beside the native path (same
/// directory), open for reading and writing, with the permission bits
/// `permissions` from its first byte; `tempName` receives its name. -1 on failure.
int CreateTempFdBeside(std::string_view nativePath, std::string& tempName, unsigned permissions);

}  // namespace os
