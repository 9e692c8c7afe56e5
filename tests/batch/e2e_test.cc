// Runs every case folder under tests/e2e/cases/ through the real vexob.
//
// A case folder holds the input files and:
//   args        vexob's arguments, one per line, relative to the scratch dir
//   setup/      optional tree copied over the scratch dir before the run
//   links       optional links made after that, one a line: "NAME -> TARGET" a
//               symbolic link NAME to the text TARGET, "NAME => FILE" another
//               hard link NAME of FILE
//   expected/   optional tree of files that must exist afterwards, byte for byte
//   stdout      optional expected standard output + standard error, exact bytes
//   exit        optional expected exit code (default 0)
//   args2, expected2/, stdout2, exit2: an optional second run in the same dir
//   modes       optional lines "MODE PATH" (octal, relative): permissions set after
//               setup; a runner that is root then runs vexob as the user nobody, who
//               owns the scratch dir, so that the modes hold for it
//   fifos       optional paths, one per line, made as FIFOs in the scratch dir
//               after setup/ (git keeps no FIFO)
//   timeout     optional limit of each run in seconds (default 120); a run that
//               outlasts it is killed and fails the case
//   binds       optional lines "NAME -> TARGET": TARGET (relative) bind-mounted at
//               NAME, an empty folder or file made after setup/, in a mount namespace
//               of vexob's own; a case with binds is skipped where mounting is not
//               allowed
// In expected texts "@SCRATCH@" stands for the scratch directory's path.
// The run has cwd = scratch dir, HOME = scratch dir, XDG_CONFIG_HOME =
// scratch/.config (so a case can bring its own settings file) and TZ=UTC.
// Every case runs twice: as it is, and in a fresh scratch dir on the slow
// paths (VEXO_BUILD_EVERY_VARIABLE: every published variable built, every
// reference through every lookup step, every model line scanned alone, every
// text line through the stream's write), which must leave the same files and
// print the same messages.
// Set VEXO_E2E_KEEP to keep the scratch directories of failed cases.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kCasesDir = fs::path(VEXO_SOURCE_DIR) / "tests" / "e2e" / "cases";
const fs::path kVexob = fs::path(VEXO_BIN_DIR) / "vexob";
constexpr int kTimeoutSeconds = 120;

const std::set<std::string> kControlEntries = {
    "args",  "args2", "setup",   "expected", "expected2", "stdout", "stdout2", "exit",
    "exit2", "fifos", "timeout", "README",   "modes",     "links",  "binds"};

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kCasesDir, ec))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

std::string ReplaceAll(std::string text, const std::string& needle, const std::string& with) {
    for (size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + with.size()))
        text.replace(at, needle.size(), with);
    return text;
}

// One argument per line; a CR before the LF is dropped, a final empty line ignored.
std::vector<std::string> ReadArgs(const fs::path& path) {
    std::string text;
    ReadFile(path, text);
    std::vector<std::string> args;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        args.push_back(line);
    }
    return args;
}

