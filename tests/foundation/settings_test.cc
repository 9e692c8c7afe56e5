/*
 * Tests for reading settings files. ReadSettingsValue returns the value of a key in a section of a
 * named file in a directory, FindSettingsLineFaults lists the lines of a section that give no
 * value, and FindSettingsDirectory picks the directory from environment variables. Values come
 * back as heap strings freed with std::free, except that the default pointer itself is returned
 * when nothing is found. Errors go to the installed MsgHandler, which ErrorRecorder captures.
 */
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages.h"
#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

class ErrorRecorder : public MsgHandler {
public:
    // Installs itself as the handler for its lifetime and removes itself on destruction, so it
    // must exist before the calls whose messages are checked.
    ErrorRecorder() { SetMsgHandler(this); }
    ~ErrorRecorder() override { SetMsgHandler(nullptr); }
    void Message(int level, const char* text) override {
        // Level and text are joined by ':', the form the error test expects.
        messages.push_back(std::to_string(level) + ":" + text);
    }
    std::vector<std::string> messages;
};

// Covers the layouts the reader must handle: CRLF line ends, a comment after a header, spaces
// around keys, values and header names, an indented key and an indented header, a section whose
// name extends another, and a second section of the same name.
const char kIni[] =
    "[Other]\r\n"
    "ShowFileNames=other\r\n"
    "[LastCodegenSettings] ; comment\r\n"
    "ShowFileNames=false\r\n"
    "Spaced = x\r\n"
    "Trailing=a b  \r\n"
    "Empty=\r\n"
    "Lead= kept\r\n"
    "  Indented=in\r\n"
    "Prefixed=no\r\n"
    "   [Next]\r\n"
    "AfterIndentedHeader=x\r\n"
    "[ Spaced Header ]\r\n"
    "k=spaced header\r\n"
    "[LastCodegenSettingsX]\r\n"
    "OnlyInX=1\r\n"
    "[LastCodegenSettings]\r\n"
    "OnlySecond=2\r\n";

std::string Read(const std::string& dir, const char* section, const char* key) {
    // def is compared by pointer below: a result equal to it was not allocated and must not be
    // freed.
    const char* def = "<default>";
    char* v = ReadSettingsValue(dir.c_str(), "Vexo.INI", section, key, def, os::RealFileSystem());
    std::string out = v ? v : "<null>";
    if (v != def) std::free(v);
    return out;
}

