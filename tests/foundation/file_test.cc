/*
 * Exercises the file helpers through the real file system: splitting and validating DOS-style
 * paths, making them absolute, reading and writing text files, whole-file reads, existence checks,
 * binary copies, replacing a section between marker lines, search-path lookup and directory
 * creation. Each test works under its own TempDir. Tests that resolve relative names also switch
 * into that directory with ScopedCwd, so expected paths are built from Cwd(). CopyBinaryFile and
 * MakeDirectoryPath set their int flag to 1 or 0. InsertFileSection leaves a 1 on success, clears
 * it on failure, and does nothing when handed 0.
 */
#include "foundation/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// Read at each call, so under a ScopedCwd it gives the directory the code under test resolves
// relative names against.
std::string Cwd() { return std::filesystem::current_path().string(); }

// Each row gives a path and the parts DOSFilePath should split it into, and PathName must hand the
// input back unchanged. The directory is the text before the last separator of either kind, but a
// lone root separator is kept ("\\a.h" gives "\\"). The extension is only what follows the first
// dot: "x.tar.gz" gives base "x" and extension "tar", while FileName keeps "x.tar.gz". A '*', or a
// colon anywhere but after a leading drive letter, leaves every part empty.
TEST(DOSFilePath, SplitsDriveDirectoryAndNameParts) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* base;
        const char* ext;
        const char* file;
    } cases[] = {
        {"C:\\work\\out.h", "C:", "\\work", "out", "h", "out.h"},
        {"x.tar.gz", "", "", "x", "tar", "x.tar.gz"},
        {"\\a.h", "", "\\", "a", "h", "a.h"},
        {"/home/u/Makefile", "", "/home/u", "Makefile", "", "Makefile"},
        {"a\\b/c.d", "", "a\\b", "c", "d", "c.d"},
        {"d:rel.txt", "d:", "", "rel", "txt", "rel.txt"},
        {"dir/(copy) +1,x.cpp", "", "dir", "(copy) +1,x", "cpp", "(copy) +1,x.cpp"},
        {"a*b", "", "", "", "", ""},
        {"ab:c", "", "", "", "", ""},  // a colon only after a leading drive letter
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        DOSFilePath p(c.path);
        EXPECT_STREQ(p.Drive(), c.drive) << c.path;
        EXPECT_STREQ(p.Directory(), c.dir) << c.path;
        EXPECT_STREQ(p.BaseName(), c.base) << c.path;
        EXPECT_STREQ(p.Extension(), c.ext) << c.path;
        EXPECT_STREQ(p.FileName(), c.file) << c.path;
        EXPECT_STREQ(p.PathName(), c.path);
    }
}

// IsValidPathName accepts drive letters, both separators, blanks, brackets and multi-byte text. It
// rejects empty input and any of * ? | < > " or a tab. IsValidFileName additionally rejects any
// separator or colon. A colon is allowed only as the second character, so "x:y" and "C:" are paths
// but "ab:c" is not.
TEST(PathTests, ValidNamesAndRelativePaths) {
    struct Case {
        const char* name;
        bool path;
        bool file;
    } cases[] = {
        {"C:\\a b\\c~1.txt", true, false},
        {"a/b", true, false},
        {"out.h", true, true},
        {"f(1)+[x]{y}='z',w.txt", true, true},
        {"caf\xC3\xA9.h", true, true},
        {"", false, false},
        {"a*b", false, false},
        {"a?b", false, false},
        {"a|b", false, false},
        {"a<b>", false, false},
        {"a\"b", false, false},
        {"tab\tname", false, false},
        {"ab:c", false, false},
        {"x:y", true, false},
        {"C:", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidPathName(c.name), c.path) << c.name;
        EXPECT_EQ(IsValidFileName(c.name), c.file) << c.name;
    }
    EXPECT_FALSE(IsValidPathName(nullptr));
    EXPECT_FALSE(IsValidFileName(nullptr));

    // A name counts as relative only without a leading separator and without a drive. "ab:c" is
    // relative although it is not a valid path, while the drive-relative "c:a" and the empty
    // string are not.
    for (const char* rel : {"a.tem", "sub\\a.tem", "./a", "ab:c"})
        EXPECT_TRUE(IsRelativePath(rel)) << rel;
    for (const char* abs : {"", "/a", "\\a", "C:\\a", "c:a"})
        EXPECT_FALSE(IsRelativePath(abs)) << abs;
    EXPECT_FALSE(IsRelativePath(nullptr));
}

