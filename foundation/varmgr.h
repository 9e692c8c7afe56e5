#pragma once
// The store of named text variables through which hosts and engine talk.

#include <string>
#include <string_view>
#include <unordered_map>

class AVarMgr {
public:
    AVarMgr();
    AVarMgr(const AVarMgr&) = delete;
    AVarMgr& operator=(const AVarMgr&) = delete;
    virtual ~AVarMgr();

    /// Stores a copy of value under name; a null value removes the name.
    /// A null name changes nothing. Names compare exactly, letter case included.
    void SetVar(const char* name, const char* value);
    /// The stored text, or "" when the name is undefined; never null. The
    /// pointer stays valid until the name is set again or the store dies.
    const char* GetVar(const char* name) const;

    /// Number of names that have a value; callers compare it around SetVar
    /// to learn whether a new name was defined.
    int count = 0;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map_;
};

/// The default engine's store (see foundation_state.h).
AVarMgr& theVarMgr();
