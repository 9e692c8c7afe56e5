#pragma once
// The registry kept in a text file of ours, in the REGEDIT4 form:
//
//   REGEDIT4
//
//   [HKEY_CLASSES_ROOT\Some\Key]
//   @="default value"
//   "Name"="value"
//
// Key and value names compare ignoring ASCII case and keep the spelling
// they were created with. A key path names its hive first, components
// joined by '\\'. Writes replace the file atomically.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

namespace os {
class FileSystem;
}

namespace com {

class Registry {
public:
    Registry();
    ~Registry();
    Registry(Registry&&) noexcept;
    Registry& operator=(Registry&&) noexcept;

    /// $VEXO_REGISTRY, else $XDG_CONFIG_HOME/vexo/registry.reg, else
    /// $HOME/.config/vexo/registry.reg; "" when none of them is set.
    static std::string DefaultPath();

    /// Parses the text form. On a malformed line (a key beyond the limits
    /// is one), false with `error` as "<name>:<line>: <reason>" and the
    /// registry left empty.
    bool Parse(std::string_view text, std::string_view name, std::string& error);
    /// The text form: every key in order of its folded path, one section each.
    std::string Format() const;

    /// Reads the file from `fs`; a missing file is an empty registry. On failure
    /// the result is REGDB_E_READREGDB and `error` says why, naming the file.
    HRESULT Load(const std::string& path, os::FileSystem& fs, std::string& error);
    /// Replaces the file by a new one written beside it (creating its folder),
    /// readable by all and writable by its owner only. REGDB_E_WRITEREGDB on failure.
    HRESULT Save(const std::string& path, os::FileSystem& fs, std::string& error) const;

    bool KeyExists(std::string_view key) const;
    /// The string value; `name` "" is the key's default value.
    bool GetValue(std::string_view key, std::string_view name, std::string& value) const;
    /// Creates the key and its parents as needed. False for an empty or
    /// hive-less path, and for one deeper than 512 levels below its hive or
    /// with a level longer than 255 characters.
    bool CreateKey(std::string_view key);
    bool SetValue(std::string_view key, std::string_view name, std::string_view value);
    /// Removes the key with everything below it; false when it did not exist.
    bool DeleteTree(std::string_view key);
    /// Names of the direct subkeys, in folded order.
    std::vector<std::string> SubKeys(std::string_view key) const;

private:
    struct Key;
    Key* Find(std::string_view key) const;
    /// The key, made with its parents as needed; null beyond the limits. It
    /// gets a section of its own in the text, and so does every key on its
    /// path when `nameEvery`.
    Key* Make(std::string_view key, bool nameEvery);
    std::unique_ptr<Key> root_;
};

/// Loads the registry at `path` of `fs` for an update, lets `change` edit it and
/// saves it, under an exclusive lock of a lock file beside it so that
/// concurrent registrations do not lose each other's keys. The registry is
/// saved only when `change` succeeds; its result is returned otherwise.
template <class F>
HRESULT UpdateRegistry(const std::string& path, os::FileSystem& fs, std::string& error, F change);

/// Holds an exclusive lock on "<path>.lock" for its lifetime; none on a file system
/// other than the disk, which is one process's own.
class RegistryLock {
public:
    RegistryLock(const std::string& path, os::FileSystem& fs);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int fd_ = -1;
};

template <class F>
HRESULT UpdateRegistry(const std::string& path, os::FileSystem& fs, std::string& error, F change) {
    RegistryLock lock(path, fs);
    Registry reg;
    HRESULT hr = reg.Load(path, fs, error);
    if (Failed(hr)) return hr;
    hr = change(reg);
    if (Failed(hr)) return hr;
    return reg.Save(path, fs, error);
}

}  // namespace com