// Resolution is purely textual against the cwd, since "out" does not exist in the fresh directory.
// '..' drops the component before it, '.' is removed, backslashes become '/', a trailing separator
// is kept, and empty input yields the cwd itself.
TEST(AbsolutePath, LexicalBelowTheCurrentDirectory) {
    TempDir t;
    ScopedCwd cwd(t.path());
    EXPECT_EQ(AbsolutePath("").View(), Cwd());
    EXPECT_EQ(AbsolutePath("out\\gen\\..\\x").View(), Cwd() + "/out/x");
    EXPECT_EQ(AbsolutePath("out/").View(), Cwd() + "/out/");
    EXPECT_EQ(AbsolutePath("/a/./b").View(), "/a/b");
}

// Lines end at CR LF and come back without it, and a 40000-character line is returned whole. The
// null after the last line closes the file: AtEnd turns true, CurrentLine becomes null and later
// reads stay null, yet ReadFirstLine still returns "first". For a missing file, ReadFirstLine
// gives null and Open(0) fails.
TEST(TextFile, ReadsCrLfLinesWholeAndEndsWithNull) {
    TempDir t;
    std::string longLine(40000, 'L');
    std::string p = t.Write("in.txt", "first\r\n" + longLine + "\r\n\r\nlast");
    TextFile f(p.c_str(), os::RealFileSystem());
    EXPECT_FALSE(f.IsOpen());
    ASSERT_STREQ(f.ReadLine(), "first");  // a closed file opens on the first read
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(std::string(f.ReadLine()), longLine);
    EXPECT_STREQ(f.CurrentLine(), longLine.c_str());
    EXPECT_STREQ(f.ReadLine(), "");
    EXPECT_STREQ(f.ReadLine(), "last");
    EXPECT_EQ(f.ReadLine(), nullptr);
    EXPECT_TRUE(f.AtEnd());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.CurrentLine(), nullptr);
    EXPECT_EQ(f.ReadLine(), nullptr);  // stays at the end
    EXPECT_STREQ(f.ReadFirstLine(), "first");

    TextFile missing((t / "none.txt").c_str(), os::RealFileSystem());
    EXPECT_EQ(missing.ReadFirstLine(), nullptr);
    EXPECT_FALSE(missing.Open(0));
}

// Open(1) starts a write and Open(2) appends, as the final text shows with 'e' after the first
// session's output. Characters and WriteText pass line ends through unchanged.
TEST(TextFile, WritesAppendsAndReadsCharacters) {
    TempDir t;
    std::string p = t / "out.txt";
    TextFile f(p.c_str(), os::RealFileSystem());
    ASSERT_TRUE(f.Open(1));
    f << 'a' << 'b' << '\r' << '\n';
    EXPECT_TRUE(f.WriteText("\r\ncd\n"));
    EXPECT_TRUE(f.LastWriteOk());
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    ASSERT_TRUE(f.Open(2));
    f << 'e';
    f.Close();
    EXPECT_EQ(TempDir::Read(p), "ab\r\n\r\ncd\ne");

    // The reader walks the lines without their ends; empty lines give nothing.
    TextFile r(p.c_str(), os::RealFileSystem());
    std::string chars;
    char c;
    while ((r >> c, c) != '\0') chars.push_back(c);
    EXPECT_EQ(chars, "abcde");
    // Past the end it keeps storing '\0'.
    r >> c;
    EXPECT_EQ(c, '\0');

    // Built without a path and never opened, so the written character fails and LastWriteOk
    // reports it.
    TextFile closedWriter(os::RealFileSystem());
    closedWriter << 'x';
    EXPECT_FALSE(closedWriter.LastWriteOk());
}

