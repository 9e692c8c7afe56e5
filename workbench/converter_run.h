#pragma once
// Running a converter for the model editor: the program beside the
// workbench, the chosen file or folder as its one argument, and what the
// editor receives or the user is told. Qt-free.

#include <string>

namespace workbench {

/// The folder of a program path: everything before its last '/' or '\\'
/// ("/" for a program in the root folder); "" when the path holds neither.
std::string ProgramDirectoryOf(const std::string& programPath);

/// What a converter run gives: the text to insert, or a message and nothing to insert.
struct ConverterOutcome {
    bool insert = false;
    std::string text;
    std::string message;
};

/// The command line as the user is shown it: the program's path, a blank and
/// the source between double quotes.
std::string ConverterCommandLine(const std::string& programDir, const std::string& program,
                                 const std::string& source);

/// Runs `program` from `programDir` (which must be absolute) on the source,
/// in that folder, and collects standard output and standard error. A program
/// that cannot be started gives "Cmd Failed: " and the command line; one that
/// ends with a non-zero status or a signal gives the same with its output.
ConverterOutcome RunConverter(const std::string& programDir, const std::string& program,
                              const std::string& source);

}  // namespace workbench
