// Runs that a run starts, and runs into many folders, on the real vexob.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/batch/support/vexob_process.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;
using stoptest::Launch;
using stoptest::Outcome;

namespace {

const std::string kVexob = std::string(VEXO_BIN_DIR) + "/vexob";

std::string Section(const std::string& uid, const std::string& text) {
    return "// BEGIN-UID. " + uid + "\n" + text + "\n// END-UID. " + uid + "\n";
}

// A template that writes `file` with one section, running `shell` while the file is open.
std::string Template(const std::string& file, const std::string& uid, const std::string& shell) {
    return ".file " + file + "\n:// BEGIN-UID. " + uid + "\n:<literal." + uid +
           "|default>\n:// END-UID. " + uid + "\n" +
           (shell.empty() ? std::string() : ":$$SHELLCMD " + shell + "\n");
}

// A vexob that a template starts; killed should it hang, so a hang ends the test.
std::string Child(const std::string& tem, const std::string& log) {
    return "timeout -s KILL 60 " + kVexob + " m.dsm " + tem + " . /rstrip /showsummary false > " +
           log + " 2>&1";
}

// A run started, directly or not, by a run never waits for a folder that run holds: it
// refuses that folder at once, saying why, and fails; the run that started it reports that
// and ends; every hand text stays where it was.
TEST(NestedRuns, ARunStartedByARunRefusesItsFolderAtOnce) {
    for (const bool twoLevels : {false, true}) {
        SCOPED_TRACE(twoLevels ? "two levels" : "one level");
        TempDir dir;
        dir.Write("m.dsm", "object A end;\n");
        dir.Write("out/a.txt", Section("a", "HAND-a"));
        dir.Write("out/b.txt", Section("b", "HAND-b"));
        dir.Write("mid/m.txt", Section("m", "HAND-m"));
        dir.Write("inner.tem", Template("out/b.txt", "b", ""));
        dir.Write("middle.tem", Template("mid/m.txt", "m", Child("inner.tem", "inner.log")));
        dir.Write("outer.tem", Template("out/a.txt", "a",
                                        Child(twoLevels ? "middle.tem" : "inner.tem",
                                              twoLevels ? "middle.log" : "inner.log")));
        const Outcome outer = stoptest::RunVexob(
            dir.path(),
            Launch{
                {"m.dsm", "outer.tem", ".", "/rstrip", "/showsummary", "false"}, false, false, ""});
        EXPECT_FALSE(outer.signaled) << outer.output;
        const std::string inner = stoptest::ReadBytes(dir / "inner.log");
        EXPECT_NE(inner.find("is not written: the folder '" + fs::canonical(dir / "out").string() +
                             "' is held by a run that started this one"),
                  std::string::npos)
            << inner;
        EXPECT_EQ(inner.find("waits for it to end"), std::string::npos) << inner;
        // The status of the run that refused reaches the run that started it.
        const std::string reporter =
            twoLevels ? stoptest::ReadBytes(dir / "middle.log") : outer.output;
        EXPECT_NE(reporter.find("ended with the exit status 1."), std::string::npos) << reporter;
        EXPECT_EQ(outer.exitCode, 0) << outer.output;
        EXPECT_EQ(stoptest::ReadBytes(dir / "out/a.txt"), Section("a", "HAND-a"));
        EXPECT_EQ(stoptest::ReadBytes(dir / "out/b.txt"), Section("b", "HAND-b"));
        EXPECT_EQ(stoptest::ReadBytes(dir / "mid/m.txt"), Section("m", "HAND-m"));
        EXPECT_FALSE(fs::exists(dir / "out/.vexo-run"));
    }
}

// The descriptors a run holds do not grow with the folders it writes: 10,000 folders,
// made and then regenerated with their sections, under a limit of 256 open files.
TEST(ManyFolders, TenThousandFoldersAreWrittenUnderALowLimitOfOpenFiles) {
    TempDir dir;
    dir.Write("m.dsm", "object A end;\n");
    dir.Write("t.tem",
              ".for_each i in 1 to 10000\n.file d<i>/f.txt\n:// BEGIN-UID. s\n:<literal.s|x>\n"
              ":// END-UID. s\n.end\n");
    dir.Write("d9999/f.txt", Section("s", "HAND-9999"));
    const std::string run =
        "cd '" + dir.path() + "' && ulimit -n 256 && " + kVexob +
        " m.dsm t.tem . /rstrip /showfiles false /showsummary false > run.log 2>&1";
    for (int pass = 1; pass <= 2; ++pass) {
        const int status = std::system(run.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "pass " << pass << ":\n"
            << stoptest::ReadBytes(dir / "run.log").substr(0, 2000);
    }
    for (const int i : {1, 5000, 10000})
        EXPECT_EQ(stoptest::ReadBytes(dir / ("d" + std::to_string(i) + "/f.txt")),
                  Section("s", "x"));
    EXPECT_EQ(stoptest::ReadBytes(dir / "d9999/f.txt"), Section("s", "HAND-9999"));
    EXPECT_FALSE(fs::exists(dir / "d1/.vexo-run"));
    EXPECT_FALSE(fs::exists(dir / "d10000/.vexo-run"));
}

}  // namespace
