// Options written twice or with a value that does nothing of what it seems to:
// each is warned about with what the run does instead, through the real vexob.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace {

struct OptionCase {
    const char* name;
    const char* options;   // after "vexob m.dsm t.tem out/"
    const char* warnings;  // what the output begins with, before the "Creating:" line
    const char* file;      // out/a.c afterwards
    bool backup;           // whether out/a.bak was made
};

// The old a.c holds a section, so the run backs it up where its pairs say.
constexpr char kOldFile[] = "// BEGIN-UID.A\r\nkept\r\n// END-UID.A\r\n";

constexpr OptionCase kCases[] = {
    {"FirstCounts", "/rstrip false /rstrip true",
     " **WARNING  Option '/rstrip' is given more than once: the first, '/rstrip false', counts "
     "and '/rstrip true' is ignored.\n",
     "x=<w>\r\n", false},
    {"EveryLaterOneAsTyped", "-rstrip=true --rstrip false /rstripx",
     " **WARNING  Option '/rstrip' is given more than once: the first, '-rstrip=true', counts and "
     "'--rstrip false' is ignored.\n"
     " **WARNING  Option '/rstrip' is given more than once: the first, '-rstrip=true', counts and "
     "'/rstripx' is ignored.\n",
     "x=<w>\n", false},
    {"SetvarWithEquals", "/setvar w=3",
     " **WARNING  Option '/setvar' with 'w=3' defines the variable 'w=3' as 'true': a name and its "
     "value are separated by a blank (/setvar \"w 3\").\n",
     "x=<w>\r\n", false},
    {"SetvarInlineWithEquals", "/setvar=w=a=b",
     " **WARNING  Option '/setvar' with 'w=a=b' defines the variable 'w=a=b' as 'true': a name and "
     "its value are separated by a blank (/setvar \"w a=b\").\n",
     "x=<w>\r\n", false},
    {"SetvarGivenTwice", "/setvar 'w 3' /setvar 'v =1'", "", "x=3\r\n", false},
    {"EmptyBakext", "/bakext ''",
     " **WARNING  Option '/bakext' is empty: no extension has a backup extension of its own, so "
     "every file is backed up as .bak.\n",
     "x=<w>\r\n", true},
    {"BakextPairedWithItself", "/bakext 'h bkh c c'",
     " **WARNING  Option '/bakext' pairs the extension 'c' with itself: a .c file would be its own "
     "backup, so it gets none.\n",
     "x=<w>\r\n", false},
    {"PairThatNoFileReaches", "/bakext 'c bak c c'", "", "x=<w>\r\n", true},
};

class OptionMistakes : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionMistakes, AreWarnedAboutWithWhatTheRunDoes) {
    const OptionCase& c = GetParam();
    TempDir dir;
    std::ofstream(dir / "m.dsm", std::ios::binary) << "object A end;\n";
    std::ofstream(dir / "t.tem", std::ios::binary) << ".file a.c\n:x=<w>\n";
    dir.Write("out/a.c", kOldFile);
    const batchtest::CommandResult run = batchtest::RunCommand(
        std::string("vexob m.dsm t.tem out/ /showsummary false ") + c.options, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    // The old section, no longer written, has its own warning after these.
    const std::string before = c.warnings + ("  *INFO     Creating: " + (dir / "out/a.c") + "\n");
    EXPECT_EQ(run.output.substr(0, before.size()), before);
    EXPECT_EQ(batchtest::ReadBytes(dir / "out/a.c"), c.file);
    EXPECT_EQ(std::ifstream(dir / "out/a.bak").good(), c.backup);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionMistakes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
