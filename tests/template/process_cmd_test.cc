/*
 * Checks that process_cmd stores its null-terminated name/value pairs in the variable manager
 * before running the named command, and that it rejects odd-length lists and unknown names with
 * one error message. It also covers the status and bad-token variables that CompileObjDefs
 * publishes, GenerateCode without a model, and FormatObjText writing its result back. Each test
 * starts and ends with the generation state reset and collects reported messages in messages_.
 * Compile writes the model text into a temporary directory and passes that path as ModelName.
 */
#include "template/process_cmd.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/formatter.h"
#include "model/object_model.h"
#include "tests/template/support/tem_test_support.h"

namespace {

class ProcessCmdTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a model or status left by one test from leaking into the next.
    void SetUp() override { temtest::ResetGeneration(); }
    void TearDown() override { temtest::ResetGeneration(); }

    // Compiles the text as the model file `name` below the temporary directory.
    void Compile(const std::string& name, const std::string& text) {
        const std::string path = dir_.Write(name, text);
        const char* pairs[] = {"ModelName", path.c_str(), nullptr};
        process_cmd("CompileObjDefs", pairs);
    }
    static std::string Var(const char* name) { return theVarMgr().GetVar(name); }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
};

TEST_F(ProcessCmdTest, PairsAreStoredBeforeTheCommandAndANullCommandOnlyStores) {
    const char* pairs[] = {"ModelName", "a.dsm", "X", "1", "X", "2", nullptr};
    // A null command only stores the pairs, in order, so the repeated X ends as "2" and nothing is
    // compiled.
    process_cmd(nullptr, pairs);
    EXPECT_EQ(Var("ModelName"), "a.dsm");
    EXPECT_EQ(Var("X"), "2");
    EXPECT_EQ(Var("CompileStatus"), "");
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();

    // SetVar with the same pairs runs without reporting anything.
    process_cmd("SetVar", pairs);
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(ProcessCmdTest, AnOddNumberOfEntriesStoresAndRunsNothing) {
    // Three names before the terminator make the count odd, so not even the complete Odd1 pair is
    // stored and the compile never runs.
    const char* pairs[] = {"Odd1", "v", "Odd2", nullptr};
    process_cmd("CompileObjDefs", pairs);
    EXPECT_EQ(Var("Odd1"), "");
    EXPECT_EQ(Var("CompileStatus"), "");
    ASSERT_EQ(messages_.lines.size(), 1u);
    EXPECT_EQ(messages_.lines[0],
              "E: Call made to process_cmd 'CompileObjDefs' with odd number of args");
}

TEST_F(ProcessCmdTest, CommandNamesAreCaseSensitiveAndUnknownOnesReported) {
    const char* pairs[] = {"Kept", "yes", nullptr};
    process_cmd("compileobjdefs", pairs);
    EXPECT_EQ(Var("Kept"), "yes");
    EXPECT_EQ(Var("CompileStatus"), "");
    ASSERT_EQ(messages_.lines.size(), 1u);
    EXPECT_EQ(messages_.lines[0], "E: Command 'compileobjdefs' not recognized - Ignored.");
    // FindCommand gives null for a name that has no command.
    EXPECT_EQ(FindCommand("END"), nullptr);
    ASSERT_NE(FindCommand("GenerateCode"), nullptr);
}

TEST_F(ProcessCmdTest, SuppressMessagesIsResetAroundEveryCommand) {
    theVarMgr().SetVar("suppress_messages", "true");
    process_cmd("SetVar");
    EXPECT_EQ(Var("suppress_messages"), "false");
}

TEST_F(ProcessCmdTest, ACleanCompileNamesTheModelAfterItsFile) {
    // The model name is the file's last path part with only its final ".dsm" removed:
    // "models/shop.beta.dsm" gives "shop.beta", and the dot in "my.models" is ignored.
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"models/shop.beta.dsm", "shop.beta"},
        {"my.models/shop", "shop"},
        {"plain.dsm", "plain"},
    };
    for (const Case& c : cases) {
        Compile(c.file, "object A end;\n");
        EXPECT_EQ(Var("CompileStatus"), "ok") << messages_.Joined();
        ASSERT_NE(CurrentDsmModel(), nullptr);
        EXPECT_STREQ(CurrentDsmModel()->name.Text(), c.name) << c.file;
    }
}

TEST_F(ProcessCmdTest, TheBadTokenPositionIsPublishedAndClearedAgain) {
    Compile("bad.dsm", "object A end;\nobject end;\n");
    EXPECT_EQ(Var("CompileStatus"), "syntax-error");
    EXPECT_EQ(Var("BadTokenLine"), "2");
    EXPECT_NE(Var("BadFile").find("bad.dsm"), std::string::npos) << Var("BadFile");

    // A clean compile resets every bad-token variable to "0" and BadFile to empty.
    Compile("good.dsm", "object A end;\n");
    EXPECT_EQ(Var("CompileStatus"), "ok");
    EXPECT_EQ(Var("BadTokenLine"), "0");
    EXPECT_EQ(Var("BadTokenOffset"), "0");
    EXPECT_EQ(Var("BadTokenLength"), "0");
    EXPECT_EQ(Var("BadFile"), "");
}

TEST_F(ProcessCmdTest, ASemanticErrorIsReportedThroughTheStatusOnly) {
    // Duplicate names parse but fail checking, so no token position is published and the model
    // keeps its previous name.
    Compile("dup.dsm", "object A end;\nobject A end;\n");
    EXPECT_EQ(Var("CompileStatus"), "semantic-error");
    EXPECT_EQ(Var("BadTokenLine"), "0");
    EXPECT_EQ(Var("BadFile"), "");
    ASSERT_NE(CurrentDsmModel(), nullptr);
    EXPECT_STRNE(CurrentDsmModel()->name.Text(), "dup");  // named only after a clean compile
}

TEST_F(ProcessCmdTest, AnInternalModelIsCheckedButNotParsedOrRenamed) {
    // With a model already set on the parser and ModelName "internal", the compile checks that
    // model instead of reading a file, and leaves its name as set.
    auto* model = new DsmObjectModel;
    model->SetName(IStr("mine"));
    theDsmParser().model = model;
    const char* pairs[] = {"ModelName", "internal", "LanguageTarget", "c++", nullptr};
    process_cmd("CompileObjDefs", pairs);
    EXPECT_EQ(Var("CompileStatus"), "ok") << messages_.Joined();
    EXPECT_EQ(CurrentDsmModel(), model);
    EXPECT_STREQ(model->name.Text(), "mine");
}

TEST_F(ProcessCmdTest, GenerateCodeWithoutAModelDoesNothing) {
    theVarMgr().SetVar("CodegenStatus", "earlier");
    process_cmd("GenerateCode");
    EXPECT_EQ(Var("CodegenStatus"), "earlier");
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(ProcessCmdTest, FormatObjTextStoresTheReLaidTextBack) {
    theVarMgr().SetVar("ObjText", "");
    process_cmd("FormatObjText");
    EXPECT_EQ(Var("ObjText"), "");

    const char* text = "object A x : int; end;";
    DsmFormatter formatter;
    const std::string expected = formatter.Format(text).Text();
    // The text must actually change, or storing back could not be told apart from leaving ObjText
    // untouched.
    ASSERT_NE(expected, text);
    const char* pairs[] = {"ObjText", text, nullptr};
    process_cmd("FormatObjText", pairs);
    EXPECT_EQ(Var("ObjText"), expected);
}

}  // namespace
