/*
 * Runs a program in a forked child with stdin from /dev/null and stdout and stderr sent into a
 * fresh temporary directory, then waits for it, reads both captures back and removes them.
 * ReadWholeFile gives a file's raw bytes, or an empty string when the file cannot be opened.
 */
#include "tests/converters/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const std::string& outTarget) {
    ProgramResult result;
    char dirTemplate[] = "/tmp/vexo_run_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    // If mkdtemp fails, nothing runs: exitCode stays -1 and both texts stay empty.
    if (!dir) return result;
    const std::string outPath = std::string(dir) + "/out";
    const std::string errPath = std::string(dir) + "/err";

    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outTarget.empty() ? outPath.c_str() : outTarget.c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Code 127 marks a child that could not open a descriptor or change directory, just as it
        // marks a failed execv.
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // When outTarget is named, outPath is never created, so out reads empty.
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    rmdir(dir);
    return result;
}

}  // namespace testing_support
