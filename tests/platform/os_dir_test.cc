/*
 * Checks the directory helpers against a real temporary tree: how ListDirectory orders entries and
 * flags directories, how GetCwd and SetCwd handle a path with a trailing backslash, and how
 * GetDirId treats two spellings of one directory.
 */
#include "platform/os_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/platform/support/temp_dir.h"

namespace {

TEST(ListDirectory, FoldedOrderDotEntriesNoDotDirs) {
    TempDir t;
    for (const char* n : {"b.txt", "B.txt", "a.txt", ".hidden", "_x", "Zeta"}) t.Write(n, "");
    t.Mkdir("Cdir");
    // The link to Cdir must be flagged as a directory below and the dangling link must not, so
    // isDir follows symlinks.
    ASSERT_EQ(::symlink("Cdir", (t / "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (t / "broken").c_str()), 0);

    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(os::ListDirectory(t.path(), entries));
    std::vector<std::string> names;
    std::vector<std::string> dirs;
    for (const os::DirEntry& e : entries) {
        names.push_back(e.name);
        if (e.isDir) dirs.push_back(e.name);
    }
    // Names compare case-folded first with bytes breaking ties, so B.txt comes before b.txt and
    // Zeta comes last. The '.' and '..' entries are absent.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "_x", "a.txt", "B.txt", "b.txt", "broken",
                                               "Cdir", "link", "Zeta"}));
    EXPECT_EQ(dirs, (std::vector<std::string>{"Cdir", "link"}));

    // A failed listing leaves the vector empty instead of keeping the previous results.
    EXPECT_FALSE(os::ListDirectory(t / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Cwd, GetAndSetThroughNativePath) {
    TempDir t;
    t.Mkdir("sub");
    std::string before = os::GetCwd();
    ASSERT_TRUE(os::SetCwd(t / "sub\\"));
    // GetCwd reports the canonical form, so any symlinks in the temporary path are resolved before
    // comparing.
    EXPECT_EQ(os::GetCwd(), std::filesystem::canonical(t / "sub").string());
    EXPECT_FALSE(os::SetCwd(t / "missing"));
    ASSERT_TRUE(os::SetCwd(before));

    os::DirId a, b;
    ASSERT_TRUE(os::GetDirId(t / "sub", a));
    ASSERT_TRUE(os::GetDirId(t / "sub/../sub", b));
    EXPECT_TRUE(a == b);
}

}  // namespace
