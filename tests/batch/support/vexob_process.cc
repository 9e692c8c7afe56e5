/*
 * Starts the built vexob in the background, optionally under unshare for a PID or mount namespace,
 * or as the user nobody, with its output in a temporary log file, so a test can signal it at a
 * chosen moment. The constructor forks and execs; Ended polls waitpid without blocking and keeps
 * the status; VexobPid finds vexob below unshare through /proc; Stop, StopWhen and StopAfter send
 * the signal; Wait reaps the run and turns status and log into an Outcome. The destructor kills a
 * run still going and removes the log. Free helpers probe namespace support, read and write files,
 * and cut sections between BEGIN-UID and END-UID marker lines.
 */
#include "tests/batch/support/vexob_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace stoptest {

namespace {

constexpr uid_t kNobody = 65534;

// Runs a short command line to its end; its exit status.
int Shell(const std::string& command) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1 here, so the probes below count only a clean exit 0 as
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An unreadable path gives an empty line, which VexobPid takes as no name and no children.
std::string FirstLine(const std::string& path) {
    std::string line;
    std::ifstream in(path);
    std::getline(in, line);
    return line;
}

}  // namespace

bool PidNamespacesWork(std::string& why) {
    // Any nonzero status counts as refusal, including 127 from sh when unshare itself cannot be
    // found.
    if (Shell("unshare -p -f --mount-proc true") == 0) return true;
    why = "the kernel refuses a PID namespace here (unshare -p -f --mount-proc failed)";
    return false;
}

bool MountNamespacesWork(std::string& why) {
    if (Shell("unshare -m sh -c 'mount -t tmpfs none /mnt'") == 0) return true;
    why = "no mount namespace can be made here (unshare -m failed)";
    return false;
}

