#include "template/generation.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "template/output_file.h"
#include "tests/template/support/tem_test_support.h"

namespace {

std::string Symbol(const ASymTable& table, const char* name) {
    ANamedSym* sym = table.Find(IStr(name));
    return sym ? sym->GetValue().Text() : "<none>";
}

class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        AVarMgr& vars = theVarMgr();
        for (int k = 1; k <= 4; ++k) vars.SetVar(("setvar" + std::to_string(k)).c_str(), nullptr);
        vars.SetVar("DoingBatchGen", nullptr);
        vars.SetVar("ShowGenSummary", "true");
        vars.SetVar("CodegenStatus", nullptr);
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
};

TEST_F(GenerationTest, SetvarVariablesBecomeGlobalSymbols) {
    AVarMgr& vars = theVarMgr();
    vars.SetVar("setvar1", "MODE debug");
    vars.SetVar("setvar2", "FLAG");
    vars.SetVar("setvar3", "A  b c");
    ASymTable table(16);
    DefineSetvarSymbols(table);
    EXPECT_EQ(Symbol(table, "MODE"), "debug");
    EXPECT_EQ(Symbol(table, "FLAG"), "true");
    EXPECT_EQ(Symbol(table, "A"), " b c");

    vars.SetVar("setvar1", "");
    vars.SetVar("setvar2", "LATE yes");
    ASymTable second(16);
    DefineSetvarSymbols(second);
    EXPECT_EQ(Symbol(second, "LATE"), "<none>");
}

TEST_F(GenerationTest, TheRunRestoresTheOutputDirectoryAndReportsItsSummary) {
    theVarMgr().SetVar("CGenOutdir", "/before");
    theGenOutputFile().files = 7;
    theGenOutputFile().lines = 9;
    BeginGeneration();
    EXPECT_EQ(theGenOutputFile().files, 0);
    theVarMgr().SetVar("CGenOutdir", ".");
    theGenOutputFile().files = 2;
    theGenOutputFile().lines = 31;
    EndGeneration();
    EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), "/before");
    ASSERT_EQ(messages_.lines.size(), 1u);
    EXPECT_EQ(messages_.lines[0], "I: Code Generation Is Finished.\n\n   Files:  2\n\n   Lines:  31");
}

TEST_F(GenerationTest, BatchRunsAccumulateCountersAndPrintNoSummary) {
    theVarMgr().SetVar("DoingBatchGen", "true");
    theGenOutputFile().files = 3;
    BeginGeneration();
    EXPECT_EQ(theGenOutputFile().files, 3);
    EndGeneration();
    theVarMgr().SetVar("DoingBatchGen", nullptr);
    theVarMgr().SetVar("ShowGenSummary", "TRUE");
    BeginGeneration();
    EndGeneration();
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(GenerationTest, ATemplateWithoutStatementsIsALoadError) {
    auto* model = new DsmObjectModel;
    theDsmParser().model = model;
    theVarMgr().SetVar("CGenOutdir", "kept");
    theGenOutputFile().files = 5;
    theVarMgr().SetVar("CGenTemplate", dir_.Write("empty.tem", "# only a comment\n\n").c_str());
    RunCodeGeneration(model);
    EXPECT_STREQ(theVarMgr().GetVar("CodegenStatus"), "template-load-error");
    EXPECT_EQ(theGenOutputFile().files, 5);
    ASSERT_FALSE(messages_.lines.empty());
    EXPECT_EQ(messages_.lines.back(), "E: Code generation aborted due to template loading error(s).");

    theVarMgr().SetVar("CGenTemplate", dir_.Write("missing/none.tem", "").c_str());
    std::filesystem::remove(dir_.Path() / "missing/none.tem");
    RunCodeGeneration(model);
    EXPECT_STREQ(theVarMgr().GetVar("CodegenStatus"), "template-load-error");
    delete model;
    theDsmParser().model = nullptr;
}

TEST_F(GenerationTest, AModuleCallContextSharesTheRunAndStartsItsOwnBindings) {
    ASymTable table(4);
    VexoGenerationContext caller;
    caller.symTable = &table;
    caller.currentLine = 12;
    caller.returnValue = "r";
    caller.moduleDepth = 3;
    auto* model = new DsmObjectModel;
    caller.model = model;
    caller.boundObjects.Set(IStr("model"), model);
    VexoGenerationContext callee;
    callee.CopyForModuleCall(caller);
    EXPECT_EQ(callee.symTable, &table);
    EXPECT_EQ(callee.model, model);
    EXPECT_STREQ(callee.returnValue.Text(), "r");
    EXPECT_EQ(callee.currentLine, 0);
    EXPECT_EQ(callee.moduleDepth, 4);
    EXPECT_EQ(callee.boundObjects.Count(), 0);
    delete model;
}

}  // namespace
