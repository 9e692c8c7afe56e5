/*
 * Checks the evar accessors over the process-wide variable store. Each Var value up to kContinueTx
 * must have its own fixed name, and the typed setters store "true", "false" or decimal texts.
 * Setting a variable to null removes it from the store. The tests share one store, so each one
 * removes the numbered variables it adds.
 */
#include "foundation/engine_vars.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/varmgr.h"

namespace {

using evar::Var;

// Templates, settings files and automation clients read these names: one
// name per variable, and the irregular ones exactly as they have always been.
TEST(EngineVars, EveryVariableHasItsOwnNameAsTheStoreHasAlwaysSpeltIt) {
    std::set<std::string> seen;
    // Walks values 0 through kContinueTx; the set rejects any name seen twice.
    for (int i = 0; i <= static_cast<int>(Var::kContinueTx); ++i) {
        const std::string name = evar::Name(static_cast<Var>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    const struct {
        Var var;
        const char* name;
    } kIrregular[] = {
        {Var::kDsmHasUids, "DSMHasUIDs"},
        {Var::kOutPath, "out.path"},
        {Var::kSuppressMessages, "suppress_messages"},
        {Var::kContinueTx, "continue_tx"},
        {Var::kVexoDir, "VEXO_Dir"},
        {Var::kCGenTemplate, "CGenTemplate"},
        {Var::kCGenOutdir, "CGenOutdir"},
        {Var::kTemSearchPath, "TemSearchPath"},
        {Var::kCGenOutdirDefault, "CGenOutdirDefault"},
    };
    for (const auto& c : kIrregular) EXPECT_STREQ(evar::Name(c.var), c.name);
}

// The typed setters write the texts templates compare with; the getters read
// what a settings file or a client wrote, where only "true" is true.
TEST(EngineVars, TypedAccessorsKeepTheStoredTextForms) {
    AVarMgr& vars = theVarMgr();
    evar::SetStripReturns(true);
    EXPECT_STREQ(vars.GetVar("StripReturns"), "true");
    evar::SetStripReturns(false);
    EXPECT_STREQ(vars.GetVar("StripReturns"), "false");
    evar::SetDsmHasUids(true);
    EXPECT_STREQ(vars.GetVar("DSMHasUIDs"), "true");
    evar::SetContinueTx(false);
    EXPECT_STREQ(vars.GetVar("continue_tx"), "false");

    // A flag reads true only when the stored text equals "true" exactly, so other case, other
    // spellings, a trailing blank and an empty value all read as false.
    for (const char* text : {"TRUE", "yes", "1", "true ", ""}) {
        vars.SetVar("ShowGenSummary", text);
        EXPECT_FALSE(evar::ShowGenSummary()) << '"' << text << '"';
    }
    vars.SetVar("ShowGenSummary", "true");
    EXPECT_TRUE(evar::ShowGenSummary());

    // The offset, length and line are stored as decimal texts with the file name beside them, and
    // the getters parse them back.
    evar::SetBadToken(7, 3, 12, "m.dsm");
    EXPECT_STREQ(vars.GetVar("BadTokenOffset"), "7");
    EXPECT_STREQ(vars.GetVar("BadTokenLength"), "3");
    EXPECT_STREQ(vars.GetVar("BadTokenLine"), "12");
    EXPECT_EQ(evar::BadTokenLine(), 12);
    EXPECT_EQ(evar::BadTokenOffset(), 7);
    EXPECT_EQ(evar::BadTokenLength(), 3);
    EXPECT_STREQ(evar::BadFile(), "m.dsm");
    // Zero is stored as "0", and an empty file name reads back as empty.
    evar::SetBadToken(0, 0, 0, "");
    EXPECT_STREQ(vars.GetVar("BadTokenLine"), "0");
    EXPECT_STREQ(evar::BadFile(), "");
}

TEST(EngineVars, NumberedSetvarsAndRemovalByNull) {
    AVarMgr& vars = theVarMgr();
    evar::SetSetvar(1, "first 1");
    evar::SetSetvar(12, "twelfth 12");
    EXPECT_STREQ(vars.GetVar("setvar1"), "first 1");
    EXPECT_STREQ(evar::Setvar(12), "twelfth 12");

    // count is the number of stored variables. It falls by exactly one because out.path, set and
    // removed in between, leaves no trace, while setvar1 is gone.
    const int before = vars.count;
    evar::SetSetvar(1, nullptr);
    evar::SetOutPath("/out/");
    EXPECT_STREQ(vars.GetVar("out.path"), "/out/");
    evar::SetOutPath(nullptr);
    EXPECT_EQ(vars.count, before - 1);
    // A removed variable reads back as an empty text, not null.
    EXPECT_STREQ(evar::Setvar(1), "");
    EXPECT_STREQ(evar::OutPath(), "");
    // Removing setvar12 keeps the shared store clear for later tests.
    evar::SetSetvar(12, nullptr);
}

}  // namespace
