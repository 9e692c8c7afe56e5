#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/os_memory.h"
#include "platform/os_path.h"

namespace os {

bool InputStream::ReadTextLine(std::string& line, bool* sawNewline) {
    bool got = ReadRawLine(line);
    if (!pastFirstLine_) {
        pastFirstLine_ = true;
        DropByteOrderMark(line);
    }
    bool nl = DropLineEnd(line);
    if (sawNewline) *sawNewline = nl;
    return got;
}

FsResult FsResult::Failure(int error) {
    FsResult result;
    result.kind_ = error == ENOENT || error == ENOTDIR ? Kind::kNotFound : Kind::kOther;
    result.error_ = error;
    return result;
}

FsResult FsResult::FromErrno() { return Failure(errno); }

namespace {

// The error of a path that is there but is no regular file: a folder, a special file, or `other`.
int NoFileError(const FileInfo& info, int other) {
    if (info.isDir) return EISDIR;
    const int special = SpecialFileError(info.special);
    return special ? special : other;
}

}  // namespace

bool FileSystem::Exists(std::string_view path) {
    FileInfo info;
    return Stat(path, info).Ok();
}

bool FileSystem::IsDirectory(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isDir;
}

bool FileSystem::IsRegularFile(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isRegular;
}

SpecialFile FileSystem::SpecialInput(std::string_view path) {
    FileInfo info;
    if (Stat(path, info)) return info.special;
    const std::string resolved = ResolveCase(path);
    return resolved != NativePath(path) && Stat(resolved, info) ? info.special : SpecialFile::kNone;
}

std::unique_ptr<InputStream> FileSystem::TryOpenRead(std::string_view path, FsResult& result) {
    std::unique_ptr<InputStream> in = OpenRead(path);
    result = FsResult();
    if (in) return in;
    FileInfo info;
    result = Stat(path, info);
    if (result) result = FsResult::Failure(NoFileError(info, EACCES));
    return in;
}

std::unique_ptr<InputStream> FileSystem::OpenInput(std::string_view path) {
    std::unique_ptr<InputStream> in = OpenRead(path);
    if (in || Exists(path)) return in;
    std::string resolved = ResolveCase(path);
    if (resolved == NativePath(path)) return nullptr;
    return OpenRead(resolved);
}

FsResult FileSystem::ReadInputFile(std::string_view path, std::string& out) {
    out.clear();
    std::string resolved = Exists(path) ? std::string(path) : ResolveCase(path);
    FileInfo info;
    const FsResult found = Stat(resolved, info);
    if (!found) return found;
    // A directory or a device is no input document.
    if (!info.isRegular) return FsResult::Failure(NoFileError(info, EINVAL));
    return ReadFile(resolved, out);
}

template <class Read>
FsResult FileSystem::ReadWithCaseFallback(std::string_view path, Read&& read) {
    FsResult result = read(path);
    if (!result && !Exists(path)) {
        std::string resolved = ResolveCase(path);
        if (resolved != NativePath(path)) result = read(resolved);
    }
    return result;
}

FsResult FileSystem::ReadAnyCase(std::string_view path, std::string& out) {
    return ReadWithCaseFallback(path, [&](std::string_view p) { return ReadFile(p, out); });
}

FsResult FileSystem::ReadAnyCasePieces(std::string_view path, PieceSink& sink) {
    return ReadWithCaseFallback(path, [&](std::string_view p) { return ReadFilePieces(p, sink); });
}

void PageText::Assign(std::string_view text) {
    Clear();
    heap_.assign(text);
}

namespace {

// Whole huge pages, the last one too: a tail of small pages costs a fault every 4 KiB.
size_t PageTextBytes(size_t room) { return WholeHugePages(room + 1); }

}  // namespace

void PageText::Clear() {
    if (pages_) UnmapPages(pages_, PageTextBytes(room_));
    pages_ = nullptr;
    room_ = 0;
    size_ = 0;
    heap_.clear();
}

void PageText::Expect(size_t length) {
    Clear();
    if (length >= kLarge) pages_ = static_cast<char*>(MapPages(PageTextBytes(length), true));
    if (pages_) {
        room_ = length;
        return;
    }
    heap_.reserve(length);
}

void PageText::Take(std::string_view piece) {
    if (pages_ && piece.size() > room_ - size_) {
        // The file grew while it was read: the heap holds the rest.
        std::string held(pages_, size_);
        Clear();
        heap_ = std::move(held);
    }
    if (!pages_) {
        heap_.append(piece);
        return;
    }
    std::memcpy(pages_ + size_, piece.data(), piece.size());
    size_ += piece.size();
}

FsResult FileSystem::ReadTextFile(std::string_view path, std::string& out) {
    FsResult result = ReadAnyCase(path, out);
    if (result) {
        DropCrBeforeLf(out);
        DropByteOrderMark(out);
    }
    return result;
}

FsResult FileSystem::AppendFile(std::string_view path, std::string_view bytes) {
    std::unique_ptr<OutputStream> out = OpenWrite(path, true);
    if (!out) return FsResult::FromErrno();
    const bool written = out->Write(bytes.data(), bytes.size());
    const FsResult result = written ? FsResult() : FsResult::FromErrno();
    if (!out->Close() && result) return FsResult::FromErrno();
    return result;
}

FsResult FileSystem::ReadFilePieces(std::string_view path, PieceSink& sink) {
    std::string bytes;
    const FsResult read = ReadFile(path, bytes);
    if (!read) return read;
    sink.Expect(bytes.size());
    if (!bytes.empty()) sink.Take(bytes);
    return {};
}

FsResult FileSystem::ReadPlainFile(std::string_view path, std::string& out) {
    out.clear();
    FileInfo info;
    if (const FsResult there = LinkStat(path, info); !there) return there;
    if (info.isLink) return FsResult::Failure(ELOOP);
    return ReadFile(path, out);
}

FsResult FileSystem::PutBackPlain(std::string_view path, std::string_view bytes) {
    FileInfo info;
    if (const FsResult there = LinkStat(path, info); !there) return there;
    if (info.isLink) return FsResult::Failure(ELOOP);
    return PutBack(path, bytes);
}

FsResult FileSystem::CopyFile(std::string_view from, std::string_view to, ReadOnlyTarget readOnly) {
    std::string bytes;
    const FsResult read = ReadFile(from, bytes);
    if (!read) return read;
    // Writing a file onto itself would only risk it.
    if (SameFile(from, to)) return {};
    return WriteFile(to, bytes, readOnly);
}

namespace {

// The error with which an open refuses the file of this status; 0 when it may be opened.
int RefusalOf(const struct stat& st, bool devices) {
    const SpecialFile kind = SpecialFileOf(st.st_mode);
    if (kind == SpecialFile::kNone || (devices && kind == SpecialFile::kDevice)) return 0;
    return SpecialFileError(kind);
}

// Every open of a file that may exist: a FIFO, a socket and, unless `devices`, a device
// are refused before anything can wait on them. The status is asked first, and the open
// does not block should a FIFO take the file's place in between. -1 with errno on failure.
int OpenFileOnly(const std::string& native, int flags, mode_t mode, bool devices) {
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) {
        if (const int refused = RefusalOf(st, devices)) {
            errno = refused;
            return -1;
        }
    }
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // A FIFO without a reader refuses a write open so, and a socket every open.
        const int error = errno;
        const int refused =
            error == ENXIO && ::stat(native.c_str(), &st) == 0 ? RefusalOf(st, devices) : 0;
        errno = refused ? refused : error;
        return -1;
    }
    const int error = ::fstat(fd, &st) == 0 ? RefusalOf(st, devices) : errno;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // A device is read and written as usual, waiting when it must.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The native path opened for reading as bytes; the disk's own, so no FILE* leaves it.
std::FILE* OpenFileForRead(std::string_view path) {
    const std::string native = NativePath(path);
    if (native.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = OpenFileOnly(native, O_RDONLY, 0, false);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

constexpr size_t kReadSlack = 16;

FsResult ReadPieces(std::string_view path, PieceSink& sink) {
    if (NativePath(path).empty()) return FsResult::Failure(ENOENT);
    std::FILE* f = OpenFileForRead(path);
    if (!f) return FsResult::FromErrno();
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        sink.Expect(static_cast<size_t>(st.st_size));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) sink.Take({buf, n});
    const FsResult result = std::ferror(f) ? FsResult::Failure(errno ? errno : EIO) : FsResult();
    std::fclose(f);
    return result;
}

class StringSink : public PieceSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    // A little room past the end: a parser's terminator then needs no second copy.
    void Expect(size_t length) override { out_.reserve(length + kReadSlack); }
    void Take(std::string_view piece) override { out_.append(piece); }

private:
    std::string& out_;
};

FsResult ReadWholeFile(std::string_view path, std::string& out) {
    out.clear();
    StringSink sink(out);
    const FsResult result = ReadPieces(path, sink);
    if (!result) out.clear();
    return result;
}

class DiskInputStream : public InputStream {
public:
    explicit DiskInputStream(std::FILE* f) : f_(f) {}
    ~DiskInputStream() override {
        std::fclose(f_);
        std::free(buffer_);
    }
    // A whole line at a time out of the stream's buffer, NUL bytes included.
    bool ReadRawLine(std::string& line) override {
        const ssize_t n = ::getdelim(&buffer_, &capacity_, '\n', f_);
        if (n <= 0) {
            line.clear();
            return false;
        }
        line.assign(buffer_, static_cast<size_t>(n));
        return true;
    }
    bool Failed() const override { return std::ferror(f_) != 0; }

private:
    std::FILE* f_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
};

constexpr size_t kOutputBuffer = 65536;

// One spare output buffer: files are written one after another, and handing
// the block back to the heap every time would shrink and grow it each time.
std::atomic<char*> spareBuffer{nullptr};

char* TakeBuffer() {
    char* buffer = spareBuffer.exchange(nullptr);
    return buffer ? buffer : new char[kOutputBuffer];
}

void GiveBack(char* buffer) {
    char* none = nullptr;
    if (!spareBuffer.compare_exchange_strong(none, buffer)) delete[] buffer;
}

// Writes every byte, going on after a signal or a short write; `done`
// grows by what was written.
bool WriteAll(int fd, const char* data, size_t length, std::uint64_t& done) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Buffered writes on a plain descriptor: stdio would ask for the status of
// every file it opens. A failed write fails every later one. A file being
// rewritten is written over from its start and cut after the new bytes when
// flushed or closed: emptied first, ext4 would force it to the disk on close.
// The buffer's free part is the window Take hands out: a piece goes there
// exactly when Write would have copied it there.
class DiskOutputStream : public OutputStream {
public:
    explicit DiskOutputStream(int fd, std::uint64_t oldSize = 0) : fd_(fd), oldSize_(oldSize) {}
    ~DiskOutputStream() override { Close(); }
    bool Write(const char* data, size_t length) override {
        if (fd_ < 0 || failed_) return false;
        if (length == 0) return true;
        if (length >= Room()) {
            if (!Drain()) return false;
            if (length >= kOutputBuffer) {
                failed_ = !WriteAll(fd_, data, length, position_);
                if (failed_) Fail();
                return !failed_;
            }
        }
        if (!buffer_) {
            buffer_ = TakeBuffer();
            free_ = buffer_;
            end_ = buffer_ + kOutputBuffer;
        }
        std::memcpy(free_, data, length);
        free_ += length;
        return true;
    }
    bool Flush() override { return fd_ >= 0 && Drain() && Cut(); }
    bool Close() override {
        if (fd_ < 0) return true;
        bool ok = Drain();
        // After a failed write the old bytes past the new ones stay, and so do their
        // blocks: the old text can then be put back on a full disk.
        if (ok && !Cut()) ok = false;
        if (::close(fd_) != 0 && ok) {
            ok = false;
            Fail();
        }
        fd_ = -1;
        if (buffer_) GiveBack(buffer_);
        buffer_ = nullptr;
        free_ = end_ = nullptr;
        return ok;
    }

private:
    // What Write may still copy into the buffer; a stream without one has it all.
    size_t Room() const { return buffer_ ? static_cast<size_t>(end_ - free_) : kOutputBuffer; }
    // Every later write fails, with the system's reason of this one.
    void Fail() {
        failed_ = true;
        if (!error_) error_ = errno ? errno : EIO;
        free_ = end_ = nullptr;
    }
    bool Drain() {
        if (buffer_ && free_ > buffer_ && !failed_ &&
            !WriteAll(fd_, buffer_, static_cast<size_t>(free_ - buffer_), position_))
            Fail();
        if (failed_) {
            free_ = end_ = nullptr;
        } else if (buffer_) {
            free_ = buffer_;
        }
        return !failed_;
    }
    // Drops what is left of the old bytes after the new ones.
    bool Cut() {
        if (oldSize_ <= position_) return true;
        oldSize_ = 0;
        if (::ftruncate(fd_, static_cast<off_t>(position_)) == 0) return true;
        Fail();
        return false;
    }

