// The documents that describe a model, template or project, and what the
// info buttons do with them.

#include "workbench/info_files.h"

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "platform/ui/shell.h"
#include "tests/workbench/support/workbench_test_support.h"

namespace {

using namespace workbench;

// Each case checks that only the extension after the last dot of the final path component is
// replaced, and that a component without a dot gets the new extension appended. Dots in directory
// names stay untouched whether the separator is '/' or '\\', "gen.tem.bak" loses only ".bak", and
// an empty path yields just ".htm".
TEST(InfoFilesTest, OnlyTheFileNamesOwnExtensionIsReplaced) {
    struct Case {
        const char* path;
        const char* result;
    };
    const Case cases[] = {
        {"/T/Gen.TEM", "/T/Gen.htm"},           {"/M/orders.old.dsm", "/M/orders.old.htm"},
        {"/my.dir/plain", "/my.dir/plain.htm"}, {"C:\\Dir.x\\Name", "C:\\Dir.x\\Name.htm"},
        {"gen.tem.bak", "gen.tem.htm"},         {"", ".htm"},
    };
    // The input path is streamed into the failure message, so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(WithExtension(c.path, ".htm"), c.result) << c.path;
}

// Keeps every message text in arrival order, so a test can both count the messages and compare
// them; the level argument is ignored.
struct Messages : MsgHandler {
    void Message(int, const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class InfoActionTest : public ::testing::Test {
protected:
    // Installs messages_ as the message handler for the length of one test, and TearDown clears it
    // again so the handler does not outlive the fixture.
    void SetUp() override { SetMsgHandler(&messages_); }
    void TearDown() override { SetMsgHandler(nullptr); }
    TempDir dir_;
    Messages messages_;
    ui::RecordingShell shell_;
};

TEST_F(InfoActionTest, EachLookupTriesItsOrderAndIgnoresLetterCase) {
    const std::string tem = dir_ / "T/Gen.TEM";
    dir_.Write("T/Gen.TEM", "# t\n");
    ViewTemplateInfo(tem, shell_);
    // ASSERT stops the test here, so texts[0] is never read from an empty vector.
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0],
              "Need corresponding .htm, .hlp, .doc or .rtf file to\ndescribe '" + tem + "'");
    TemplateMoreInfo(tem, shell_);
    EXPECT_EQ(messages_.texts[1], "Need a .htm, .rtf, .doc or .hlp file for '" + tem + "'");
    EXPECT_TRUE(shell_.started.empty());

    // The option dialog prefers .hlp to .rtf; the selection dialog the other way round.
    const std::string rtf = dir_.Write("T/Gen.rtf", "r");
    const std::string hlp = dir_.Write("T/GEN.HLP", "h");
    ViewTemplateInfo(tem, shell_);
    TemplateMoreInfo(tem, shell_);
    ASSERT_EQ(shell_.started.size(), 2u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", hlp}));
    EXPECT_EQ(shell_.started[1], (std::vector<std::string>{"xdg-open", rtf}));
    // Still two messages: both lookups found a file the second time.
    EXPECT_EQ(messages_.texts.size(), 2u);
}

// The model's own extension is the only one replaced, which is why its documents are named
// orders.old.*. The .DOC is used only while no help file exists, and it then needs a non-empty
// Editor variable.
TEST_F(InfoActionTest, ModelsOpenTheirHelpOrGiveTheirDocumentToTheEditor) {
    const std::string model = dir_ / "M/orders.old.dsm";
    FileMoreInfo(model, shell_);
    ASSERT_EQ(messages_.texts.size(), 1u);
    EXPECT_EQ(messages_.texts[0], "Need a .HLP or .DOC file to describe '" + model + "'");

    const std::string doc = dir_.Write("M/orders.old.DOC", "d");
    // An empty Editor counts as undefined: the message is given and nothing is started.
    theVarMgr().SetVar("Editor", "");
    FileMoreInfo(model, shell_);
    EXPECT_EQ(messages_.texts.back(), "Need an 'Editor' variable defined in the VEXO.INI file.");
    EXPECT_TRUE(shell_.started.empty());

    theVarMgr().SetVar("Editor", "sh");
    FileMoreInfo(model, shell_);
    ASSERT_EQ(shell_.started.size(), 1u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"sh", doc}));

    const std::string hlp = dir_.Write("M/orders.old.hlp", "h");
    FileMoreInfo(model, shell_);
    // Once a .hlp exists it wins over the .DOC and is opened with xdg-open rather than the editor.
    EXPECT_EQ(shell_.started.back(), (std::vector<std::string>{"xdg-open", hlp}));
    // Two messages in all: the missing document and the missing Editor.
    EXPECT_EQ(messages_.texts.size(), 2u);
}

}  // namespace
