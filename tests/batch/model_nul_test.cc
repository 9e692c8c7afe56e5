// A NUL byte in a model file, wherever it stands, refuses the model with a syntax
// error at its line: a value never ends there in silence. The scanner's fast path
// (plain lines held together) and its slow path (every line alone) agree.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace {

struct NulCase {
    const char* name;
    std::string model;
    int line;
};

std::string Nul(const char* before, const char* after) {
    return std::string(before) + '\0' + after;
}

class ModelNul : public ::testing::TestWithParam<NulCase> {};

TEST_P(ModelNul, IsASyntaxErrorAtItsLine) {
    const NulCase& c = GetParam();
    TempDir dir;
    // Binary mode keeps every byte of the model, the NUL included, as the case built it.
    std::ofstream(dir / "m.dsm", std::ios::binary) << c.model;
    // The template writes out.txt with one line per object, so an out.txt that exists after a run
    // shows the refused model still produced output.
    std::ofstream(dir / "t.tem", std::ios::binary) << ".file out.txt\n.each_object\n:x\n.end\n";
    const std::string line = std::to_string(c.line);
    // Both error lines name the same line number, and the second names the model by its full path
    // under dir.
    const std::string expected = "***ERROR    Found a NUL byte on line " + line +
                                 ": model text cannot hold one.\n"
                                 "***ERROR    Syntax error in model " +
                                 (dir / "m.dsm") + " (line " + line + ")\n";
    // Each case runs twice, once as is and once with VEXO_BUILD_EVERY_VARIABLE=1 in vexob's
    // environment, and the two runs must give the same status and the same text.
    for (const char* slow : {"", "VEXO_BUILD_EVERY_VARIABLE=1 "}) {
        const batchtest::CommandResult run = batchtest::RunCommand(
            std::string(slow) + "vexob m.dsm t.tem . /nb /showsummary false", dir.path());
        EXPECT_EQ(run.exitCode, 2) << slow;
        EXPECT_EQ(run.output, expected) << slow;
        EXPECT_FALSE(std::ifstream(dir / "out.txt").good()) << slow;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ModelNul,
    ::testing::Values(
        NulCase{"Quoted", Nul("object A\nend [c = \"ab", "cd\"];\nobject B end;\n"), 2},
        NulCase{"QuotedEscape", Nul("object A end [c = \"a\\", "\"];\n"), 1},
        NulCase{"Braced", Nul("object A\n  f () {{ one\n  two", "\n  three }};\nend;\n"), 3},
        NulCase{"BracedLastLine", Nul("object A\n  f () {{ one\n  two }}", ";\nend;\n"), 3},
        NulCase{"BetweenTokens", Nul("object A\n  x :", " int;\nend;\n"), 2},
        NulCase{"InAName", Nul("object A\n  xy", "z : int;\nend;\n"), 2},
        NulCase{"InAComment", Nul("-- a note", " more\nobject A end;\n"), 1},
        NulCase{"FirstByte", Nul("", "object A end;\n"), 1},
        NulCase{"AfterTheLastObject", Nul("object A end;\nobject B end;\n", ""), 3},
        NulCase{"AfterTheLastObjectOnItsLine", Nul("object A end;\nobject B end;", "\n"), 2},
        NulCase{"AfterAnUnclosedText", Nul("object A\n  f () {{ one\n", "\n"), 3}),
    [](const ::testing::TestParamInfo<NulCase>& info) { return std::string(info.param.name); });

}  // namespace
