#include "platform/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/os_file.h"
#include "platform/os_path.h"

namespace os {

namespace {

class MemoryInputStream : public InputStream {
public:
    explicit MemoryInputStream(std::shared_ptr<const std::string> bytes)
        : bytes_(std::move(bytes)) {}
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

class MemoryOutputStream : public OutputStream {
public:
    MemoryOutputStream(std::shared_ptr<std::string> bytes, size_t limit, MemoryFileSystem& fs)
        : bytes_(std::move(bytes)), limit_(limit), fs_(fs) {}
    /// Writes the file `temp`, renamed over `target` at Close, or removed after a failed write.
    MemoryOutputStream(std::shared_ptr<std::string> bytes, size_t limit, MemoryFileSystem& fs,
                       std::string temp, std::string target)
        : MemoryOutputStream(std::move(bytes), limit, fs) {
        temp_ = std::move(temp);
        target_ = std::move(target);
    }
    ~MemoryOutputStream() override { Close(); }
    bool Write(const char* data, size_t length) override {
        if (!bytes_ || error_) return false;
        if (length > limit_ - bytes_->size()) error_ = EFBIG;
        if (!error_) error_ = fs_.TakeWrite();
        if (error_) return false;
        bytes_->append(data, length);
        return true;
    }
    bool Flush() override { return bytes_ != nullptr; }
    bool Close() override {
        bytes_.reset();
        if (temp_.empty()) return true;
        bool ok = !error_ && fs_.Rename(temp_, target_);
        if (!ok) {
            if (!error_) error_ = EIO;
            fs_.Unlink(temp_);
        }
        temp_.clear();
        return ok;
    }

private:
    std::shared_ptr<std::string> bytes_;
    size_t limit_;
    MemoryFileSystem& fs_;
    std::string temp_;
    std::string target_;
};

namespace {

bool HasPrefix(const std::string& key, const std::string& prefix) {
    return key.compare(0, prefix.size(), prefix) == 0;
}

std::string ChildPrefix(const std::string& key) { return key == "/" ? key : key + "/"; }

}  // namespace

MemoryFileSystem::MemoryFileSystem() {
    cwd_ = GetCwd();
    if (cwd_.empty()) cwd_ = "/";
    Insert("/", true);
    MakeDirs(cwd_);
}

namespace {

// Single slashes and no "." or ".." part: the path needs no lexical pass.
bool IsPlain(std::string_view path) {
    // Library searches, not a loop per byte: fuzzed inputs make paths of thousands.
    if (path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos ||
        path.find("/./") != std::string_view::npos || path.find("/../") != std::string_view::npos)
        return false;
    if (path.ends_with("/.") || path.ends_with("/..")) return false;
    if (path[0] == '/') return true;
    return path != "." && path != ".." && !path.starts_with("./") && !path.starts_with("../") &&
           !HasDrivePrefix(path);
}

}  // namespace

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

std::string MemoryFileSystem::Parent(const std::string& key) {
    size_t slash = key.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : key.substr(0, slash);
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view path) const {
    if (path.size() >= pathLimit_) return nullptr;
    std::string key = Key(path);
    auto it = nodes_.find(key);
    if (it == nodes_.end()) return nullptr;
    if (!it->second.isDir && !path.empty() && IsSeparator(path.back())) return nullptr;
    return &it->second;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(std::string_view path) {
    return const_cast<Node*>(static_cast<const MemoryFileSystem*>(this)->Find(path));
}

MemoryFileSystem::Node& MemoryFileSystem::Insert(const std::string& key, bool isDir) {
    Node& node = nodes_[key];
    node.isDir = isDir;
    node.bytes = isDir ? nullptr : std::make_shared<std::string>();
    node.ino = nextIno_++;
    Touch(node);
    return node;
}

void MemoryFileSystem::Touch(Node& node) {
    node.mtime = ++clock_;
    node.mtimeNsec = 0;
}

MemoryFileSystem::Node* MemoryFileSystem::CreateFile(const std::string& key) {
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

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
    std::string key = Key(path);
    MakeDirs(Parent(key));
    if (Node* node = CreateFile(key)) node->bytes->assign(bytes);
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
    if (append) {
        auto it = nodes_.find(key);
        if (it != nodes_.end() && !it->second.isDir) node = &it->second;
    }
    if (!node) node = CreateFile(key);
    if (!node) return nullptr;
    return std::make_unique<MemoryOutputStream>(node->bytes, fileLimit_, *this);
}

// Holds the file as an open descriptor holds its inode.
class MemoryRewriteFile : public RewriteFile {
public:
    MemoryRewriteFile(MemoryFileSystem& fs, std::string key, const MemoryFileSystem::Node& node,
                      bool made)
        : fs_(fs), key_(std::move(key)), bytes_(node.bytes), ino_(node.ino) {
        old_ = *bytes_;
        made_ = made;
    }
    using RewriteFile::SaveCopy;
    bool SaveCopy(std::string_view path, ReplacedFile* replaced) override {
        const MemoryFileSystem::Node* there = fs_.Find(path);
        if (there && there->ino == ino_) return true;
        // As the disk's copy does, a failure leaves its reason in errno.
        auto write = [&] {
            const FsResult written = fs_.WriteFile(path, old_, ReadOnlyTarget::kRefuse);
            if (!written) errno = written.error();
            return written.Ok();
        };
        if (!replaced || !there || there->isDir) return write();
        replaced->existed = true;
        const std::string aside = std::string(path) + ".aside-" + std::to_string(ino_);
        if (!fs_.Rename(path, aside)) return false;
        if (write()) {
            replaced->aside = aside;
            replaced->from = path;
            return true;
        }
        const int error = errno;
        fs_.Rename(aside, path);
        errno = error;
        return false;
    }
    std::unique_ptr<OutputStream> Rewrite() override {
        if (!bytes_) return nullptr;
        bytes_->clear();
        auto it = fs_.nodes_.find(key_);
        if (it != fs_.nodes_.end() && it->second.bytes == bytes_) fs_.Touch(it->second);
        auto out = std::make_unique<MemoryOutputStream>(std::move(bytes_), fs_.fileLimit_, fs_);
        bytes_ = nullptr;
        return out;
    }
    std::unique_ptr<OutputStream> Replace() override {
        if (!bytes_ || made_) return nullptr;
        auto it = fs_.nodes_.find(key_);
        if (it == fs_.nodes_.end() || it->second.bytes != bytes_) return nullptr;
        std::string temp = TempPathBeside(key_);
        MemoryFileSystem::Node* node = fs_.CreateFile(temp);
        if (!node) return nullptr;
        bytes_ = nullptr;
        return std::make_unique<MemoryOutputStream>(node->bytes, fs_.fileLimit_, fs_,
                                                    std::move(temp), key_);
    }

private:
    MemoryFileSystem& fs_;
    std::string key_;
    std::shared_ptr<std::string> bytes_;
    ino_t ino_;
};

std::unique_ptr<RewriteFile> MemoryFileSystem::OpenRewrite(std::string_view path) {
    if (path.size() >= pathLimit_) return nullptr;
    std::string key = Key(path);
    auto it = nodes_.find(key);
    Node* node = it != nodes_.end() ? &it->second : nullptr;
    if (node && node->isDir) return nullptr;
    const bool made = node == nullptr;
    if (!node && !(node = CreateFile(key))) return nullptr;
    return std::make_unique<MemoryRewriteFile>(*this, std::move(key), *node, made);
}

// Permissions are not kept in memory; a failed write gives the error the disk would.
FsResult MemoryFileSystem::WriteFile(std::string_view path, std::string_view bytes, ReadOnlyTarget,
                                     const WriteOptions&) {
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
    Node& node = Insert(key, false);
    node.bytes->assign(bytes);
    return {};
}

FsResult MemoryFileSystem::PutBack(std::string_view path, std::string_view bytes) {
    Node* node = Find(path);
    if (!node) return FsResult::Failure(ENOENT);
    if (node->isDir) return FsResult::Failure(EISDIR);
    // In place, as the disk does: streams still open on the file see it.
    node->bytes->assign(bytes);
    Touch(*node);
    return {};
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
    return {};
}

std::string MemoryFileSystem::RealPath(std::string_view path) {
    return Find(path) ? Key(path) : std::string();
}

bool MemoryFileSystem::GetDirId(std::string_view path, DirId& id) {
    const Node* node = Find(path);
    if (!node || !node->isDir) return false;
    id.dev = 0;
    id.ino = node->ino;
    return true;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
    const Node* x = Find(a);
    const Node* y = Find(b);
    return x && y && x->ino == y->ino;
}

bool MemoryFileSystem::SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) {
    Node* node = Find(path);
    if (!node) return false;
    node->mtime = sec;
    node->mtimeNsec = nsec;
    return true;
}

bool MemoryFileSystem::ListDirectory(std::string_view path, std::vector<DirEntry>& out) {
    out.clear();
    const Node* dir = Find(path.empty() ? std::string_view(".") : path);
    if (!dir || !dir->isDir) return false;
    const std::string prefix = ChildPrefix(Key(path.empty() ? std::string_view(".") : path));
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

bool MemoryFileSystem::MakeDir(std::string_view path) {
    if (path.size() >= pathLimit_) return false;  // as the system's ENAMETOOLONG
    std::string key = Key(path);
    if (key.empty() || nodes_.count(key)) return false;
    auto parent = nodes_.find(Parent(key));
    if (parent == nodes_.end() || !parent->second.isDir) return false;
    Insert(key, true);
    return true;
}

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

bool MemoryFileSystem::HasChildren(const std::string& key) const {
    const std::string prefix = ChildPrefix(key);
    auto it = nodes_.lower_bound(prefix);
    return it != nodes_.end() && HasPrefix(it->first, prefix);
}

bool MemoryFileSystem::Unlink(std::string_view path) {
    auto it = nodes_.find(Key(path));
    if (it == nodes_.end() || it->second.isDir) return false;
    nodes_.erase(it);
    return true;
}

bool MemoryFileSystem::RemoveDir(std::string_view path) {
    std::string key = Key(path);
    auto it = nodes_.find(key);
    if (key == "/" || it == nodes_.end() || !it->second.isDir) return false;
    if (HasChildren(key)) return false;
    nodes_.erase(it);
    return true;
}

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
        if (dst != nodes_.end() && dst->second.isDir) return false;
        Node moved = src->second;
        nodes_.erase(src);
        nodes_[b] = std::move(moved);
        return true;
    }
    // A directory moves with everything below it, never into itself.
    const std::string oldPrefix = ChildPrefix(a);
    if (HasPrefix(b, oldPrefix)) return false;
    if (dst != nodes_.end()) {
        if (!dst->second.isDir || HasChildren(b)) return false;
        nodes_.erase(dst);
    }
    std::vector<std::pair<std::string, Node>> moved;
    moved.emplace_back(b, std::move(src->second));
    nodes_.erase(src);
    for (auto it = nodes_.lower_bound(oldPrefix);
         it != nodes_.end() && HasPrefix(it->first, oldPrefix);) {
        moved.emplace_back(ChildPrefix(b) + it->first.substr(oldPrefix.size()),
                           std::move(it->second));
        it = nodes_.erase(it);
    }
    for (auto& [key, node] : moved) nodes_[key] = std::move(node);
    return true;
}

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
