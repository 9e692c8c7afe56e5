/*
 * Exercises the environment, process and clock wrappers. The tests cover exact and case-folded
 * variable lookup, setting and unsetting variables, and searching a semicolon-separated path
 * variable. They also check the exit statuses of shell commands and directly started programs,
 * locating the running binary, and local time under a fixed TZ.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os_env.h"
#include "platform/os_process.h"
#include "platform/os_time.h"
#include "tests/platform/support/temp_dir.h"

namespace {

TEST(Env, ExactNameFirstThenFolded) {
    // The two variables use different casing, which lets the test tell an exact match from a
    // folded one.
    ScopedEnv lower("vexo_test_var", "lower");
    ScopedEnv mixed("Vexo_Test_Other", "mixed");
    EXPECT_STREQ(os::GetEnv("vexo_test_var"), "lower");
    EXPECT_EQ(os::GetEnv("VEXO_TEST_VAR"), nullptr);
    // When no variable has the exact name, GetEnvFolded falls back to a case-insensitive match.
    EXPECT_STREQ(os::GetEnvFolded("VEXO_TEST_VAR"), "lower");
    EXPECT_STREQ(os::GetEnvFolded("vexo_test_other"), "mixed");
    EXPECT_EQ(os::GetEnvFolded("vexo_test_none"), nullptr);

    ASSERT_TRUE(os::SetEnv("vexo_test_var", "new"));
    EXPECT_STREQ(os::GetEnv("vexo_test_var"), "new");
    // Passing nullptr unsets the variable rather than setting it to an empty value.
    ASSERT_TRUE(os::SetEnv("vexo_test_var", nullptr));
    EXPECT_EQ(os::GetEnv("vexo_test_var"), nullptr);
    // A name that contains '=' is refused.
    EXPECT_FALSE(os::SetEnv("a=b", "x"));
}

TEST(SearchEnvPath, NameFirstThenEachDirectory) {
    TempDir t;
    t.Write("here.dsm", "");
    t.Write("lib1/m.dsm", "");
    t.Write("lib2/m.dsm", "");
    t.Write("lib2/only2.dsm", "");
    ScopedCwd cwd(t.path());
    std::string root = std::filesystem::current_path().string();
    // The list starts with an empty entry and a missing directory, which are passed over, and ends
    // with a backslash. Its entries are relative to the current directory, yet every hit comes
    // back as an absolute path under root.
    ScopedEnv path("ZZZVEXOSRCHZZZ", ";missing;lib1;lib2\\");

    EXPECT_EQ(os::SearchEnvPath("here.dsm", "ZZZVEXOSRCHZZZ"), root + "/here.dsm");
    // m.dsm exists in both lib1 and lib2, and the earlier entry wins.
    EXPECT_EQ(os::SearchEnvPath("m.dsm", "ZZZVEXOSRCHZZZ"), root + "/lib1/m.dsm");
    EXPECT_EQ(os::SearchEnvPath("only2.dsm", "ZZZVEXOSRCHZZZ"), root + "/lib2/only2.dsm");
    EXPECT_EQ(os::SearchEnvPath("none.dsm", "ZZZVEXOSRCHZZZ"), "");
    EXPECT_EQ(os::SearchEnvPath("lib1", "ZZZVEXOSRCHZZZ"), "");  // a directory is no file
}

TEST(RunShell, WaitsAndReturnsTheStatus) {
    TempDir t;
    std::string out = t / "out.txt";
    // The command goes through a shell, so the quoting and the redirection take effect. Passing
    // false leaves the child's standard streams attached.
    EXPECT_EQ(os::RunShell("echo 'a b' > '" + out + "'", false), 0);
    EXPECT_EQ(TempDir::Read(out), "a b\n");
    EXPECT_EQ(os::RunShell("exit 3", false), 3);
    // A child killed by signal 9 reports 128 plus the signal number, the way shells report it.
    EXPECT_EQ(os::RunShell("kill -9 $$", false), 128 + 9);

    // With null stdio the child's output goes nowhere.
    testing::internal::CaptureStdout();
    EXPECT_EQ(os::RunShell("echo hidden", true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(RunProgram, ArgumentsAreNeverInterpretedByAShell) {
    std::string output;
    // The arguments are passed unexpanded, so $HOME and ';' come out literally.
    EXPECT_EQ(os::RunProgram({"/bin/echo", "$HOME;", "a b"}, &output), 0);
    EXPECT_EQ(output, "$HOME; a b\n");
    // The captured output includes standard error and replaces what the previous call stored.
    EXPECT_EQ(os::RunProgram({"/bin/sh", "-c", "echo err >&2; exit 4"}, &output), 4);
    EXPECT_EQ(output, "err\n");
    // A program that cannot be started yields 127.
    EXPECT_EQ(os::RunProgram({"/no/such/program"}, &output), 127);
}

TEST(ProgramLocation, FromProcSelfExe) {
    std::string dir = os::ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    buf[n] = '\0';
    // ProgramDirectory is the directory part of the /proc/self/exe link, with no trailing
    // separator.
    EXPECT_EQ(dir + "/" + std::filesystem::path(buf).filename().string(), buf);
    // ModulePath of an address inside this binary gives the full executable path.
    EXPECT_EQ(os::ModulePath(reinterpret_cast<const void*>(&os::ProgramDirectory)), buf);
}

TEST(Clock, LocalTimeFollowsTz) {
    ScopedEnv tz("TZ", "UTC");
    ::tzset();
    std::tm tm{};
    // Exactly 365 days after the epoch is the first day of the next year in UTC. tm_year counts
    // from 1900, so it is 71, and tm_yday is 0.
    ASSERT_TRUE(os::LocalTime(86400 * 365, tm));
    EXPECT_EQ(tm.tm_year, 71);
    EXPECT_EQ(tm.tm_yday, 0);
    EXPECT_GT(os::Now(), 1600000000);
}

}  // namespace
