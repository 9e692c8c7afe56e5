// Helpers shared by the importer tests.
#pragma once

#include <filesystem>
#include <string>

namespace imptest {

/// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace imptest