    int fd_;
    std::uint64_t oldSize_;  // bytes of the old file that may still follow
    std::uint64_t position_ = 0;
    char* buffer_ = nullptr;
    bool failed_ = false;
};

bool PutAll(int fd, std::string_view bytes, bool sync = false) {
    std::uint64_t written = 0;
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), written) && (!sync || ::fsync(fd) == 0);
    return ::close(fd) == 0 && ok;
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The permission bits of a new file: 0666 less the umask. The umask belongs to the
// process and its other threads, so it is read where the kernel shows it, never set
// and put back; where that cannot be read, a new file is the owner's alone.
unsigned NewFilePermissions() {
    unsigned mask = 077;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + got, sizeof buffer - 1 - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (got == sizeof buffer - 1) break;
        }
        ::close(fd);
        buffer[got] = '\0';
        const char* line = std::strstr(buffer, "\nUmask:");
        if (line) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(line + 7, &end, 8);
            if (end != line + 7 && (*end == '\n' || *end == '\0')) mask = value & 0777;
        }
    }
    return 0666u & ~mask;
}

// Reads the whole file from its start without moving the offset; `expected` is the
// length its status gave. False with errno when a read failed.
bool ReadAllAt(int fd, size_t expected, std::string& out) {
    out.clear();
    // A length of 0 may be a file the status cannot tell: read it to its end.
    const size_t room = expected == 0 ? 4096 : expected;
    // One byte more than the status gave shows the end in the same read.
    out.resize(room + 1);
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got == out.size())
            out.resize(out.size() * 2);
        else if (got >= expected && expected > 0)
            break;
    }
    out.resize(got);
    return true;
}