TEST(ReadSettingsValue, FirstMatchingSectionAndKeyAsTheWorkbenchMatchesThem) {
    TempDir t;
    t.Write("Vexo.INI", kIni);
    // The first matching section and key win, ignoring case, so the later duplicate
    // [LastCodegenSettings] is never read and OnlySecond gives the default. Keys match whole
    // names, so Prefix does not find Prefixed. An indented header still starts a new section, and
    // values and header names are trimmed.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"LastCodegenSettings", "ShowFileNames", "false"},
        {"Other", "ShowFileNames", "other"},
        {"LastCodegenSettings", "Spaced", "x"},
        {"LastCodegenSettings", "Trailing", "a b"},
        {"LastCodegenSettings", "Empty", ""},
        {"LastCodegenSettings", "Lead", "kept"},
        {"LastCodegenSettings", "Indented", "in"},
        {"LastCodegenSettings", "Prefix", "<default>"},
        {"LastCodegenSettings", "AfterIndentedHeader", "<default>"},
        {"Next", "AfterIndentedHeader", "x"},
        {"spaced header", "K", "spaced header"},
        {"LastCodegenSettings", "OnlyInX", "<default>"},
        {"LastCodegenSettings", "OnlySecond", "<default>"},
        {"lastcodegensettings", "ShowFileNames", "false"},
        {"LastCodegenSettings", "showfilenames", "false"},
        {"LASTCODEGENSETTINGS", "SHOWFILENAMES", "false"},
        {"Missing", "ShowFileNames", "<default>"},
        {"", "ShowFileNames", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(t.path(), c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(ReadSettingsValue, DefaultPointerItselfOnFailureAndTheErrorNamesTheFile) {
    TempDir t;
    ErrorRecorder rec;
    const char* def = "d";
    // With no file, the default pointer itself comes back and one error of level 1 names the full
    // path.
    EXPECT_EQ(ReadSettingsValue(t.path().c_str(), "Vexo.INI", "S", "K", def, os::RealFileSystem()),
              def);
    // A null directory also returns the default, and the message count below shows it reports
    // nothing.
    EXPECT_EQ(ReadSettingsValue(nullptr, "Vexo.INI", "S", "K", def, os::RealFileSystem()), def);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "1:The file '" + t.path() +
                                   "/Vexo.INI' cannot be opened: No such file or directory.");
}

TEST(ReadSettingsValue, FindsTheFileWhateverItsCase) {
    TempDir t;
    // The file is written in lower case but requested as Vexo.INI.
    t.Write("vexo.ini", "[S]\nK=v\n");
    EXPECT_EQ(Read(t.path(), "S", "K"), "v");
}

// The line of each value, so that a faulty one can be named; a mark an editor put
// before the first line hides no section.
TEST(ReadSettingsValue, GivesTheLineOfTheValueFound) {
    TempDir t;
    t.Write("Vexo.INI", "\xEF\xBB\xBF[S]\r\n; note\r\nK=v\r\n[T]\r\nK=w\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        int line;
    } cases[] = {{"S", "K", "v", 3}, {"T", "K", "w", 5}, {"S", "None", "d", 0}, {"U", "K", "d", 0}};
    for (const Case& c : cases) {
        int line = -1;
        char* v = ReadSettingsValue(t.path().c_str(), "Vexo.INI", c.section, c.key, "d",
                                    os::RealFileSystem(), &line);
        EXPECT_STREQ(v, c.value) << c.section << " " << c.key;
        EXPECT_EQ(line, c.line) << c.section << " " << c.key;
        // The default comes back unallocated, so only other results are freed.
        if (std::string(v) != "d") std::free(v);
    }
}

TEST(FindSettingsLineFaults, NamesTheLinesOfTheSectionThatGiveNoValue) {
    TempDir t;
    // Faults are a line with no key before '=' and a line with no '='. Comments, blank lines and
    // an empty value are fine, and lines of [T] are not checked.
    t.Write("Vexo.INI",
            "[S]\r\n"
            "=\r\n"
            "K=v\r\n"
            "  = x\r\n"
            "Key true\r\n"
            "; comment\r\n"
            "# comment\r\n"
            "   \r\n"
            "Empty=\r\n"
            "[T]\r\n"
            "=\r\n");
    std::vector<std::pair<int, std::string>> found;
    for (const SettingsLineFault& f :
         FindSettingsLineFaults(t.path().c_str(), "Vexo.INI", "S", os::RealFileSystem()))
        found.push_back({f.line, f.text});
    EXPECT_EQ(found,
              (std::vector<std::pair<int, std::string>>{{2, "="}, {4, "  = x"}, {5, "Key true"}}));
    // A missing file yields no faults.
    EXPECT_TRUE(
        FindSettingsLineFaults(t.path().c_str(), "None.INI", "S", os::RealFileSystem()).empty());
}

class SettingsSearch : public testing::Test {
protected:
    // Each member clears a variable the search reads and HOME is set, so a test sees only the
    // candidates it adds itself.
    ScopedEnv programData{"PROGRAMDATA", nullptr};
    ScopedEnv winDir{"WinDir", nullptr};
    ScopedEnv systemRoot{"SystemRoot", nullptr};
    ScopedEnv winbootdir{"winbootdir", nullptr};
    ScopedEnv xdg{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv home{"HOME", "/home/someone"};
    TempDir t;
};

TEST_F(SettingsSearch, LinuxDefaultWithoutCandidates) {
    // With no candidate, the search falls back to $XDG_CONFIG_HOME/vexo, or to $HOME/.config/vexo
    // when that variable is unset or empty.
    EXPECT_STREQ(FindSettingsDirectory(os::RealFileSystem()), "/home/someone/.config/vexo");
    ScopedEnv emptyXdg("XDG_CONFIG_HOME", "");
    EXPECT_STREQ(FindSettingsDirectory(os::RealFileSystem()), "/home/someone/.config/vexo");
    ScopedEnv setXdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_STREQ(FindSettingsDirectory(os::RealFileSystem()), "/cfg/vexo");
}

TEST_F(SettingsSearch, SingleCandidateWinsEvenWithoutTheFile) {
    ScopedEnv w("WinDir", t.path().c_str());
    // A single candidate is taken even though no settings file exists there.
    EXPECT_EQ(FindSettingsDirectory(os::RealFileSystem()), t.path());
}

TEST_F(SettingsSearch, SeveralCandidatesTheFirstHoldingTheFileWins) {
    std::string data = t.Mkdir("data");
    std::string win = t.Mkdir("win");
    ScopedEnv p("PROGRAMDATA", data.c_str());
    ScopedEnv w("WinDir", win.c_str());
    ScopedEnv x("XDG_CONFIG_HOME", "/cfg");
    // With two candidates and no file in either, the result is the same fallback as with none.
    EXPECT_STREQ(FindSettingsDirectory(os::RealFileSystem()), "/cfg/vexo");

    // The file name matches whatever its case.
    t.Write("win/VEXO.ini", "");
    EXPECT_EQ(FindSettingsDirectory(os::RealFileSystem()), win);

    // The PROGRAMDATA candidate is searched in its ZRN/Vexo38 subdirectory and wins over WinDir
    // once it holds the file.
    t.Write("data/ZRN/Vexo38/Vexo.INI", "");
    EXPECT_EQ(FindSettingsDirectory(os::RealFileSystem()), data + "/ZRN/Vexo38");
}

TEST_F(SettingsSearch, EqualTextsStayTwoCandidates) {
    ScopedEnv x("XDG_CONFIG_HOME", "/cfg");
    ScopedEnv w("WinDir", t.path().c_str());
    ScopedEnv s("SystemRoot", t.path().c_str());
    // Two variables naming the same directory stay two candidates, so the single-candidate rule
    // does not apply and the fallback is used until the file exists.
    EXPECT_STREQ(FindSettingsDirectory(os::RealFileSystem()), "/cfg/vexo");
    t.Write("Vexo.INI", "");
    EXPECT_EQ(FindSettingsDirectory(os::RealFileSystem()), t.path());
}

}  // namespace
