/*
 * Runs a shell command line in a forked child whose standard output and standard error share one
 * pipe, and gathers everything written there into one string before reaping the child. The child
 * gets its folder, PATH with VEXO_BIN_DIR first, HOME, XDG_CONFIG_HOME and TZ, and loses a fixed
 * list of variables before /bin/sh runs the line.
 */
#include "tests/batch/support/run_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace batchtest {

CommandResult RunCommand(const std::string& command, const std::string& cwd) {
    CommandResult result;
    int fds[2];
    // A failed pipe or fork gives the default result: exitCode -1 and no output.
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        const char* path = std::getenv("PATH");
        const std::string newPath =
            std::string(VEXO_BIN_DIR) + ":" + (path ? path : "/usr/bin:/bin");
        setenv("PATH", newPath.c_str(), 1);
        setenv("HOME", cwd.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (cwd + "/.config").c_str(), 1);
        setenv("TZ", "UTC", 1);
        for (const char* name :
             {"PROGRAMDATA", "WinDir", "SystemRoot", "winbootdir", "ZZZVEXOSRCHZZZ"})
            unsetenv(name);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so read reaches end of file once the child side closes; with
    // it still open the loop would never end.
    close(fds[1]);
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus its number, as a shell does: SIGKILL (9) gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace batchtest
