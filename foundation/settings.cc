#include "foundation/settings.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/astring.h"
#include "foundation/foundation_state.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_env.h"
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

bool HoldsSettingsFile(const std::string& dir) {
    os::FileSystem& fs = os::CurrentFileSystem();
    return fs.IsRegularFile(fs.ResolveCase(os::JoinPath(dir, kSettingsFile)));
}

AString& SettingsDirectory() { return theFoundationState().settingsDirectory; }

bool IsEmpty(const char* s) { return !s || !*s; }

}  // namespace

const char* FindSettingsDirectory() {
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
            if (HoldsSettingsFile(dir)) {
                answer = dir;
                break;
            }
        }
    }
    if (answer.empty() && candidates.size() != 1) answer = DefaultSettingsDirectory();
    SettingsDirectory() = answer.c_str();
    return SettingsDirectory().Text();
}

char* ReadSettingsValue(const char* directory, const char* fileName, const char* section,
                        const char* key, const char* defaultValue) {
    if (IsEmpty(directory) || IsEmpty(fileName) || IsEmpty(section) || IsEmpty(key))
        return const_cast<char*>(defaultValue);
    std::string path = os::JoinPath(directory, fileName);
    std::unique_ptr<os::InputStream> in = os::CurrentFileSystem().OpenInput(path);
    if (!in) {
        ReportError("The file '%s' cannot be opened.", AString(path.c_str()));
        return const_cast<char*>(defaultValue);
    }
    std::string header = std::string("[") + section + "]";
    std::string prefix = std::string(key) + "=";
    std::string line;
    char* result = const_cast<char*>(defaultValue);
    bool inSection = false;
    while (in->ReadTextLine(line)) {
        if (!inSection) {
            inSection = line.compare(0, header.size(), header) == 0;
            continue;
        }
        if (!line.empty() && line[0] == '[') break;
        if (line.compare(0, prefix.size(), prefix) == 0) {
            result = DupString(line.c_str() + prefix.size());
            break;
        }
    }
    return result;
}
