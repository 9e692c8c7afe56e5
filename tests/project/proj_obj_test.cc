/*
 * Tests the project tree nodes: settings inherited by walking up through nodes that set
 * deferUpward, parents that link and unlink children, default names, and generation rules that run
 * a model through a template into files. The RuleGeneration fixture writes a model and templates
 * into a temporary directory beside the project path and seeds global variables in theVarMgr with
 * sentinel values. Each generation test then checks that Generate put every one of those variables
 * back, and a MessageCapture collects the error and info messages that the failure cases compare.
 */
#include "project/proj_obj.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/varmgr.h"
#include "tests/project/support/proj_test_support.h"

namespace {

using projtest::MessageCapture;
using projtest::ReadAll;
using projtest::TempDir;

// The node is created with new and attached only through SetParent, so the caller keeps nothing
// but a raw pointer to it.
template <class T>
T* AddChild(ProjObj& parent) {
    auto* child = new T;
    child->SetParent(&parent);
    return child;
}

TEST(ProjObj, EffectiveSettingsComeFromTheNearestNodeThatDoesNotDefer) {
    // Nothing here sets deferUpward on sub or rule, yet rule answers with the project's values, so
    // both defer by default.
    ProjObjProject project;
    project.outDir = "top";
    project.traceTem = 1;
    auto* sub = AddChild<ProjObjSubsystem>(project);
    auto* rule = AddChild<ProjObjGenRule>(*sub);
    EXPECT_EQ(rule->EffectiveOutDir(), "top");
    EXPECT_EQ(rule->EffectiveTraceTem(), 1);

    // Once sub stops deferring, it answers every setting from its own fields, so traceTem becomes
    // 0 from sub even though the project holds 1, and showSummary 1 is sub's own default.
    sub->deferUpward = 0;
    sub->outDir = "gen";
    sub->showGenFiles = 0;
    sub->emitUnixEol = 1;
    sub->saveHist = 1;
    EXPECT_EQ(rule->EffectiveOutDir(), "gen");
    EXPECT_EQ(rule->EffectiveTraceTem(), 0);
    EXPECT_EQ(rule->EffectiveShowGenFiles(), 0);
    EXPECT_EQ(rule->EffectiveEmitUnixEol(), 1);
    EXPECT_EQ(rule->EffectiveSaveHist(), 1);
    EXPECT_EQ(rule->EffectiveShowSummary(), 1);

    // When the rule stops deferring it answers for itself, and its own outDir is empty.
    rule->SetDeferUpward(0);
    EXPECT_EQ(rule->EffectiveOutDir(), "");
    // SetDeferUpward is ignored on the root, which always reports 0 through DeferUpward.
    project.SetDeferUpward(1);
    EXPECT_EQ(project.DeferUpward(), 0);

    // Every node defers, the root included: the root answers.
    project.deferUpward = 1;
    // These are direct field writes that bypass SetDeferUpward; with every node deferring, the
    // walk ends at the root, which answers itself.
    sub->deferUpward = 1;
    rule->deferUpward = 1;
    EXPECT_EQ(rule->EffectiveOutDir(), "top");
}

TEST(ProjObj, ParentsOwnAndUnlinkTheirChildren) {
    ProjObjProject project;
    auto* a = AddChild<ProjObjSubsystem>(project);
    auto* b = AddChild<ProjObjSubsystem>(project);
    auto* rule = AddChild<ProjObjGenRule>(*a);
    rule->SetModelPath("m.dsm");
    rule->SetModelPath("n.dsm");  // the entry is reused, not duplicated
    rule->SetTemplatePath("t.tem");
    // Two children are expected, the model entry and the template entry.
    EXPECT_EQ(rule->ChildCount(), 2);
    EXPECT_EQ(rule->ModelPath(), "n.dsm");
    EXPECT_EQ(rule->modelNode->deferUpward, 1);

    // Moving the rule to b also removes it from a's children.
    rule->SetParent(b);
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_EQ(b->ChildCount(), 1);
    EXPECT_EQ(rule->parent, b);

    // Deleting the entry node alone clears the rule's modelNode, empties its path and lowers its
    // child count from 2 to 1.
    delete rule->modelNode;  // the rule forgets a deleted entry
    EXPECT_EQ(rule->modelNode, nullptr);
    EXPECT_EQ(rule->ModelPath(), "");
    EXPECT_EQ(rule->ChildCount(), 1);

    delete a;
    EXPECT_EQ(project.ChildCount(), 1);
    // Detaching from b first lets the test delete the rule while no parent still lists it.
    rule->SetParent(nullptr);
    EXPECT_EQ(b->ChildCount(), 0);
    delete rule;
    EXPECT_EQ(ProjObjProject().name, "New Project");
    EXPECT_EQ(ProjObjGenRule().name, "New Generation Rule");
    EXPECT_EQ(ProjObjSubsystem().name, "New Subsystem");
    EXPECT_EQ(ProjObjDsm().name, "<not set>");
}

/// A project file path inside the temporary directory, with a model and template.
class RuleGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        // The model defines two objects, and the template writes list.txt with one line per
        // object. bad.dsm is an incomplete object, used for the syntax-error case.
        dir.Write("m.dsm", "object Motor\n  speed : int;\nend;\nobject Pump end;\n");
        dir.Write("t.tem", ".file list.txt\n.each_object\n:<obj.name>\n.end\n");
        dir.Write("bad.dsm", "object\n");
        project.projectPath = (dir / "app.spj").c_str();
        // The output folder is relative and uses a backslash, yet the tests read it at
        // dir/out/src, beside the project file.
        project.outDir = "out\\src";
        AVarMgr& vars = theVarMgr();
        vars.SetVar("CGenOutdir", "/before/out");
        // Setting a variable to null leaves it undefined, which ExpectVariablesRestored later
        // checks by the unchanged variable count.
        vars.SetVar("out.path", nullptr);
        vars.SetVar("ModelName", "before.dsm");
        vars.SetVar("CGenTemplate", "before.tem");
        vars.SetVar("ShowFileNames", "keep1");
        vars.SetVar("StripReturns", "keep2");
        vars.SetVar("TraceTemLines", "keep3");
    }

    ProjObjGenRule* AddRule(const char* model, const char* tem, ProjObj* parent = nullptr) {
        // A null model or template is simply not set, so the failure cases can build rules that
        // lack either path.
        auto* rule = AddChild<ProjObjGenRule>(parent ? *parent : project);
        if (model) rule->SetModelPath(model);
        if (tem) rule->SetTemplatePath(tem);
        return rule;
    }

    void ExpectVariablesRestored() {
        AVarMgr& vars = theVarMgr();
        EXPECT_STREQ(vars.GetVar("CGenOutdir"), "/before/out");
        EXPECT_STREQ(vars.GetVar("ModelName"), "before.dsm");
        EXPECT_STREQ(vars.GetVar("CGenTemplate"), "before.tem");
        EXPECT_STREQ(vars.GetVar("ShowFileNames"), "keep1");
        EXPECT_STREQ(vars.GetVar("StripReturns"), "keep2");
        EXPECT_STREQ(vars.GetVar("TraceTemLines"), "keep3");
        // Setting out.path to null again must not change the count; if generation had left
        // out.path defined, the count would differ.
        const int before = vars.count;
        vars.SetVar("out.path", nullptr);
        EXPECT_EQ(vars.count, before) << "out.path is left defined";
    }

    TempDir dir;
    ProjObjProject project;
    MessageCapture messages;
};

