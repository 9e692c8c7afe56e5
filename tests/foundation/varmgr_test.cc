/*
 * Unit tests for AVarMgr, a case-sensitive store of name and text pairs: unknown or null names
 * read as "", null text removes a name, values are copies whose address stays fixed over many
 * inserts, and theVarMgr() gives one shared store.
 */
#include "foundation/varmgr.h"

#include <gtest/gtest.h>

namespace {

TEST(AVarMgr, CountTracksDefinedNames) {
    AVarMgr vars;
    EXPECT_STREQ(vars.GetVar("ModelName"), "");
    EXPECT_STREQ(vars.GetVar(nullptr), "");

    vars.SetVar("ModelName", "");  // empty text defines the name
    // count holds the number of defined names; an empty text defines a name, and null text removes
    // one.
    EXPECT_EQ(vars.count, 1);
    vars.SetVar("ModelName", "a.dsm");
    vars.SetVar("ModelName", "b.dsm");
    EXPECT_EQ(vars.count, 1);
    EXPECT_STREQ(vars.GetVar("ModelName"), "b.dsm");

    vars.SetVar("MODELNAME", "other");  // case matters
    EXPECT_EQ(vars.count, 2);
    EXPECT_STREQ(vars.GetVar("ModelName"), "b.dsm");

    vars.SetVar("ModelName", nullptr);
    EXPECT_EQ(vars.count, 1);
    EXPECT_STREQ(vars.GetVar("ModelName"), "");
    vars.SetVar("NeverSet", nullptr);
    EXPECT_EQ(vars.count, 1);
    vars.SetVar(nullptr, "x");
    EXPECT_EQ(vars.count, 1);
}

TEST(AVarMgr, ValuesAreCopiesAndSurviveOtherInserts) {
    AVarMgr vars;
    char buf[] = "first";
    vars.SetVar("k", buf);
    buf[0] = 'X';
    const char* kept = vars.GetVar("k");
    // 5000 inserts must neither move the kept value nor change it.
    for (int i = 0; i < 5000; ++i) vars.SetVar(std::to_string(i).c_str(), "v");  // forces rehashing
    EXPECT_EQ(kept, vars.GetVar("k"));
    EXPECT_STREQ(kept, "first");
    // Passing the stored value itself as the new value must keep the text.
    vars.SetVar("k", vars.GetVar("k"));  // own value as the new value
    EXPECT_STREQ(vars.GetVar("k"), "first");
}

TEST(AVarMgr, ProcessWideStoreIsOneObject) {
    theVarMgr().SetVar("varmgr_test", "1");
    EXPECT_EQ(&theVarMgr(), &theVarMgr());
    EXPECT_STREQ(theVarMgr().GetVar("varmgr_test"), "1");
}

}  // namespace
