// Runs a built program with captured standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs `program` (a path) with `args` in the directory `cwd`, stdin from /dev/null.
/// Standard output goes to `outTarget` when one is named (`out` stays empty).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd, const std::string& outTarget = "");

std::string ReadWholeFile(const std::string& path);

}  // namespace testing_support
