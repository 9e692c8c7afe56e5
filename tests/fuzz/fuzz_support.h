#pragma once
// Shared pieces of the fuzz targets: each input runs against an engine back at
// its start-up state and a file system held in memory, so nothing an input does
// reaches the disk or the next input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"

namespace fuzz {

/// The folder of the in-memory file system that inputs are written to.
inline constexpr const char kDir[] = "/fuzz";

/// One input's run: a fresh in-memory file system, installed for the hosts' files
/// and given to an engine of its own, current for the lifetime of the object; every
/// message dropped.
class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Adds a file to the input folder; answers its full path.
    std::string AddFile(const char* name, std::string_view bytes);
    std::string AddFile(const char* name, const uint8_t* data, size_t size);
    /// Makes a folder in the input folder; answers its full path.
    std::string AddDir(const char* name);
    /// Lets files grow without the limit that holds template output.
    void LiftFileSizeLimit() { fs_.SetFileSizeLimit(static_cast<size_t>(-1)); }

private:
    os::MemoryFileSystem fs_;
    VexoEngine engine_{fs_};
    CurrentEngineScope current_{engine_};
};

/// The bytes as a text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Compiles the model file at `path` through the named command interface;
/// answers "CompileStatus".
std::string Compile(const std::string& path);

/// Adds a small model that uses every element kind and compiles it; answers its path.
std::string CompileFixedModel(Input& input);

/// For a model that compiled to "ok": its DSM text must load again and write
/// the same text, and so must its XDSM text. Stops the process when not.
void CheckRoundTrips(Input& input);

/// Stops the process so the fuzzer records the input: a broken promise, not bad input.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
