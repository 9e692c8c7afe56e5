/*
 * Starts one program through posix_spawn with its output captured, and reports an errno-style
 * cause when it cannot be started. SpawnSetup owns the pipe and the file actions for a single
 * call. Prepare queues /dev/null as stdin, the pipe's write end as stdout and stderr, and an
 * optional chdir; the destructor closes whichever ends are still open. SpawnCaptured closes the
 * write end after the spawn, so reading reaches end of file when the child exits.
 */
#include "platform/os_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_path.h"

extern char** environ;

namespace os {

namespace {

// posix_spawn reports a failed exec as its own result; the pipe and file
// actions are undone whatever happens.
class SpawnSetup {
public:
    // ok_ records whether actions_ was initialized, so the destructor destroys it only in that
    // case.
    SpawnSetup() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnSetup() {
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(const std::string& workDir) {
        if (!ok_) return ENOMEM;
        // Both ends are close-on-exec, so neither original stays open in the child; the dup2
        // actions give it its own copies on 1 and 2.
        if (::pipe2(fds_, O_CLOEXEC) != 0) return errno;
        int r = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (r == 0) r = ::posix_spawn_file_actions_adddup2(&actions_, fds_[1], 1);
        if (r == 0) r = ::posix_spawn_file_actions_adddup2(&actions_, fds_[1], 2);
        if (r == 0 && !workDir.empty())
            r = ::posix_spawn_file_actions_addchdir_np(&actions_, workDir.c_str());
        return r;
    }
    posix_spawn_file_actions_t* Actions() { return &actions_; }
    int ReadEnd() const { return fds_[0]; }
    void CloseWriteEnd() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
    int fds_[2] = {-1, -1};
};

int WaitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

SpawnResult SpawnCaptured(const std::vector<std::string>& argv, const std::string& workDir,
                          std::string& output) {
    SpawnResult result;
    output.clear();
    std::string program = argv.empty() ? std::string() : NativePath(argv[0]);
    // Only an absolute native path is run. Anything else, including an empty argv, gives ENOENT
    // without starting a process.
    if (program.empty() || program[0] != '/') {
        result.error = ENOENT;
        return result;
    }
    SpawnSetup setup;
    std::string dir = workDir.empty() ? std::string() : NativePath(workDir);
    if (int e = setup.Prepare(dir)) {
        result.error = e;
        return result;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The child receives the native path as argv[0], not the stored spelling.
    args[0] = program.data();
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = -1;
    // A nonzero result is an error number, and a failed exec is reported here as well; started
    // then stays false.
    if (int e =
            ::posix_spawn(&pid, program.c_str(), setup.Actions(), nullptr, args.data(), environ)) {
        result.error = e;
        return result;
    }
    result.started = true;
    // Without closing our copy of the write end, read would never see end of file.
    setup.CloseWriteEnd();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(setup.ReadEnd(), buf, sizeof buf);
        if (n > 0)
            output.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    // The same mapping as in os_process: exit 3 gives 3, and SIGTERM (15) gives 143.
    result.status = WaitStatus(pid);
    return result;
}

}  // namespace os
