// XDSM cases as data: every folder below tests/importers/data/xdsm holds
// input.xdsm and expected.dsm, in which @PATH@ stands for the input's path.
#include "importers/xdsm_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/file_system.h"
#include "tests/importers/support/importer_test_support.h"

namespace fs = std::filesystem;

namespace imp {
namespace {

const fs::path kDataDir = fs::path(VEXO_SOURCE_DIR) / "tests/importers/data/xdsm";

using imptest::ReadFile;

// The DSM text, followed by the line a caller gives for a failure.
std::string Convert(const std::string& path) {
    std::ostringstream out;
    const ImportResult result = ImportXdsmFile(path, os::RealFileSystem(), out);
    return result.converted ? out.str() : out.str() + FailureLine(path, result);
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDataDir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class XdsmCase : public ::testing::TestWithParam<std::string> {};

TEST_P(XdsmCase, WritesExpectedDsm) {
    const fs::path dir = kDataDir / GetParam();
    const std::string input = (dir / "input.xdsm").string();
    std::string expected = ReadFile(dir / "expected.dsm");
    for (auto pos = expected.find("@PATH@"); pos != std::string::npos;
         pos = expected.find("@PATH@"))
        expected.replace(pos, 6, input);
    EXPECT_EQ(Convert(input), expected);
}

INSTANTIATE_TEST_SUITE_P(Data, XdsmCase, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

// The importer writes nothing for an input it cannot read; the reason is the system's.
TEST(XdsmReader, UnreadableInputsGiveOneLoadLine) {
    for (const auto& [path, reason] :
         {std::pair{std::string("/nonexistent/m.xdsm"), "No such file or directory"},
          std::pair{kDataDir.string(), "Is a directory"}}) {
        std::ostringstream out;
        const ImportResult result = ImportXdsmFile(path, os::RealFileSystem(), out);
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(result.read);
        EXPECT_EQ(FailureLine(path, result), "Could not load file " + path + " - " + reason + "\n");
    }
}

}  // namespace
}  // namespace imp
