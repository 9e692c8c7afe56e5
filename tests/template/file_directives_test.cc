/*
 * Tests for the directory copy and indent directives, run on the real file system. CopyTest builds
 * a small source tree with a hidden file, a nested directory and an empty directory chain. It then
 * calls CopyDirectory with absolute arguments from Args and checks three results: the returned
 * count, the sorted tree listing from Tree, and the captured messages. The indent test feeds a
 * sequence of argument strings to IndentDirective and checks the shared indent level after each
 * step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "tests/template/support/tem_test_support.h"

namespace fs = std::filesystem;

namespace {

// The file is read in binary mode so line endings come back exactly as written.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file and directory below the root, relative, sorted; directories end in '/'.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> out;
    // recursive_directory_iterator gives no fixed order, so the sort below is what makes the
    // listings comparable.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(entry.path(), root).string();
        // The trailing slash lets the expected lists tell empty directories apart from files.
        if (entry.is_directory()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("src/a.txt", "a");
        dir_.Write("src/.hidden", "h");
        dir_.Write("src/sub/b.h", "b");
        dir_.Write("src/sub/c.txt", "c");
        // This chain holds no files, so only a copy given the /e switch recreates it.
        fs::create_directories(dir_.Path() / "src/empty/inner");
    }
    // Words of exactly two characters starting with '/' are switches and pass through unchanged;
    // every other word becomes absolute under the temporary directory, e.g. "src all /e" becomes
    // "<tmp>/src <tmp>/all /e".
    AString Args(const std::string& text) {
        std::string out;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            if (!out.empty()) out += ' ';
            out += word[0] == '/' && word.size() == 2 ? word : (dir_.Path() / word).string();
        }
        return AString(out.c_str());
    }
    fs::path P(const char* rel) const { return dir_.Path() / rel; }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
};

TEST_F(CopyTest, FlatTreeAndEmptyDirectories) {
    // A flat copy takes only the top-level files, a.txt and .hidden, so it returns 2. With
    // recursion it returns 4 and creates sub/ but not empty/, because the count and the
    // directories follow the files copied.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src flat"), false), 2);
    EXPECT_EQ(Tree(P("flat")), (std::vector<std::string>{".hidden", "a.txt"}));

    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src tree"), true), 4);
    EXPECT_EQ(Tree(P("tree")),
              (std::vector<std::string>{".hidden", "a.txt", "sub/", "sub/b.h", "sub/c.txt"}));

    // /e adds the empty directories, yet the count stays 4, so only files are counted.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src all /e"), false), 4);
    EXPECT_EQ(Tree(P("all")),
              (std::vector<std::string>{".hidden", "a.txt", "empty/", "empty/inner/", "sub/",
                                        "sub/b.h", "sub/c.txt"}));
    EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(CopyTest, PatternsAndSingleFiles) {
    // The pattern matches a.txt and sub/c.txt; b.h and .hidden do not match.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src/*.TXT pat"), true),
              2);  // names compare ignoring case
    EXPECT_EQ(Tree(P("pat")), (std::vector<std::string>{"a.txt", "sub/", "sub/c.txt"}));
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src/sub/b.h one"), false), 1);
    EXPECT_EQ(Tree(P("one")), (std::vector<std::string>{"b.h"}));
}

TEST_F(CopyTest, OnlyNewerFilesReplaceExistingOnes) {
    ASSERT_EQ(CopyDirectory(os::RealFileSystem(), Args("src/sub dst"), false), 2);
    // A second copy finds every target at least as new as its source.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src/sub dst"), false),
              0);  // all up to date

    const auto now = fs::file_time_type::clock::now();
    dir_.Write("src/sub/b.h", "b2");
    // The source's timestamp is pushed ahead so that it is newer than its earlier copy.
    fs::last_write_time(P("src/sub/b.h"), now + std::chrono::hours(1));
    dir_.Write("dst/c.txt", "kept");  // newer than its source
    fs::last_write_time(P("dst/c.txt"), now + std::chrono::hours(2));
    fs::permissions(P("dst/b.h"), fs::perms::owner_read);  // read-only targets are replaced too

    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src/sub dst"), false), 1);
    EXPECT_EQ(Read(P("dst/b.h")), "b2");
    EXPECT_EQ(Read(P("dst/c.txt")), "kept");
}

TEST_F(CopyTest, CopyIntoItselfEndsAndMissingSourceIsReported) {
    // The count is 4, the files that existed before the copy, so the new subdirectory is not
    // copied into itself.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("src src/sub/copy"), true), 4);
    EXPECT_FALSE(fs::exists(P("src/sub/copy/sub/copy")));

    // A missing source and an empty argument string each return 0 and leave one message.
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), Args("nosuch x"), true), 0);
    EXPECT_EQ(CopyDirectory(os::RealFileSystem(), AString(""), true), 0);
    ASSERT_EQ(messages_.lines.size(), 2u);
    EXPECT_EQ(messages_.lines[0],
              "E: The directory copy found nothing to copy at '" + P("nosuch").string() + "'");
    EXPECT_FALSE(fs::exists(P("x")));
}

// The expectations trace these rules. No number adds 4, and so does a blank argument. The level is
// clamped to 0..120. Undent subtracts, so undenting -6 from 0 gives 6. A non-numeric argument
// changes nothing. " 7abc" uses its leading 7. Values too large for int clamp at the bounds.
TEST(IndentDirective, KeepsTheLevelWithinBounds) {
    struct Step {
        const char* args;
        bool undent;
        int32_t level;
    };
    const Step steps[] = {
        {"", false, 4},
        {"  ", false, 8},
        {" 200", false, 120},
        {" 118", true, 2},
        {" 10", true, 0},
        {" -3", false, 0},
        {" -6", true, 6},
        {" x", false, 6},
        {" 7abc", false, 13},
        {"", true, 9},
        {" 99999999999", false, 120},
        {" -99999999999", false, 0},
    };
    VexoGenerationContext context;
    // GenIndentLevel is shared state, so it is zeroed before and after the steps and no other test
    // sees it.
    GenIndentLevel() = 0;
    for (const Step& s : steps) {
        IndentDirective(context, AString(s.args), s.undent);
        EXPECT_EQ(GenIndentLevel(), s.level) << s.args;
    }
    GenIndentLevel() = 0;
}

}  // namespace
