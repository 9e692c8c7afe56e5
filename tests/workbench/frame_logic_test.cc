// What the frame and the message dialogs decide without a window.

#include "workbench/frame_logic.h"

#include <gtest/gtest.h>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "tests/platform/support/temp_dir.h"

namespace {

using namespace workbench;

// Levels 1 to 4 each get their own caption and icon with OkCancel buttons. Any other level, tried
// here with 0 and 7, falls back to an empty caption, a lone Ok button and no icon.
TEST(FrameLogicTest, MessageStylesByLevel) {
    struct Case {
        int level;
        const char* caption;
        ui::Buttons buttons;
        ui::Icon icon;
    } cases[] = {
        {1, "-- Error --", ui::Buttons::OkCancel, ui::Icon::Stop},
        {2, "-- Warning --", ui::Buttons::OkCancel, ui::Icon::Exclamation},
        {3, "-- Information --", ui::Buttons::OkCancel, ui::Icon::Information},
        {4, "-- Question --", ui::Buttons::OkCancel, ui::Icon::Question},
        {0, "", ui::Buttons::Ok, ui::Icon::None},
        {7, "", ui::Buttons::Ok, ui::Icon::None},
    };
    for (const Case& c : cases) {
        MessageStyle s = MessageStyleFor(c.level);
        EXPECT_STREQ(s.caption, c.caption);
        EXPECT_EQ(s.buttons, c.buttons) << c.level;
        EXPECT_EQ(s.icon, c.icon) << c.level;
    }
}

// Every "\n" gets a "\r" put before it, even when one is already there. So "\r\n" turns into
// "\r\r\n", which shows the output is never scanned again for pairs that already exist.
TEST(FrameLogicTest, LineFeedsBecomeCrLfWithoutRescanning) {
    EXPECT_EQ(ExpandLineFeeds("one\ntwo"), "one\r\ntwo");
    EXPECT_EQ(ExpandLineFeeds("one\r\ntwo\n"), "one\r\r\ntwo\r\n");
}

// The whole text is compared without regard to case, so "-new-" matches but any extra character,
// as in "-NEW-x", does not.
TEST(FrameLogicTest, NewGenerationNoticeIgnoresCase) {
    EXPECT_TRUE(IsNewGenerationNotice("-NEW-"));
    EXPECT_TRUE(IsNewGenerationNotice("-new-"));
    EXPECT_FALSE(IsNewGenerationNotice("-NEW-x"));
}

// The folder ends at the last separator of either kind, and "doc/" plus the topic are added with a
// forward slash. That is why the Windows path yields the mixed "C:\\Tools\\doc/VexoOverview.htm".
TEST(FrameLogicTest, HelpPagesLieInDocBesideTheProgram) {
    EXPECT_EQ(HelpTopicPath("/opt/Tools/vexo", "VexoOverview.htm"),
              "/opt/Tools/doc/VexoOverview.htm");
    EXPECT_EQ(HelpTopicPath("C:\\Tools\\vexo.exe", "VexoOverview.htm"),
              "C:\\Tools\\doc/VexoOverview.htm");
}

// The same call is made three times while folders are created between calls, which shows the order
// of the lookup. With no pages anywhere it gives bin/doc. Once share/doc/vexo under the prefix
// exists it gives that folder. Once bin/doc exists too, bin/doc wins again.
TEST(FrameLogicTest, AnInstalledProgramFindsItsHelpPagesBelowThePrefix) {
    TempDir prefix;
    prefix.Mkdir("bin");
    // No pages anywhere: the path beside the program, for the message.
    EXPECT_EQ(HelpTopicPath(prefix / "bin/vexo", "VexoForJava.htm"),
              prefix / "bin/doc/VexoForJava.htm");
    // Only this folder exists at the second call, so the lookup has to go up from bin to the
    // prefix to find it.
    prefix.Mkdir("share/doc/vexo");
    EXPECT_EQ(HelpTopicPath(prefix / "bin/vexo", "VexoForJava.htm"),
              prefix / "share/doc/vexo/VexoForJava.htm");
    // Pages beside the program win.
    prefix.Mkdir("bin/doc");
    EXPECT_EQ(HelpTopicPath(prefix / "bin/vexo", "VexoForJava.htm"),
              prefix / "bin/doc/VexoForJava.htm");
}

TEST(FrameLogicTest, FileOpenStartsInTheActiveDocumentsFolderWithItsFilterFirst) {
    struct Case {
        const char* kind;
        const char* path;
        const char* fileName;
        const char* filterStart;
        const char* title;
        const char* folder;
    } cases[] = {
        {"", "", "*.dsm", "VEXO Obj Model (*.dsm)|*.dsm|XDSM", "Open DSM File", ""},
        {"CDsmView", "/m/a.dsm", "/m/*.dsm", "VEXO Obj Model", "Open DSM File", "/m"},
        {"CDsmView", "/m/b.xdsm", "/m/*.xdsm", "XDSM Model (*.xdsm)|*.xdsm|VEXO Project",
         "Open XDSM File", "/m"},
        {"CDsmView", "/m/b.XDSM", "/m/*.dsm", "VEXO Obj Model", "Open DSM File", "/m"},
        {"CTemView", "/t/x.tem", "/t/*.tem", "Template Files (*.tem)|*.tem|VEXO Obj",
         "Open Template File", "/t"},
        {"CProjView", "/p/x.spj", "/p/*.spj", "VEXO Project (*.spj)|*.spj|VEXO Obj",
         "Open Project File", "/p"},
        {"CDsmView", "untitled", "/*.dsm", "VEXO Obj Model", "Open DSM File", ""},
    };
    for (const Case& c : cases) {
        // Starting from "unset" proves that OpenFileSpec always writes the folder, even as "" when
        // no document is active.
        std::string folder = "unset";
        ui::FileDialogSpec spec = OpenFileSpec(c.kind, c.path, folder);
        EXPECT_EQ(spec.fileName, c.fileName) << c.path;
        // rfind with a start of 0 can only match at position 0, so this is a prefix test.
        EXPECT_EQ(spec.filter.rfind(c.filterStart, 0), 0u) << spec.filter;
        EXPECT_EQ(spec.title, c.title);
        EXPECT_EQ(folder, c.folder);
        EXPECT_TRUE(spec.defaultExt.empty());
        // Whatever comes first, every filter ends with the All Files entry and the closing double
        // bar.
        EXPECT_TRUE(spec.filter.ends_with("|All Files (*.*)|*.*||"));
    }
}

// FindLastRunOf returns where the last run of consecutive separators starts and how long it is. In
// "C:\\dir\\\\file" the two backslashes start at 6, giving {6, 2}. A text with none gives {0, 0}.
// "/a//b/" gives the trailing {5, 1}, not the earlier "//".
TEST(FrameLogicTest, LastRunOfSeparatorsAndTheContainingFolder) {
    const CharSet seps("\\/");
    struct Case {
        const char* text;
        int pos;
        int len;
    } cases[] = {
        {"C:\\dir\\file", 6, 1}, {"C:\\dir\\\\file", 6, 2}, {"file", 0, 0}, {"/a//b/", 5, 1}};
    for (const Case& c : cases) {
        StrRange r = AString(c.text).FindLastRunOf(seps);
        EXPECT_EQ(r.pos, c.pos) << c.text;
        EXPECT_EQ(r.len, c.len) << c.text;
    }
    // ContainingFolder cuts the path before that last run.
    EXPECT_EQ(ContainingFolder("/out/src/a.cpp"), "/out/src");
    EXPECT_EQ(ContainingFolder("C:\\out\\a.cpp"), "C:\\out");
    // With no separator the text comes back whole, not empty.
    EXPECT_EQ(ContainingFolder("a.cpp"), "a.cpp");
}

// A Windows editor name is swapped for xdg-open, while other editor names are kept. The file stays
// one argument even with a blank in it. A drive-letter path loses its drive and has its
// backslashes turned into slashes.
TEST(FrameLogicTest, EditorFallsBackToXdgOpen) {
    EXPECT_EQ(EditorArgv("notepad.exe", "/out/a b.cpp"),
              (std::vector<std::string>{"xdg-open", "/out/a b.cpp"}));
    EXPECT_EQ(EditorArgv("sh", "/out/a.cpp"), (std::vector<std::string>{"sh", "/out/a.cpp"}));
    EXPECT_EQ(EditorArgv("sh", "C:\\out\\a.cpp"), (std::vector<std::string>{"sh", "/out/a.cpp"}));
}

// ".tem" may appear anywhere from the second character on. So "/backup.tem.old" counts, but ".tem"
// at the very start does not.
TEST(FrameLogicTest, TemplateTestLooksAnywhereAfterTheFirstCharacter) {
    EXPECT_TRUE(LooksLikeTemplate("/x.tem"));
    EXPECT_TRUE(LooksLikeTemplate("/backup.tem.old"));
    EXPECT_FALSE(LooksLikeTemplate(".tem"));
    EXPECT_FALSE(LooksLikeTemplate("/x.dsm"));
}

// kNoViewer gives the no-program text. Any other value is reported as xdg-open's exit status. Both
// messages end in CR LF followed by the page path.
TEST(FrameLogicTest, AFailedHelpViewerNamesThePage) {
    EXPECT_EQ(HelpViewerFailure(kNoViewer, "/d/VexoOverview.htm"),
              "No program to open HTML pages was found.\r\nThe help page is /d/VexoOverview.htm");
    EXPECT_EQ(HelpViewerFailure(4, "/d/a b.htm"),
              "The program that opens HTML pages failed (xdg-open ended with status 4).\r\n"
              "The help page is /d/a b.htm");
}

// The order of choice is: the output folder if it exists, else the model's folder if that exists,
// else "". A bare "m.dsm" gives "", unlike ContainingFolder, which would return the name itself.
TEST(FrameLogicTest, TheOutputChooserStartsInTheOutputFolderElseTheModels) {
    TempDir dir;
    const std::string out = dir.Mkdir("out");
    const std::string models = dir.Mkdir("models");
    const std::string model = models + "/m.dsm";
    struct Case {
        std::string outDir, model, start;
    } cases[] = {
        {out, model, out},   {dir / "gone", model, models},  // an output folder not made yet
        {"", model, models}, {dir / "gone", dir / "nowhere/m.dsm", ""},
        {"", "m.dsm", ""},  // a model in the current folder
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputFolderStart(c.outDir, c.model), c.start) << c.outDir << " " << c.model;
}

// A path counts as below the project only at a separator boundary, which is why "/pp" is not below
// "/p". Paths with no project, and relative paths, are stored unchanged.
TEST(FrameLogicTest, ProjectsStorePathsBelowTheirFolderRelativeToIt) {
    struct Case {
        const char* path;
        const char* project;
        const char* stored;
    } cases[] = {
        {"/p/models/a.dsm", "/p/x.spj", "models/a.dsm"},
        {"/p/a.dsm", "/p/x.spj", "a.dsm"},
        {"/q/a.dsm", "/p/x.spj", "/q/a.dsm"},    // not below the folder
        {"/pp/a.dsm", "/p/x.spj", "/pp/a.dsm"},  // a folder that only starts alike
        {"/p/a.dsm", "", "/p/a.dsm"},            // a project never saved
        {"models/a.dsm", "/p/x.spj", "models/a.dsm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathForProject(c.path, c.project), c.stored) << c.path;
        // The round trip is checked only for absolute paths with a project. A relative stored path
        // is resolved against the project folder, so "models/a.dsm" would come back as
        // "/p/models/a.dsm".
        if (c.project[0] && c.path[0] == '/') {
            EXPECT_EQ(PathFromProject(c.stored, c.project), c.path) << c.path;
        }
    }
    // A relative stored path follows the project to its new folder, and with no project it is
    // returned as it stands.
    EXPECT_EQ(PathFromProject("m.dsm", "/moved/x.spj"), "/moved/m.dsm");
    EXPECT_EQ(PathFromProject("m.dsm", ""), "m.dsm");
}

}  // namespace
