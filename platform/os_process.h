#pragma once
// Child processes and the program's own location.

#include <string>
#include <vector>

namespace os {

/// Runs `/bin/sh -c command` and waits for it. Our own stdout and stderr are
/// flushed first. With `nullStdio` the child's standard handles are /dev/null
/// (hosts without a console). Returns the exit status, 128 + signal number
/// when the child was killed, or -1 when it could not be started.
int RunShell(const std::string& command, bool nullStdio);

/// Runs a program with an argument vector, never through a shell, and waits.
/// `argv[0]` is the program path (searched along PATH when it holds no '/').
/// When `output` is given, the child's stdout and stderr are collected into
/// it through one pipe and its stdin is /dev/null. Status as RunShell.
int RunProgram(const std::vector<std::string>& argv, std::string* output);

/// Whether the process `pid` started this one, directly or not (its parent, or theirs).
bool IsAncestorProcess(long pid);

/// Directory of the running program (from /proc/self/exe); "" when unknown.
std::string ProgramDirectory();

/// Full path of the loaded file (program or shared library) that holds `address`.
std::string ModulePath(const void* address);

}  // namespace os
