/*
 * Builds and runs a converter command for the model editor. ProgramDirectoryOf finds the
 * workbench's folder, and ConverterCommandLine renders the command for messages. RunConverter
 * spawns the program from that folder with the source as its single argument, then turns the start
 * result, exit status and captured output into a ConverterOutcome.
 */
#include "workbench/converter_run.h"

#include "platform/os_spawn.h"

namespace workbench {

namespace {

// A message box cannot show a converter's whole output.
constexpr size_t kShownOutput = 4000;

// Expects a non-empty dir, since back() is read; both callers rule out an empty one first.
std::string ProgramPath(const std::string& dir, const std::string& program) {
    return dir.back() == '/' ? dir + program : dir + "/" + program;
}

}  // namespace

std::string ProgramDirectoryOf(const std::string& programPath) {
    size_t sep = programPath.find_last_of("/\\");
    if (sep == std::string::npos) return std::string();
    // "/usr/bin/wb" gives "/usr/bin", "/wb" gives "/", and "wb" gives "".
    return sep == 0 ? std::string("/") : programPath.substr(0, sep);
}

std::string ConverterCommandLine(const std::string& programDir, const std::string& program,
                                 const std::string& source) {
    std::string exe = programDir.empty() ? program : ProgramPath(programDir, program);
    return exe + " \"" + source + "\"";
}

ConverterOutcome RunConverter(const std::string& programDir, const std::string& program,
                              const std::string& source) {
    ConverterOutcome outcome;
    std::string failed = "Cmd Failed: " + ConverterCommandLine(programDir, program, source);
    // Only the program beside the workbench runs: never one found elsewhere.
    if (programDir.empty() || programDir[0] != '/') {
        // An empty or relative folder is refused before anything is spawned, so insert stays false
        // and only the message is set.
        outcome.message = failed;
        return outcome;
    }
    std::string output;
    os::SpawnResult run =
        os::SpawnCaptured({ProgramPath(programDir, program), source}, programDir, output);
    if (!run.started) {
        outcome.message = failed;
    } else if (run.status != 0) {
        outcome.message = failed;
        if (!output.empty()) {
            outcome.message += '\n';
            // Only the first 4000 bytes are shown; a longer output ends in a line of three dots.
            outcome.message += output.substr(0, kShownOutput);
            if (output.size() > kShownOutput) outcome.message += "\n...";
        }
    } else {
        outcome.insert = true;
        outcome.text = std::move(output);
    }
    return outcome;
}

}  // namespace workbench
