#include "foundation/settings.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/astring.h"
#include "foundation/foundation_state.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_env.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

namespace {

constexpr const char kSettingsFile[] = "Vexo.INI";

// Without any Windows folder the settings live where Linux keeps user configuration.
std::string DefaultSettingsDirectory() {
    const char* xdg = os::GetEnv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return os::JoinPath(xdg, "vexo");
    const char* home = os::GetEnv("HOME");
    return os::JoinPath(home ? home : "", ".config/vexo");
}

bool HoldsSettingsFile(const std::string& dir, os::FileSystem& fs) {
    return fs.IsRegularFile(fs.ResolveCase(os::JoinPath(dir, kSettingsFile)));
}

AString& SettingsDirectory() { return theFoundationState().settingsDirectory; }

bool IsEmpty(const char* s) { return !s || !*s; }

// Sections and keys match as the workbench's profile functions match them:
// ASCII case ignored, blanks around the name allowed.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

bool StartsWithFolded(std::string_view text, std::string_view name) {
    return text.size() >= name.size() && os::EqualsFolded(text.substr(0, name.size()), name);
}

/// True for a header "[name]"; whatever follows the "]" is ignored.
bool NamesSection(std::string_view text, std::string_view name) {
    if (text.empty() || text.front() != '[') return false;
    text = SkipBlanks(text.substr(1));
    if (!StartsWithFolded(text, name)) return false;
    text = SkipBlanks(text.substr(name.size()));
    return !text.empty() && text.front() == ']';
}

/// The value of a line "key=value", or nothing for any other line. The value is
/// read as the workbench reads it: the blanks around it are not part of it, and
/// a pair of double or single quotes around it is dropped.
std::optional<std::string_view> ValueOfKey(std::string_view text, std::string_view key) {
    if (!StartsWithFolded(text, key)) return std::nullopt;
    std::string_view rest = SkipBlanks(text.substr(key.size()));
    if (rest.empty() || rest.front() != '=') return std::nullopt;
    rest = SkipBlanks(rest.substr(1));
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') &&
        rest.back() == rest.front())
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

}  // namespace

const char* FindSettingsDirectory(os::FileSystem& fs) {
    std::vector<std::string> candidates;
    if (const char* v = os::GetEnv("PROGRAMDATA"))
        candidates.push_back(os::JoinPath(v, "ZRN/Vexo38"));
    for (const char* name : {"WinDir", "SystemRoot", "winbootdir"})
        if (const char* v = os::GetEnv(name)) candidates.emplace_back(v);

    std::string answer;
    if (candidates.size() == 1) {
        answer = candidates.front();
    } else {
        for (const std::string& dir : candidates) {
            if (HoldsSettingsFile(dir, fs)) {
                answer = dir;
                break;
            }
        }
    }
    if (answer.empty() && candidates.size() != 1) answer = DefaultSettingsDirectory();
    SettingsDirectory() = answer.c_str();
    return SettingsDirectory().Text();
}

namespace {

/// Hands `take` each line of the first section `section` (its 1-based line number, its
/// text as it stands, its text from its first non-blank) until `take` returns true or
/// the section ends.
template <class Take>
void WalkSection(os::InputStream& in, std::string_view section, Take take) {
    std::string text;
    bool inSection = false;
    for (int at = 1; in.ReadTextLine(text); ++at) {
        const std::string_view rest = SkipBlanks(text);
        if (!inSection) {
            inSection = NamesSection(rest, section);
            continue;
        }
        if ((!rest.empty() && rest.front() == '[') || take(at, text, rest)) return;
    }
}

}  // namespace

char* ReadSettingsValue(const char* directory, const char* fileName, const char* section,
                        const char* key, const char* defaultValue, os::FileSystem& fs, int* line) {
    int lineNumber = 0;
    if (!line) line = &lineNumber;
    *line = 0;
    if (IsEmpty(directory) || IsEmpty(fileName) || IsEmpty(section) || IsEmpty(key))
        return const_cast<char*>(defaultValue);
    std::string path = os::JoinPath(directory, fileName);
    std::unique_ptr<os::InputStream> in = fs.OpenInput(path);
    if (!in) {
        // A FIFO or a device is refused unread, and said to be one, as it is spelled.
        if (const os::SpecialFile kind = fs.SpecialInput(path); kind != os::SpecialFile::kNone) {
            ReportError("The file '%s' cannot be opened: %s.",
                        AString(fs.ResolveCase(path).c_str()),
                        AString(os::ErrorText(os::SpecialFileError(kind))));
            return const_cast<char*>(defaultValue);
        }
        // The open gives no reason; a read of the same file does.
        std::string unread;
        const os::FsResult why = fs.ReadAnyCase(path, unread);
        ReportError("The file '%s' cannot be opened: %s.", AString(path.c_str()),
                    AString(os::ErrorText(why.error())));
        return const_cast<char*>(defaultValue);
    }
    const std::string_view wantedKey(key);
    char* result = const_cast<char*>(defaultValue);
    WalkSection(*in, section, [&](int at, const std::string&, std::string_view rest) {
        const std::optional<std::string_view> value = ValueOfKey(rest, wantedKey);
        if (!value) return false;
        result = DupString(std::string(*value).c_str());
        *line = at;
        return true;
    });
    return result;
}

std::vector<SettingsLineFault> FindSettingsLineFaults(const char* directory, const char* fileName,
                                                      const char* section, os::FileSystem& fs) {
    std::vector<SettingsLineFault> faults;
    if (IsEmpty(directory) || IsEmpty(fileName) || IsEmpty(section)) return faults;
    std::unique_ptr<os::InputStream> in = fs.OpenInput(os::JoinPath(directory, fileName));
    if (!in) return faults;
    WalkSection(*in, section, [&](int at, const std::string& text, std::string_view rest) {
        while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
        if (rest.empty() || rest.front() == ';' || rest.front() == '#') return false;
        const size_t equals = rest.find('=');
        if (equals == std::string_view::npos || equals == 0) faults.push_back({at, text});
        return false;
    });
    return faults;
}
