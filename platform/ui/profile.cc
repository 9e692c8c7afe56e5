/*
 * Reads and edits INI files as a list of lines kept as they are in the file. Load splits the file
 * into lines and remembers its byte-order mark, its line-end style and whether the last line
 * ended. ParseLine classifies a line as a section header, a key=value pair or other on every
 * lookup, and FindSection, SectionEnd and FindKey locate lines by index. A write changes only the
 * lines it touches and Save joins them again, so comments and spacing elsewhere survive.
 */
#include "platform/ui/profile.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

namespace ui {
namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Pair };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key
    std::string_view value;  // pairs only
};

Parsed ParseLine(std::string_view line) {
    Parsed p;
    std::string_view t = Trim(line);
    // Blank lines and lines starting with ';' are Other, so no lookup ever matches them.
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        // The last ']' closes the header, so "[a]b]" names "a]b". A '[' without any ']' falls
        // through and may still parse as a pair.
        size_t close = t.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = LineKind::Section;
            p.name = Trim(t.substr(1, close - 1));
            return p;
        }
    }
    // The line splits at the first '=', so a value may hold '=' itself: "k = a=b" gives the key
    // "k" and the value "a=b".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = LineKind::Pair;
    p.name = Trim(t.substr(0, eq));
    p.value = Trim(t.substr(eq + 1));
    return p;
}

struct IniFile {
    std::vector<std::string> lines;
    // These defaults hold when the file has no line break or does not exist, so a new file gets CR
    // LF.
    std::string eol = "\r\n";
    bool endsWithEol = true;
    // A byte-order mark is no part of the first line, but a rewrite keeps it.
    std::string byteOrderMark;
};

bool Load(os::FileSystem& fs, const std::string& path, IniFile& ini) {
    std::string bytes;
    if (!fs.ReadFile(path, bytes)) return false;
    // The mark is taken off before splitting, so it cannot hide the first section header from
    // ParseLine.
    ini.byteOrderMark = bytes.substr(0, os::ByteOrderMarkLength(bytes));
    bytes.erase(0, ini.byteOrderMark.size());
    size_t firstLf = bytes.find('\n');
    // The first line break decides the style for the whole file.
    if (firstLf != std::string::npos)
        ini.eol = (firstLf > 0 && bytes[firstLf - 1] == '\r') ? "\r\n" : "\n";
    // An empty file counts as ending with a line break, so lines appended to it end with one.
    ini.endsWithEol = bytes.empty() || bytes.back() == '\n';
    size_t start = 0;
    // A final LF adds no empty extra line: "a\nb\n" and "a\nb" both give two lines, and only
    // endsWithEol tells them apart.
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t end = lf == std::string::npos ? bytes.size() : lf;
        // A CR before the LF is dropped from the line; Save puts the file's eol back after it.
        size_t cut = (end > start && bytes[end - 1] == '\r') ? end - 1 : end;
        ini.lines.emplace_back(bytes, start, cut - start);
        start = end + 1;
    }
    return true;
}