TEST_F(RuleGeneration, GeneratesIntoTheOutputFolderBesideTheProjectAndRestoresVariables) {
    auto* rule = AddRule("m.dsm", "t.tem");
    EXPECT_EQ(rule->Generate(), 1);
    // Without emitUnixEol the lines end in CR LF: "Motor\r\nPump\r\n".
    EXPECT_EQ(ReadAll(dir / "out/src/list.txt"), "Motor\r\nPump\r\n");
    ExpectVariablesRestored();
}

TEST_F(RuleGeneration, EmitUnixEolStripsReturns) {
    project.emitUnixEol = 1;
    EXPECT_EQ(AddRule("m.dsm", "t.tem")->Generate(), 1);
    EXPECT_EQ(ReadAll(dir / "out/src/list.txt"), "Motor\nPump\n");
}

TEST_F(RuleGeneration, OutPathIsSavedAsTheOutputFolderToRestore) {
    // A defined out.path is what gets restored into CGenOutdir afterwards, while out.path itself
    // ends as an empty string.
    theVarMgr().SetVar("out.path", "/from/out/path");
    EXPECT_EQ(AddRule("m.dsm", "t.tem")->Generate(), 1);
    EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), "/from/out/path");
    EXPECT_STREQ(theVarMgr().GetVar("out.path"), "");
}

struct FailureCase {
    const char* label;
    const char* model;
    const char* tem;
    int result;
    std::string message;
};

