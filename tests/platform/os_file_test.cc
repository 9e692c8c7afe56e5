#include "platform/os_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/support/temp_dir.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* f = os::OpenFile(path, "r");
    EXPECT_NE(f, nullptr);
    std::string line;
    while (f && os::ReadTextLine(f, line)) lines.push_back(line);
    if (f) std::fclose(f);
    return lines;
}

TEST(TextRead, DropsOnlyTheCrBeforeLf) {
    TempDir t;
    std::string p = t.Write("crlf.txt", "one\r\ntwo\r\r\nlone\rcr\n\nlast\r");
    EXPECT_EQ(ReadLines(p), (std::vector<std::string>{"one", "two\r", "lone\rcr", "", "last\r"}));

    std::string whole;
    ASSERT_TRUE(os::ReadTextFile(p, whole));
    EXPECT_EQ(whole, "one\ntwo\r\nlone\rcr\n\nlast\r");
    ASSERT_TRUE(os::ReadWholeFile(p, whole));
    EXPECT_EQ(whole, "one\r\ntwo\r\r\nlone\rcr\n\nlast\r");
}

TEST(TextRead, LongLinesArriveWhole) {
    TempDir t;
    std::string longLine(100000, 'x');
    longLine[40000] = 'y';
    std::string p = t.Write("long.txt", longLine + "\r\nnext\n");
    std::vector<std::string> lines = ReadLines(p);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "next");
}

TEST(TextRead, RawLinesKeepTheirEnds) {
    TempDir t;
    std::FILE* f = os::OpenFile(t.Write("raw", "a\r\nb"), "rb");
    std::string line;
    ASSERT_TRUE(os::ReadRawLine(f, line));
    EXPECT_EQ(line, "a\r\n");
    ASSERT_TRUE(os::ReadRawLine(f, line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(os::ReadRawLine(f, line));
    std::fclose(f);
}

TEST(OpenInput, FallsBackToCaseInsensitiveNameForReadsOnly) {
    TempDir t;
    t.Write("Sub/Shop.Tem", "body");
    std::FILE* f = os::OpenInput(t / "sub\\shop.tem", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(os::OpenFile(t / "sub/shop.tem", "r"), nullptr);

    // Writing creates the name exactly as spelled.
    f = os::OpenInput(t / "Sub/SHOP.TEM", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(os::IsRegularFile(t / "Sub/SHOP.TEM"));
    EXPECT_EQ(TempDir::Read(t / "Sub/Shop.Tem"), "body");
}

TEST(FileOps, StatMakeDirsRenameUnlink) {
    TempDir t;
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

    ASSERT_TRUE(os::SetFileTime(f, 1000000000, 0));
    ASSERT_TRUE(os::Stat(f, info));
    EXPECT_EQ(info.mtime, 1000000000);

    EXPECT_TRUE(os::Rename(f, t / "a/moved"));
    EXPECT_FALSE(os::Exists(f));
    EXPECT_TRUE(os::SameFile(t / "a/moved", t / "a/b/../moved"));
    EXPECT_TRUE(os::Unlink(t / "a/moved"));
    EXPECT_FALSE(os::Unlink(t / "a/moved"));
}

TEST(CreateTempBeside, SameDirectoryAndTargetPermissions) {
    TempDir t;
    std::string target = t.Write("d/target.h", "x");
    ::chmod(target.c_str(), 0640);
    std::string name;
    std::FILE* f = os::CreateTempBeside(target, name);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name.substr(0, (t / "d/").size()), t / "d/");
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
