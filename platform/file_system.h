#pragma once
// The file system as the engine sees it: one interface, the disk behind it by
// default and an in-memory double for tests. Paths are stored texts ('\\' or
// '/', drive letters); each implementation applies NativePath itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_dir.h"
#include "platform/os_file.h"

namespace os {

/// How a read, a status or a write ended: done, refused because the file or a
/// folder on its way does not exist, or failed otherwise; with the system's error
/// number (0 when it gave none). Tests as true when done.
class FsResult {
public:
    enum class Kind { kOk, kNotFound, kOther };

    /// Done.
    FsResult() = default;
    /// Failed with the system's error number; ENOENT and ENOTDIR are "not found".
    static FsResult Failure(int error);
    /// Failed as errno tells now; call it directly after the system call that failed.
    static FsResult FromErrno();

    Kind kind() const { return kind_; }
    int error() const { return error_; }
    bool Ok() const { return kind_ == Kind::kOk; }
    bool NotFound() const { return kind_ == Kind::kNotFound; }
    explicit operator bool() const { return Ok(); }

private:
    Kind kind_ = Kind::kOk;
    int error_ = 0;
};

/// A file open for reading, line by line.
class InputStream {
public:
    virtual ~InputStream() = default;
    /// The next line with its line end kept, as bytes; false at the end.
    virtual bool ReadRawLine(std::string& line) = 0;
    /// True when a read failed (the end of the file is no failure).
    virtual bool Failed() const = 0;

    /// The next line in text mode: the LF and a CR directly before it are
    /// removed, and a byte-order mark before the first line. `sawNewline` tells
    /// whether the line ended with an LF.
    bool ReadTextLine(std::string& line, bool* sawNewline = nullptr);

private:
    bool pastFirstLine_ = false;
};

/// Takes a file's bytes a piece at a time, for a reader that keeps them
/// elsewhere than in one string.
class PieceSink {
public:
    virtual ~PieceSink() = default;
    /// The file's length as it stands when it is opened, before any piece.
    virtual void Expect(size_t /*length*/) {}
    /// The next bytes; valid during the call only.
    virtual void Take(std::string_view piece) = 0;
};

/// The bytes of a file read whole. A large one is held in huge pages: read into fresh small
/// pages, it would cost a page fault every 4 KiB, more than the read itself.
class PageText : public PieceSink {
public:
    PageText() = default;
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;
    ~PageText() override { Clear(); }

    void Assign(std::string_view text);
    void Clear();
    void Expect(size_t length) override;
    void Take(std::string_view piece) override;

    const char* data() const { return pages_ ? pages_ : heap_.data(); }
    size_t size() const { return pages_ ? size_ : heap_.size(); }

private:
    static constexpr size_t kLarge = size_t{1} << 20;
    char* pages_ = nullptr;
    size_t room_ = 0;
    size_t size_ = 0;
    std::string heap_;
};

/// A file open for writing. Writes may be buffered until Flush or Close.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    /// Writes every byte; false when that failed.
    virtual bool Write(const char* data, size_t length) = 0;
    virtual bool Flush() = 0;
    /// Flushes and closes; false when that failed. Later calls do nothing.
    virtual bool Close() = 0;
    /// The system's error number of the first write, flush or close that failed; 0 while
    /// none did, or when the system gave none.
    int Error() const { return error_; }

    /// Room for `length` bytes in the stream's buffer, taken as written: the caller fills
    /// it at once. Null when a Write of that length would do more than buffer it; the
    /// bytes then go through Write. Generated text is written in short pieces: this
    /// spares each one the call.
    char* Take(size_t length) {
        if (length >= static_cast<size_t>(end_ - free_)) return nullptr;
        char* at = free_;
        free_ += length;
        return at;
    }

protected:
    /// The free part of the buffer: [free_, end_); both null while there is none.
    char* free_ = nullptr;
    char* end_ = nullptr;
    int error_ = 0;
};

