// The window-free parts of the framework layer: profile files, the recent
// list, line ends between files and editors, command routing, file filters,
// the exit status of programs started from the workbench.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "platform/file_system.h"
#include "platform/ui/command.h"
#include "platform/ui/profile.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/shell.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/ui_host.h"
#include "tests/platform/support/temp_dir.h"

namespace {

using ui::GetPrivateProfileString;
using ui::WritePrivateProfileString;

// Sections and keys match whatever their case and surrounding spaces; a value is trimmed and loses
// one pair of matching double or single quotes, while a lone quote stays. A line with no '=' is no
// key, an empty value gives "" rather than the default, and a header lacking ']' is skipped, so
// "Later" still belongs to LastCodegenSettings.
TEST(ProfileTest, ReadsAsWindowsDoes) {
    TempDir dir;
    std::string path = dir.Write("a.ini",
                                 "; comment\r\n"
                                 "[Other]\r\nKey=other\r\n"
                                 "  [ LastCodegenSettings ]  \r\n"
                                 "  CGenOutdir =  /tmp/out  \r\n"
                                 "Quoted=\"  spaced  \"\r\n"
                                 "Single='x'\r\n"
                                 "Half=\"x\r\n"
                                 "NoEquals\r\n"
                                 "[broken\r\n"
                                 "Later=1\r\n"
                                 "Empty=\r\n"
                                 "[Next]\r\nCGenOutdir=next\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"lastcodegensettings", "cgenoutdir", "/tmp/out"},
        {"LastCodegenSettings", "Quoted", "  spaced  "},
        {"LastCodegenSettings", "Single", "x"},
        {"LastCodegenSettings", "Half", "\"x"},
        {"LastCodegenSettings", "NoEquals", "dflt"},
        {"LastCodegenSettings", "Later", "1"},  // a header without ']' is no header
        {"LastCodegenSettings", "Empty", ""},
        {"LastCodegenSettings", "Missing", "dflt"},
        {"Next", "CGenOutdir", "next"},
        {"Nowhere", "Key", "dflt"},
        {"OTHER", "KEY", "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(os::RealFileSystem(), c.section, c.key, "dflt", path),
                  c.expected)
            << c.section << "/" << c.key;
    // A file that does not exist gives the default.
    EXPECT_EQ(GetPrivateProfileString(os::RealFileSystem(), "X", "Y", "dflt", dir / "missing.ini"),
              "dflt");
}

// An option set in the workbench must reach batch runs, however the file was edited.
TEST(ProfileTest, TheBatchReaderFindsWhatTheWorkbenchFinds) {
    TempDir dir;
    dir.Write("Vexo.INI",
              "[lastcodegensettings]\r\n"
              "cgenoutdir=/gen/out\r\n"
              "  ShowFileNames=false\r\n"
              "\tStripReturns = true\r\n"
              "ShowGenSummary=false \r\n"
              "MakeBackupFiles= false\r\n"
              "BackupFileMap=\t\"h bkh \" \r\n"
              "LanguageTarget='java\r\n"
              "[Browsing]\r\nEditor=vi\r\n");
    const std::string path = dir / "Vexo.INI";
    const char* const lookups[][2] = {
        {"LastCodegenSettings", "CGenOutdir"},      {"LastCodegenSettings", "ShowFileNames"},
        {"LastCodegenSettings", "StripReturns"},    {"LastCodegenSettings", "ShowGenSummary"},
        {"LastCodegenSettings", "MakeBackupFiles"}, {"LastCodegenSettings", "BackupFileMap"},
        {"LastCodegenSettings", "LanguageTarget"},  {"BROWSING", "editor"},
        {"LastCodegenSettings", "Editor"}};
    const char* const dflt = "dflt";
    // The batch reader returns a char pointer: the default itself when nothing is found, otherwise
    // a copy the caller frees with std::free, which is why only a pointer other than dflt is
    // freed. Each lookup, with names in other cases, spaces and tabs around keys and values,
    // quotes, an unmatched quote and a key asked in the wrong section, must give the same string
    // both ways.
    for (const auto& l : lookups) {
        char* batch = ReadSettingsValue(dir.path().c_str(), "Vexo.INI", l[0], l[1], dflt,
                                        os::RealFileSystem());
        EXPECT_EQ(std::string(batch),
                  GetPrivateProfileString(os::RealFileSystem(), l[0], l[1], "dflt", path))
            << l[0] << "/" << l[1];
        if (batch != dflt) std::free(batch);
    }
}

// Linux paths run to 4,096 bytes: a value is never cut.
TEST(ProfileTest, LongValuesAreReadWhole) {
    TempDir dir;
    // One slash and 4200 letters: 4201 bytes, above 4096.
    const std::string value = "/" + std::string(4200, 'v');
    std::string path = dir.Write("a.ini", "[S]\nK=" + value + "\n");
    EXPECT_EQ(GetPrivateProfileString(os::RealFileSystem(), "S", "K", "", path), value);
}

TEST(ProfileTest, AByteOrderMarkIsSkippedOnReadAndKeptOnWrite) {
    TempDir dir;
    // The three bytes before the header are a UTF-8 byte order mark; it is not read as part of the
    // section name, and rewriting the value leaves it and the CR LF ends in place.
    std::string path = dir.Write("a.ini", "\xEF\xBB\xBF[S]\r\nK=v\r\n");
    EXPECT_EQ(GetPrivateProfileString(os::RealFileSystem(), "S", "K", "", path), "v");
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "S", "K", "w", path));
    EXPECT_EQ(TempDir::Read(path), "\xEF\xBB\xBF[S]\r\nK=w\r\n");
}