// Index of the header line of the first section named `section`, or -1.
long FindSection(const IniFile& ini, std::string_view section) {
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        Parsed p = ParseLine(ini.lines[i]);
        if (p.kind == LineKind::Section && os::EqualsFolded(p.name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// One past the last line of the section that starts at header.
size_t SectionEnd(const IniFile& ini, size_t header) {
    // The section runs to the next header or the end of the file, blank and comment lines
    // included.
    size_t i = header + 1;
    while (i < ini.lines.size() && ParseLine(ini.lines[i]).kind != LineKind::Section) ++i;
    return i;
}

// Only lines after the header and before end are searched, and the first matching key wins.
long FindKey(const IniFile& ini, size_t header, size_t end, std::string_view key) {
    for (size_t i = header + 1; i < end; ++i) {
        Parsed p = ParseLine(ini.lines[i]);
        if (p.kind == LineKind::Pair && os::EqualsFolded(p.name, key)) return static_cast<long>(i);
    }
    return -1;
}

bool Save(os::FileSystem& fs, const std::string& path, const IniFile& ini) {
    std::string out = ini.byteOrderMark;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        out += ini.lines[i];
        // Every line except the last gets a line end; the last gets one only when the file ended
        // with one.
        if (i + 1 < ini.lines.size() || ini.endsWithEol) out += ini.eol;
    }
    return fs.WriteFile(path, out, os::ReadOnlyTarget::kReplace).Ok();
}

}  // namespace

std::optional<std::string> FindPrivateProfileString(os::FileSystem& fs, std::string_view section,
                                                    std::string_view key, const std::string& path) {
    IniFile ini;
    // An unreadable file is treated as a missing one.
    if (!Load(fs, path, ini)) return std::nullopt;
    long header = FindSection(ini, section);
    if (header < 0) return std::nullopt;
    long at = FindKey(ini, static_cast<size_t>(header),
                      SectionEnd(ini, static_cast<size_t>(header)), key);
    if (at < 0) return std::nullopt;
    std::string_view v = ParseLine(ini.lines[static_cast<size_t>(at)]).value;
    // One pair of equal quotes is stripped: 'x' gives x, but a value opening with " and closing
    // with ' stays whole.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string GetPrivateProfileString(os::FileSystem& fs, std::string_view section,
                                    std::string_view key, std::string_view defaultValue,
                                    const std::string& path) {
    std::optional<std::string> found = FindPrivateProfileString(fs, section, key, path);
    return found ? std::move(*found) : std::string(defaultValue);
}

bool WritePrivateProfileString(os::FileSystem& fs, std::string_view section, const char* key,
                               const char* value, const std::string& path) {
    IniFile ini;
    // A missing file loads as no lines, so the steps below create it.
    bool existed = Load(fs, path, ini);
    long header = FindSection(ini, section);
    if (!key) {
        // Removing a section that is not there writes nothing and reports success.
        if (header < 0) return true;
        size_t end = SectionEnd(ini, static_cast<size_t>(header));
        // The erase also takes the blank and comment lines up to the next header.
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + static_cast<long>(end));
        return Save(fs, path, ini);
    }
    std::string pair = std::string(key) + "=" + (value ? value : "");
    if (header < 0) {
        // Removing a key from a section that is not there writes nothing.
        if (!value) return true;
        if (!existed) ini.endsWithEol = true;
        // A blank line separates the new section from the text above it, unless the file already
        // ends with a blank line.
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(pair);
        ini.endsWithEol = true;
        return Save(fs, path, ini);
    }
    size_t end = SectionEnd(ini, static_cast<size_t>(header));
    long at = FindKey(ini, static_cast<size_t>(header), end, key);
    if (at >= 0) {
        if (!value) {
            ini.lines.erase(ini.lines.begin() + at);
        } else {
            // Keep the key as the file spells it, with its indentation.
            std::string& line = ini.lines[static_cast<size_t>(at)];
            std::string_view keyAsSpelled = ParseLine(line).name;
            // keyAsSpelled points into the line, so its offset from the line's start is the
            // indentation. The blanks around '=' are not kept: "  Name = old" becomes "
            // Name=new".
            size_t indent = static_cast<size_t>(keyAsSpelled.data() - line.data());
            line = line.substr(0, indent) + std::string(keyAsSpelled) + "=" + value;
        }
        return Save(fs, path, ini);
    }
    if (!value) return true;
    // After the section's last non-blank line, so blank separators stay below it.
    size_t insertAt = end;
    // Walks back over blank lines. With the lines "[s]", "a=1", "", "[t]", end is 3 and the pair
    // goes in at 2, below a=1 and above the blank line.
    while (insertAt > static_cast<size_t>(header) + 1 && Trim(ini.lines[insertAt - 1]).empty())
        --insertAt;
    ini.lines.insert(ini.lines.begin() + static_cast<long>(insertAt), pair);
    // When the pair has become the file's last line, it gets a line end like the lines above it.
    if (insertAt == ini.lines.size() - 1) ini.endsWithEol = true;
    return Save(fs, path, ini);
}

}  // namespace ui
