/*
 * Starts external programs without a shell. FindProgram resolves argv[0] to an executable path,
 * and the rest of argv goes over as separate arguments. Start detaches the program. StartWatched
 * keeps a parentless QProcess whose finished signal reports a failing status to the caller's
 * callback and then deletes the object. Open hands a path to xdg-open through one of the two.
 */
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

bool Shell::Open(const std::string& path, Failed failed) {
    return StartWatched({"xdg-open", os::NativePath(path)}, std::move(failed));
}

namespace {

QStringList Arguments(const std::vector<std::string>& argv) {
    QStringList args;
    // argv[0] is skipped because it names the program, which QProcess takes separately.
    for (size_t i = 1; i < argv.size(); ++i) args << FromBytes(argv[i]);
    return args;
}

}  // namespace

bool SystemShell::Start(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;
    return QProcess::startDetached(FromBytes(program), Arguments(argv));
}

bool SystemShell::StartWatched(const std::vector<std::string>& argv, Failed failed) {
    if (argv.empty()) return false;
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;
    // No parent: the program outlives the workbench as a detached one does,
    // and the object goes once the program has ended.
    auto* process = new QProcess;
    // Forwarded channels send the program's output to the workbench's own stdout and stderr
    // instead of leaving it unread in buffers.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished,
                     [process, failed = std::move(failed)](int code, QProcess::ExitStatus how) {
                         // A crash carries no usable exit code, so it is reported as 128.
                         const int status = how == QProcess::CrashExit ? 128 : code;
                         if (status != 0 && failed) failed(status);
                         process->deleteLater();
                     });
    process->start(FromBytes(program), Arguments(argv));
    // finished does not come for a program that never started, so the object is deleted here.
    if (process->waitForStarted()) return true;
    delete process;
    return false;
}

namespace {

bool IsExecutableFile(const std::string& path) {
    return os::IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    // A name holding a separator is taken as a path and is not searched for along PATH.
    if (name.find_first_of("/\\") != std::string::npos) {
        std::string native = os::NativePath(name);
        return IsExecutableFile(native) ? native : std::string();
    }
    const char* path = os::GetEnv("PATH");
    // Without PATH, a fixed list of system folders is searched.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty PATH entry stands for the current directory.
        std::string candidate = os::JoinPath(dir.empty() ? "." : dir, name);
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

}  // namespace ui
