// The shipped example, run the way `make demo` runs it: generated C++ that
// compiles, LF line ends, and hand edits that survive the next run.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kDemo = std::string(VEXO_SOURCE_DIR) + "/examples/demo.sh";

std::vector<std::string> GeneratedSources(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".h" || ext == ".cpp") files.push_back(entry.path().string());
    }
    return files;
}

TEST(Example, GeneratesCompilableCppWithLfLineEnds) {
    TempDir dir;
    const batchtest::CommandResult run =
        batchtest::RunCommand("sh '" + kDemo + "' '" VEXO_BIN_DIR "' out", dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A correct model and template: none of the checks has a word to say.
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    const std::vector<std::string> files = GeneratedSources(dir / "out");
    ASSERT_EQ(files.size(), 6u) << run.output;
    for (const std::string& file : files) {
        EXPECT_EQ(batchtest::ReadBytes(file).find('\r'), std::string::npos) << file;
        const batchtest::CommandResult cc = batchtest::RunCommand(
            "g++ -std=c++17 -fsyntax-only -x c++ '" + file + "'", dir / "out");
        EXPECT_EQ(cc.exitCode, 0) << file << "\n" << cc.output;
    }
}

// Writes `edit` in place of `placeholder` in the file; its new text, or "" when
// the placeholder is missing.
std::string EditFile(const std::string& path, const std::string& placeholder,
                     const std::string& edit) {
    std::string text = batchtest::ReadBytes(path);
    const size_t at = text.find(placeholder);
    if (at == std::string::npos) return "";
    text.replace(at, placeholder.size(), edit);
    std::ofstream(path, std::ios::binary) << text;
    return text;
}

TEST(Example, AHandEditSurvivesTheNextRun) {
    TempDir dir;
    const std::string command = "sh '" + kDemo + "' '" VEXO_BIN_DIR "' out";
    ASSERT_EQ(batchtest::RunCommand(command, dir.path()).exitCode, 0);
    const std::string source = dir / "out/Order.cpp";
    const std::string text =
        EditFile(source, "    // write addLine here\n", "    total += quantity * 2.5;\n");
    ASSERT_NE(text, "") << batchtest::ReadBytes(source);
    // Every generated file has a section of its own, headers too.
    const std::string header = dir / "out/Customer.h";
    const std::string headerText =
        EditFile(header, "// your includes and declarations\n", "#include <vector>\n");
    ASSERT_NE(headerText, "") << batchtest::ReadBytes(header);

    const batchtest::CommandResult again = batchtest::RunCommand(command, dir.path());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(batchtest::ReadBytes(source), text);
    EXPECT_EQ(batchtest::ReadBytes(header), headerText);
    EXPECT_FALSE(fs::exists(dir / "out/Order.cpp.lost"));
    EXPECT_FALSE(fs::exists(dir / "out/Customer.h.lost"));
}

// Left out where the template cannot reach them, the variables change nothing: built
// all, the example generates the same files and messages.
TEST(Example, GeneratesTheSameWithEveryVariableBuilt) {
    const std::string command = "sh '" + kDemo + "' '" VEXO_BIN_DIR "' out";
    TempDir filtered;
    TempDir full;
    const batchtest::CommandResult a = batchtest::RunCommand(command, filtered.path());
    const batchtest::CommandResult b =
        batchtest::RunCommand("VEXO_BUILD_EVERY_VARIABLE=1 " + command, full.path());
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    std::string shownA = a.output;
    std::string shownB = b.output;
    for (auto [text, dir] : {std::pair{&shownA, filtered.path()}, std::pair{&shownB, full.path()}})
        for (size_t at = text->find(dir); at != std::string::npos; at = text->find(dir, at))
            text->replace(at, dir.size(), "@DIR@");
    EXPECT_EQ(shownA, shownB);
    const std::vector<std::string> files = GeneratedSources(filtered / "out");
    ASSERT_EQ(files.size(), GeneratedSources(full / "out").size());
    for (const std::string& file : files) {
        const std::string name = fs::path(file).filename().string();
        EXPECT_EQ(batchtest::ReadBytes(file), batchtest::ReadBytes(full / ("out/" + name))) << name;
    }
}

}  // namespace
