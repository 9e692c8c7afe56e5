/*
 * Tests the file layer on a temporary tree. Line-by-line and whole-file text reads are compared
 * with a raw byte read. The tests also cover nested directory creation, stat, setting the
 * modification time, rename, file identity and removal.
 */
#include "platform/os_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// Text mode drops a CR only where it stands directly before an LF.
TEST(TextRead, DropsOnlyTheCrBeforeLf) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    std::string p = t.Write("crlf.txt", "one\r\ntwo\r\r\nlone\rcr\n\nlast\r");
    std::unique_ptr<os::InputStream> in = fs.OpenRead(p);
    ASSERT_NE(in, nullptr);
    std::vector<std::string> lines;
    std::string line;
    while (in->ReadTextLine(line)) lines.push_back(line);
    // ReadTextLine strips the line ending. So the blank line becomes its own empty entry, and the
    // final unterminated line is still returned.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\r", "lone\rcr", "", "last\r"}));

    std::string whole;
    ASSERT_TRUE(fs.ReadTextFile(p, whole));
    // ReadTextFile applies the same CR rule to the whole file but keeps the LFs, while ReadFile
    // returns the bytes unchanged.
    EXPECT_EQ(whole, "one\ntwo\r\nlone\rcr\n\nlast\r");
    ASSERT_TRUE(fs.ReadFile(p, whole));
    EXPECT_EQ(whole, "one\r\ntwo\r\r\nlone\rcr\n\nlast\r");
}

TEST(FileOps, StatMakeDirsRenameUnlink) {
    TempDir t;
    // Backslashes and the doubled separator are treated as single separators when the directories
    // are created.
    std::string deep = t / "a\\b\\\\c";
    EXPECT_FALSE(os::IsDirectory(deep));
    EXPECT_TRUE(os::MakeDirs(deep));
    EXPECT_TRUE(os::IsDirectory(t / "a/b/c"));
    EXPECT_TRUE(os::MakeDirs(deep));  // already there
    EXPECT_FALSE(os::MakeDir(deep));  // exists

    std::string f = t.Write("a/file", "12345");
    os::FileInfo info;
    ASSERT_TRUE(os::Stat(f, info));
    EXPECT_TRUE(info.isRegular);
    EXPECT_EQ(info.size, 5u);
    EXPECT_FALSE(os::MakeDirs(f + "/sub"));  // a file is in the way

    // Setting a fixed modification time lets Stat's mtime be checked exactly.
    ASSERT_TRUE(os::SetFileTime(f, 1000000000, 0));
    ASSERT_TRUE(os::Stat(f, info));
    EXPECT_EQ(info.mtime, 1000000000);

    EXPECT_TRUE(os::Rename(f, t / "a/moved"));
    EXPECT_FALSE(os::Exists(f));
    // SameFile compares the files rather than the spellings, so the path through b/.. matches.
    EXPECT_TRUE(os::SameFile(t / "a/moved", t / "a/b/../moved"));
    EXPECT_TRUE(os::Unlink(t / "a/moved"));
    EXPECT_FALSE(os::Unlink(t / "a/moved"));
}

}  // namespace
