// Models as the UML tools and other writers export them: every folder below
// tests/converters/tools holds one input ("input.xmi" for XmiConvert,
// "input.xml" for XmlConvert), the DSM text it converts to ("expected.dsm",
// byte for byte), and what vexob reads from that text ("arrived.txt", the
// listing written by tools/list.tem), also when it converts the export itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/converters/support/run_program.h"

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::RunProgram;

namespace {

const fs::path kToolsDir = fs::path(VEXO_SOURCE_DIR) / "tests/converters/tools";

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kToolsDir))
        if (fs::exists(entry.path() / "expected.dsm"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ToolExport : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "vexo_tools_XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        scratch_ = dir;
        // vexob keeps its settings under the home directory: not the user's.
        setenv("HOME", scratch_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch_ / ".config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(scratch_); }
    fs::path scratch_;
};

TEST_P(ToolExport, ConvertsAndLoads) {
    const fs::path dir = kToolsDir / GetParam();
    const bool xml = fs::exists(dir / "input.xml");
    const std::string program = std::string(VEXO_BIN_DIR) + (xml ? "/XmlConvert" : "/XmiConvert");
    auto converted = RunProgram(program, {xml ? "input.xml" : "input.xmi"}, dir.string());
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    const std::string expected = ReadWholeFile((dir / "expected.dsm").string());
    EXPECT_EQ(converted.out, expected);

    std::ofstream((scratch_ / "model.dsm").string(), std::ios::binary) << expected;
    fs::create_directory(scratch_ / "out");
    auto loaded = RunProgram(std::string(VEXO_BIN_DIR) + "/vexob",
                             {"model.dsm", (kToolsDir / "list.tem").string(), "out/",
                              "/usenamespaces", "false", "/showsummary", "false"},
                             scratch_.string());
    EXPECT_EQ(loaded.exitCode, 0);
    EXPECT_EQ(loaded.out.find("***ERROR"), std::string::npos) << loaded.out;
    EXPECT_EQ(ReadWholeFile((scratch_ / "out/arrived.txt").string()),
              ReadWholeFile((dir / "arrived.txt").string()));
    if (xml) return;

    // vexob given the export itself converts it to the same text, and reads the same.
    fs::create_directory(scratch_ / "direct");
    fs::copy_file(dir / "input.xmi", scratch_ / "direct/input.xmi");
    auto direct = RunProgram(std::string(VEXO_BIN_DIR) + "/vexob",
                             {"input.xmi", (kToolsDir / "list.tem").string(), ".", "/usenamespaces",
                              "false", "/showsummary", "false"},
                             (scratch_ / "direct").string());
    EXPECT_EQ(direct.exitCode, 0);
    EXPECT_EQ(direct.out.find("*ERROR"), std::string::npos) << direct.out;
    // The importer's notes are pointed at, in the only warning there is.
    size_t notes = expected.compare(0, 3, "-- ") == 0 ? 1 : 0;
    for (size_t at = expected.find("\n-- "); at != std::string::npos;
         at = expected.find("\n-- ", at + 1))
        ++notes;
    notes -= 2;  // the header's two lines
    const std::string pointer = notes == 0
                                    ? std::string()
                                    : " **WARNING  The importer wrote " + std::to_string(notes) +
                                          (notes == 1 ? " note into '" : " notes into '");
    const size_t warning = direct.out.find("*WARNING");
    if (notes == 0) {
        EXPECT_EQ(warning, std::string::npos) << direct.out;
    } else {
        EXPECT_NE(direct.out.find(pointer), std::string::npos) << direct.out;
        EXPECT_EQ(direct.out.find("*WARNING", warning + 1), std::string::npos) << direct.out;
    }
    EXPECT_EQ(ReadWholeFile((scratch_ / "direct/input.xmi.dsm").string()), expected);
    EXPECT_EQ(ReadWholeFile((scratch_ / "direct/arrived.txt").string()),
              ReadWholeFile((dir / "arrived.txt").string()));
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolExport, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
