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

std::string Convert(const std::string& path) {
    std::ostringstream out;
    ImportXdsmFile(path, os::RealFileSystem(), out);
    return out.str();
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

TEST(XdsmReader, UnreadableInputsGiveOneLoadLine) {
    EXPECT_EQ(Convert("/nonexistent/m.xdsm"),
              "Could not load file /nonexistent/m.xdsm - Failed to open file\n");
    EXPECT_EQ(Convert(kDataDir.string()),
              "Could not load file " + kDataDir.string() + " - Failed to open file\n");
}

}  // namespace
}  // namespace imp
