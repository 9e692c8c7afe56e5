/*
 * Reads a whole file through its stream buffer in binary mode, so the tests compare exact bytes,
 * line ends included.
 */
#include "tests/importers/support/importer_test_support.h"

#include <fstream>
#include <sstream>

namespace imptest {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace imptest
