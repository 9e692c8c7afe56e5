/*
 * Keeps a registry as an in-memory tree of keys and reads and writes it as REGEDIT4 text. Every
 * lookup splits a backslash path with SplitKey and walks child maps indexed by ASCII-folded names,
 * so spelling only matters for what is written out. Parse rebuilds the tree line by line through
 * Make, and Format walks it back to text in folded order. Load and Save move that text through an
 * os::FileSystem. RegistryLock serialises whole load-edit-save cycles between processes with flock
 * on a sidecar file.
 */
#include "platform/com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/os_env.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

namespace com {

namespace {

// Gives the map key for a name by folding each byte with os::FoldAscii, so "Software" and
// "SOFTWARE" reach the same entry while Key::name keeps the first spelling seen.
std::string Folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(os::FoldAscii(static_cast<unsigned char>(c)));
    return out;
}

// The only first components SplitKey accepts; IsHive matches them ignoring case.
const char* const kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

bool IsHive(std::string_view name) {
    for (const char* h : kHives)
        if (os::EqualsFolded(name, h)) return true;
    return false;
}

// The limits of the registry this one stands in for: a key no deeper than
// 512 levels below its hive, each level's name no longer than 255 characters.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyNameLength = 255;

// Characters of UTF-8 text: every byte but the continuation bytes.
std::size_t CharacterCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Why the key path of `parts` is beyond the limits; null when it is not.
const char* BeyondLimits(const std::vector<std::string_view>& parts) {
    // parts includes the hive, so 513 parts is exactly 512 levels below it and still passes.
    if (parts.size() > kMaxKeyDepth + 1) return "a key is deeper than 512 levels";
    for (std::string_view p : parts)
        if (p.size() > kMaxKeyNameLength && CharacterCount(p) > kMaxKeyNameLength)
            return "a key name is longer than 255 characters";
    return nullptr;
}

// Splits "A\\B\\C" into its components; false for empty components.
bool SplitKey(std::string_view key, std::vector<std::string_view>& parts) {
    parts.clear();
    if (key.empty()) return false;
    while (true) {
        std::size_t slash = key.find('\\');
        std::string_view part = key.substr(0, slash);
        if (part.empty()) return false;
        parts.push_back(part);
        if (slash == std::string_view::npos) break;
        key.remove_prefix(slash + 1);
    }
    return IsHive(parts.front());
}

// Escapes only '"' and '\\', which are exactly the escapes ReadQuoted accepts, so Format output
// parses back to the same text.
void AppendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Reads a quoted string at the start of `s`, advancing past it.
bool ReadQuoted(std::string_view& s, std::string& out) {
    out.clear();
    if (s.empty() || s.front() != '"') return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (++i == s.size()) return false;
            c = s[i];
            if (c != '\\' && c != '"') return false;
        }
        out.push_back(c);
    }
    return false;
}

}  // namespace

// One node of the tree. The root is a nameless Key whose children are the hives, so the root never
// appears in a path.
struct Registry::Key {
    std::string name;
    // Written as a section of its own: named by a line of the file or by a
    // change. A key only implied by a deeper one is not, so that a file is
    // never written back larger than it was, plus what changes add.
    bool named = false;
    // Value names folded -> (spelling, data); "" is the default value.
    std::map<std::string, std::pair<std::string, std::string>> values;
    // Owned through unique_ptr, so erasing an entry frees its whole subtree.
    std::map<std::string, std::unique_ptr<Key>> children;
};

Registry::Registry() : root_(std::make_unique<Key>()) {}
Registry::~Registry() = default;
Registry::Registry(Registry&&) noexcept = default;
Registry& Registry::operator=(Registry&&) noexcept = default;

// A variable set to an empty string counts as unset, and the next one is tried.
std::string Registry::DefaultPath() {
    const char* explicitPath = os::GetEnv("VEXO_REGISTRY");
    if (explicitPath && *explicitPath) return explicitPath;
    const char* xdg = os::GetEnv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return os::JoinPath(xdg, "vexo/registry.reg");
    const char* home = os::GetEnv("HOME");
    if (home && *home) return os::JoinPath(home, ".config/vexo/registry.reg");
    return std::string();
}