// SetPath closes the file and clears the end state left by "a". The next ReadLine therefore opens
// "b" and returns its line, and Path reports the new name.
TEST(TextFile, SetPathClosesAndResetsState) {
    TempDir t;
    std::string a = t.Write("a", "1\n");
    std::string b = t.Write("b", "2\n");
    TextFile f(a.c_str(), os::RealFileSystem());
    EXPECT_STREQ(f.ReadLine(), "1");
    EXPECT_EQ(f.ReadLine(), nullptr);
    f.SetPath(b.c_str());
    EXPECT_FALSE(f.AtEnd());
    EXPECT_STREQ(f.ReadLine(), "2");
    EXPECT_STREQ(f.Path().Text(), b.c_str());
}

// The buffer comes from malloc and is released with std::free. Reading is in text mode, so each CR
// LF becomes LF while a lone CR stays: "a\r\nb\rc\r\n" gives "a\nb\rc\n". The name is matched
// without regard to case, and a missing file, a directory or a null name all give null.
TEST(ReadFileText, TextModeWholeFile) {
    TempDir t;
    std::string p = t.Write("Data.TXT", "a\r\nb\rc\r\n");
    char* text = ReadFileText(p.c_str(), os::RealFileSystem());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a\nb\rc\n");
    std::free(text);
    text = ReadFileText((t / "data.txt").c_str(),
                        os::RealFileSystem());  // an input found whatever its case
    ASSERT_NE(text, nullptr);
    std::free(text);
    EXPECT_EQ(ReadFileText((t / "missing").c_str(), os::RealFileSystem()), nullptr);
    EXPECT_EQ(ReadFileText(t.path().c_str(), os::RealFileSystem()), nullptr);  // a directory
    EXPECT_EQ(ReadFileText(nullptr, os::RealFileSystem()), nullptr);
}

// FileExists holds only for a regular file and DirExists only for a directory, and both need the
// exact spelling. FindInputFile matches ignoring case and separator kind and returns the on-disk
// spelling, or the name as given when nothing matches.
TEST(Exists, RegularFilesDirectoriesAndInputSpelling) {
    TempDir t;
    std::string f = t.Write("Models/Shop.dsm", "");
    EXPECT_TRUE(FileExists(f.c_str(), os::RealFileSystem()));
    EXPECT_FALSE(FileExists((t / "Models").c_str(), os::RealFileSystem()));
    EXPECT_TRUE(DirExists((t / "Models").c_str(), os::RealFileSystem()));
    EXPECT_FALSE(DirExists(f.c_str(), os::RealFileSystem()));
    EXPECT_FALSE(
        FileExists((t / "models/shop.dsm").c_str(), os::RealFileSystem()));  // exact spelling here
    EXPECT_FALSE(FileExists(nullptr, os::RealFileSystem()));
    EXPECT_EQ(FindInputFile((t / "models\\SHOP.dsm").c_str(), os::RealFileSystem()).View(), f);
    EXPECT_EQ(FindInputFile((t / "none.dsm").c_str(), os::RealFileSystem()).View(), t / "none.dsm");
}

