/*
 * Checks the directory helpers against a real temporary tree that holds two symbolic links, one
 * looping back to the tree root. Listings come back in byte order, so uppercase names and
 * dot-files sort first, either as bare names or as full paths joined with '/'. Input may use
 * backslashes, a trailing backslash, or a bare drive such as "C:". The recursive listings follow
 * links but walk each real directory once, and the scans leave the current directory as they found
 * it.
 */
#include "foundation/dir_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

os::FileSystem& Disk() { return os::RealFileSystem(); }

// Copies the array into strings so that a whole listing compares with one EXPECT_EQ.
std::vector<std::string> Items(const StrArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i) out.emplace_back(a.GetAt(i).View());
    return out;
}

class DirScan : public testing::Test {
protected:
    void SetUp() override {
        t.Write("tree/x.txt", "");
        t.Write("tree/B.txt", "");
        t.Write("tree/.hidden", "");
        t.Write("tree/b/y.txt", "");
        t.Write("tree/b/deep/z.txt", "");
        t.Write("tree/A/w.txt", "");
        ASSERT_EQ(::symlink("..", (t / "tree/b/up").c_str()), 0);  // a loop back to tree
        // A/toB reaches b by a second way, so a walk that follows links meets b twice.
        ASSERT_EQ(::symlink("../b", (t / "tree/A/toB").c_str()), 0);
        // canonical resolves links and relative parts in the temporary path, so full paths built
        // from root compare exactly with what the scans report.
        root = std::filesystem::canonical(t / "tree").string();
    }
    TempDir t;
    std::string root;
};

TEST_F(DirScan, FlatListingsSortedNamesOrFullPaths) {
    std::string before = GetCurrentDir().Text();
    EXPECT_EQ(Items(ListFiles(root.c_str(), false, Disk())),
              (std::vector<std::string>{".hidden", "B.txt", "x.txt"}));
    EXPECT_EQ(Items(ListDirs(root.c_str(), false, Disk())), (std::vector<std::string>{"A", "b"}));
    // A trailing backslash on the directory is accepted and is not doubled in the full paths.
    EXPECT_EQ(Items(ListDirs((root + "\\").c_str(), true, Disk())),
              (std::vector<std::string>{root + "/A", root + "/b"}));
    EXPECT_EQ(GetCurrentDir().Text(), before);

    // With root current, the relative "b" below resolves inside the tree, yet full paths still
    // come back absolute.
    ScopedCwd cwd(root);
    EXPECT_EQ(Items(ListFiles("b", true, Disk())), (std::vector<std::string>{root + "/b/y.txt"}));
    // The listing of b includes the link up as a directory.
    EXPECT_EQ(Items(ListDirs("b\\", false, Disk())), (std::vector<std::string>{"deep", "up"}));
}

TEST_F(DirScan, RecursiveWalksEachDirectoryOnce) {
    // A's link to b is walked there (b is not yet seen); b itself then is not
    // walked again, and b/up (back to tree) never.
    EXPECT_EQ(Items(ListFilesRecursive(root.c_str(), Disk())),
              (std::vector<std::string>{root + "/.hidden", root + "/B.txt", root + "/x.txt",
                                        root + "/A/w.txt", root + "/A/toB/y.txt",
                                        root + "/A/toB/deep/z.txt"}));
    // Linked directories are listed too: A/toB/up appears, although the walk never descends into
    // it.
    EXPECT_EQ(Items(ListDirsRecursive(root.c_str(), Disk())),
              (std::vector<std::string>{root + "/A", root + "/A/toB", root + "/A/toB/deep",
                                        root + "/A/toB/up", root + "/b"}));
}

TEST_F(DirScan, MissingDirectoryAddsNothing) {
    std::string before = GetCurrentDir().Text();
    StrArray result;
    result.AppendText("kept");
    // A missing directory leaves the earlier contents of result untouched.
    ScanDirectory((root + "/none").c_str(), result, true, false, true, Disk());
    EXPECT_EQ(Items(result), std::vector<std::string>{"kept"});
    // An empty path adds nothing either.
    ScanDirectory("", result, true, false, false, Disk());
    EXPECT_EQ(result.Count(), 1);
    EXPECT_EQ(GetCurrentDir().Text(), before);
}

TEST_F(DirScan, CurrentDirectoryAndBareDrive) {
    std::string before = GetCurrentDir().Text();
    // ChangeDir accepts backslashes, and GetCurrentDir reports the path with '/'.
    ASSERT_TRUE(ChangeDir((root + "\\b").c_str()));
    EXPECT_EQ(GetCurrentDir().View(), root + "/b");
    // A failed change returns false and leaves the current directory where it was.
    EXPECT_FALSE(ChangeDir("/no/such/dir"));
    EXPECT_EQ(GetCurrentDir().View(), root + "/b");
    ASSERT_TRUE(ChangeDir("C:"));  // a bare drive is its root
    EXPECT_EQ(GetCurrentDir().View(), "/");
    ASSERT_TRUE(ChangeDir(before.c_str()));

    // Listing a bare drive with full paths gives entries directly under "/" with a single leading
    // slash.
    StrArray dirs = ListDirs("C:", true, Disk());
    ASSERT_GT(dirs.Count(), 0);
    EXPECT_EQ(dirs.GetAt(0).Text()[0], '/');
    EXPECT_NE(dirs.GetAt(0).Text()[1], '/');
}

}  // namespace