void CopyTree(const fs::path& from, const fs::path& to, bool skipControl) {
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (skipControl && kControlEntries.count(name)) continue;
        const fs::path target = to / name;
        if (entry.is_directory()) {
            fs::create_directories(target);
            CopyTree(entry.path(), target, false);
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

// The links of the case's links file, made in the scratch dir.
void MakeLinks(const fs::path& file, const fs::path& scratch) {
    for (const std::string& line : ReadArgs(file)) {
        if (line.empty()) continue;
        const size_t symbolic = line.find(" -> ");
        const size_t hard = line.find(" => ");
        const size_t at = symbolic != std::string::npos ? symbolic : hard;
        if (at == std::string::npos) {
            ADD_FAILURE() << file
                          << ": a line is neither NAME -> TARGET nor NAME => FILE: " << line;
            continue;
        }
        const fs::path name = scratch / line.substr(0, at);
        const std::string target = line.substr(at + 4);
        std::error_code ec;
        if (symbolic != std::string::npos)
            fs::create_symlink(target, name, ec);
        else
            fs::create_hard_link(scratch / target, name, ec);
        if (ec) ADD_FAILURE() << file << ": " << line << ": " << ec.message();
    }
}

// The bind mounts of a case, as (mount point, what is mounted there), absolute.
using Binds = std::vector<std::pair<std::string, std::string>>;

Binds ReadBinds(const fs::path& caseDir, const fs::path& scratch) {
    Binds binds;
    for (const std::string& line : ReadArgs(caseDir / "binds")) {
        const size_t at = line.find(" -> ");
        if (at == std::string::npos) {
            if (!line.empty()) ADD_FAILURE() << "binds: a line is not NAME -> TARGET: " << line;
            continue;
        }
        binds.emplace_back((scratch / line.substr(0, at)).string(),
                           (scratch / line.substr(at + 4)).string());
    }
    return binds;
}

// In the child: a mount namespace of its own, private, with the binds; false with
// errno set when the system does not allow it.
bool MountBinds(const Binds& binds) {
    if (binds.empty()) return true;
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    for (const auto& [point, target] : binds)
        if (mount(target.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return true;
}

// Why bind mounts cannot be made here; empty when they can.
std::string BindsRefused() {
    std::string tmpl = (fs::temp_directory_path() / "vexo-e2e-bind-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return "mkdtemp failed";
    const fs::path from = fs::path(tmpl) / "from";
    const fs::path at = fs::path(tmpl) / "at";
    fs::create_directories(from);
    fs::create_directories(at);
    const pid_t pid = fork();
    if (pid == 0) _exit(MountBinds({{at.string(), from.string()}}) ? 0 : errno);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    if (pid < 0) return "fork failed";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : EPERM);
}

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::string problem;  // set when the program could not be run to its end
};

// The user a root runner hands a case with modes to: root would pass over them.
constexpr uid_t kNobody = 65534;

RunResult RunVexob(const fs::path& scratch, const std::vector<std::string>& args,
                   bool everyVariable, bool asNobody, int timeoutSeconds, const Binds& binds) {
    RunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        result.problem = "pipe failed";
        return result;
    }
    const std::string home = scratch.string();
    const std::string config = (scratch / ".config").string();
    const pid_t pid = fork();
    if (pid < 0) {
        result.problem = "fork failed";
        return result;
    }
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        if (!MountBinds(binds)) _exit(127);
        if (asNobody &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(127);
        if (chdir(home.c_str()) != 0) _exit(127);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("TZ", "UTC", 1);
        if (everyVariable)
            setenv("VEXO_BUILD_EVERY_VARIABLE", "1", 1);
        else
            unsetenv("VEXO_BUILD_EVERY_VARIABLE");
        for (const char* name :
             {"PROGRAMDATA", "WinDir", "SystemRoot", "winbootdir", "ZZZVEXOSRCHZZZ"})
            unsetenv(name);
        std::vector<char*> argv;
        const std::string program = kVexob.string();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            result.problem = "vexob did not finish in time";
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(pipeFds[0], buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (result.problem.empty())
        result.problem = "vexob ended by signal " + std::to_string(WTERMSIG(status));
    return result;
}

// Where two texts first differ, with some context, for the failure message.
std::string ShowDifference(const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    auto piece = [at](const std::string& s) {
        const size_t from = at > 40 ? at - 40 : 0;
        std::string p = s.substr(from, 120);
        std::string shown;
        for (char c : p) {
            if (c == '\r')
                shown += "\\r";
            else if (c == '\n')
                shown += "\\n";
            else
                shown += c;
        }
        return shown;
    };
    return "first difference at byte " + std::to_string(at) + "\n  expected: ..." +
           piece(expected) + "\n  actual:   ..." + piece(actual) + "\n--- expected ---\n" +
           expected + "\n--- actual ---\n" + actual;
}

void CompareTree(const fs::path& expectedDir, const fs::path& scratch,
                 const std::string& scratchText, const std::string& label) {
    for (const auto& entry : fs::recursive_directory_iterator(expectedDir)) {
        if (entry.is_directory()) continue;
        const fs::path rel = fs::relative(entry.path(), expectedDir);
        std::string expected;
        std::string actual;
        ReadFile(entry.path(), expected);
        expected = ReplaceAll(expected, "@SCRATCH@", scratchText);
        if (!ReadFile(scratch / rel, actual)) {
            ADD_FAILURE() << label << ": expected file " << rel.string() << " was not written";
            continue;
        }
        EXPECT_TRUE(expected == actual) << label << ": file " << rel.string() << " differs; "
                                        << ShowDifference(expected, actual);
    }
}

// What one run printed, with its scratch path shown as "@SCRATCH@".
struct StepOutput {
    std::string output;
    int exitCode = -1;
};

StepOutput RunStep(const fs::path& caseDir, const fs::path& scratch, const std::string& suffix,
                   bool everyVariable, bool asNobody, const Binds& binds) {
    const std::string label = caseDir.filename().string() +
                              (suffix.empty() ? "" : " (run " + suffix + ")") +
                              (everyVariable ? " [every variable built]" : "");
    const std::string scratchText = scratch.string();
    std::string limit;
    const int timeout = ReadFile(caseDir / "timeout", limit) ? std::atoi(limit.c_str()) : 0;
    const RunResult run = RunVexob(scratch, ReadArgs(caseDir / ("args" + suffix)), everyVariable,
                                   asNobody, timeout > 0 ? timeout : kTimeoutSeconds, binds);
    StepOutput shown{ReplaceAll(run.output, scratchText, "@SCRATCH@"), run.exitCode};
    EXPECT_TRUE(run.problem.empty()) << label << ": " << run.problem << "\noutput:\n" << run.output;
    if (!run.problem.empty()) return shown;

    int expectedExit = 0;
    std::string exitText;
    if (ReadFile(caseDir / ("exit" + suffix), exitText)) expectedExit = std::atoi(exitText.c_str());
    EXPECT_EQ(expectedExit, run.exitCode) << label << ": exit code\noutput:\n" << run.output;

    std::string expectedOut;
    if (ReadFile(caseDir / ("stdout" + suffix), expectedOut)) {
        expectedOut = ReplaceAll(expectedOut, "@SCRATCH@", scratchText);
        EXPECT_TRUE(expectedOut == run.output)
            << label << ": standard output differs; " << ShowDifference(expectedOut, run.output);
    }
    const fs::path expectedDir = caseDir / ("expected" + suffix);
    if (fs::is_directory(expectedDir)) CompareTree(expectedDir, scratch, scratchText, label);
    return shown;
}

// The text with the values of a symbol dump's clock lines ("date.second = 54")
// left out: the two runs of a case may fall in different seconds.
std::string WithoutClock(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, end - at);
        const size_t equals = line.find(" = ");
        if (line.starts_with("date.") && equals != std::string_view::npos)
            out.append(line.substr(0, equals)).append(" = @CLOCK@\n");
        else
            out.append(line);
        at = end;
    }
    return out;
}

// Every file under the scratch dir by its relative path, with the scratch path in its
// text shown as "@SCRATCH@".
std::map<std::string, std::string> TreeFiles(const fs::path& scratch) {
    std::map<std::string, std::string> files;
    const std::string scratchText = scratch.string();
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        if (!entry.is_regular_file()) continue;
        std::string text;
        ReadFile(entry.path(), text);
        files[fs::relative(entry.path(), scratch).string()] =
            ReplaceAll(text, scratchText, "@SCRATCH@");
    }
    return files;
}

// The case's "MODE PATH" lines, as (path, mode).
std::vector<std::pair<fs::path, fs::perms>> ReadModes(const fs::path& caseDir,
                                                      const fs::path& scratch) {
    std::vector<std::pair<fs::path, fs::perms>> modes;
    for (const std::string& line : ReadArgs(caseDir / "modes")) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        modes.emplace_back(scratch / line.substr(blank + 1),
                           static_cast<fs::perms>(std::stoi(line.substr(0, blank), nullptr, 8)));
    }
    return modes;
}