// Writes the bytes over the open file from its start and cuts what is left after
// them; false with errno when that failed.
bool OverwriteAll(int fd, std::string_view bytes, std::uint64_t oldSize) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return oldSize <= bytes.size() || ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

FileInfo InfoOf(const struct stat& st) {
    FileInfo info;
    info.isDir = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.special = SpecialFileOf(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    info.links = static_cast<std::uint64_t>(st.st_nlink);
    info.permissions = st.st_mode & 07777;
    info.owner = {st.st_uid, st.st_gid};
    return info;
}

// Gives a new copy of a file, made by this process and empty, that file's owner and group
// where the process may (root both, any user a group of its own), so the file's owner can
// read it; then its bits, which a change of owner may have cut. False with errno when the
// bits could not be given; the descriptor stays open.
bool GiveCopyItsOwnerAndBits(int fd, const FileOwner& owner, mode_t mode, bool bitsGiven) {
    const bool otherUser = owner.user >= 0 && static_cast<uid_t>(owner.user) != ::geteuid();
    const bool otherGroup = owner.group >= 0 && static_cast<gid_t>(owner.group) != ::getegid();
    if (otherUser || otherGroup) {
        const auto group = static_cast<gid_t>(otherGroup ? owner.group : -1);
        if ((!otherUser || ::fchown(fd, static_cast<uid_t>(owner.user), group) != 0) && otherGroup)
            (void)::fchown(fd, static_cast<uid_t>(-1), group);
        bitsGiven = bitsGiven && (mode & 06000) == 0;
    }
    return bitsGiven || ::fchmod(fd, mode) == 0;
}

// Whether the open file at the native path is a second name of another file (a snapshot,
// a `cp -al` tree) or a symbolic link: a copy written there goes to a file of its own.
bool NamesAnotherFile(const struct stat& there, const std::string& native) {
    struct stat named;
    return there.st_nlink > 1 || (::lstat(native.c_str(), &named) == 0 && S_ISLNK(named.st_mode));
}

// Puts the bytes at the native path as a file of its own with these bits and owner from its
// first byte: a temporary beside it, renamed over what stands there once whole, so a
// failure leaves that whole and another name of it keeps its text. False with errno.
bool PutWholeAt(const std::string& native, std::string_view bytes, mode_t mode,
                const FileOwner& owner, bool sync = false) {
    std::string tempName;
    const int fd = CreateTempFdBeside(native, tempName, mode);
    if (fd < 0) return false;
    (void)GiveCopyItsOwnerAndBits(fd, owner, mode, true);
    if (PutAll(fd, bytes, sync) && ::rename(tempName.c_str(), native.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(tempName.c_str());
    errno = error;
    return false;
}

// WriteFile on a native path: the bytes go to a temporary beside the file (beside the
// file a symbolic link points to) with the file's permission bits from its first byte,
// renamed over it once whole, so a failure leaves the old file whole.
bool ReplaceFile(const std::string& native, std::string_view bytes, ReadOnlyTarget readOnly,
                 const WriteOptions& options = {}) {
    struct stat st;
    bool exists = ::lstat(native.c_str(), &st) == 0;
    const bool link = exists && S_ISLNK(st.st_mode);
    if (link) exists = ::stat(native.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device cannot be replaced by a file: it is written in place. A FIFO is refused.
        int fd = OpenFileOnly(native, O_WRONLY | O_CREAT | O_TRUNC, 0666, true);
        return fd >= 0 && PutAll(fd, bytes);
    }
    // Replace the file a symlink points to, not the link.
    std::string target = link && exists ? RealPath(native) : native;
    if (target.empty()) target = native;
    if (exists && readOnly == ReadOnlyTarget::kRefuse && ::access(target.c_str(), W_OK) != 0)
        return false;  // errno from access
    const unsigned permissions = options.permissions >= 0
                                     ? static_cast<unsigned>(options.permissions)
                                 : exists ? st.st_mode & 07777
                                          : NewFilePermissions();
    // The file's group stays; its owner is the writer's, as a new file's.
    FileOwner keep;
    if (exists) keep.group = st.st_gid;
    return PutWholeAt(target, bytes, static_cast<mode_t>(permissions), keep, options.sync);
}

class DiskRewriteFile : public RewriteFile {
public:
    DiskRewriteFile(int fd, const struct stat& st, mode_t mask)
        : fd_(fd), st_(st), statKnown_(true), mask_(mask) {}
    /// A file just made: empty, its status asked for only if a copy needs it.
    explicit DiskRewriteFile(int fd) : fd_(fd), st_{} { made_ = true; }
    ~DiskRewriteFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Read() {
        if (st_.st_size == 0) return true;
        return ReadAllAt(fd_, static_cast<size_t>(st_.st_size), old_);
    }
    int Permissions() override { return KnowStat() ? static_cast<int>(st_.st_mode & 07777) : 0600; }
    FsResult SaveCopyOver(std::string_view path, const BeforeCopy& before) override {
        const std::string native = NativePath(path);
        if (native.empty()) return FsResult::Failure(ENOENT);
        if (!KnowStat()) return FsResult::FromErrno();
        const mode_t mode = st_.st_mode & 07777;
        const FileOwner owner{st_.st_uid, st_.st_gid};
        // A new copy: private until it has the file's bits, before its first byte.
        const bool bitsAtOpen = (mode & ~mask_) == mode;
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                        bitsAtOpen ? mode : 0600);
        if (fd >= 0) {
            // The umask may have taken bits the file has.
            (void)GiveCopyItsOwnerAndBits(fd, owner, mode, bitsAtOpen);
            if (before && !before(nullptr, {})) {
                ::close(fd);
                ::unlink(native.c_str());
                return FsResult::Failure(ECANCELED);
            }
            if (PutAll(fd, old_)) return {};
            const FsResult failed = FsResult::FromErrno();
            ::unlink(native.c_str());
            return failed;
        }
        if (errno != EEXIST) return FsResult::FromErrno();
        // What stands there is written over in place: no rename, no second name.
        if (::access(native.c_str(), W_OK) != 0) return FsResult::FromErrno();
        fd = OpenFileOnly(native, O_RDWR, 0, true);
        if (fd < 0) return FsResult::FromErrno();
        struct stat there;
        if (::fstat(fd, &there) != 0) {
            const FsResult failed = FsResult::FromErrno();
            ::close(fd);
            return failed;
        }
        if (SameInode(there, st_)) {
            ::close(fd);
            return {};
        }
        std::string stood;
        if (S_ISREG(there.st_mode) && !ReadAllAt(fd, static_cast<size_t>(there.st_size), stood)) {
            const FsResult failed = FsResult::FromErrno();
            ::close(fd);
            return failed;
        }
        const FileInfo info = InfoOf(there);
        if (before && !before(&info, stood)) {
            ::close(fd);
            return FsResult::Failure(ECANCELED);
        }
        if (!S_ISREG(there.st_mode)) return PutAll(fd, old_) ? FsResult() : FsResult::FromErrno();
        if (NamesAnotherFile(there, native)) {
            ::close(fd);
            return PutWholeAt(native, old_, mode, owner) ? FsResult() : FsResult::FromErrno();
        }
        const bool sameBits = (there.st_mode & 07777) == mode;
        if (!sameBits) (void)::fchmod(fd, mode);
        bool ok = (stood == old_ && sameBits) ||
                  OverwriteAll(fd, old_, static_cast<std::uint64_t>(stood.size()));
        const int error = errno;
        if (::close(fd) != 0 && ok) return FsResult::FromErrno();
        return ok ? FsResult() : FsResult::Failure(error);
    }
    std::unique_ptr<OutputStream> Rewrite() override {
        if (fd_ < 0) return nullptr;
        const std::uint64_t size =
            std::max<std::uint64_t>(old_.size(), static_cast<std::uint64_t>(st_.st_size));
        auto out = std::make_unique<DiskOutputStream>(fd_, size);
        fd_ = -1;
        return out;
    }

private:
    bool KnowStat() {
        if (!statKnown_) {
            if (fd_ < 0 || ::fstat(fd_, &st_) != 0) return false;
            statKnown_ = true;
        }
        return true;
    }

    int fd_;
    struct stat st_;
    bool statKnown_ = false;
    mode_t mask_ = 0777;  // the process's umask; unknown: every bit may be taken
};

// The process that holds a lock on the file (dev, ino), as the system's lock table names
// it; 0 when none is found there. Asked only when a run finds a journal held.
long LockHolderOf(dev_t dev, ino_t ino) {
    std::FILE* table = std::fopen("/proc/locks", "re");
    if (!table) return 0;
    char line[256];
    long holder = 0;
    while (holder == 0 && std::fgets(line, sizeof line, table)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
        if (std::strstr(line, "->")) continue;
        char kind[16];
        char mode[16];
        char access[16];
        long pid = 0;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid,
                        &major, &minor, &inode) != 7)
            continue;
        if (major == major(dev) && minor == minor(dev) && inode == ino && pid > 0) holder = pid;
    }
    std::fclose(table);
    return holder;
}