// Only looks and never creates. Any missing level or an invalid path gives null.
Registry::Key* Registry::Find(std::string_view key) const {
    std::vector<std::string_view> parts;
    if (!SplitKey(key, parts)) return nullptr;
    Key* k = root_.get();
    for (std::string_view p : parts) {
        auto it = k->children.find(Folded(p));
        if (it == k->children.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

// Inserting with operator[] and then filling an empty slot means an existing key keeps its first
// spelling. `named` only ever turns on, and the last key is always named. Parse passes false so
// that parents implied by a deeper section get no section of their own; CreateKey and SetValue
// pass true.
Registry::Key* Registry::Make(std::string_view key, bool nameEvery) {
    std::vector<std::string_view> parts;
    if (!SplitKey(key, parts) || BeyondLimits(parts)) return nullptr;
    Key* k = root_.get();
    for (std::string_view p : parts) {
        std::unique_ptr<Key>& child = k->children[Folded(p)];
        if (!child) {
            child = std::make_unique<Key>();
            child->name = std::string(p);
        }
        k = child.get();
        k->named = k->named || nameEvery;
    }
    k->named = true;
    return k;
}

bool Registry::KeyExists(std::string_view key) const { return Find(key) != nullptr; }

bool Registry::GetValue(std::string_view key, std::string_view name, std::string& value) const {
    Key* k = Find(key);
    if (!k) return false;
    auto it = k->values.find(Folded(name));
    if (it == k->values.end()) return false;
    value = it->second.second;
    return true;
}

// Names every key on the path, so each one gets its own section after Save.
bool Registry::CreateKey(std::string_view key) { return Make(key, true) != nullptr; }

bool Registry::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    Key* k = Make(key, true);
    if (!k) return false;
    // A new slot has an empty spelling, so the first spelling is kept and later calls only replace
    // the data. Setting "Foo" and then "FOO" keeps "Foo". The default value's name stays "" and is
    // written as @.
    auto& slot = k->values[Folded(name)];
    if (slot.first.empty()) slot.first = std::string(name);
    slot.second = std::string(value);
    return true;
}

// Only the parents are walked, and limits are not checked. A one-part path erases a whole hive
// from the root.
bool Registry::DeleteTree(std::string_view key) {
    std::vector<std::string_view> parts;
    if (!SplitKey(key, parts)) return false;
    Key* parent = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->children.find(Folded(parts[i]));
        if (it == parent->children.end()) return false;
        parent = it->second.get();
    }
    return parent->children.erase(Folded(parts.back())) > 0;
}

// The children map iterates in folded order, but the stored spellings are what is returned.
std::vector<std::string> Registry::SubKeys(std::string_view key) const {
    std::vector<std::string> out;
    if (Key* k = Find(key))
        for (const auto& [folded, child] : k->children) out.push_back(child->name);
    return out;
}

std::string Registry::Format() const {
    std::string out = "REGEDIT4\n";
    // Depth-first in folded order, so a file's order does not depend on history.
    struct Walker {
        static void Walk(std::string& path, const Key& k, std::string& out) {
            // A key with no values and no children still gets a section, so an empty key survives
            // Format and Parse. A plain parent without its own values gets none.
            if (k.named || !k.values.empty() || k.children.empty()) Section(path, k, out);
            for (const auto& [folded, child] : k.children) {
                // The path is one shared buffer. It is cut back after each child so siblings start
                // from the parent's path.
                const std::size_t length = path.size();
                path += "\\";
                path += child->name;
                Walk(path, *child, out);
                path.resize(length);
            }
        }
        static void Section(const std::string& path, const Key& k, std::string& out) {
            out += "\n[";
            out += path;
            out += "]\n";
            for (const auto& [folded, v] : k.values) {
                if (v.first.empty())
                    out += "@";
                else
                    AppendQuoted(out, v.first);
                out += "=";
                AppendQuoted(out, v.second);
                out += "\n";
            }
        }
    };
    // Each hive starts its own path with no leading backslash.
    for (const auto& [folded, hive] : root_->children) {
        std::string path = hive->name;
        Walker::Walk(path, *hive, out);
    }
    return out;
}

// The tree is reset before any line is read, and again by `fail`, so a failed parse never leaves a
// partial registry behind.
bool Registry::Parse(std::string_view text, std::string_view name, std::string& error) {
    root_ = std::make_unique<Key>();
    Key* current = nullptr;
    bool sawHeader = false;
    std::size_t lineNo = 0;
    auto fail = [&](const char* reason) {
        error = std::string(name) + ":" + std::to_string(lineNo) + ": " + reason;
        root_ = std::make_unique<Key>();
        return false;
    };
    while (!text.empty()) {
        ++lineNo;
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline. A trailing CR and trailing blanks are then trimmed,
        // and empty lines and ';' lines are skipped.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (!sawHeader) {
            // The first meaningful line must be REGEDIT4 exactly; the case must match.
            if (line != "REGEDIT4") return fail("the file does not begin with REGEDIT4");
            sawHeader = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') return fail("a key line lacks its closing ']'");
            const std::string_view key = line.substr(1, line.size() - 2);
            std::vector<std::string_view> parts;
            // Checked here, before Make, because Make returns null for either problem and the
            // error must say which one it was.
            if (!SplitKey(key, parts)) return fail("not a key path below a known hive");
            if (const char* beyond = BeyondLimits(parts)) return fail(beyond);
            current = Make(key, false);
            continue;
        }
        if (!current) return fail("a value stands before the first key");
        std::string valueName;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (!ReadQuoted(line, valueName) || valueName.empty()) {
            return fail("a value name must be @ or a quoted text");
        }
        if (line.empty() || line.front() != '=') return fail("'=' expected after the value name");
        line.remove_prefix(1);
        std::string data;
        // Nothing may follow the closing quote; trailing blanks were already trimmed.
        if (!ReadQuoted(line, data) || !line.empty())
            return fail("a value must be one quoted text");
        auto& slot = current->values[Folded(valueName)];
        // A later line with the same folded name replaces both the data and the spelling. This
        // differs from SetValue, which keeps the first spelling.
        slot = {valueName, data};
    }
    if (!sawHeader && lineNo > 0) {
        lineNo = 1;
        return fail("the file does not begin with REGEDIT4");
    }
    return true;
}