// Gives the scratch tree to nobody when the runner is root, then sets the modes;
// true when vexob is to run as nobody.
bool ApplyModes(const std::vector<std::pair<fs::path, fs::perms>>& modes, const fs::path& scratch) {
    if (modes.empty()) return false;
    const bool root = ::geteuid() == 0;
    if (root) {
        (void)::lchown(scratch.c_str(), kNobody, kNobody);
        for (const auto& entry : fs::recursive_directory_iterator(scratch))
            (void)::lchown(entry.path().c_str(), kNobody, kNobody);
    }
    for (const auto& [path, mode] : modes) fs::permissions(path, mode);
    return root;
}

// Opens the moded paths again, so that the tree can be read and removed.
void UndoModes(const std::vector<std::pair<fs::path, fs::perms>>& modes) {
    for (const auto& [path, mode] : modes) {
        std::error_code ec;
        fs::permissions(path, fs::is_directory(path) ? fs::perms(0755) : fs::perms(0644), ec);
    }
}

struct CaseRun {
    std::vector<StepOutput> steps;
    std::map<std::string, std::string> files;
};

// Runs the case's steps in a fresh scratch dir.
CaseRun RunCase(const fs::path& caseDir, bool everyVariable) {
    CaseRun result;
    std::string tmpl = (fs::temp_directory_path() / "vexo-e2e-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return result;
    }
    // The program sees its cwd through getcwd, which resolves symlinks.
    const fs::path scratch = fs::canonical(tmpl);

    CopyTree(caseDir, scratch, true);
    if (fs::is_directory(caseDir / "setup")) CopyTree(caseDir / "setup", scratch, false);
    if (fs::exists(caseDir / "links")) MakeLinks(caseDir / "links", scratch);
    for (const std::string& fifo : ReadArgs(caseDir / "fifos")) {
        if (fifo.empty()) continue;
        fs::create_directories((scratch / fifo).parent_path());
        if (mkfifo((scratch / fifo).c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << fifo;
    }

    const Binds binds = ReadBinds(caseDir, scratch);
    for (const auto& [point, target] : binds) {
        fs::create_directories(fs::path(point).parent_path());
        if (fs::is_directory(target))
            fs::create_directories(point);
        else
            std::ofstream(point, std::ios::binary).flush();
    }

    const auto modes = ReadModes(caseDir, scratch);
    const bool asNobody = ApplyModes(modes, scratch);

    const bool failedBefore = ::testing::Test::HasFailure();
    result.steps.push_back(RunStep(caseDir, scratch, "", everyVariable, asNobody, binds));
    if (!::testing::Test::HasFailure() && fs::exists(caseDir / "args2"))
        result.steps.push_back(RunStep(caseDir, scratch, "2", everyVariable, asNobody, binds));
    UndoModes(modes);
    result.files = TreeFiles(scratch);

    if (::testing::Test::HasFailure() && !failedBefore && std::getenv("VEXO_E2E_KEEP")) {
        std::printf("scratch directory kept: %s\n", scratch.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    return result;
}

class E2eCase : public ::testing::TestWithParam<std::string> {};

TEST_P(E2eCase, Runs) {
    ASSERT_TRUE(fs::exists(kVexob)) << "vexob not built: " << kVexob;
    const fs::path caseDir = kCasesDir / GetParam();
    ASSERT_TRUE(fs::exists(caseDir / "args")) << "case without args file: " << caseDir;
    if (fs::exists(caseDir / "binds")) {
        const std::string refused = BindsRefused();
        if (!refused.empty())
            GTEST_SKIP() << "bind mounts are not allowed here (" << refused
                         << "): the case needs them";
    }

    const CaseRun filtered = RunCase(caseDir, false);
    if (HasFailure()) return;
    const CaseRun full = RunCase(caseDir, true);
    if (HasFailure()) return;
    ASSERT_EQ(filtered.steps.size(), full.steps.size());
    for (size_t i = 0; i < full.steps.size(); ++i) {
        EXPECT_EQ(filtered.steps[i].exitCode, full.steps[i].exitCode) << "step " << i + 1;
        EXPECT_TRUE(WithoutClock(filtered.steps[i].output) == WithoutClock(full.steps[i].output))
            << "step " << i + 1 << ": messages differ with every variable built; "
            << ShowDifference(filtered.steps[i].output, full.steps[i].output);
    }
    for (const auto& [name, text] : full.files) {
        auto found = filtered.files.find(name);
        if (found == filtered.files.end()) {
            ADD_FAILURE() << name << " is written only with every variable built";
            continue;
        }
        EXPECT_TRUE(WithoutClock(found->second) == WithoutClock(text))
            << name << " differs with every variable built; "
            << ShowDifference(found->second, text);
    }
    for (const auto& [name, text] : filtered.files)
        EXPECT_TRUE(full.files.count(name) != 0) << name << " is written only by the filtered run";
}

std::string CaseTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eCase, ::testing::ValuesIn(CaseNames()), CaseTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2eCase);

}  // namespace