/// How WriteFile treats an existing file that may not be written.
enum class ReadOnlyTarget { kRefuse, kReplace };

/// What a WriteFile promises beyond replacing the bytes as one step.
struct WriteOptions {
    /// The permission bits the file gets; negative: those of the existing
    /// file, or those of any new file (0666 less the umask).
    int permissions = -1;
    /// The bytes reach the disk before the rename, so a crash leaves the old
    /// file or the new one, never an empty one.
    bool sync = false;
};

/// What stood at the place of a copy, handed over before the copy replaces it: its
/// status, and its bytes when it is a regular file (null: nothing stood there). False
/// keeps it: the copy is not made.
using BeforeCopy = std::function<bool(const FileInfo* there, std::string_view bytes)>;

/// A regular file opened to be rewritten in place, so that its links, owner,
/// permissions, ACL and extended attributes stay: its old bytes are read first,
/// then the new ones replace them. Dropped before Rewrite, it is left as it was.
/// A rewrite that fails is undone with FileSystem::PutBack and the old bytes.
class RewriteFile {
public:
    virtual ~RewriteFile() = default;
    /// The whole file as it stood when it was opened.
    const std::string& OldBytes() const { return old_; }
    /// The old bytes, taken over by the caller (after the copies and Rewrite).
    std::string TakeOldBytes() { return std::move(old_); }
    /// True when the file did not exist and was made by the open.
    bool Made() const { return made_; }
    /// The file's permission bits, which every copy of it gets from its first byte.
    virtual int Permissions() { return 0644; }
    /// Saves the old bytes at `path`: written over what stands there in place (a
    /// read-only file is refused), or a new file with this file's permission bits.
    /// Nothing is written when `path` names this very file, or holds these bytes already.
    bool SaveCopy(std::string_view path) { return SaveCopyOver(path, {}).Ok(); }
    /// As SaveCopy; `before`, when given, sees what the copy replaces first.
    virtual FsResult SaveCopyOver(std::string_view path, const BeforeCopy& before) = 0;
    /// Hands the file over for its new bytes, written from its start; the old
    /// ones left after them are cut off at the latest when the stream is
    /// flushed or closed. Null when that cannot be done (the file stays).
    virtual std::unique_ptr<OutputStream> Rewrite() = 0;

protected:
    std::string old_;
    bool made_ = false;
};

/// A file that records are added to, one after another, by one process: each record is
/// whole in it once Add returns, whatever stops the process then (a power cut aside).
class RecordLog {
public:
    virtual ~RecordLog() = default;
    /// Adds the bytes after the records added before; false when that failed (Error).
    virtual bool Add(std::string_view bytes) = 0;
    /// The system's error number of the Add that failed; 0 while none did.
    int Error() const { return error_; }

protected:
    int error_ = 0;
};

/// What stood at a journal's name when a run came to take it (FileSystem::TakeJournal).
struct JournalFound {
    bool exists = false;  // something stood there (also a link, a folder, a FIFO)
    bool made = false;    // nothing stood there: this take made the file, with its header
    bool link = false;
    bool regular = false;
    bool owned = false;  // owned by the user the process runs as
    unsigned mode = 0;
    unsigned long links = 0;
    std::uint64_t size = 0;
    /// The process that holds its lock, as the system's lock table names it; 0 unknown;
    /// -1 one that never lets go (a file system no other process runs on: no wait ends).
    long holder = 0;
};

