#pragma once

/// The version text of the batch generator.
constexpr const char kVexobVersion[] = "VEXOB 3.8.75";

/// The whole batch program after start-up: parses the command line, answers
/// "ver" and "help", checks the arguments and runs model or project mode.
/// Returns the exit code: 2 for bad arguments or a compile that did not end
/// "ok", 1 when the run reported an error, else 0.
int RunVexob(int argc, const char* const* argv);

/// Prints the usage text as information messages.
void PrintUsage();

/// Model mode: settings from options, else the settings file in
/// `settingsDir`, else defaults; compiles the model and generates.
/// Returns the exit code.
int RunModelMode(const char* settingsDir);

/// Project mode: generates every rule of the project file with the settings
/// stored in it. Returns the exit code.
int RunProjectMode(const char* projectPath);