TEST_F(RuleGeneration, FailuresReportAndRestoreEveryVariable) {
    const FailureCase cases[] = {
        {"no model", nullptr, "t.tem", 0,
         "E: GenerationRule 'R' needs a Model \nfile (DSM) to be specified"},
        {"model not set", "<not set>", "t.tem", 0,
         "E: GenerationRule 'R' needs a Model \nfile (DSM) to be specified"},
        {"model missing", "sub\\none.dsm", "t.tem", 0,
         "E: GenerationRule 'R' relative Model path\n'sub\\none.dsm' not found"},
        {"no template", "m.dsm", "", 0,
         "E: GenerationRule 'R' needs a Template \nfile (TEM) to be specified"},
        {"template missing", "m.dsm", "x.tem", 0,
         "E: GenerationRule 'R' relative Template path\n'x.tem' not found"},
        {"syntax error", "bad.dsm", "t.tem", 0, "E: Syntax error in obj model "},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing the lines lets each case check its own last message, and deleting the rule at
        // the end keeps every case to a single rule.
        messages.lines.clear();
        ProjObjGenRule* rule = AddRule(c.model, c.tem);
        rule->name = "R";
        EXPECT_EQ(rule->Generate(), c.result);
        ASSERT_FALSE(messages.lines.empty());
        // Only the prefix is compared because some messages, such as the syntax error, carry more
        // text after it.
        EXPECT_EQ(messages.lines.back().substr(0, c.message.size()), c.message);
        ExpectVariablesRestored();
        delete rule;
    }
}

TEST_F(RuleGeneration, MissingOutputFolderNamesTheParent) {
    // No node defines an output folder, so both rules fail, and each message names the rule's
    // parent: a subsystem adds "(or one of its parents)" and the project does not.
    project.outDir = "";
    project.name = "P";
    auto* sub = AddChild<ProjObjSubsystem>(project);
    sub->name = "S";
    EXPECT_EQ(AddRule("m.dsm", "t.tem", sub)->Generate(), 0);
    EXPECT_EQ(AddRule("m.dsm", "t.tem")->Generate(), 0);
    ASSERT_EQ(messages.lines.size(), 2u);
    EXPECT_EQ(
        messages.lines[0],
        "E: Subsystem 'S' (or one of its parents) needs an \nOutput Directory to be specified");
    EXPECT_EQ(messages.lines[1], "E: Project 'P' needs an \nOutput Directory to be specified");
    ExpectVariablesRestored();
}

TEST_F(RuleGeneration, ProjectStopsAtTheFirstRuleThatFailsButNotAtASemanticError) {
    // dup.dsm defines A twice. That rule writes no one.txt, yet the project goes on, the next rule
    // writes two.txt, and the syntax error in bad.dsm then stops the project before three.txt.
    dir.Write("dup.dsm", "object A end;\nobject A end;\n");
    dir.Write("one.tem", ".file one.txt\n:one\n");
    dir.Write("two.tem", ".file two.txt\n:two\n");
    dir.Write("three.tem", ".file three.txt\n:three\n");
    AddRule("dup.dsm", "one.tem");
    AddRule("m.dsm", "two.tem");
    AddRule("bad.dsm", "two.tem");
    AddRule("m.dsm", "three.tem");
    EXPECT_EQ(project.Generate(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/src/one.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out/src/two.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/src/three.txt"));
}

TEST_F(RuleGeneration, ANodeGeneratedWithItsSummaryReportsItsKindAndCountsAndRestoresTheFlags) {
    theVarMgr().SetVar("ShowGenSummary", "kept");
    auto* sub = AddChild<ProjObjSubsystem>(project);
    sub->name = "S";
    AddRule("m.dsm", "t.tem", sub);
    // The summary counts 1 file and 2 lines (Motor and Pump). ShowGenSummary comes back as "kept",
    // and DoingBatchGen is left as "false".
    EXPECT_EQ(GenerateWithSummary(*sub, true), 1);
    ASSERT_FALSE(messages.lines.empty());
    EXPECT_EQ(messages.lines.back(),
              "I: Subsystem: S\n\nCode Generation Is Finished.\n\nFiles:  1\n\nLines:  2");
    EXPECT_STREQ(theVarMgr().GetVar("ShowGenSummary"), "kept");
    EXPECT_STREQ(theVarMgr().GetVar("DoingBatchGen"), "false");

    messages.lines.clear();
    // When false is passed, no summary message is posted.
    EXPECT_EQ(GenerateWithSummary(*sub, false), 1);
    EXPECT_TRUE(messages.lines.empty());
}

}  // namespace
