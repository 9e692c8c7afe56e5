/*
 * Converts path texts written in Windows spelling into the forms the kernel takes, and resolves
 * "." and ".." lexically without touching the file system. The one exception is case resolution,
 * which probes and lists directories. SplitComponents is the shared tokenizer: it breaks a text at
 * either separator and drops empty pieces, and LexicalAbsolute, LexicalNormal and ResolveCaseWith
 * each walk its output. ResolveCaseWith first makes the path native and runs every probe on that
 * form. ResolveCase binds it to lstat and the directory lister.
 */
#include "platform/os_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/os_dir.h"

namespace os {

namespace {

bool IsAsciiLetter(char c) {
    // OR-ing 0x20 maps 'A'..'Z' onto 'a'..'z' and leaves lower case as it is, so one range test
    // covers both cases; 'C' (0x43) becomes 'c' (0x63).
    unsigned char u = static_cast<unsigned char>(c) | 0x20;
    return u >= 'a' && u <= 'z';
}

bool ExistsNative(const std::string& native) {
    struct stat st;
    // lstat rather than stat, so a symlink counts as existing even when its target is missing.
    return ::lstat(native.c_str(), &st) == 0;
}

// Splits at either separator; empty components vanish.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    // Each pass skips a run of separators, then takes the run of other bytes after it, so
    // "\\a//b\\" yields "a" and "b".
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i > start) parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

}  // namespace

bool HasDrivePrefix(std::string_view path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

std::string NativePath(std::string_view path) {
    if (HasDrivePrefix(path)) {
        path.remove_prefix(2);
        // A bare "C:" leaves nothing behind; "." keeps it naming the current directory instead of
        // becoming an empty path.
        if (path.empty()) return ".";
    }
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (IsSeparator(c)) {
            // A separator right after a separator is dropped, so "a\\\\b//c" becomes "a/b/c"; a
            // leading separator survives as one '/'.
            if (!out.empty() && out.back() == '/') continue;
            out.push_back('/');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool IsAbsolute(std::string_view path) {
    return (!path.empty() && IsSeparator(path[0])) || HasDrivePrefix(path);
}

std::string LexicalAbsolute(std::string_view path, std::string_view cwd) {
    // Taken before the drive is stripped, so "C:\\" still counts as trailing. The flag is only
    // used when components remain, because an empty result returns "/" first.
    bool trailing = !path.empty() && IsSeparator(path.back());
    if (HasDrivePrefix(path)) {
        // "C:foo" is relative to the current directory, "C:\foo" is absolute.
        path.remove_prefix(2);
    }
    std::vector<std::string_view> parts;
    auto push = [&parts](std::string_view text) {
        for (std::string_view part : SplitComponents(text)) {
            if (part == ".") continue;
            if (part == "..") {
                // With nothing left to pop, ".." is dropped and stays at the root, so "/../a"
                // gives "/a"; components of cwd can be popped too.
                if (!parts.empty()) parts.pop_back();
                continue;
            }
            parts.push_back(part);
        }
    };
    // A path not starting with a separator once the drive is gone is resolved under cwd, which
    // passes the same rules; cwd "/home/u" with "..\\b" gives "/home/b".
    if (path.empty() || !IsSeparator(path[0])) push(cwd);
    push(path);
    std::string out;
    for (std::string_view part : parts) {
        out.push_back('/');
        out.append(part);
    }
    if (out.empty()) return "/";
    if (trailing) out.push_back('/');
    return out;
}

std::string LexicalNormal(std::string_view path) {
    const std::vector<std::string_view> given = SplitComponents(path);
    // The fast path returns the text byte for byte, drive and backslashes included; only a path
    // that needs resolving is rebuilt with '/'.
    if (std::none_of(given.begin(), given.end(),
                     [](std::string_view part) { return part == "." || part == ".."; }))
        return std::string(path);
    std::string out;
    if (HasDrivePrefix(path)) {
        out.assign(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const bool rooted = !path.empty() && IsSeparator(path.front());
    const bool trailing = !path.empty() && IsSeparator(path.back());
    std::vector<std::string_view> parts;
    for (std::string_view part : SplitComponents(path)) {
        if (part == ".") continue;
        // ".." pops the previous name but never a ".." kept before it, so "a/b/../../.." pops b,
        // pops a, then keeps one "..".
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && rooted) continue;  // the root's parent is the root
        parts.push_back(part);
    }
    if (rooted) out.push_back('/');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(parts[i]);
    }
    // A relative path whose components all cancel gives ".": "a/.." gives ".", and "C:a/.." gives
    // "C:.". The text is never empty past this line, so back() below is valid.
    if (parts.empty() && !rooted) out.push_back('.');
    if (trailing && out.back() != '/') out.push_back('/');
    return out;
}

std::string DirectoryPart(std::string_view path) {
    size_t sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos) return std::string();
    // A separator at index 0 keeps the root itself, so "/x" gives "/"; "C:\\x" gives "C:" because
    // the separator there is at index 2.
    return std::string(path.substr(0, sep == 0 ? 1 : sep));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && !IsSeparator(out.back())) out.push_back('/');
    out.append(name);
    return out;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(static_cast<unsigned char>(a[i])) !=
            FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int CompareFolded(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
        unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
        // Folded bytes decide first, so "apple" sorts before "Banana" even though 'B' (0x42) is
        // below 'a'.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Only texts that are equal when folded and equal in length reach this point. Raw bytes break
    // the tie, so "ABC" sorts before "abc" and no two distinct names compare equal.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string ResolveCaseWith(
    std::string_view path, const std::function<bool(const std::string&)>& exists,
    const std::function<bool(const std::string&, std::vector<std::string>&)>& list) {
    std::string native = NativePath(path);
    // A spelling that already exists is returned with no listing at all; an empty native path is
    // returned empty.
    if (native.empty() || exists(native)) return native;
    bool absolute = native[0] == '/';
    // size() > 1 keeps "/" alone from counting as trailing. The walk rebuilds the path without the
    // final slash, so it is added again at the end.
    bool trailing = native.size() > 1 && native.back() == '/';
    std::string current = absolute ? "/" : "";
    std::vector<std::string> names;
    for (std::string_view part : SplitComponents(native)) {
        std::string next = current.empty() ? std::string(part) : JoinPath(current, part);
        // Components that exist as spelled, and every "." or "..", are carried over unchanged;
        // only a missing one costs a listing. Because current holds the already corrected prefix,
        // later listings read the right directories.
        if (part != "." && part != ".." && !exists(next)) {
            // For a relative path current starts empty, so the first listing reads ".". A listing
            // failure gives up and returns the spelling as it was.
            if (!list(current.empty() ? "." : current, names)) return native;
            const std::string* match = nullptr;
            for (const std::string& name : names) {
                if (!EqualsFolded(name, part)) continue;
                // Two entries that both fold to the component, such as "Readme" and "README" for
                // "readme", make the choice ambiguous, and no guess is made.
                if (match) return native;  // ambiguous
                match = &name;
            }
            if (!match) return native;
            next = current.empty() ? *match : JoinPath(current, *match);
        }
        current = std::move(next);
    }
    if (trailing) current.push_back('/');
    return current;
}

std::string ResolveCase(std::string_view path) {
    return ResolveCaseWith(path, ExistsNative,
                           [](const std::string& dir, std::vector<std::string>& names) {
                               return ListNames(dir, names);
                           });
}

}  // namespace os
