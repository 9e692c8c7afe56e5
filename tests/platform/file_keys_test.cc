#include "platform/file_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

// A tree with every kind of second name: out/A.txt, a linked folder lnk -> out,
// a link to a file, a hard link, and up -> out/inner for a ".." after a link.
class FileKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        t_.Write("out/A.txt", "a");
        t_.Write("out/B.txt", "b");
        t_.Write("A.txt", "not out/A.txt");
        t_.Mkdir("out/inner");
        stdfs::create_directory_symlink("out", t_ / "lnk");
        stdfs::create_symlink("A.txt", t_ / "out/L.txt");
        stdfs::create_hard_link(t_ / "out/A.txt", t_ / "out/H.txt");
        stdfs::create_directory_symlink("out/inner", t_ / "up");
    }

    TempDir t_;
    os::FileSystem& fs_ = os::RealFileSystem();
};

TEST_F(FileKeysTest, OneKeyForEveryNameOfAFile) {
    struct Case {
        const char* other;
        bool same;  // as out/A.txt
    } cases[] = {
        {"out/./A.txt", true},      // spelled otherwise
        {"lnk/A.txt", true},        // a linked folder
        {"out/L.txt", true},        // a symbolic link to the file
        {"out/H.txt", true},        // a hard link
        {"up/../A.txt", true},      // ".." after a link: out, not the top folder
        {"up/../../A.txt", false},  // the top folder's own A.txt
        {"A.txt", false},          {"out/B.txt", false},
        {"lnk/New.txt", false},  // a file not made yet
    };
    os::FileKeys keys;
    const std::string key = keys.Key(fs_, t_ / "out/A.txt");
    for (const Case& c : cases) EXPECT_EQ(keys.Key(fs_, t_ / c.other) == key, c.same) << c.other;
    // A file not made yet already has the key it will have.
    EXPECT_EQ(keys.Key(fs_, t_ / "lnk/New.txt"), keys.Key(fs_, t_ / "out/New.txt"));
}

// A hard link's key holds only while both names lead to one file: a name renamed
// over by another file is another file from then on.
TEST_F(FileKeysTest, AHardLinkReplacedIsAnotherFile) {
    os::FileKeys keys;
    const std::string key = keys.Key(fs_, t_ / "out/A.txt");
    ASSERT_EQ(keys.Key(fs_, t_ / "out/H.txt"), key);
    t_.Write("out/new", "a anew");
    ASSERT_TRUE(fs_.Rename(t_ / "out/new", t_ / "out/A.txt"));
    EXPECT_NE(keys.Key(fs_, t_ / "out/H.txt"), keys.Key(fs_, t_ / "out/A.txt"));
}

TEST_F(FileKeysTest, DotDotIsTakenWhereTheLinkLeads) {
    const std::string top = fs_.RealPath(t_.path());
    struct Case {
        std::string path;
        std::string absolute;
    } cases[] = {
        {t_ / "up/../A.txt", top + "/out/A.txt"},
        {t_ / "out/inner/../A.txt", t_ / "out/A.txt"},  // no link: spelled as before
        {t_ / "out/./inner//x", t_ / "out/inner/x"},
        {t_ / "gone/../A.txt", t_ / "A.txt"},           // no folder to go up from: on the text
        {t_ / "out/A.txt/../B.txt", t_ / "out/B.txt"},  // after a file, likewise
    };
    for (const Case& c : cases) EXPECT_EQ(os::SystemAbsolutePath(fs_, c.path), c.absolute);
}

TEST(FileKeysMemory, TheDoubleTellsFilesApart) {
    os::MemoryFileSystem fs;
    fs.AddFile("/w/out/A.txt", "a");
    fs.AddFile("/w/out/B.txt", "b");
    os::FileKeys keys;
    const std::string key = keys.Key(fs, "/w/out/A.txt");
    EXPECT_EQ(keys.Key(fs, "/w/out/./A.txt"), key);
    EXPECT_EQ(keys.Key(fs, "/w/out/inner/../A.txt"), key);
    EXPECT_NE(keys.Key(fs, "/w/out/B.txt"), key);
    EXPECT_EQ(keys.Key(fs, "/w/out/C.txt"), "/w/out/C.txt");
}

}  // namespace
