// End-to-end cases of XmiConvert and XmlConvert: every folder below
// tests/converters/data is one run. Its file "cmd" names the program on the
// first line and one argument per further line; the program runs in that
// folder and must print exactly the files "stdout" and "stderr" (an absent
// file means empty) and exit with the code in the file "exit" (default 0).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/converters/support/run_program.h"

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::RunProgram;

namespace {

const fs::path kDataDir = fs::path(VEXO_SOURCE_DIR) / "tests/converters/data";

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDataDir))
        if (fs::exists(entry.path() / "cmd")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ConverterCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ConverterCase, PrintsExpectedBytes) {
    const fs::path dir = kDataDir / GetParam();
    std::istringstream cmd(ReadWholeFile((dir / "cmd").string()));
    std::string program;
    std::getline(cmd, program);
    std::vector<std::string> args;
    for (std::string line; std::getline(cmd, line);) args.push_back(line);

    auto result = RunProgram(std::string(VEXO_BIN_DIR) + "/" + program, args, dir.string());
    const std::string exitText = ReadWholeFile((dir / "exit").string());
    EXPECT_EQ(result.exitCode, exitText.empty() ? 0 : std::stoi(exitText));
    EXPECT_EQ(result.out, ReadWholeFile((dir / "stdout").string()));
    EXPECT_EQ(result.err, ReadWholeFile((dir / "stderr").string()));
}

INSTANTIATE_TEST_SUITE_P(Data, ConverterCase, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                       (c >= '0' && c <= '9')))
                                     c = '_';
                             return name;
                         });

// A DSM that does not reach standard output fails the run with the reason.
// A text longer than the output's buffer fails while it is written, not at the end.
// An input that cannot be loaded writes nothing there: its reason alone is given.
TEST(ConverterOutput, AFailedWriteIsAFailure) {
    const fs::path scratch = fs::temp_directory_path() / ("vexo_full_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    {
        std::ofstream big(scratch / "big.xml");
        big << "<root>\n";
        for (int i = 0; i < 5000; ++i)
            big << "  <item name=\"n" << i << "\" size=\"" << i << "\"/>\n";
        big << "</root>\n";
    }
    const std::string inputs = (kDataDir / "inputs").string();
    const struct {
        const char* program;
        std::string input;
    } cases[] = {{"XmiConvert", inputs + "/xmi12_model.xmi"},
                 {"XmlConvert", inputs + "/data.xml"},
                 {"XmlConvert", (scratch / "big.xml").string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.input);
        const auto result = RunProgram(std::string(VEXO_BIN_DIR) + "/" + c.program, {c.input},
                                       scratch.string(), "/dev/full");
        EXPECT_EQ(result.exitCode, 1);
        const std::string err = result.err;
        EXPECT_TRUE(err.ends_with("cannot write the DSM: No space left on device\n")) << err;
    }
    const std::string missing = inputs + "/missing.xmi";
    const auto result = RunProgram(std::string(VEXO_BIN_DIR) + "/XmiConvert", {missing},
                                   scratch.string(), "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Could not load file " + missing + " - No such file or directory\n");
    fs::remove_all(scratch);
}

// A word led by '/' that is none of the program's options names the file, also one
// directly under '/' that is not there, unless another word does.
TEST(Converters, ASlashWordThatIsNoOptionIsThePath) {
    const std::string missing = "/vexo-missing-" + std::to_string(::getpid());
    const struct {
        const char* program;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"XmiConvert",
         {missing + ".xmi", "/keepfalse"},
         "Could not load file " + missing + ".xmi - No such file or directory\n"},
        {"XmlConvert",
         {missing + ".xml", "/nametag", "id"},
         "Could not load file " + missing + ".xml - No such file or directory\n"},
        {"XmiConvert",
         {missing + ".xmi", "/keepfalsee"},
         " **WARNING  Unknown option '/keepfalsee' ignored.\nCould not load file " + missing +
             ".xmi - No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args.front());
        const auto result = RunProgram(std::string(VEXO_BIN_DIR) + "/" + c.program, c.args, "/");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

// Standard output holds the DSM text alone: a run redirected into a file leaves there
// nothing of a failure, also when the file is the input itself, which the shell empties
// before the converter reads it.
TEST(ConverterOutput, AFailureLeavesNothingInTheRedirectedOutput) {
    const fs::path scratch = fs::temp_directory_path() / ("vexo_redir_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string car = (scratch / "car.xmi").string();
    fs::copy_file(kDataDir / "inputs/xmi12_model.xmi", car);
    const std::string bad = (scratch / "bad.xml").string();
    std::ofstream(bad) << "<plant";
    const struct {
        const char* program;
        std::string input, output, err;
    } cases[] = {
        {"XmiConvert", car, car,
         "Could not load file " + car + " - The file is empty: it holds no model.\n"},
        {"XmlConvert", bad, (scratch / "bad.dsm").string(),
         "Could not load file " + bad + " - Failed to read Element name (line 1, column 2)\n"},
        {"XmiConvert", (scratch / "gone.xmi").string(), (scratch / "gone.dsm").string(),
         "Could not load file " + (scratch / "gone.xmi").string() +
             " - No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = RunProgram(std::string(VEXO_BIN_DIR) + "/" + c.program, {c.input},
                                       scratch.string(), c.output);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(ReadWholeFile(c.output), "");
    }
    fs::remove_all(scratch);
}

// A pipe whose reader has gone ends the converter as it ends any filter: by SIGPIPE, at
// once and without a word, unless the signal is ignored, when the write fails with the
// reason and exit code 1.
TEST(ConverterOutput, AClosedPipeEndsTheConverterAsAFilter) {
    const fs::path scratch = fs::temp_directory_path() / ("vexo_pipe_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string big = (scratch / "big.xml").string();
    {
        std::ofstream out(big);
        out << "<root>\n";
        for (int i = 0; i < 20000; ++i) out << "  <item name=\"n" << i << "\"/>\n";
        out << "</root>\n";
    }
    const std::string errPath = (scratch / "err.txt").string();
    const std::string program = std::string(VEXO_BIN_DIR) + "/XmlConvert";
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it is by default");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fds[1], 1);
            dup2(err, 2);
            close(fds[0]);
            close(fds[1]);
            execl(program.c_str(), program.c_str(), big.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char byte = 0;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_EQ(ReadWholeFile(errPath), "cannot write the DSM: Broken pipe\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
            EXPECT_EQ(ReadWholeFile(errPath), "");
        }
    }
    fs::remove_all(scratch);
}

}  // namespace