// Writing matches "BROWSING"/"Editor" to the indented "editor" line, keeps its indentation and
// replaces all after '=', so "; not a comment" goes with the old value. A new key goes after the
// section's last key, ahead of the blank line; a new section is appended after a blank line. Every
// line keeps the file's LF ends.
TEST(ProfileTest, WritesInPlaceKeepingOtherLinesAndTheLineEndStyle) {
    TempDir dir;
    std::string path = dir.Write("a.ini",
                                 "; keep me\n"
                                 "[Browsing]\n"
                                 "  editor = old ; not a comment\n"
                                 "Other=1\n"
                                 "\n"
                                 "[Recent File List]\n"
                                 "File1=a\n");
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "BROWSING", "Editor", "vi", path));
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "Browsing", "New", "n", path));
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "LastCodegenSettings", "CGenModel",
                                          "m.dsm", path));
    EXPECT_EQ(TempDir::Read(path),
              "; keep me\n"
              "[Browsing]\n"
              "  editor=vi\n"
              "Other=1\n"
              "New=n\n"
              "\n"
              "[Recent File List]\n"
              "File1=a\n"
              "\n"
              "[LastCodegenSettings]\n"
              "CGenModel=m.dsm\n");
    // A null value removes the key's line; a null key removes the whole section, its header and
    // one of the blank lines beside it, so one blank line is left between the remaining sections.
    ASSERT_TRUE(
        WritePrivateProfileString(os::RealFileSystem(), "Browsing", "Other", nullptr, path));
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "Recent File List", nullptr,
                                          nullptr, path));
    EXPECT_EQ(
        TempDir::Read(path),
        "; keep me\n[Browsing]\n  editor=vi\nNew=n\n\n[LastCodegenSettings]\nCGenModel=m.dsm\n");
}

TEST(ProfileTest, CreatesTheFileWithCrLfAndCompletesAnUnterminatedLastLine) {
    TempDir dir;
    std::string path = dir / "new.ini";
    // A missing file is created with CR LF line ends, and an empty value is written as "Other=".
    ASSERT_TRUE(
        WritePrivateProfileString(os::RealFileSystem(), "Browsing", "Editor", "notepad.exe", path));
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "Browsing", "Other", "", path));
    EXPECT_EQ(TempDir::Read(path), "[Browsing]\r\nEditor=notepad.exe\r\nOther=\r\n");

    // The last line has no line end; one is added before the new key.
    std::string open = dir.Write("open.ini", "[S]\r\nA=1");
    ASSERT_TRUE(WritePrivateProfileString(os::RealFileSystem(), "S", "B", "2", open));
    EXPECT_EQ(TempDir::Read(open), "[S]\r\nA=1\r\nB=2\r\n");

    // The folder does not exist, so the write reports failure.
    EXPECT_FALSE(
        WritePrivateProfileString(os::RealFileSystem(), "S", "K", "v", dir / "no/such/dir/x.ini"));
}