VexobProcess::VexobProcess(const std::string& cwd, const Launch& launch) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexo-run-log-XXXXXX";
    // mkstemp rewrites the XXXXXX in pattern in place, so log_ holds the real name; the descriptor
    // goes to the child's output and is closed in the parent.
    const int logFd = ::mkstemp(pattern.data());
    if (logFd < 0) std::abort();
    log_ = pattern;

    const std::string vexob = std::string(VEXO_BIN_DIR) + "/vexob";
    std::vector<std::string> argv;
    // With either namespace option the child is unshare, not vexob, so pid_ differs from vexob's
    // pid and wrapped_ makes Wait and VexobPid account for that.
    if (launch.pidNamespace || !launch.mountFirst.empty()) {
        wrapped_ = true;
        argv.push_back("unshare");
        if (launch.pidNamespace) argv.insert(argv.end(), {"-p", "-f", "--mount-proc"});
        if (!launch.mountFirst.empty()) {
            // Inside sh -c, $0 and $@ are the words that follow the script, the vexob path and its
            // arguments, so after the mount command succeeds the shell replaces itself with vexob;
            // when it fails, && skips the exec and vexob never runs.
            argv.insert(argv.end(),
                        {"-m", "sh", "-c", launch.mountFirst + " && exec \"$0\" \"$@\""});
        }
    }
    argv.push_back(vexob);
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());

    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        ::close(logFd);
        // Standard input from /dev/null gives vexob end of file at once instead of the test's own
        // input.
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, 0);
        // A test runner may have left these ignored or blocked; vexob takes them as a user's shell
        // gives them.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
        // Groups are dropped and the gid set before the uid, since after setuid the process may no
        // longer change them; failure exits 126, apart from 127 for a failed exec.
        if (launch.asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::setenv("HOME", cwd.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (cwd + "/.config").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        for (const char* name :
             {"PROGRAMDATA", "WinDir", "SystemRoot", "winbootdir", "ZZZVEXOSRCHZZZ"})
            ::unsetenv(name);
        // execvp needs a nullptr-ended char* array; the pointers point into argv, which lives
        // until the exec.
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execvp(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(logFd);
    // Without unshare the forked child is vexob itself, so VexobPid need not search /proc.
    if (!wrapped_) vexob_ = pid_;
}

VexobProcess::~VexobProcess() {
    // Both the vexob found below unshare and the direct child get SIGKILL, then pid_ is reaped so
    // no zombie remains.
    if (!Ended()) {
        const pid_t inner = VexobPid();
        if (inner > 0) ::kill(inner, SIGKILL);
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
    ::unlink(log_.c_str());
}

bool VexobProcess::Ended() {
    if (ended_) return true;
    // WNOHANG returns 0 while the child runs; ended_ latches once it is reaped, so it is never
    // waited on twice and status_ stays as first read.
    const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) ended_ = true;
    return ended_;
}

// With unshare in between, vexob is the first process below it whose name is vexob.
pid_t VexobProcess::VexobPid() {
    // Depth-first search from pid_ through /proc/<pid>/task/<pid>/children, skipping pid_ itself;
    // the first descendant whose comm is "vexob" is cached. Before unshare has forked, no match
    // gives -1.
    if (vexob_ > 0) return vexob_;
    std::vector<pid_t> look = {pid_};
    while (!look.empty()) {
        const pid_t at = look.back();
        look.pop_back();
        if (at != pid_ && FirstLine("/proc/" + std::to_string(at) + "/comm") == "vexob") {
            vexob_ = at;
            return at;
        }
        std::istringstream children(
            FirstLine("/proc/" + std::to_string(at) + "/task/" + std::to_string(at) + "/children"));
        for (pid_t child; children >> child;) look.push_back(child);
    }
    return -1;
}

void VexobProcess::Stop(int signal) {
    if (Ended()) return;
    // vexob may not have been started by unshare yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 0.2 ms for up to 10 seconds; if the run ends or time runs out, no signal is sent
    // and stopped_ stays false.
    pid_t target = VexobPid();
    while (target <= 0 && !Ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        target = VexobPid();
    }
    // stopped_ records only a signal that kill accepted; Wait relies on it when unshare hides how
    // vexob ended.
    if (target > 0 && ::kill(target, signal) == 0) stopped_ = true;
}

bool VexobProcess::StopWhen(int signal, const std::function<bool()>& predicate,
                            std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Ended()) return false;
        if (predicate()) {
            Stop(signal);
            // True when the run still goes after the signal or was reaped as killed by one; a run
            // reaped after a normal exit gives false.
            return !Ended() || (WIFSIGNALED(status_) != 0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

bool VexobProcess::StopAfter(int signal, std::chrono::microseconds delay) {
    const auto at = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < at) {
        if (Ended()) return false;
        // Sleeps the time left, capped at 0.5 ms, so an end of the run is noticed within that
        // span.
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(
            std::chrono::duration_cast<std::chrono::microseconds>(at -
                                                                  std::chrono::steady_clock::now()),
            std::chrono::microseconds(500)));
    }
    if (Ended()) return false;
    Stop(signal);
    return true;
}

Outcome VexobProcess::Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!Ended()) {
        // Once two minutes pass, vexob and pid_ get SIGKILL on each pass until Ended reaps the
        // child.
        if (std::chrono::steady_clock::now() > deadline) {
            Stop(SIGKILL);
            ::kill(pid_, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Outcome outcome;
    outcome.output = ReadBytes(log_);
    // Unwrapped, status_ is vexob's own, so a signal death shows directly and exitCode stays -1.
    if (WIFSIGNALED(status_)) {
        outcome.signaled = true;
    } else {
        outcome.exitCode = WEXITSTATUS(status_);
        // unshare does not tell how its child ended: a child that was sent the signal
        // counts as stopped by it.
        if (wrapped_ && stopped_) {
            outcome.signaled = true;
            outcome.exitCode = -1;
        }
    }
    return outcome;
}

Outcome RunVexob(const std::string& cwd, const Launch& launch) {
    VexobProcess run(cwd, launch);
    return run.Wait();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

namespace {

// The offset of the line after the marker line `word uid` at or after `from`.
size_t AfterMarker(const std::string& text, const std::string& word, const std::string& uid,
                   size_t from, size_t& lineStart) {
    // A match counts only when followed by the text's end, a line break or a blank, so uid "a"
    // does not match the marker for "ab". A match on an unterminated last line gives npos.
    // lineStart is set to the start of the marker's line, before any comment prefix.
    const std::string needle = word + " " + uid;
    for (size_t at = text.find(needle, from); at != std::string::npos;
         at = text.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        if (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != ' ')
            continue;
        const size_t lineEnd = text.find('\n', end);
        if (lineEnd == std::string::npos) return std::string::npos;
        const size_t begin = text.rfind('\n', at);
        lineStart = begin == std::string::npos ? 0 : begin + 1;
        return lineEnd + 1;
    }
    return std::string::npos;
}

}  // namespace

bool SectionBody(const std::string& text, const std::string& uid, std::string& body) {
    size_t beginLine = 0;
    const size_t from = AfterMarker(text, "BEGIN-UID.", uid, 0, beginLine);
    if (from == std::string::npos) return false;
    size_t endLine = 0;
    if (AfterMarker(text, "END-UID.", uid, from, endLine) == std::string::npos) return false;
    // The body runs from after the BEGIN line to the start of the END line, so both marker lines
    // and their prefixes are left out: "// BEGIN-UID. a\nx\n// END-UID. a\n" gives "x\n".
    body = text.substr(from, endLine - from);
    return true;
}

std::string WithSection(const std::string& text, const std::string& uid, const std::string& body) {
    size_t beginLine = 0;
    const size_t from = AfterMarker(text, "BEGIN-UID.", uid, 0, beginLine);
    size_t endLine = 0;
    if (from == std::string::npos ||
        AfterMarker(text, "END-UID.", uid, from, endLine) == std::string::npos)
        return text;
    // Without a whole section, the text comes back unchanged.
    return text.substr(0, from) + body + text.substr(endLine);
}

std::string LinesNaming(const std::string& output, const std::string& name) {
    std::string lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        // Each kept line keeps its LF; a last line without one is kept as it is.
        if (line.find(name) != std::string::npos) lines += line;
        start = end;
    }
    return lines;
}

}  // namespace stoptest
