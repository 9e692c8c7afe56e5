#include "platform/ui/shell.h"

#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "platform/os_env.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/ui/ui_host.h"

namespace ui {

bool Shell::Open(const std::string& path) { return Start({"xdg-open", os::NativePath(path)}); }

bool SystemShell::Start(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) args << FromBytes(argv[i]);
    return QProcess::startDetached(FromBytes(program), args);
}

namespace {

bool IsExecutableFile(const std::string& path) {
    return os::IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find_first_of("/\\") != std::string::npos) {
        std::string native = os::NativePath(name);
        return IsExecutableFile(native) ? native : std::string();
    }
    const char* path = os::GetEnv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        std::string candidate = os::JoinPath(dir.empty() ? "." : dir, name);
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

}  // namespace ui