/// A folder's journal as one run holds it: locked for as long as it lives (the system
/// drops the lock when the process ends, however it ends), at one descriptor. Records
/// are added after what it holds; a record is whole once Add returns.
class JournalFile : public RecordLog {
public:
    /// The bytes it held when it was taken, valid until Restart or its end.
    virtual FsResult Read(std::string_view& bytes) = 0;
    /// From now on it holds `header` and what is added after it; what followed reads as
    /// gone from this step on, whatever stops the process after it.
    virtual bool Restart(std::string_view header) = 0;
    /// Takes its name from the folder while the lock is still held.
    virtual void Remove() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Opens the file as spelled for reading; null when it cannot be opened. On the disk
    /// every open refuses a FIFO, a socket or a device at once (errno then holds
    /// os::SpecialFileError), and an output open a FIFO or a socket: none of them waits.
    virtual std::unique_ptr<InputStream> OpenRead(std::string_view path) = 0;
    /// As OpenRead; `result` tells how it failed: as Stat does, a directory, or (the file
    /// there) access refused.
    std::unique_ptr<InputStream> TryOpenRead(std::string_view path, FsResult& result);
    /// The whole file as spelled, as bytes; on failure `out` is empty.
    virtual FsResult ReadFile(std::string_view path, std::string& out) = 0;
    /// The whole file as ReadFile gives it, in pieces, with no copy of it
    /// whole; after a failure the sink may have taken part of it. The default
    /// reads it whole and hands it over as one piece.
    virtual FsResult ReadFilePieces(std::string_view path, PieceSink& sink);

    /// Opens the file for writing: truncated or created, or with `append`
    /// created or extended at its end. Null when it cannot be opened.
    virtual std::unique_ptr<OutputStream> OpenWrite(std::string_view path, bool append) = 0;
    /// Opens the file as spelled for reading and writing, created when missing,
    /// and reads it whole. Null when it is no regular file, cannot be opened
    /// so or cannot be read: OpenRead and OpenWrite then tell what is wrong.
    virtual std::unique_ptr<RewriteFile> OpenRewrite(std::string_view path) = 0;
    /// Replaces the file by the bytes as one step: they go to a temporary file
    /// beside it, which is then renamed over it, so a failure leaves the old
    /// file whole. A symlink is followed; an existing device is written in
    /// place, a FIFO refused. An existing file keeps its permissions.
    virtual FsResult WriteFile(std::string_view path, std::string_view bytes,
                               ReadOnlyTarget readOnly, const WriteOptions& options) = 0;
    FsResult WriteFile(std::string_view path, std::string_view bytes, ReadOnlyTarget readOnly) {
        return WriteFile(path, bytes, readOnly, WriteOptions{});
    }

    /// Writes the bytes over the file in place and cuts it after them, so that a
    /// file whose rewrite failed holds its old bytes again without needing room
    /// for a second copy; links, owner and permissions stay.
    virtual FsResult PutBack(std::string_view path, std::string_view bytes) = 0;
    /// Creates the file, which must not exist, with exactly these permission bits and,
    /// where the process may give them, this owner and group from its first byte; with
    /// `append` an existing file is opened at its end instead (and keeps its own bits),
    /// but one that is a second name of another file or a symbolic link is first given a
    /// file of its own with its text, so the other file keeps its own. Null when it
    /// cannot be opened.
    virtual std::unique_ptr<OutputStream> CreateFile(std::string_view path, int permissions,
                                                     bool append, const FileOwner& owner) = 0;
    /// Takes the journal at `path` for this run, never waiting. What stands there is opened
    /// without following a link and locked; when nothing does, a file is made there holding
    /// `header`, mode 0600, appearing whole with its header. Fails with EWOULDBLOCK when a
    /// live process holds it; with ELOOP, EISDIR or a special file's error when it is no
    /// regular file (then not opened). `found` says what stood there, also on failure.
    virtual std::unique_ptr<JournalFile> TakeJournal(std::string_view path, std::string_view header,
                                                     JournalFound& found, FsResult& result) = 0;
    /// The whole regular file at `path`, a link there not followed (ELOOP).
    virtual FsResult ReadPlainFile(std::string_view path, std::string& out);
    /// PutBack on the regular file at `path`, a link there not followed (ELOOP).
    virtual FsResult PutBackPlain(std::string_view path, std::string_view bytes);