TEST(RecentFilesTest, MostRecentFirstWithoutDuplicatesAndAtMostFour) {
    // Four entries are kept. Adding "/a" to "/d" gives d c b a; adding "/b" again moves it to the
    // front, b d c a; "/e" then pushes "/a" out: e b d c.
    ui::RecentFileList list(4, 30);
    for (const char* p : {"/a", "/b", "/c", "/d", "/b", "/e"}) list.Add(p);
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.At(i));
    EXPECT_EQ(got, (std::vector<std::string>{"/e", "/b", "/d", "/c"}));
    // Removing index 1 drops "/b"; an index past the end gives an empty string.
    list.Remove(1);
    EXPECT_EQ(list.At(1), "/d");
    EXPECT_EQ(list.At(7), "");
}

// AbbreviatePath keeps the root and as many whole trailing components as fit in 30 characters,
// with "..." between: "/.../vexo/models/shop.dsm" is 25 long, and adding "projects/" would make
// 34. When the file name alone is over 30, only the name is shown.
TEST(RecentFilesTest, DisplayNamesAreShortened) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/short/a.dsm", "/short/a.dsm"},
        {"/home/user/projects/vexo/models/shop.dsm", "/.../vexo/models/shop.dsm"},
        {"C:\\Tools\\Vexo\\Models\\Deep\\Folder\\m.dsm", "C:\\...\\Deep\\Folder\\m.dsm"},
        {"/x/a_file_name_much_longer_than_thirty.dsm", "a_file_name_much_longer_than_thirty.dsm"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::AbbreviatePath(c.path, 30), c.expected) << c.path;
    // DisplayName gives the bare name only for a file directly in the given folder; from "/work"
    // the full path is kept, not a relative one.
    ui::RecentFileList list(4, 30);
    list.Add("/work/here/m.dsm");
    EXPECT_EQ(list.DisplayName(0, "/work/here"), "m.dsm");
    EXPECT_EQ(list.DisplayName(0, "/work"), "/work/here/m.dsm");
}

