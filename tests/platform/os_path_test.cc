/*
 * Checks the lexical path helpers and the ASCII case-folding comparisons, then case resolution
 * against a real directory tree. Most checks are tables of inputs and expected outputs run in a
 * loop. Each input is streamed into the failure message, so a failing row names itself. Drive
 * letters and backslashes in the inputs are expected to map onto slash-separated paths.
 */
#include "platform/os_path.h"

#include <gtest/gtest.h>

#include "tests/platform/support/temp_dir.h"

namespace {

TEST(NativePath, RewritesSeparatorsDrivesAndRuns) {
    // A drive is dropped, so an absolute drive path becomes rooted at '/', a drive-relative one
    // stays relative, and a bare drive becomes '.'. Runs of separators collapse to one, but a
    // trailing one is kept, and other punctuation passes through.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\work\\out.h", "/work/out.h"},
        {"c:/a//b\\\\c", "/a/b/c"},
        {"C:rel\\x", "rel/x"},
        {"C:", "."},
        {"\\\\server\\share", "/server/share"},
        {"a\\b\\", "a/b/"},
        {"1:\\x", "1:/x"},  // only a letter makes a drive
        {"", ""},
        {"dir/(x)+y,z.txt", "dir/(x)+y,z.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(os::NativePath(c.in), c.out) << c.in;
}

TEST(IsAbsolute, LeadingSeparatorOrDrive) {
    EXPECT_TRUE(os::IsAbsolute("/tmp"));
    EXPECT_TRUE(os::IsAbsolute("\\tmp"));
    EXPECT_TRUE(os::IsAbsolute("C:\\x"));
    // A single drive letter counts as absolute even with no separator after it, while a longer
    // prefix before the colon does not.
    EXPECT_TRUE(os::IsAbsolute("z:x"));
    EXPECT_FALSE(os::IsAbsolute("a/b"));
    EXPECT_FALSE(os::IsAbsolute("ab:c"));
    EXPECT_FALSE(os::IsAbsolute(""));
}

TEST(LexicalAbsolute, ResolvesDotsWithoutTouchingTheDisk) {
    struct Case {
        const char* path;
        const char* out;
    } cases[] = {
        {"", "/home/u"},
        {".", "/home/u"},
        {"a/./b/../c", "/home/u/a/c"},
        {"..\\..\\..\\x", "/x"},
        {"/etc//passwd", "/etc/passwd"},
        {"C:\\Temp\\x", "/Temp/x"},
        {"out/", "/home/u/out/"},
        {"/", "/"},
        {"missing/never/there", "/home/u/missing/never/there"},
    };
    // Relative paths join onto the base, and a drive is dropped as in NativePath. A '..' at the
    // root stays there. From /home/u, the first two '..' reach '/' and the third stays put, giving
    // /x.
    for (const Case& c : cases) EXPECT_EQ(os::LexicalAbsolute(c.path, "/home/u"), c.out) << c.path;
}

// The rule the directives follow, as .each_file does: a name before ".." goes
// whatever it is, yet the path stays as relative as it was written.
TEST(LexicalNormal, ResolvesDotsAndKeepsTheRestAsWritten) {
    struct Case {
        const char* path;
        const char* out;
    } cases[] = {
        {"gen/a.txt", "gen/a.txt"},
        {"gen//a.txt", "gen//a.txt"},
        {"/t/t.tem/../d8/inc.txt", "/t/d8/inc.txt"},
        {"a/./b/../c", "a/c"},
        {"../x/../y", "../y"},
        {"a/../../x", "../x"},
        {"a/..", "."},
        {"a/b/../", "a/"},
        {"/../x", "/x"},
        {"C:\\t\\..\\x", "C:/x"},
    };
    // Unlike LexicalAbsolute, doubled separators survive and an uncancelled leading '..' is kept.
    // For 'a/../../x', 'a' cancels the first '..' and the second remains, giving ../x. An empty
    // result becomes '.'.
    for (const Case& c : cases) EXPECT_EQ(os::LexicalNormal(c.path), c.out) << c.path;
}

TEST(JoinPath, AddsOneSeparator) {
    EXPECT_EQ(os::JoinPath("a", "b"), "a/b");
    // A separator already at the end is not doubled, and a trailing backslash counts as one.
    EXPECT_EQ(os::JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(os::JoinPath("C:\\t\\", "x"), "C:\\t\\x");
    // An empty base yields the name alone, with no leading separator.
    EXPECT_EQ(os::JoinPath("", "b"), "b");
}

TEST(CompareFolded, CaseFoldedThenBytes) {
    EXPECT_LT(os::CompareFolded("apple", "Banana"), 0);
    EXPECT_LT(os::CompareFolded("B", "b"), 0);  // tie broken by bytes
    EXPECT_EQ(os::CompareFolded("same", "same"), 0);
    // A string sorts before any longer string it is a prefix of.
    EXPECT_LT(os::CompareFolded("a", "a_"), 0);
    EXPECT_LT(os::CompareFolded("Z", "\xC3\xA9"), 0);  // high bytes sort after ASCII
    EXPECT_TRUE(os::EqualsFolded("Vexo.INI", "vexo.ini"));
    EXPECT_FALSE(os::EqualsFolded("\xC3\xA9", "\xC3\x89"));  // only ASCII folds
}

TEST(ResolveCase, MatchesEachMissingComponentWhenUnique) {
    TempDir t;
    t.Write("Models/Shop.DSM", "x");
    t.Write("Dup/a.txt", "1");
    t.Write("Dup/A.TXT", "2");

    // Each component missing as written is matched case-insensitively against its directory's
    // entries and replaced by the on-disk spelling.
    EXPECT_EQ(os::ResolveCase(t / "models\\shop.dsm"), t / "Models/Shop.DSM");
    EXPECT_EQ(os::ResolveCase(t / "Models/Shop.DSM"), t / "Models/Shop.DSM");
    // Two entries match: nothing is guessed.
    EXPECT_EQ(os::ResolveCase(t / "Dup/a.Txt"), t / "Dup/a.Txt");
    // When a component matches nothing, the path is returned as given.
    EXPECT_EQ(os::ResolveCase(t / "nothing/shop.dsm"), t / "nothing/shop.dsm");

    ScopedCwd cwd(t.path());
    // A relative path is looked up from the current directory but returned relative, with its '.'
    // component kept.
    EXPECT_EQ(os::ResolveCase("MODELS/./shop.dsm"), "Models/./Shop.DSM");
}

}  // namespace
