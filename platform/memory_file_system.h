#pragma once
// A file system held in memory, for tests: directories and files under
// lexical absolute paths, nothing on the disk. Relative paths are taken below
// the current directory the system reported when it was made; that directory
// and its parents exist from the start. Open streams keep their file as Unix
// keeps an inode: a file renamed or removed while open is still read or written.

#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace os {

class MemoryRewriteFile;

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem();
    /// A copy of `from` as it stands, every file's bytes its own (hard links shared
    /// between the copy's names), with no lock held and no change counted.
    MemoryFileSystem(const MemoryFileSystem& from, int);

    /// Adds or replaces a file, making missing parent directories.
    void AddFile(std::string_view path, std::string_view bytes);
    /// The bytes of the file, or null when there is no such file.
    const std::string* FileBytes(std::string_view path) const;
    /// The lexical absolute paths of every file, in byte order.
    std::vector<std::string> FilePaths() const;
    /// Writes that would make a file larger than this fail, as on a full disk.
    void SetFileSizeLimit(size_t bytes) { fileLimit_ = bytes; }
    /// After `writes` more writes (a stream's Write, a WriteFile) every later one fails
    /// with `error`, as on a disk that fills up; negative: none fails. PutBack, which
    /// needs no new room, is not counted.
    void FailWritesAfter(long writes, int error = ENOSPC) {
        writesLeft_ = writes;
        writeError_ = error;
    }
    /// Takes one write of the budget FailWritesAfter set: its error when it fails, else 0.
    int TakeWrite() {
        if (writesLeft_ < 0) return 0;
        if (writesLeft_ == 0) return writeError_;
        --writesLeft_;
        return 0;
    }
    /// Paths of this length or longer name nothing, as PATH_MAX does on the system.
    void SetPathLimit(size_t bytes) { pathLimit_ = bytes; }
    /// Gives the file a second name, as a hard link does: both name the same bytes.
    void AddHardLink(std::string_view existing, std::string_view path);
    /// Sets the file's permission bits (new files get 0644).
    void SetPermissions(std::string_view path, unsigned bits);

    /// The "process" that takes the folder locks from now on (1 at the start).
    void SetProcess(int token) { process_ = token; }
    /// Drops every lock that `token` holds, as the system does when a process dies.
    void DropLocksOf(int token);

    /// Counts the changes made from now on (a write counts twice: its first half, then
    /// the rest); after the `steps`-th, the file system as it then stood is kept, as a
    /// process stopped there would leave it. 0: none kept.
    void KeepStateAfter(long steps) {
        steps_ = 0;
        keepAt_ = steps;
        kept_.reset();
    }
    /// The changes counted since KeepStateAfter.
    long Steps() const { return steps_; }
    /// The file system as it stood after the step KeepStateAfter named, with no lock
    /// held; null when the run took fewer steps.
    std::unique_ptr<MemoryFileSystem> TakeKeptState() { return std::move(kept_); }

    std::unique_ptr<InputStream> OpenRead(std::string_view path) override;
    FsResult ReadFile(std::string_view path, std::string& out) override;
    std::unique_ptr<OutputStream> OpenWrite(std::string_view path, bool append) override;
    std::unique_ptr<RewriteFile> OpenRewrite(std::string_view path) override;
    using FileSystem::WriteFile;
    FsResult WriteFile(std::string_view path, std::string_view bytes, ReadOnlyTarget readOnly,
                       const WriteOptions& options) override;
    bool IsWritableDirectory(std::string_view path) override { return IsDirectory(path); }
    FsResult PutBack(std::string_view path, std::string_view bytes) override;
    std::unique_ptr<OutputStream> CreateFile(std::string_view path, int permissions, bool append,
                                             const FileOwner& owner) override;
    std::unique_ptr<JournalFile> TakeJournal(std::string_view path, std::string_view header,
                                             JournalFound& found, FsResult& result) override;
    FsResult Stat(std::string_view path, FileInfo& info) override;
    /// No file here is a link: as Stat.
    FsResult LinkStat(std::string_view path, FileInfo& info) override { return Stat(path, info); }
    /// The lexical absolute path, when it exists.
    std::string RealPath(std::string_view path) override;
    bool GetDirId(std::string_view path, DirId& id) override;
    bool SameFile(std::string_view a, std::string_view b) override;
    bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) override;
    bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) override;
    bool MakeDir(std::string_view path) override;
    bool MakeDirs(std::string_view path) override;
    bool Unlink(std::string_view path) override;
    bool RemoveDir(std::string_view path) override;
    bool Rename(std::string_view from, std::string_view to) override;
    std::string ResolveCase(std::string_view path) override;

private:
    friend class MemoryRewriteFile;
    friend class MemoryOutputStream;
    friend class MemoryJournal;

    struct Node {
        bool isDir = false;
        std::shared_ptr<std::string> bytes;  // files only; shared with open streams
        std::int64_t mtime = 0;
        std::int64_t mtimeNsec = 0;
        ino_t ino = 0;
        unsigned mode = 0644;
    };
    /// Who holds each folder (by key): the process's token and how many locks it took.
    struct Locks {
        std::map<std::string, std::pair<int, int>> held;
    };

    /// The key of a path: lexical absolute, no trailing separator but for "/".
    std::string Key(std::string_view path) const;
    static std::string Parent(const std::string& key);
    /// The node of the path, or null; a trailing separator demands a directory.
    Node* Find(std::string_view path);
    const Node* Find(std::string_view path) const;
    /// A new or truncated file whose parent is a directory; null otherwise.
    Node* MakeFileNode(const std::string& key);
    /// Counts a change: the state after it is kept when it is the one asked for.
    void Stepped();
    Node& Insert(const std::string& key, bool isDir);
    bool HasChildren(const std::string& key) const;
    void Touch(Node& node);

    std::map<std::string, Node> nodes_;
    std::string cwd_;
    std::int64_t clock_ = 1000000000;  // seconds: every change is one second later
    ino_t nextIno_ = 1;
    size_t fileLimit_ = static_cast<size_t>(-1);
    size_t pathLimit_ = PATH_MAX;
    long writesLeft_ = -1;
    int writeError_ = 0;
    std::shared_ptr<Locks> locks_ = std::make_shared<Locks>();
    int process_ = 1;
    long steps_ = 0;
    long keepAt_ = 0;
    std::unique_ptr<MemoryFileSystem> kept_;
};

}  // namespace os
