/*
 * Starts child processes with fork and exec and waits for them, and reads this program's own
 * location and its ancestry from /proc and the dynamic loader. RunShell and RunProgram follow one
 * sequence: flush our stdio buffers, fork, rearrange the child's standard handles with
 * RedirectChild, exec, and reap with WaitFor. WaitFor turns the wait status into a single integer.
 * IsAncestorProcess climbs parent links one /proc stat read at a time through ParentOf.
 */
#include "platform/os_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os_path.h"

namespace os {

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure gives -1. A normal exit
    // gives its code and a kill gives 128 plus the signal, so SIGKILL (9) shows as 137.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// In the child: stdin to /dev/null, and stdout/stderr to `outFd` or /dev/null.
void RedirectChild(bool nullIn, int outFd) {
    // O_RDWR lets one descriptor serve as both input and output. If /dev/null cannot be opened,
    // the child keeps its handles as they were.
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull < 0) return;
    if (nullIn) ::dup2(devnull, 0);
    int target = outFd >= 0 ? outFd : devnull;
    ::dup2(target, 1);
    ::dup2(target, 2);
    // Descriptors already numbered 0, 1 or 2 stay open, since closing them would undo the dup2
    // just made.
    if (devnull > 2) ::close(devnull);
    if (outFd > 2) ::close(outFd);
}

}  // namespace

int RunShell(const std::string& command, bool nullStdio) {
    // Flushed before fork so that buffered output is not written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (nullStdio) RedirectChild(true, -1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return WaitFor(pid);
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Only the path that is executed is made native; the child still receives argv[0] in its
    // stored spelling.
    std::string program = NativePath(argv[0]);
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe out of the exec'd child, and dup2 onto 1 and 2 gives the child
    // copies without that flag.
    if (output && ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid < 0) {
        if (output) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return -1;
    }
    if (pid == 0) {
        if (output) {
            ::close(fds[0]);
            RedirectChild(true, fds[1]);
        }
        ::execvp(program.c_str(), args.data());
        ::_exit(127);
    }
    if (output) {
        ::close(fds[1]);
        output->clear();
        char buf[4096];
        for (;;) {
            // The parent reads to end of file before waiting, so a child that fills the pipe never
            // blocks forever.
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0) {
                output->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        ::close(fds[0]);
    }
    return WaitFor(pid);
}

std::string ProgramDirectory() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // A result that fills the whole buffer may be truncated, so it is refused along with errors.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
    buf.resize(static_cast<size_t>(n));
    size_t slash = buf.rfind('/');
    if (slash == std::string::npos) return std::string();
    // A program in the root directory gives "/" rather than "".
    return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

std::string ModulePath(const void* address) {
    Dl_info info;
    // dladdr fails for an address outside every loaded file, and an empty file name also gives "".
    if (::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::string();
    if (info.dli_fname[0] == '/') return info.dli_fname;
    // The main program may be named relative to the start directory.
    char* real = ::realpath(info.dli_fname, nullptr);
    if (!real) return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

namespace {

// The parent of `pid` as /proc tells it; 0 when it cannot be read.
long ParentOf(long pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return 0;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return 0;
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const char* close = std::strrchr(line, ')');
    long parent = 0;
    // %*c skips the one-letter state, and the parent id follows it. Scanning after the last ')'
    // keeps a name like "a) b" from shifting the fields.
    if (!close || std::sscanf(close + 1, " %*c %ld", &parent) != 1) return 0;
    return parent;
}

}  // namespace

bool IsAncestorProcess(long pid) {
    if (pid <= 0) return false;
    // The walk starts at our parent, so our own pid never matches.
    long at = static_cast<long>(::getppid());
    // A chain is short; the bound only guards against a table read while it changes.
    for (int step = 0; at > 0 && step < 4096; ++step) {
        if (at == pid) return true;
        // Reaching init (1) ends the chain, unless pid is 1, which the check above already caught.
        // A failed read gives 0 and ends the loop.
        if (at == 1) return false;
        at = ParentOf(at);
    }
    return false;
}

}  // namespace os