    /// Status (symlinks followed); not found when the path does not exist.
    virtual FsResult Stat(std::string_view path, FileInfo& info) = 0;
    /// Status of the path itself: a symbolic link there is not followed (`isLink`).
    virtual FsResult LinkStat(std::string_view path, FileInfo& info) = 0;
    /// The absolute path as the system resolves it: every symbolic link on the way and at
    /// its end followed, "." and ".." taken where the links lead. Empty when it does not
    /// exist.
    virtual std::string RealPath(std::string_view path) = 0;
    /// True when the path is a directory in which files may be created.
    virtual bool IsWritableDirectory(std::string_view path) = 0;
    /// An identity of a directory, for walks that must not loop.
    virtual bool GetDirId(std::string_view path, DirId& id) = 0;
    /// True when both paths exist and name the same file.
    virtual bool SameFile(std::string_view a, std::string_view b) = 0;
    /// Sets the modification time (seconds, nanoseconds).
    virtual bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) = 0;
    /// Entries in the order of os::ListDirectory; false when it cannot be read.
    virtual bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) = 0;
    /// Creates one directory; false when it exists or cannot be made.
    virtual bool MakeDir(std::string_view path) = 0;
    /// Creates the directory and missing parents; true when it is a directory afterwards.
    virtual bool MakeDirs(std::string_view path) = 0;
    virtual bool Unlink(std::string_view path) = 0;
    virtual bool RemoveDir(std::string_view path) = 0;
    /// Renames, replacing an existing target.
    virtual bool Rename(std::string_view from, std::string_view to) = 0;
    /// The native spelling of an input named in a stored text, as os::ResolveCase.
    virtual std::string ResolveCase(std::string_view path) = 0;

    bool Exists(std::string_view path);
    bool IsDirectory(std::string_view path);
    bool IsRegularFile(std::string_view path);
    /// What the input names (with the case fallback of OpenInput) when it is a FIFO, a
    /// socket or a device; kNone for any other path, also one that does not exist.
    SpecialFile SpecialInput(std::string_view path);

    /// As OpenRead; when the path does not exist as spelled, the spelling that
    /// ResolveCase finds is opened.
    std::unique_ptr<InputStream> OpenInput(std::string_view path);
    /// The whole input file as bytes, with the case fallback of OpenInput.
    /// Fails (`out` empty) when it is not a regular file or cannot be read.
    FsResult ReadInputFile(std::string_view path, std::string& out);
    /// The whole file as bytes, with the case fallback of OpenInput; unlike
    /// ReadInputFile it does not ask for the status first.
    FsResult ReadAnyCase(std::string_view path, std::string& out);
    /// The same, in pieces (ReadFilePieces).
    FsResult ReadAnyCasePieces(std::string_view path, PieceSink& sink);
    /// The whole file in text mode (every CR LF read as LF, a byte-order mark at
    /// its start dropped), with the case fallback of OpenInput.
    FsResult ReadTextFile(std::string_view path, std::string& out);
    /// Adds the bytes at the end of the file, creating it when missing.
    FsResult AppendFile(std::string_view path, std::string_view bytes);
    /// Copies the bytes of `from` over `to` through WriteFile. A copy onto the
    /// file itself succeeds without writing.
    FsResult CopyFile(std::string_view from, std::string_view to, ReadOnlyTarget readOnly);

private:
    /// read(path), and when it fails and the path does not exist as spelled,
    /// read(the spelling ResolveCase finds).
    template <class Read>
    FsResult ReadWithCaseFallback(std::string_view path, Read&& read);
};

/// The disk.
FileSystem& RealFileSystem();

/// The file system of the current engine, which installs it when it is made current
/// (template/engine_state.h); the disk in a program without an engine. Hosts take it at
/// start-up; the engine's own code uses the one it was made with.
FileSystem& CurrentFileSystem();

/// Installs `fs` as the current file system (null: the disk again) and returns the one
/// installed before. The engine calls it; so do the platform's own tests, which have none.
FileSystem* SetCurrentFileSystem(FileSystem* fs);

}  // namespace os