// Bytes are copied untouched, including CR LF and an embedded null, and success sets the flag to 1
// whatever it held (7 becomes 1). Every failure returns false with the flag at 0. The failures are
// an empty or null name, a missing source, a destination in a missing directory, and a device that
// refuses writes.
TEST(CopyBinaryFile, CopiesBytesAndReportsEveryFailure) {
    TempDir t;
    // The explicit length keeps the null and the byte after it, and with the padding the source
    // holds 6 + 20000 = 20006 bytes.
    std::string bytes("a\r\nb\0c", 6);
    bytes += std::string(20000, 'z');
    std::string src = t.Write("src.bin", bytes);
    int flag = 7;
    EXPECT_TRUE(CopyBinaryFile((t / "dst.bin").c_str(), src.c_str(), flag, os::RealFileSystem()));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(TempDir::Read(t / "dst.bin"), bytes);

    struct Case {
        const char* dst;
        const char* src;
    } failures[] = {
        {"", src.c_str()},
        {nullptr, src.c_str()},
        {"x", nullptr},
        {"x", "/no/such/source"},
        {"/no/such/dir/x", src.c_str()},
        {"/dev/full", src.c_str()},  // every write fails
    };
    for (const Case& c : failures) {
        flag = 1;
        EXPECT_FALSE(CopyBinaryFile(c.dst, c.src, flag, os::RealFileSystem()))
            << (c.dst ? c.dst : "null");
        EXPECT_EQ(flag, 0);
    }
    // None of the failed calls may leave a file named "x" in the current directory.
    EXPECT_FALSE(FileExists("x", os::RealFileSystem()));

    // Onto itself: the content survives.
    EXPECT_TRUE(CopyBinaryFile((t / "./src.bin").c_str(), src.c_str(), flag, os::RealFileSystem()));
    EXPECT_EQ(TempDir::Read(src), bytes);
}

// The insert file's contents replace the text between the first line that starts with the marker
// and the next such line. Both marker lines and everything outside them stay as they were. With
// only one marker, a missing insert or a null marker, the flag drops to 0 and the target is
// untouched.
TEST(InsertFileSection, ReplacesBetweenMarkersOnly) {
    TempDir t;
    // The "//MARK not a marker" written after this 5000-character line sits mid-line. It therefore
    // cannot end the section and is replaced together with the old text.
    std::string longLine(5000, 'x');
    std::string target = t.Write("t.cpp", "head\r\n//MARK begin\r\nold 1\n" + longLine +
                                              "//MARK not a marker\r\n"
                                              "old 2\r\n//MARK end\r\ntail");
    std::string insert = t.Write("ins.txt", "new 1\r\nnew 2");
    int flag = 1;
    InsertFileSection(target.c_str(), insert.c_str(), "//MARK", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    // The insert is copied byte for byte with no line end added, so "new 2" runs straight into the
    // closing marker line.
    EXPECT_EQ(TempDir::Read(target), "head\r\n//MARK begin\r\nnew 1\r\nnew 2//MARK end\r\ntail");

    std::string one = t.Write("one.cpp", "a\n//MARK only\nb\n");
    flag = 1;
    InsertFileSection(one.c_str(), insert.c_str(), "//MARK", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(TempDir::Read(one), "a\n//MARK only\nb\n");

    flag = 0;  // already failed: nothing happens
    std::string two = t.Write("two.cpp", "//M\nold\n//M\n");
    InsertFileSection(two.c_str(), insert.c_str(), "//M", flag, os::RealFileSystem());
    EXPECT_EQ(TempDir::Read(two), "//M\nold\n//M\n");

    flag = 1;
    InsertFileSection(two.c_str(), (t / "missing").c_str(), "//M", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);
    flag = 1;
    InsertFileSection(two.c_str(), insert.c_str(), nullptr, flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);

    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.path()))
        names.push_back(e.path().filename());
    // The four entries are t.cpp, ins.txt, one.cpp and two.cpp.
    EXPECT_EQ(names.size(), 4u);
}

