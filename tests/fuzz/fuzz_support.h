#pragma once
// Shared pieces of the fuzz targets: a private scratch folder, a sink that
// drops every message, and the engine's named commands with their arguments.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/// The scratch folder of this process, created on first use and made the
/// current directory, so relative names a target writes land inside it.
const std::string& ScratchDir();

/// Writes the bytes to `name` inside the scratch folder; answers the full path.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);
std::string WriteScratchFile(const char* name, const std::string& text);

/// Removes everything below the scratch folder's subfolder `name` and creates it again.
std::string FreshScratchSubdir(const char* name);

/// Installs a message sink that drops everything (once per process).
void SilenceMessages();

/// Compiles the model file at `path` through the named command interface;
/// answers "CompileStatus".
std::string Compile(const std::string& path);

/// A small model that uses every element kind, written once into the scratch folder.
const std::string& FixedModelPath();

/// The template text with everything that could reach outside the scratch folder
/// or start a program taken out (path separators, parent references, the shell
/// and copy directives), and ".while", which can loop for ever by design.
std::string Neutralised(const uint8_t* data, size_t size);

/// Stops the process so the fuzzer records the input: a broken promise, not bad input.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