HRESULT Registry::Load(const std::string& path, os::FileSystem& fs, std::string& error) {
    // Reading a FIFO or a device would wait for ever, or never end.
    os::FileInfo info;
    // A failed Stat, such as for a missing file, falls through to ReadFile.
    if (fs.Stat(path, info) && !info.isRegular) {
        error = path + ": refused: the registry is not a regular file";
        return REGDB_E_READREGDB;
    }
    std::string text;
    // errno is cleared and captured right after the read, because the Exists call below may change
    // it.
    errno = 0;
    if (!fs.ReadFile(path, text)) {
        const int why = errno;
        // A missing file, as on first use, is an empty registry rather than an error.
        if (!fs.Exists(path)) {
            root_ = std::make_unique<Key>();
            return S_OK;
        }
        error = path + ": cannot be read: " + std::strerror(why);
        return REGDB_E_READREGDB;
    }
    return Parse(text, path, error) ? S_OK : REGDB_E_READREGDB;
}

HRESULT Registry::Save(const std::string& path, os::FileSystem& fs, std::string& error) const {
    std::string native = os::NativePath(path);
    std::size_t slash = native.rfind('/');
    // slash > 0 skips creating a folder for a path like "/x", whose parent is the root.
    if (slash != std::string::npos && slash > 0 && !fs.MakeDirs(native.substr(0, slash))) {
        error = path + ": its folder cannot be created";
        return REGDB_E_WRITEREGDB;
    }
    // Whoever can write this file decides which code clients load; a crash
    // must not leave it empty.
    os::WriteOptions options;
    // 0644 gives read access to all and write access to the owner only.
    options.permissions = 0644;
    options.sync = true;
    errno = 0;
    if (!fs.WriteFile(path, Format(), os::ReadOnlyTarget::kReplace, options)) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

// A lock between processes, so a registry in memory, one process's own, needs none.
RegistryLock::RegistryLock(const std::string& path, os::FileSystem& fs) {
    // Compares object identity. Any FileSystem other than the real one leaves fd_ at -1 and takes
    // no lock.
    if (&fs != &os::RealFileSystem()) return;
    std::string native = os::NativePath(path);
    std::size_t slash = native.rfind('/');
    if (slash != std::string::npos && slash > 0) os::MakeDirs(native.substr(0, slash));
    // The result of creating the folder is not checked. If open fails, fd_ stays -1 and the
    // constructor returns without a lock.
    fd_ = ::open((native + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    // O_NONBLOCK affects only the open. flock without LOCK_NB waits until the other holder's
    // descriptor is closed.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

// Closing the descriptor also releases the flock.
RegistryLock::~RegistryLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace com
