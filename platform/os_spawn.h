#pragma once
// Starting a helper program whose output the caller shows: never through a
// shell and never looked up along PATH or in the current directory.

#include <string>
#include <vector>

namespace os {

struct SpawnResult {
    /// False when the program could not be started; `error` is then its errno.
    bool started = false;
    int error = 0;
    /// The exit status, or 128 + signal number when the child was killed.
    int status = -1;
};

/// Runs `argv[0]`, which must be an absolute path, with the argument vector
/// in `workDir` (the caller's current directory stays as it is); standard
/// input is /dev/null, standard output and standard error share one pipe
/// whose bytes are collected into `output`. Waits for the child to end.
SpawnResult SpawnCaptured(const std::vector<std::string>& argv, const std::string& workDir,
                          std::string& output);

}  // namespace os
