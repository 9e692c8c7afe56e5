/*
 * Wraps POSIX file calls on native paths: status through stat or lstat into FileInfo, making and
 * removing directories and files, renames, file times and the canonical path. Special files (FIFO,
 * socket, device) map to error numbers of its own, which ErrorText can explain. It also trims line
 * ends and byte-order marks from text, and makes hidden temporary files beside a target, whose
 * names IsTempName recognizes. Nearly every call converts its path with NativePath and treats an
 * empty native path as failure.
 */
#include "platform/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/os_path.h"

namespace os {

namespace {

// Far past every errno the system gives.
constexpr int kSpecialFileErrors = 0x5600;

}  // namespace

int SpecialFileError(SpecialFile kind) {
    // Adds the enum's value to the base: kFifo gives base+1, kSocket base+2, kDevice base+3.
    return kind == SpecialFile::kNone ? 0 : kSpecialFileErrors + static_cast<int>(kind);
}

SpecialFile SpecialFileOfError(int error) {
    // Subtracts the base and matches what remains against the enum values; an ordinary errno gives
    // a negative difference and falls to kNone, and so does the base itself.
    switch (error - kSpecialFileErrors) {
    case static_cast<int>(SpecialFile::kFifo): return SpecialFile::kFifo;
    case static_cast<int>(SpecialFile::kSocket): return SpecialFile::kSocket;
    case static_cast<int>(SpecialFile::kDevice): return SpecialFile::kDevice;
    default: return SpecialFile::kNone;
    }
}

const char* SpecialFileName(SpecialFile kind) {
    switch (kind) {
    case SpecialFile::kNone: break;
    case SpecialFile::kFifo: return "a FIFO";
    case SpecialFile::kSocket: return "a socket";
    case SpecialFile::kDevice: return "a device";
    }
    return "";
}

const char* ErrorText(int error) {
    switch (SpecialFileOfError(error)) {
    case SpecialFile::kNone: break;
    case SpecialFile::kFifo: return "it is a FIFO, not a file";
    case SpecialFile::kSocket: return "it is a socket, not a file";
    case SpecialFile::kDevice: return "it is a device, not a file";
    }
    // Every other number takes strerror's text, with 0 read as EIO.
    return std::strerror(error ? error : EIO);
}

SpecialFile SpecialFileOf(unsigned mode) {
    if (S_ISFIFO(mode)) return SpecialFile::kFifo;
    if (S_ISSOCK(mode)) return SpecialFile::kSocket;
    // Character and block devices both count as kDevice; regular files, directories and links give
    // kNone.
    if (S_ISCHR(mode) || S_ISBLK(mode)) return SpecialFile::kDevice;
    return SpecialFile::kNone;
}

namespace {

// Takes the stat function as a parameter, so that Stat (::stat, which follows links) and LinkStat
// (::lstat, which reports the link itself) share one filler; isLink can only come out true through
// lstat.
bool StatWith(int (*stat)(const char*, struct stat*), std::string_view path, FileInfo& info) {
    std::string native = NativePath(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return false;
    info.isDir = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.isLink = S_ISLNK(st.st_mode);
    info.special = SpecialFileOf(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = st.st_mtim.tv_sec;
    info.mtimeNsec = st.st_mtim.tv_nsec;
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    info.links = static_cast<std::uint64_t>(st.st_nlink);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    info.permissions = st.st_mode & 07777;
    info.owner = {st.st_uid, st.st_gid};
    return true;
}

}  // namespace

bool Stat(std::string_view path, FileInfo& info) { return StatWith(::stat, path, info); }

bool LinkStat(std::string_view path, FileInfo& info) { return StatWith(::lstat, path, info); }

bool Exists(std::string_view path) {
    FileInfo info;
    return Stat(path, info);
}

bool IsDirectory(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isDir;
}

bool IsRegularFile(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isRegular;
}

bool IsWritableDirectory(std::string_view path) {
    std::string native = NativePath(path);
    // Creating a file in a directory needs both write and search permission on it, hence W_OK
    // together with X_OK.
    return IsDirectory(native) && ::access(native.c_str(), W_OK | X_OK) == 0;
}

bool MakeDir(std::string_view path) {
    std::string native = NativePath(path);
    return !native.empty() && ::mkdir(native.c_str(), 0777) == 0;
}

bool MakeDirs(std::string_view path) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    if (IsDirectory(native)) return true;
    // Makes each prefix that ends just before a '/'. Starting at index 1 skips a leading '/', so
    // "/x/y" tries "/x" and then "/x/y". EEXIST is passed over because parents may already exist.
    for (size_t i = 1; i < native.size(); ++i) {
        if (native[i] != '/') continue;
        std::string prefix = native.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    // The final check is needed because EEXIST also comes back when a non-directory file holds the
    // path.
    return IsDirectory(native);
}

bool RemoveDir(std::string_view path) {
    std::string native = NativePath(path);
    return !native.empty() && ::rmdir(native.c_str()) == 0;
}

bool Unlink(std::string_view path) {
    std::string native = NativePath(path);
    return !native.empty() && ::unlink(native.c_str()) == 0;
}

bool Rename(std::string_view from, std::string_view to) {
    std::string a = NativePath(from), b = NativePath(to);
    return !a.empty() && !b.empty() && ::rename(a.c_str(), b.c_str()) == 0;
}

bool SameFile(std::string_view a, std::string_view b) {
    std::string na = NativePath(a), nb = NativePath(b);
    struct stat sa, sb;
    if (na.empty() || nb.empty() || ::stat(na.c_str(), &sa) != 0 || ::stat(nb.c_str(), &sb) != 0)
        return false;
    // Equal device and inode mean one file, so two hard links compare equal; stat follows
    // symlinks, so a link and its target match as well.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string RealPath(std::string_view path) {
    std::string native = NativePath(path);
    if (native.empty()) return std::string();
    // With a null buffer, realpath allocates the result, which is copied and then freed.
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) {
    std::string native = NativePath(path);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(sec);
    // The access time and the modification time get the same value.
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(nsec);
    return !native.empty() && ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

void DropCrBeforeLf(std::string& text) {
    size_t w = 0;
    for (size_t r = 0; r < text.size(); ++r) {
        // Skips a CR only when an LF follows it, so "a\r\nb\r" becomes "a\nb\r". Writing through
        // index w, which never passes r, compacts the text in place.
        if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') continue;
        text[w++] = text[r];
    }
    text.resize(w);
}

size_t ByteOrderMarkLength(std::string_view text) {
    // substr clamps its length, so a text shorter than three bytes simply fails the comparison.
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

void DropByteOrderMark(std::string& text) { text.erase(0, ByteOrderMarkLength(text)); }

bool DropLineEnd(std::string& line) {
    if (line.empty() || line.back() != '\n') return false;
    line.pop_back();
    // Only a CR directly before the removed LF goes: "x\r\n" and "x\n" both give "x", and a line
    // without a final LF stays untouched.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

namespace {

std::atomic<std::uint64_t> tempCounter{0};

constexpr std::string_view kTempMark = ".vexo-tmp-";
// Room for the mark, a pid and the suffix within a 255-byte name.
constexpr size_t kLongestTempStem = 200;

std::uint64_t ProcessId() {
    // The pid is asked once: the name only needs to differ, O_EXCL makes it safe.
    static const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
    return pid;
}

// Six name characters that differ between calls and between processes.
std::string TempSuffix() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Mixes the pid, the current nanoseconds and a per-call counter, so calls in one process
    // differ even within the same nanosecond, and processes differ by pid.
    std::uint64_t x = (ProcessId() << 40) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                      (tempCounter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    static constexpr char kChars[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s(6, '0');
    for (char& c : s) {
        // Each character advances a 64-bit linear congruential step and takes high bits modulo the
        // 62 characters of kChars, since sizeof also counts the terminating zero.
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        c = kChars[(x >> 33) % (sizeof kChars - 1)];
    }
    return s;
}

// The folder part of a native path, with its slash; "" for a bare name.
std::string_view FolderOf(std::string_view nativePath) {
    const size_t slash = nativePath.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : nativePath.substr(0, slash + 1);
}

// ".NAME.vexo-tmp-": what the temporary files of a target's writes begin with.
std::string TempStem(std::string_view nativePath) {
    const size_t slash = nativePath.rfind('/');
    std::string_view name =
        slash == std::string_view::npos ? nativePath : nativePath.substr(slash + 1);
    if (name.size() > kLongestTempStem) name = name.substr(0, kLongestTempStem);
    std::string stem = ".";
    stem += name;
    stem += kTempMark;
    return stem;
}

// Whether `rest` (what follows a temporary's mark) is "PID-XXXXXX".
bool IsTempRest(std::string_view rest) {
    const size_t dash = rest.find('-');
    // Needs at least one digit before the first dash and exactly six characters after it:
    // "123-abcDEF" passes, while "-abcdef" and "123-abc" fail.
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return false;
    for (size_t i = 0; i < dash; ++i)
        if (rest[i] < '0' || rest[i] > '9') return false;
    return true;
}

}  // namespace

bool IsTempName(std::string_view name) {
    // rfind takes the last mark, so a target name that itself contains the mark still parses by
    // its final occurrence; the leading '.' matches the one TempStem adds.
    const size_t at = name.rfind(kTempMark);
    return !name.empty() && name[0] == '.' && at != std::string_view::npos &&
           IsTempRest(name.substr(at + kTempMark.size()));
}

std::string TempPathBeside(std::string_view nativePath) {
    std::string path(FolderOf(nativePath));
    path += TempStem(nativePath);
    path += std::to_string(ProcessId());
    path += '-';
    path += TempSuffix();
    return path;
}

int CreateTempFdBeside(std::string_view nativePath, std::string& tempName, unsigned permissions) {
    // Tries a fresh name up to 100 times while names are taken (EEXIST); any other open error
    // returns -1 at once with errno as open left it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempPathBeside(nativePath);
        // Private from its first byte.
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The mode given to open is reduced by the umask, so fchmod sets the exact bits
            // afterwards. If fchmod fails, the file is closed and removed, and errno is restored
            // to fchmod's error because close and unlink may overwrite it.
            if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0) {
                const int failed = errno;
                ::close(fd);
                ::unlink(name.c_str());
                errno = failed;
                return -1;
            }
            tempName = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace os