// A journal on the disk: its records are copied into the file's pages, mapped, which the
// system keeps when the process ends, however it ends; no system call per record. Room is
// reserved before it is mapped, so a full disk fails an Add, not a write to the map. What
// follows the last record reads as NUL bytes.
class DiskJournal : public JournalFile {
public:
    DiskJournal(int fd, std::string native, const struct stat& st, size_t used)
        : fd_(fd), native_(std::move(native)), dev_(st.st_dev), ino_(st.st_ino),
          size_(static_cast<size_t>(st.st_size)), used_(used) {}
    ~DiskJournal() override {
        if (map_) ::munmap(map_, room_);
        ::close(fd_);
    }
    FsResult Read(std::string_view& bytes) override {
        bytes = {};
        if (size_ == 0) return {};
        if (!map_ && !Map(size_)) return FsResult::Failure(error_);
        bytes = std::string_view(map_, size_);
        return {};
    }
    bool Restart(std::string_view header) override {
        if (error_) return false;
        const size_t need = header.size() + 1;
        if (room_ < need && !Grow(need)) return false;
        // What followed ends first: a stop in between leaves nothing behind the header.
        map_[header.size()] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        std::memcpy(map_, header.data(), header.size());
        used_ = header.size();
        return true;
    }
    bool Add(std::string_view bytes) override {
        if (error_ || bytes.empty()) return !error_;
        if (bytes.size() + 1 > room_ - std::min(room_, used_) && !Grow(used_ + bytes.size() + 1))
            return false;
        // Over the bytes of records dropped before: an end after it, the record with a NUL
        // for its kind, then its kind. A stop part way leaves a journal that ends there.
        char* at = map_ + used_;
        at[bytes.size()] = 0;
        at[0] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        std::memcpy(at + 1, bytes.data() + 1, bytes.size() - 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        at[0] = bytes.front();
        used_ += bytes.size();
        return true;
    }
    void Remove() override {
        struct stat st;
        // Only the file this run holds: never one that took its name since.
        if (::lstat(native_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
            (void)::unlink(native_.c_str());
    }

private:
    bool Map(size_t room) {
        void* map = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED) {
            error_ = errno ? errno : EIO;
            return false;
        }
        if (map_) ::munmap(map_, room_);
        map_ = static_cast<char*>(map);
        room_ = room;
        return true;
    }
    bool Grow(size_t need) {
        size_t room = std::max(room_, size_);
        if (room < kFirstRoom) room = kFirstRoom;
        while (room < need) room *= 2;
        int reserved = ::posix_fallocate(fd_, 0, static_cast<off_t>(room));
        // On a disk nearly full, just the pages the record needs.
        if (reserved == ENOSPC) {
            room = std::max((need + 4095) / 4096 * 4096, size_);
            reserved = ::posix_fallocate(fd_, 0, static_cast<off_t>(room));
        }
        if (reserved != 0) {
            error_ = reserved;
            return false;
        }
        if (!Map(room)) return false;
        size_ = std::max(size_, room);
        return true;
    }

    static constexpr size_t kFirstRoom = size_t{1} << 16;
    int fd_;
    std::string native_;
    dev_t dev_;
    ino_t ino_;
    size_t size_;  // the file's length as it was taken or grown
    char* map_ = nullptr;
    size_t room_ = 0;  // the mapped length
    size_t used_;      // where the next record goes
};

// A new journal holding its header, locked: an unnamed file given its name once whole, so
// that no run finds a journal without one; where the file system has no unnamed files, a
// named one made with O_EXCL. -1 with errno; EEXIST when another took the name first.
int MakeJournal(const std::string& native, std::string_view header) {
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::fchmod(fd, 0600) == 0 && OverwriteAll(fd, header, 0) && ::flock(fd, LOCK_EX) == 0 &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        // No /proc to name it by: made by name below.
        if (error != ENOENT) return -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    fd =
        ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX) != 0 || ::fchmod(fd, 0600) != 0 || !OverwriteAll(fd, header, 0)) {
        const int error = errno;
        ::close(fd);
        ::unlink(native.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

void Describe(const struct stat& st, JournalFound& found) {
    found.exists = true;
    found.link = S_ISLNK(st.st_mode);
    found.regular = S_ISREG(st.st_mode);
    found.owned = st.st_uid == ::geteuid();
    found.mode = st.st_mode & 07777;
    found.links = static_cast<unsigned long>(st.st_nlink);
    found.size = static_cast<std::uint64_t>(st.st_size);
}

std::unique_ptr<JournalFile> TakeDiskJournal(std::string_view path, std::string_view header,
                                             JournalFound& found, FsResult& result) {
    found = JournalFound();
    result = FsResult();
    const std::string native = NativePath(path);
    if (native.empty()) {
        result = FsResult::Failure(ENOENT);
        return nullptr;
    }
    // A run that ends removes its journal, then lets go of it: the name is looked up again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        found = JournalFound();
        struct stat st;
        if (::lstat(native.c_str(), &st) != 0) {
            if (errno != ENOENT) break;
            const int fd = MakeJournal(native, header);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                if (fd >= 0) ::close(fd);
                break;
            }
            Describe(st, found);
            found.made = true;
            return std::make_unique<DiskJournal>(fd, native, st, header.size());
        }
        Describe(st, found);
        if (!found.regular) {
            result = FsResult::Failure(found.link ? ELOOP
                                       : S_ISDIR(st.st_mode)
                                           ? EISDIR
                                           : SpecialFileError(SpecialFileOf(st.st_mode)));
            return nullptr;
        }
        const int fd =
            ::open(native.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue;
        if (fd < 0) break;
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            found.holder = error == EWOULDBLOCK ? LockHolderOf(held.st_dev, held.st_ino) : 0;
            ::close(fd);
            result = FsResult::Failure(error);
            return nullptr;
        }
        struct stat now;
        if (held.st_nlink == 0 || ::lstat(native.c_str(), &now) != 0 || now.st_dev != held.st_dev ||
            now.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        Describe(held, found);
        return std::make_unique<DiskJournal>(fd, native, held, static_cast<size_t>(held.st_size));
    }
    result = FsResult::FromErrno();
    if (result.Ok()) result = FsResult::Failure(EAGAIN);
    return nullptr;
}

// A file just made with O_EXCL and mode 0600 gets its bits (and, a copy, its file's owner)
// before its first byte; one that cannot is removed again (errno as fchmod left it). False
// then, the descriptor closed.
bool GiveNewFileItsBits(int fd, const std::string& native, int permissions,
                        const FileOwner& owner = {}) {
    if (GiveCopyItsOwnerAndBits(fd, owner, static_cast<mode_t>(permissions) & 07777, false))
        return true;
    const int error = errno;
    ::close(fd);
    ::unlink(native.c_str());
    errno = error;
    return false;
}

class DiskFileSystem : public FileSystem {
public:
    std::unique_ptr<InputStream> OpenRead(std::string_view path) override {
        std::FILE* f = OpenFileForRead(path);
        return f ? std::make_unique<DiskInputStream>(f) : nullptr;
    }
    FsResult ReadFile(std::string_view path, std::string& out) override {
        return ReadWholeFile(path, out);
    }
    FsResult ReadFilePieces(std::string_view path, PieceSink& sink) override {
        return ReadPieces(path, sink);
    }
    std::unique_ptr<OutputStream> OpenWrite(std::string_view path, bool append) override {
        const std::string native = NativePath(path);
        if (native.empty()) return nullptr;
        const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
        const int fd = OpenFileOnly(native, flags, 0666, true);
        return fd >= 0 ? std::make_unique<DiskOutputStream>(fd) : nullptr;
    }
    std::unique_ptr<RewriteFile> OpenRewrite(std::string_view path) override {
        std::string native = NativePath(path);
        if (native.empty()) return nullptr;
        // Not blocking: a pipe or a terminal is no file to rewrite anyway.
        constexpr int kFlags = O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        // A first generation makes every file: one made here is empty, so no status is
        // asked for (its inode matters only to a copy of it, which asks then). A
        // regeneration finds every file there, so the open that found the previous one
        // is tried first.
        int fd = -1;
        if (lastExisted_) {
            fd = ::open(native.c_str(), kFlags & ~O_CREAT);
            if (fd < 0 && errno != ENOENT) return nullptr;
        }
        if (fd < 0) {
            fd = ::open(native.c_str(), kFlags | O_EXCL, 0666);
            lastExisted_ = fd < 0;
            if (fd >= 0) return std::make_unique<DiskRewriteFile>(fd);
            if (errno != EEXIST) return nullptr;
            fd = ::open(native.c_str(), kFlags, 0666);
            if (fd < 0) return nullptr;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        auto file = std::make_unique<DiskRewriteFile>(fd, st, umask_);
        if (!file->Read()) return nullptr;
        return file;
    }
    using FileSystem::WriteFile;
    FsResult WriteFile(std::string_view path, std::string_view bytes, ReadOnlyTarget readOnly,
                       const WriteOptions& options) override {
        const std::string native = NativePath(path);
        if (native.empty()) return FsResult::Failure(ENOENT);
        errno = 0;
        if (ReplaceFile(native, bytes, readOnly, options)) return {};
        // A refusal without a system call that failed (a read-only target) is one of access.
        return FsResult::Failure(errno ? errno : EACCES);
    }
    FsResult PutBack(std::string_view path, std::string_view bytes) override {
        return PutBackAt(path, bytes, 0);
    }
    std::unique_ptr<OutputStream> CreateFile(std::string_view path, int permissions, bool append,
                                             const FileOwner& owner) override {
        const std::string native = NativePath(path);
        if (native.empty()) return nullptr;
        const int flags =
            O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0);
        int fd = ::open(native.c_str(), flags, 0600);
        if (fd >= 0) {
            if (!GiveNewFileItsBits(fd, native, permissions, owner)) return nullptr;
            return std::make_unique<DiskOutputStream>(fd);
        }
        if (!append || errno != EEXIST) return nullptr;
        fd = OpenFileOnly(native, O_WRONLY | O_APPEND, 0, true);
        struct stat there;
        if (fd >= 0 && ::fstat(fd, &there) == 0 && S_ISREG(there.st_mode) &&
            NamesAnotherFile(there, native)) {
            // Added to in a file of its own, which starts with the text it had.
            ::close(fd);
            std::string text;
            const int in = OpenFileOnly(native, O_RDONLY, 0, false);
            const bool read = in >= 0 && ReadAllAt(in, static_cast<size_t>(there.st_size), text);
            if (in >= 0) ::close(in);
            if (!read || !PutWholeAt(native, text, static_cast<mode_t>(permissions) & 07777, owner))
                return nullptr;
            fd = OpenFileOnly(native, O_WRONLY | O_APPEND, 0, true);
        }
        return fd >= 0 ? std::make_unique<DiskOutputStream>(fd) : nullptr;
    }
    std::unique_ptr<JournalFile> TakeJournal(std::string_view path, std::string_view header,
                                             JournalFound& found, FsResult& result) override {
        return TakeDiskJournal(path, header, found, result);
    }
    FsResult ReadPlainFile(std::string_view path, std::string& out) override {
        out.clear();
        const std::string native = NativePath(path);
        if (native.empty()) return FsResult::Failure(ENOENT);
        const int fd = OpenFileOnly(native, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0, false);
        if (fd < 0) return FsResult::FromErrno();
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            return FsResult::Failure(error ? error : EINVAL);
        }
        out.reserve(static_cast<size_t>(st.st_size) + kReadSlack);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        const FsResult result = n < 0 ? FsResult::FromErrno() : FsResult();
        ::close(fd);
        if (!result) out.clear();
        return result;
    }
    FsResult PutBackPlain(std::string_view path, std::string_view bytes) override {
        return PutBackAt(path, bytes, O_NOFOLLOW);
    }
    bool IsWritableDirectory(std::string_view path) override {
        return os::IsWritableDirectory(path);
    }
    FsResult Stat(std::string_view path, FileInfo& info) override {
        if (NativePath(path).empty()) return FsResult::Failure(ENOENT);
        return os::Stat(path, info) ? FsResult() : FsResult::FromErrno();
    }
    FsResult LinkStat(std::string_view path, FileInfo& info) override {
        if (NativePath(path).empty()) return FsResult::Failure(ENOENT);
        return os::LinkStat(path, info) ? FsResult() : FsResult::FromErrno();
    }
    std::string RealPath(std::string_view path) override { return os::RealPath(path); }
    bool GetDirId(std::string_view path, DirId& id) override { return os::GetDirId(path, id); }
    bool SameFile(std::string_view a, std::string_view b) override { return os::SameFile(a, b); }
    bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) override {
        return os::SetFileTime(path, sec, nsec);
    }
    bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) override {
        return os::ListDirectory(path, out);
    }
    bool MakeDir(std::string_view path) override { return os::MakeDir(path); }
    bool MakeDirs(std::string_view path) override { return os::MakeDirs(path); }
    bool Unlink(std::string_view path) override { return os::Unlink(path); }
    bool RemoveDir(std::string_view path) override { return os::RemoveDir(path); }
    bool Rename(std::string_view from, std::string_view to) override {
        return os::Rename(from, to);
    }
    std::string ResolveCase(std::string_view path) override { return os::ResolveCase(path); }