// Files saved as "UTF-8 with BOM": the target keeps its mark, a marker on its first line
// counts, and the insert's mark is not copied into the middle of the target.
TEST(InsertFileSection, AByteOrderMarkStaysBeforeTheFirstLine) {
    TempDir t;
    const std::string bom = "\xEF\xBB\xBF";
    std::string target = t.Write("t.h", bom + "//M\nold\n//M\n");
    std::string insert = t.Write("ins", bom + "new\n");
    int flag = 1;
    InsertFileSection(target.c_str(), insert.c_str(), "//M", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(TempDir::Read(target), bom + "//M\nnew\n//M\n");
}

// The target is a relative symlink. After the rewrite the link must still be a link, and the new
// section must appear in the file it points to.
TEST(InsertFileSection, ThroughASymlinkTheLinkStays) {
    TempDir t;
    std::string real = t.Write("real.h", "//M\nold\n//M\n");
    std::string link = t / "link.h";
    ASSERT_EQ(::symlink("real.h", link.c_str()), 0);
    std::string insert = t.Write("ins", "new\n");
    int flag = 1;
    InsertFileSection(link.c_str(), insert.c_str(), "//M", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::Read(real), "//M\nnew\n//M\n");
}

// Entries separated by ';' are tried in order, and the empty one is skipped. y.tem exists under
// both lib and abs, so lib wins. A relative entry yields a full path below the cwd, and an exact
// match under the drive-prefixed entry keeps the entry as written. A match found only by ignoring
// case returns the full path with the on-disk spelling. On failure, found is emptied.
TEST(FindInSearchPath, DirectoriesInOrderRelativeBelowTheCwd) {
    TempDir t;
    t.Write("abs/x.tem", "");
    t.Write("lib/y.tem", "");
    t.Write("abs/y.tem", "");
    t.Write("abs/Mixed.TEM", "");
    ScopedCwd cwd(t.path());
    // The "C:" prefix is ignored when the file is looked up, so this entry names the abs directory
    // under the temp cwd despite its mixed separators.
    std::string absDir = "C:" + Cwd() + "/abs\\";
    std::string search = "lib;;" + absDir;
    AString found;
    EXPECT_TRUE(FindInSearchPath(search.c_str(), "x.tem", found, os::RealFileSystem()));
    EXPECT_EQ(found.View(), absDir + "x.tem");
    EXPECT_TRUE(FindInSearchPath(search.c_str(), "y.tem", found, os::RealFileSystem()));
    EXPECT_EQ(found.View(), Cwd() + "/lib/y.tem");
    EXPECT_TRUE(FindInSearchPath(search.c_str(), "mixed.tem", found, os::RealFileSystem()));
    EXPECT_EQ(found.View(), Cwd() + "/abs/Mixed.TEM");
    EXPECT_FALSE(FindInSearchPath(search.c_str(), "none.tem", found, os::RealFileSystem()));
    EXPECT_EQ(found.View(), "");
    EXPECT_FALSE(FindInSearchPath(" lib", "y.tem", found,
                                  os::RealFileSystem()));  // blanks belong to the name
    EXPECT_FALSE(FindInSearchPath(search.c_str(), "lib", found,
                                  os::RealFileSystem()));  // directories do not count
}

// Every missing component is created, accepting either separator, a trailing separator and a
// leading drive letter, which is ignored. The flag is 0 when the directory already exists, when a
// component is a regular file, or when the path is too long.
TEST(MakeDirectoryPath, CreatesMissingParents) {
    TempDir t;
    ScopedCwd cwd(t.path());
    int flag = 0;
    MakeDirectoryPath("a\\b\\c", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(DirExists("a/b/c", os::RealFileSystem()));
    MakeDirectoryPath("a\\b\\c", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);  // existing directory
    MakeDirectoryPath("d/e/", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(DirExists("d/e", os::RealFileSystem()));
    std::string drive = "C:" + Cwd() + "\\f\\g";
    MakeDirectoryPath(drive.c_str(), flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(DirExists("f/g", os::RealFileSystem()));
    t.Write("file", "");
    MakeDirectoryPath("file/sub", flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);

    std::string deep(1200, 'n');
    // Slashes at 10, 21, …, 1198 leave 109 ten-character names and a final one-character name, 110
    // levels in all.
    for (size_t i = 10; i < deep.size(); i += 11) deep[i] = '/';
    MakeDirectoryPath(deep.c_str(), flag, os::RealFileSystem());
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(DirExists(deep.c_str(), os::RealFileSystem()));

    // Longer than the system takes: refused at once, nothing made.
    std::string tooLong(5000, 'm');
    // Slashes at every odd index give 2500 one-letter levels and a trailing separator.
    for (size_t i = 1; i < tooLong.size(); i += 2) tooLong[i] = '/';
    MakeDirectoryPath(tooLong.c_str(), flag, os::RealFileSystem());
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(DirExists("m", os::RealFileSystem()));
}

}  // namespace
