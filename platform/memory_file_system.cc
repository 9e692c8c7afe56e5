/*
 * Serves file operations from a file tree kept in memory, as a sorted map from absolute path keys
 * to nodes. Files hold their bytes through shared pointers, so input, output, rewrite and journal
 * streams keep using the same bytes after a path is unlinked or given a new node. Each change that
 * the disk would make visible counts one step through Stepped, and larger writes are split into
 * halves with a step between them. When the count reaches keepAt_, a deep copy of the whole tree
 * is kept as the state left if the process had stopped there. Writes first ask TakeWrite, whose
 * nonzero result fails them with that error code, and journal locks live in a table shared by
 * pointer.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/os_file.h"
#include "platform/os_path.h"

namespace os {

namespace {

// Reads a file one line at a time through a shared pointer to its bytes, so it keeps the bytes it
// opened after the path is unlinked or replaced by WriteFile, while in-place changes such as
// PutBack show through.
class MemoryInputStream : public InputStream {
public:
    explicit MemoryInputStream(std::shared_ptr<const std::string> bytes)
        : bytes_(std::move(bytes)) {}
    // Each line keeps its trailing newline, and a last line without one is returned as it stands.
    // Example: "a\nb" gives "a\n", then "b", then false.
    bool ReadRawLine(std::string& line) override {
        line.clear();
        if (pos_ >= bytes_->size()) return false;
        size_t end = bytes_->find('\n', pos_);
        end = end == std::string::npos ? bytes_->size() : end + 1;
        line.assign(*bytes_, pos_, end - pos_);
        pos_ = end;
        return true;
    }
    bool Failed() const override { return false; }

private:
    std::shared_ptr<const std::string> bytes_;
    size_t pos_ = 0;
};

}  // namespace

// Writes into a file's shared bytes at position_, overwriting existing bytes and then extending
// the file; it refuses writes after a failure or Close.
class MemoryOutputStream : public OutputStream {
public:
    MemoryOutputStream(std::shared_ptr<std::string> bytes, size_t limit, MemoryFileSystem& fs)
        : bytes_(std::move(bytes)), limit_(limit), fs_(fs) {
        // Starting at the end makes a plain stream append; OpenWrite and CreateFile empty the file
        // first when they want a fresh one.
        position_ = bytes_->size();
    }
    /// Writes over the old bytes from the file's start, as the disk's rewrite does: what
    /// is left of them after the new ones is cut at a flush or the close.
    MemoryOutputStream(std::shared_ptr<std::string> bytes, size_t limit, MemoryFileSystem& fs,
                       bool overwrite)
        : MemoryOutputStream(std::move(bytes), limit, fs) {
        if (overwrite) position_ = 0;
    }
    ~MemoryOutputStream() override { Close(); }
    bool Write(const char* data, size_t length) override {
        if (!bytes_ || error_) return false;
        // The file may grow to at most limit_ bytes from position_; a longer write sets EFBIG, and
        // since error_ sticks, every later Write fails too.
        if (length > limit_ - position_) error_ = EFBIG;
        if (!error_) error_ = fs_.TakeWrite();
        if (error_) return false;
        // Half the bytes, then the rest: a process may stop between them.
        const size_t half = length / 2;
        Put(data, half);
        // Each half counts as a step, so a snapshot taken at the first one shows only half of the
        // new bytes.
        fs_.Stepped();
        Put(data + half, length - half);
        fs_.Stepped();
        return true;
    }
    // Flush cuts off old bytes past position_ that an overwrite stream has not reached; a closed
    // stream reports false.
    bool Flush() override { return bytes_ != nullptr && Cut(); }
    bool Close() override {
        if (!bytes_) return true;
        const bool ok = error_ != 0 || Cut();
        // With the bytes released, later Write, Flush and Close calls see a closed stream, and the
        // destructor's Close returns at once.
        bytes_.reset();
        return ok;
    }

private:
    void Put(const char* data, size_t length) {
        // Overwrites as many existing bytes as lie past position_ and inserts the rest. Example:
        // bytes "abcdef", position_ 2 and data "XYZW" give "abXYZW"; data "XY" gives "abXYef" with
        // position_ 4.
        const size_t over = std::min(length, bytes_->size() - std::min(position_, bytes_->size()));
        bytes_->replace(position_, over, data, length);
        position_ += length;
    }
    bool Cut() {
        // Nothing is cut after an error or when the stream already reaches the end; only a real
        // truncation counts as a step.
        if (error_ || bytes_->size() <= position_) return true;
        bytes_->resize(position_);
        fs_.Stepped();
        return true;
    }

    std::shared_ptr<std::string> bytes_;
    size_t limit_;
    MemoryFileSystem& fs_;
    size_t position_ = 0;
};

// Journal handed out by TakeJournal: appends records to the file's shared bytes and holds the lock
// entry for key_ until destroyed.
class MemoryJournal : public JournalFile {
public:
    MemoryJournal(MemoryFileSystem& fs, std::string key, std::shared_ptr<std::string> bytes)
        : fs_(fs), locks_(fs.locks_), key_(std::move(key)), token_(fs.process_),
          bytes_(std::move(bytes)), taken_(*bytes_) {}
    ~MemoryJournal() override {
        const auto at = locks_->held.find(key_);
        // The entry is released only while it still carries token_, so an entry held under another
        // token stays.
        if (at != locks_->held.end() && at->second.first == token_) locks_->held.erase(at);
    }
    // Gives the content as it stood when taken, without records added or a Restart since.
    FsResult Read(std::string_view& bytes) override {
        bytes = taken_;
        return {};
    }
    bool Restart(std::string_view header) override {
        // Replaces the whole file with header in one step, without the limit check or TakeWrite
        // that Add applies.
        bytes_->assign(header);
        fs_.Stepped();
        return true;
    }
    bool Add(std::string_view bytes) override {
        // An empty record writes nothing; once a write has failed, every later Add fails.
        if (error_ || bytes.empty()) return !error_;
        // Subtracting the clamped size keeps the limit from wrapping when the file already exceeds
        // it.
        if (bytes.size() > fs_.fileLimit_ - std::min(fs_.fileLimit_, bytes_->size()))
            error_ = EFBIG;
        if (!error_) error_ = fs_.TakeWrite();
        if (error_) return false;
        // As on the disk: the record with no kind yet, in two halves, then its kind. A
        // process may stop between any of them.
        const size_t start = bytes_->size();
        const size_t half = bytes.size() / 2;
        bytes_->append(bytes.substr(0, half));
        // The first byte is the record's kind and stays zero until the last step; a one-byte
        // record has half 0, so no byte exists at start yet, hence the test.
        if (half > 0) (*bytes_)[start] = 0;
        fs_.Stepped();
        // Zeroing again after the second half covers records whose first byte only arrives here.
        // Example: record "KABC" reads "\0A", then "\0ABC", then "KABC" across the three steps.
        bytes_->append(bytes.substr(half));
        (*bytes_)[start] = 0;
        fs_.Stepped();
        (*bytes_)[start] = bytes.front();
        fs_.Stepped();
        return true;
    }
    void Remove() override {
        // Deletes the path only while it still names this journal's bytes, so a file written over
        // it since stays.
        const auto at = fs_.nodes_.find(key_);
        if (at == fs_.nodes_.end() || at->second.bytes != bytes_) return;
        fs_.nodes_.erase(at);
        fs_.Stepped();
    }

private:
    MemoryFileSystem& fs_;
    std::shared_ptr<MemoryFileSystem::Locks> locks_;
    std::string key_;
    int token_;
    std::shared_ptr<std::string> bytes_;
    std::string taken_;  // as it stood when taken
};

namespace {

bool HasPrefix(const std::string& key, const std::string& prefix) {
    return key.compare(0, prefix.size(), prefix) == 0;
}

// Prefix of every key below key: "/a" gives "/a/", while the root stays "/" rather than "//".
std::string ChildPrefix(const std::string& key) { return key == "/" ? key : key + "/"; }

}  // namespace

// Starts from the process's working directory, or the root when that is empty, and creates it with
// all its parents so relative paths resolve.
MemoryFileSystem::MemoryFileSystem() {
    cwd_ = GetCwd();
    if (cwd_.empty()) cwd_ = "/";
    Insert("/", true);
    MakeDirs(cwd_);
}

// Deep copy used for snapshots: every byte string is duplicated, and keys sharing one string in
// the source share one copy here, so hard links stay linked. The lock table and step count are not
// copied from from.
MemoryFileSystem::MemoryFileSystem(const MemoryFileSystem& from, int)
    : cwd_(from.cwd_), clock_(from.clock_), nextIno_(from.nextIno_), fileLimit_(from.fileLimit_),
      pathLimit_(from.pathLimit_) {
    std::map<const std::string*, std::shared_ptr<std::string>> copies;
    for (const auto& [key, node] : from.nodes_) {
        Node& mine = nodes_[key] = node;
        if (!node.bytes) continue;
        // copies is keyed by the source string's address.
        std::shared_ptr<std::string>& copy = copies[node.bytes.get()];
        if (!copy) copy = std::make_shared<std::string>(*node.bytes);
        mine.bytes = copy;
    }
}

namespace {

// Single slashes and no "." or ".." part: the path needs no lexical pass.
bool IsPlain(std::string_view path) {
    // Library searches, not a loop per byte: fuzzed inputs make paths of thousands.
    if (path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos ||
        path.find("/./") != std::string_view::npos || path.find("/../") != std::string_view::npos)
        return false;
    // Trailing "/." and "/.." need the lexical pass as much as inner ones do.
    if (path.ends_with("/.") || path.ends_with("/..")) return false;
    // An absolute path that passed the searches is plain; a relative one must also not start with
    // a dot part or a drive prefix.
    if (path[0] == '/') return true;
    return path != "." && path != ".." && !path.starts_with("./") && !path.starts_with("../") &&
           !HasDrivePrefix(path);
}

}  // namespace

// Turns a path into the absolute key used in nodes_. Plain paths are joined to cwd_ directly;
// others go through NativePath and LexicalAbsolute. Example: with cwd_ "/home", "a/b/" gives
// "/home/a/b" and "/x/" gives "/x". An empty result from NativePath stays empty, which
// MakeFileNode and MakeDir reject.
std::string MemoryFileSystem::Key(std::string_view path) const {
    if (!path.empty() && IsPlain(path)) {
        if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (path[0] == '/') return std::string(path);
        std::string key;
        key.reserve(cwd_.size() + 1 + path.size());
        key.append(cwd_);
        if (key != "/") key.push_back('/');
        key.append(path);
        return key;
    }
    std::string native = NativePath(path);
    if (native.empty()) return native;
    std::string key = LexicalAbsolute(native, cwd_);
    if (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

// Keys directly under the root, and keys with no slash, have "/" as parent: "/a" gives "/", "/a/b"
// gives "/a".
std::string MemoryFileSystem::Parent(const std::string& key) {
    size_t slash = key.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : key.substr(0, slash);
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view path) const {
    // Paths of pathLimit_ bytes or more are not found, as an overlong name fails on the disk.
    if (path.size() >= pathLimit_) return nullptr;
    std::string key = Key(path);
    auto it = nodes_.find(key);
    if (it == nodes_.end()) return nullptr;
    // A trailing separator on a file fails the lookup, as "f.txt/" does on the disk.
    if (!it->second.isDir && !path.empty() && IsSeparator(path.back())) return nullptr;
    return &it->second;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view path) {
    return const_cast<Node*>(static_cast<const MemoryFileSystem*>(this)->Find(path));
}

// Puts a fresh node at key, replacing any node there: a new inode number, a new mtime and, for a
// file, a new empty byte string, so streams holding the old string no longer see this path. A
// replaced node's mode is kept.
MemoryFileSystem::Node& MemoryFileSystem::Insert(const std::string& key, bool isDir) {
    Node& node = nodes_[key];
    node.isDir = isDir;
    node.bytes = isDir ? nullptr : std::make_shared<std::string>();
    node.ino = nextIno_++;
    Touch(node);
    return node;
}

void MemoryFileSystem::Touch(Node& node) {
    // mtime is a counter, not wall time: each touch gives a later value than any before.
    node.mtime = ++clock_;
    node.mtimeNsec = 0;
}

// An existing file is emptied in place, so open streams see the truncation, and keeps its inode; a
// new one needs an existing parent directory. No step is counted here; callers count it.
MemoryFileSystem::Node* MemoryFileSystem::MakeFileNode(const std::string& key) {
    if (key.empty() || key == "/") return nullptr;
    auto it = nodes_.find(key);
    if (it != nodes_.end()) {
        if (it->second.isDir) return nullptr;
        it->second.bytes->clear();
        Touch(it->second);
        return &it->second;
    }
    auto parent = nodes_.find(Parent(key));
    if (parent == nodes_.end() || !parent->second.isDir) return nullptr;
    return &Insert(key, false);
}

// Creates missing parent directories too, and counts no step.
void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
    std::string key = Key(path);
    MakeDirs(Parent(key));
    if (Node* node = MakeFileNode(key)) node->bytes->assign(bytes);
}

const std::string* MemoryFileSystem::FileBytes(std::string_view path) const {
    const Node* node = Find(path);
    return node && !node->isDir ? node->bytes.get() : nullptr;
}

std::vector<std::string> MemoryFileSystem::FilePaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, node] : nodes_)
        if (!node.isDir) paths.push_back(key);
    return paths;
}

std::unique_ptr<InputStream> MemoryFileSystem::OpenRead(std::string_view path) {
    const Node* node = Find(path);
    if (!node || node->isDir) return nullptr;
    // The stream shares the node's bytes rather than a copy.
    return std::make_unique<MemoryInputStream>(node->bytes);
}

FsResult MemoryFileSystem::ReadFile(std::string_view path, std::string& out) {
    out.clear();
    if (path.size() >= pathLimit_) return FsResult::Failure(ENAMETOOLONG);
    const Node* node = Find(path);
    if (!node) return FsResult::Failure(ENOENT);
    if (node->isDir) return FsResult::Failure(EISDIR);
    out = *node->bytes;
    return {};
}

std::unique_ptr<OutputStream> MemoryFileSystem::OpenWrite(std::string_view path, bool append) {
    if (path.size() >= pathLimit_) return nullptr;
    std::string key = Key(path);
    Node* node = nullptr;
    // Appending reuses an existing file's bytes untouched; otherwise the file is created or
    // emptied, which counts a step.
    if (append) {
        auto it = nodes_.find(key);
        if (it != nodes_.end() && !it->second.isDir) node = &it->second;
    }
    if (!node) {
        node = MakeFileNode(key);
        if (node) Stepped();
    }
    if (!node) return nullptr;
    // The stream starts at the end of the bytes, which after emptying is 0.
    return std::make_unique<MemoryOutputStream>(node->bytes, fileLimit_, *this);
}

// Holds the file as an open descriptor holds its inode.
class MemoryRewriteFile : public RewriteFile {
public:
    // Keeps the bytes pointer, inode and mode of the file as opened, and old_ as a copy of its
    // content for SaveCopyOver.
    MemoryRewriteFile(MemoryFileSystem& fs, std::string key, const MemoryFileSystem::Node& node,
                      bool made)
        : fs_(fs), key_(std::move(key)), bytes_(node.bytes), ino_(node.ino), mode_(node.mode) {
        old_ = *bytes_;
        made_ = made;
    }
    int Permissions() override { return static_cast<int>(mode_); }
    // Writes the content as opened to path. The same inode needs nothing and a directory fails;
    // before may cancel with ECANCELED; a target already holding that content only takes the mode;
    // otherwise the copy is written in place in two steps, creating the file when its parent
    // directory exists.
    FsResult SaveCopyOver(std::string_view path, const BeforeCopy& before) override {
        MemoryFileSystem::Node* there = fs_.Find(path);
        if (there && there->ino == ino_) return {};
        if (there && there->isDir) return FsResult::Failure(EISDIR);
        FileInfo info;
        if (there) fs_.Stat(path, info);
        // before sees the target's info and bytes, or null and an empty string when nothing is
        // there.
        if (before && !before(there ? &info : nullptr, there ? *there->bytes : std::string()))
            return FsResult::Failure(ECANCELED);
        if (there && *there->bytes == old_) {
            there->mode = mode_;
            return {};
        }
        if (const int error = fs_.TakeWrite()) return FsResult::Failure(error);
        if (old_.size() > fs_.fileLimit_) return FsResult::Failure(EFBIG);
        if (!there) {
            const std::string key = fs_.Key(path);
            auto parent = fs_.nodes_.find(MemoryFileSystem::Parent(key));
            if (key.empty() || parent == fs_.nodes_.end() || !parent->second.isDir)
                return FsResult::Failure(ENOENT);
            there = &fs_.Insert(key, false);
            fs_.Stepped();
        }
        // In place, half and then the rest, as the disk's copy writes it.
        there->mode = mode_;
        std::string& bytes = *there->bytes;
        const size_t half = old_.size() / 2;
        // Example: old_ "abcd" over "xyz123" shows "abz123" at the first step and "abcd" at the
        // second.
        bytes.replace(0, std::min(half, bytes.size()), old_, 0, half);
        fs_.Stepped();
        bytes.replace(half, std::string::npos, old_, half);
        fs_.Touch(*there);
        fs_.Stepped();
        return {};
    }
    // Hands the bytes to one overwrite stream, so a second call returns null; the mtime is updated
    // only while key_ still names these bytes.
    std::unique_ptr<OutputStream> Rewrite() override {
        if (!bytes_) return nullptr;
        auto it = fs_.nodes_.find(key_);
        if (it != fs_.nodes_.end() && it->second.bytes == bytes_) fs_.Touch(it->second);
        auto out =
            std::make_unique<MemoryOutputStream>(std::move(bytes_), fs_.fileLimit_, fs_, true);
        bytes_ = nullptr;
        return out;
    }

private:
    MemoryFileSystem& fs_;
    std::string key_;
    std::shared_ptr<std::string> bytes_;
    ino_t ino_;
    unsigned mode_;
};

// An existing file opens with its content untouched; a missing one is created empty with one step.
std::unique_ptr<RewriteFile> MemoryFileSystem::OpenRewrite(std::string_view path) {
    if (path.size() >= pathLimit_) return nullptr;
    std::string key = Key(path);
    auto it = nodes_.find(key);
    Node* node = it != nodes_.end() ? &it->second : nullptr;
    if (node && node->isDir) return nullptr;
    const bool made = node == nullptr;
    if (!node && !(node = MakeFileNode(key))) return nullptr;
    if (made) Stepped();
    return std::make_unique<MemoryRewriteFile>(*this, std::move(key), *node, made);
}

// A failed write gives the error the disk would; the new bytes replace the old ones as
// one step, as the disk's rename does.
FsResult MemoryFileSystem::WriteFile(std::string_view path, std::string_view bytes, ReadOnlyTarget,
                                     const WriteOptions& options) {
    // The checks run in this order, so an oversized write reports EFBIG before any other error.
    if (bytes.size() > fileLimit_) return FsResult::Failure(EFBIG);
    if (path.size() >= pathLimit_) return FsResult::Failure(ENAMETOOLONG);
    if (const int error = TakeWrite()) return FsResult::Failure(error);
    std::string key = Key(path);
    auto it = nodes_.find(key);
    if (it != nodes_.end() && it->second.isDir) return FsResult::Failure(EISDIR);
    auto parent = nodes_.find(Parent(key));
    if (key.empty() || parent == nodes_.end() || !parent->second.isDir)
        return FsResult::Failure(ENOENT);
    // A new file replaces the old one, as a rename would: open readers keep the old bytes.
    const unsigned mode = options.permissions >= 0 ? static_cast<unsigned>(options.permissions)
                          : it != nodes_.end()     ? it->second.mode
                                                   : 0644u;
    // Insert gives a new byte string and inode even for an existing path, so the new bytes appear
    // in the single step below. Example: no permissions and an existing 0600 file keep 0600; a new
    // file gets 0644.
    Node& node = Insert(key, false);
    node.bytes->assign(bytes);
    node.mode = mode;
    Stepped();
    return {};
}

// Writes bytes over an existing file in place in two steps, as SaveCopyOver does, with no limit
// check and no TakeWrite.
FsResult MemoryFileSystem::PutBack(std::string_view path, std::string_view bytes) {
    Node* node = Find(path);
    if (!node) return FsResult::Failure(ENOENT);
    if (node->isDir) return FsResult::Failure(EISDIR);
    // In place, as the disk does: streams still open on the file see it.
    const size_t half = bytes.size() / 2;
    node->bytes->replace(0, std::min(half, node->bytes->size()), bytes.substr(0, half));
    Stepped();
    node->bytes->replace(half, std::string::npos, bytes.substr(half));
    Touch(*node);
    Stepped();
    return {};
}

// Exclusive create: an existing path sets errno to EEXIST or EISDIR and fails, except that append
// on an existing file returns a stream at its end with errno still set. A new file takes the
// permission bits masked to 07777 and counts one step; the owner argument is not used.
std::unique_ptr<OutputStream> MemoryFileSystem::CreateFile(std::string_view path, int permissions,
                                                           bool append, const FileOwner&) {
    if (path.size() >= pathLimit_) return nullptr;
    const std::string key = Key(path);
    auto it = nodes_.find(key);
    if (it != nodes_.end()) {
        errno = it->second.isDir ? EISDIR : EEXIST;
        if (!append || it->second.isDir) return nullptr;
        return std::make_unique<MemoryOutputStream>(it->second.bytes, fileLimit_, *this);
    }
    Node* node = MakeFileNode(key);
    if (!node) {
        errno = ENOENT;
        return nullptr;
    }
    node->mode = static_cast<unsigned>(permissions) & 07777;
    Stepped();
    return std::make_unique<MemoryOutputStream>(node->bytes, fileLimit_, *this);
}

// Opens or creates the journal at path and takes its lock, filling found with what was there. A
// directory fails with EISDIR, and a lock already in the table fails with EWOULDBLOCK whoever
// holds it. A new journal is made with its header and mode 0600 in one step.
std::unique_ptr<JournalFile> MemoryFileSystem::TakeJournal(std::string_view path,
                                                           std::string_view header,
                                                           JournalFound& found, FsResult& result) {
    found = JournalFound();
    result = FsResult();
    const std::string key = Key(path);
    auto it = nodes_.find(key);
    if (it != nodes_.end()) {
        found.exists = true;
        found.regular = !it->second.isDir;
        found.owned = true;
        found.mode = it->second.mode;
        if (it->second.isDir) {
            result = FsResult::Failure(EISDIR);
            return nullptr;
        }
        found.size = it->second.bytes->size();
        // Counts the keys sharing this byte string, as AddHardLink makes them.
        for (const auto& [other, node] : nodes_) found.links += node.bytes == it->second.bytes;
    }
    const auto held = locks_->held.find(key);
    if (held != locks_->held.end()) {
        // Nobody else runs here to let it go: a wait would never end.
        found.holder = -1;
        result = FsResult::Failure(EWOULDBLOCK);
        return nullptr;
    }
    if (it == nodes_.end()) {
        Node* node = MakeFileNode(key);
        if (!node) {
            result = FsResult::Failure(ENOENT);
            return nullptr;
        }
        // Made whole with its header, as the disk gives a new journal its name.
        node->mode = 0600;
        node->bytes->assign(header);
        Stepped();
        found.exists = found.made = found.regular = found.owned = true;
        found.mode = 0600;
        found.links = 1;
        it = nodes_.find(key);
    }
    // The lock is recorded under process_ as it is now, the same token the journal keeps.
    locks_->held[key] = {process_, 1};
    return std::make_unique<MemoryJournal>(*this, key, it->second.bytes);
}

// Drops every lock taken under token, as the system does when a process ends; journals still open
// for that token then leave the table alone.
void MemoryFileSystem::DropLocksOf(int token) {
    for (auto it = locks_->held.begin(); it != locks_->held.end();)
        it = it->second.first == token ? locks_->held.erase(it) : std::next(it);
}

// The new key gets a copy of the node, sharing its byte string and inode, so writes through either
// path show in both and Stat counts both. Any node at path is replaced, with no parent check and
// no step.
void MemoryFileSystem::AddHardLink(std::string_view existing, std::string_view path) {
    const Node* node = Find(existing);
    if (!node || node->isDir) return;
    const Node copy = *node;
    nodes_[Key(path)] = copy;
}

void MemoryFileSystem::SetPermissions(std::string_view path, unsigned bits) {
    if (Node* node = Find(path)) node->mode = bits & 07777;
}

// Counts one visible change; when the count equals keepAt_, kept_ becomes a deep copy of the tree
// as it stands right after that change.
void MemoryFileSystem::Stepped() {
    if (++steps_ != keepAt_) return;
    auto kept = std::make_unique<MemoryFileSystem>(*this, 0);
    kept_ = std::move(kept);
}

FsResult MemoryFileSystem::Stat(std::string_view path, FileInfo& info) {
    const Node* node = Find(path);
    if (!node) return FsResult::Failure(ENOENT);
    info.isDir = node->isDir;
    info.isRegular = !node->isDir;
    info.size = node->isDir ? 0 : node->bytes->size();
    info.mtime = node->mtime;
    info.mtimeNsec = node->mtimeNsec;
    info.inode = node->ino;
    info.permissions = node->mode;
    info.links = 0;
    // links counts every key with the same inode; directories report size 0.
    for (const auto& [key, other] : nodes_) info.links += other.ino == node->ino ? 1 : 0;
    return {};
}

std::string MemoryFileSystem::RealPath(std::string_view path) {
    // Gives the key itself, with no case or link resolution, for a path that exists, and an empty
    // string otherwise.
    return Find(path) ? Key(path) : std::string();
}

bool MemoryFileSystem::GetDirId(std::string_view path, DirId& id) {
    const Node* node = Find(path);
    if (!node || !node->isDir) return false;
    // All nodes sit on one device, so the inode alone tells directories apart.
    id.dev = 0;
    id.ino = node->ino;
    return true;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
    const Node* x = Find(a);
    const Node* y = Find(b);
    return x && y && x->ino == y->ino;
}

// Sets the stored time as given, unlike Touch, and counts no step.
bool MemoryFileSystem::SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) {
    Node* node = Find(path);
    if (!node) return false;
    node->mtime = sec;
    node->mtimeNsec = nsec;
    return true;
}

bool MemoryFileSystem::ListDirectory(std::string_view path, std::vector<DirEntry>& out) {
    out.clear();
    // An empty path lists the working directory.
    const Node* dir = Find(path.empty() ? std::string_view(".") : path);
    if (!dir || !dir->isDir) return false;
    const std::string prefix = ChildPrefix(Key(path.empty() ? std::string_view(".") : path));
    // Keys under prefix form one run in the sorted map; the run also holds deeper descendants,
    // which the slash test skips. Example: listing "/a" visits "/a/b" and "/a/b/c" but keeps only
    // "b".
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && HasPrefix(it->first, prefix);
         ++it) {
        std::string_view name = std::string_view(it->first).substr(prefix.size());
        if (name.empty() || name.find('/') != std::string_view::npos) continue;
        out.push_back(DirEntry{std::string(name), it->second.isDir});
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        return CompareFolded(a.name, b.name) < 0;
    });
    return true;
}

// Fails on an existing path of either kind and on a missing parent, like mkdir.
bool MemoryFileSystem::MakeDir(std::string_view path) {
    if (path.size() >= pathLimit_) return false;  // as the system's ENAMETOOLONG
    std::string key = Key(path);
    if (key.empty() || nodes_.count(key)) return false;
    auto parent = nodes_.find(Parent(key));
    if (parent == nodes_.end() || !parent->second.isDir) return false;
    Insert(key, true);
    Stepped();
    return true;
}

// Creates each missing directory along key, cutting at every slash: "/a/b" tries "/a", then
// "/a/b". A file on the way fails the call, leaving directories made before it; no step is
// counted.
bool MemoryFileSystem::MakeDirs(std::string_view path) {
    if (path.size() >= pathLimit_) return false;
    std::string key = Key(path);
    if (key.empty()) return false;
    for (size_t i = 1; i <= key.size(); ++i) {
        if (i < key.size() && key[i] != '/') continue;
        std::string prefix = key.substr(0, i);
        auto it = nodes_.find(prefix);
        if (it == nodes_.end())
            Insert(prefix, true);
        else if (!it->second.isDir)
            return false;
    }
    return true;
}

// The first key at or after prefix starts with it exactly when some key lies below key.
bool MemoryFileSystem::HasChildren(const std::string& key) const {
    const std::string prefix = ChildPrefix(key);
    auto it = nodes_.lower_bound(prefix);
    return it != nodes_.end() && HasPrefix(it->first, prefix);
}

// Only files are removed; open streams keep the bytes they share.
bool MemoryFileSystem::Unlink(std::string_view path) {
    auto it = nodes_.find(Key(path));
    if (it == nodes_.end() || it->second.isDir) return false;
    nodes_.erase(it);
    Stepped();
    return true;
}

// The root and non-empty directories stay; a removal counts no step.
bool MemoryFileSystem::RemoveDir(std::string_view path) {
    std::string key = Key(path);
    auto it = nodes_.find(key);
    if (key == "/" || it == nodes_.end() || !it->second.isDir) return false;
    if (HasChildren(key)) return false;
    nodes_.erase(it);
    return true;
}

// Moves a file or a whole directory, needing the destination's parent directory to exist; renaming
// onto itself succeeds with no change.
bool MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
    const std::string a = Key(from), b = Key(to);
    auto src = nodes_.find(a);
    auto parent = nodes_.find(Parent(b));
    if (src == nodes_.end() || b.empty() || b == "/" || parent == nodes_.end() ||
        !parent->second.isDir)
        return false;
    if (a == b) return true;
    auto dst = nodes_.find(b);
    if (!src->second.isDir) {
        // A file replaces a file at the destination but never a directory; the node keeps its
        // inode and bytes, so open streams follow it.
        if (dst != nodes_.end() && dst->second.isDir) return false;
        Node moved = src->second;
        nodes_.erase(src);
        nodes_[b] = std::move(moved);
        Stepped();
        return true;
    }
    // A directory moves with everything below it, never into itself.
    const std::string oldPrefix = ChildPrefix(a);
    // Example: "/a" into "/a/b" fails because "/a/b" starts with "/a/"; the root's prefix "/"
    // covers every key, so the root never moves.
    if (HasPrefix(b, oldPrefix)) return false;
    if (dst != nodes_.end()) {
        // An existing destination must be an empty directory, which is dropped first.
        if (!dst->second.isDir || HasChildren(b)) return false;
        nodes_.erase(dst);
    }
    std::vector<std::pair<std::string, Node>> moved;
    moved.emplace_back(b, std::move(src->second));
    nodes_.erase(src);
    // Every entry is taken out before any is put back under its new name; a directory move counts
    // no step.
    for (auto it = nodes_.lower_bound(oldPrefix);
         it != nodes_.end() && HasPrefix(it->first, oldPrefix);) {
        moved.emplace_back(ChildPrefix(b) + it->first.substr(oldPrefix.size()),
                           std::move(it->second));
        it = nodes_.erase(it);
    }
    for (auto& [key, node] : moved) nodes_[key] = std::move(node);
    return true;
}

// Resolves through ResolveCaseWith, testing existence by key and listing through ListDirectory;
// entries is reused across listings.
std::string MemoryFileSystem::ResolveCase(std::string_view path) {
    std::vector<DirEntry> entries;
    return ResolveCaseWith(
        path, [this](const std::string& native) { return nodes_.count(Key(native)) != 0; },
        [this, &entries](const std::string& dir, std::vector<std::string>& names) {
            names.clear();
            if (!ListDirectory(dir, entries)) return false;
            for (DirEntry& e : entries) names.push_back(std::move(e.name));
            return true;
        });
}

}  // namespace os
