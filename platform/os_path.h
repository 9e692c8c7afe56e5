#pragma once
// Path texts at the boundary to the operating system. Stored texts keep their
// Windows spelling; only what is handed to the kernel is rewritten here.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

/// True for '\\' and '/'.
constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/// True when the text begins with an ASCII letter followed by ':'.
bool HasDrivePrefix(std::string_view path);

/// The path as the kernel sees it: '\\' becomes '/', a leading drive "X:" is
/// dropped and runs of separators collapse into one. A drive alone ("C:")
/// names the current directory and becomes ".". Every open, stat, mkdir,
/// unlink, opendir and exec of the system goes through this.
std::string NativePath(std::string_view path);

/// Absolute: begins with '/', '\\' or a drive letter and ':'.
bool IsAbsolute(std::string_view path);

/// Lexical absolute form: `cwd` + path (unless the path is absolute), "." and
/// ".." resolved, symlinks untouched, '/' separators, no drive. A trailing
/// separator of the path is kept, as Windows kept it; an empty path gives
/// `cwd` itself.
std::string LexicalAbsolute(std::string_view path, std::string_view cwd);

/// "." and ".." resolved lexically, as LexicalAbsolute resolves them, without
/// making the path absolute: "a/t.tem/../b" gives "a/b" whatever "t.tem" is;
/// leading ".." of a relative path stay, a trailing separator stays. A path
/// without a "." or ".." component is returned unchanged.
std::string LexicalNormal(std::string_view path);

/// The text before the last separator ("/" or "\\" alone for a name in the
/// root), drive included; "" without a separator. Purely lexical: never
/// refuses a path for the characters in it.
std::string DirectoryPart(std::string_view path);

/// `dir` + '/' + `name`, without a second separator when `dir` already ends
/// with one; an empty `dir` gives `name`.
std::string JoinPath(std::string_view dir, std::string_view name);

/// ASCII upper case to lower case; every other byte unchanged.
constexpr unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

/// Equal when the texts differ at most in ASCII letter case.
bool EqualsFolded(std::string_view a, std::string_view b);

/// Order of directory listings: ASCII-case-folded name, ties by bytes.
/// Negative, zero or positive as for strcmp.
int CompareFolded(std::string_view a, std::string_view b);

/// The native path of an input named in a stored text. When it does not
/// exist as spelled, every missing component is looked up in its directory
/// ignoring ASCII case and taken when exactly one entry matches. When that
/// fails somewhere, the native path as spelled is returned.
std::string ResolveCase(std::string_view path);

/// ResolveCase over any file system: `exists` tells whether a native path
/// exists (a symlink counts as it is), `list` gives the names in a native
/// directory.
std::string ResolveCaseWith(
    std::string_view path, const std::function<bool(const std::string&)>& exists,
    const std::function<bool(const std::string&, std::vector<std::string>&)>& list);

}  // namespace os
