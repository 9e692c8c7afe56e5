// Runs a shell command line as a user would type it, with the built programs
// first on PATH and a home of its own.
#pragma once

#include <string>

namespace batchtest {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};

/// Runs `command` through /bin/sh in `cwd`, with HOME = cwd, XDG_CONFIG_HOME =
/// cwd/.config, TZ=UTC and the program folder of the build first on PATH.
CommandResult RunCommand(const std::string& command, const std::string& cwd);

/// The whole file as bytes; "" when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace batchtest