private:
    static FsResult PutBackAt(std::string_view path, std::string_view bytes, int flags) {
        const std::string native = NativePath(path);
        if (native.empty()) return FsResult::Failure(ENOENT);
        const int fd = ::open(native.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
        if (fd < 0) return FsResult::FromErrno();
        bool ok = true;
        for (size_t at = 0; ok && at < bytes.size();) {
            const ssize_t n =
                ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) at += static_cast<size_t>(n);
        }
        // Put back after a failure: worth the wait for the disk.
        ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
        const FsResult result = ok ? FsResult() : FsResult::FromErrno();
        ::close(fd);
        return result;
    }

    bool lastExisted_ = false;  // whether OpenRewrite found the last file there
    // The bits a new file does not get (the umask, and execute), asked once: a new copy
    // whose bits are among the rest needs no chmod.
    mode_t umask_ = 0777 & ~NewFilePermissions() & 0777;
};

FileSystem* current = nullptr;

}  // namespace

FileSystem& RealFileSystem() {
    // Never destroyed: output files may still be closed while the process ends.
    static DiskFileSystem* disk = new DiskFileSystem;
    return *disk;
}

FileSystem& CurrentFileSystem() { return current ? *current : RealFileSystem(); }

FileSystem* SetCurrentFileSystem(FileSystem* fs) {
    FileSystem* previous = &CurrentFileSystem();
    current = fs;
    return previous;
}

}  // namespace os