// MostUsedLineEnd counts CR LF, lone CR and lone LF, and the commonest wins: "a\nb\nc\r\n" has two
// LF against one CR LF. With no break, or a tie, CR LF is chosen. IsUtf8 accepts NUL bytes but
// rejects each malformed sequence listed, including one cut short at the end of the text.
TEST(TextBytesTest, LineEndAndEncodingOfAFile) {
    struct Case {
        std::string bytes;
        const char* eol;
        bool utf8;
    } cases[] = {
        {"", "\r\n", true},
        {"no break", "\r\n", true},
        {"a\nb\nc\r\n", "\n", true},
        {"a\rb\rc\r\n", "\r", true},
        {"a\r\nb\rc\n", "\r\n", true},  // a tie keeps CR LF
        {"a\r\r\n\n", "\r\n", true},    // CR, CR LF, LF: one each
        {std::string("\0\n\0\n", 4), "\n", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\r\n", true},
        {"caf\xE9", "\r\n", false},           // Latin-1
        {"\xC3\x28", "\r\n", false},          // a lead byte without its follower
        {"\xC0\xAF", "\r\n", false},          // overlong
        {"\xED\xA0\x80", "\r\n", false},      // a surrogate
        {"\xF4\x90\x80\x80", "\r\n", false},  // past U+10FFFF
        {"abcdefgh\xE2\x82", "\r\n", false},  // cut short at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::MostUsedLineEnd(c.bytes), c.eol) << c.bytes;
        EXPECT_EQ(ui::IsUtf8(c.bytes), c.utf8) << c.bytes;
    }
    // Every kind of break, CR LF, lone CR and lone LF, becomes the one given; a text without a
    // final break gets none.
    EXPECT_EQ(ui::WithLineEnds("a\r\nb\rc\nd", "\r\n"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(ui::WithLineEnds("a\r\nb\rc\n", "\n"), "a\nb\nc\n");
}

// A name that is valid UTF-8 shows as it is; in any other name each byte shows as the character of
// the same Latin-1 value, encoded as UTF-8. NameFromShown gives the original bytes back while the
// shown text is still what ShownName made of them, and otherwise the text as typed.
TEST(TextBytesTest, NamesShowAsTheEditorsShowTextAndComeBackAsTheirBytes) {
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain.dsm", "plain.dsm"},
        {"caf\xC3\xA9.dsm", "caf\xC3\xA9.dsm"},  // UTF-8 stays
        {"caf\xE9.dsm", "caf\xC3\xA9.dsm"},      // Latin-1 shows its own letter
        {"\xFF\x80"
         "a",
         "\xC3\xBF\xC2\x80"
         "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::ShownName(c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(ui::NameFromShown(c.shown, c.bytes), c.bytes) << c.bytes;
        // A name the user typed over it is taken as typed.
        EXPECT_EQ(ui::NameFromShown("x" + c.shown, c.bytes), "x" + c.shown);
    }
    // With the original bytes, ToFileName returns them; without them, a name becomes its UTF-8
    // bytes.
    EXPECT_EQ(ui::ToFileName(ui::FromFileName("caf\xE9"), "caf\xE9"), "caf\xE9");
    EXPECT_EQ(ui::ToFileName(QString::fromUtf8("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(ui::FromFileName("caf\xE9"), QString::fromUtf8("caf\xC3\xA9"));

    // A single '&' is dropped, one at the end included, and "&&" becomes one '&'.
    EXPECT_EQ(ui::WithoutMnemonics("Active &Template Path:"), "Active Template Path:");
    EXPECT_EQ(ui::WithoutMnemonics("drag && drop &x&"), "drag & drop x");
}

// Each id runs only on the first target in the chain with a handler for it, and a null entry is
// passed over: id 1 runs on view and not doc, id 2 on doc, and id 9, known to none, returns false.
TEST(CommandRoutingTest, FirstTargetThatKnowsTheIdWins) {
    ui::CommandTarget view, doc, frame;
    std::string ran;
    view.OnCommand(1, [&] { ran += "view "; });
    doc.OnCommand(1, [&] { ran += "doc "; });
    doc.OnCommand(2, [&] { ran += "doc2 "; });
    frame.OnCommand(3, [&] { ran += "frame3 "; });
    frame.OnCommandUpdate(3, [](ui::CommandState& s) {
        s.enabled = false;
        s.checked = true;
    });
    frame.OnCommandUpdate(4, [](ui::CommandState& s) { s.checked = true; });
    const ui::CommandTarget* chain[] = {&view, nullptr, &doc, &frame};
    EXPECT_TRUE(ui::RouteCommand(chain, 1));
    EXPECT_TRUE(ui::RouteCommand(chain, 2));
    EXPECT_FALSE(ui::RouteCommand(chain, 9));
    EXPECT_EQ(ran, "view doc2 ");
    // An id with a handler and no update handler comes out enabled; an update handler sets the
    // state, as for 3; an id nobody knows is disabled. Id 4 has only an update handler, which
    // still sets checked.
    EXPECT_TRUE(ui::RouteUpdate(chain, 1).enabled);
    ui::CommandState s3 = ui::RouteUpdate(chain, 3);
    EXPECT_FALSE(s3.enabled);
    EXPECT_TRUE(s3.checked);
    EXPECT_FALSE(ui::RouteUpdate(chain, 9).enabled);
    EXPECT_TRUE(ui::RouteUpdate(chain, 4).checked);
}

TEST(FileFilterTest, PairsOfDisplayAndPattern) {
    // The string alternates display text and pattern, separated by '|'; the closing "||" adds no
    // empty pair.
    auto pairs = ui::ParseFilter("Template Files (*.tem)|*.tem|All Files (*.*)|*.*||");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "Template Files (*.tem)");
    EXPECT_EQ(pairs[0].second, "*.tem");
    EXPECT_EQ(pairs[1].second, "*.*");
}

// StartWatched reports a program's exit status to its callback from the event loop, not during the
// call; a status of 0 is not reported, so the case value 0 is what the variable keeps.
TEST(SystemShellTest, AWatchedProgramReportsAFailingStatusFromTheEventLoop) {
    struct Case {
        std::vector<std::string> argv;
        int status;  // 0: never reported
    } cases[] = {
        {{"sh", "-c", "exit 3"}, 3},
        {{"false"}, 1},
        {{"true"}, 0},
    };
    ui::SystemShell shell;
    for (const Case& c : cases) {
        int status = 0, later = 0;
        ASSERT_TRUE(shell.StartWatched(c.argv, [&](int s) { status = s; })) << c.argv[0];
        EXPECT_EQ(status, 0);  // not before the event loop runs
        // A program started after it and ending later says when it has surely ended.
        ASSERT_TRUE(
            shell.StartWatched({"sh", "-c", "sleep 0.3; exit 5"}, [&](int s) { later = s; }));
        QElapsedTimer waited;
        waited.start();
        while (later == 0 && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(later, 5);
        EXPECT_EQ(status, c.status) << c.argv[0];
    }
    // A program that cannot be found fails to start, and the call returns false.
    EXPECT_FALSE(shell.StartWatched({"no-such-program-vexo"}, [](int) {}));
}

}  // namespace
