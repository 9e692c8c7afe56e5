// Engines side by side: each owns its variables, its model and its output,
// and the accessors reach the current one.

#include <gtest/gtest.h>

#include <string>

#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "template/engine_state.h"
#include "tests/template/support/tem_test_support.h"

namespace {

constexpr const char* kEachObject = ".each_object\n:<obj.name> <obj.l_pos>\n.end\n";

// Readies `dir` for a run and parses a model of the one object `name` into
// the current engine.
void LoadObject(const temtest::TempDir& dir, const std::string& name) {
    temtest::PrepareGeneration(dir, 0);
    const std::string text = "object " + name + " end;\n";
    ASSERT_EQ(temtest::ParseModelText(dir, text.c_str()), 1);
}

TEST(EngineTest, TwoEnginesShareNoState) {
    temtest::ResetGeneration();
    temtest::TempDir mine, theirs;
    theVarMgr().SetVar("onlyHere", "a");
    LoadObject(mine, "Motor");
    DsmObjectModel* const model = CurrentDsmModel();
    {
        VexoEngine other;
        {
            const CurrentEngineScope use(other);
            EXPECT_EQ(&theVarMgr(), &other.foundation.vars);
            EXPECT_STREQ(theVarMgr().GetVar("onlyHere"), "");
            EXPECT_EQ(CurrentDsmModel(), nullptr);
            theVarMgr().SetVar("onlyThere", "b");
            LoadObject(theirs, "Pump");
            EXPECT_EQ(temtest::RunTemplate(theirs, kEachObject), "Pump 0\n");
        }
        EXPECT_EQ(&CurrentEngine(), &theEngine());
        EXPECT_STREQ(theVarMgr().GetVar("onlyThere"), "");
        EXPECT_EQ(temtest::RunTemplate(mine, kEachObject), "Motor 0\n");

        // A reset of one engine leaves the other as it was, current or not.
        other.Reset();
        EXPECT_STREQ(theVarMgr().GetVar("onlyHere"), "a");
        EXPECT_EQ(CurrentDsmModel(), model);
        EXPECT_STREQ(other.foundation.vars.GetVar("onlyThere"), "");
        {
            const CurrentEngineScope use(other);
            LoadObject(theirs, "Valve");
        }
        theEngine().Reset();
        EXPECT_EQ(CurrentDsmModel(), nullptr);
        ASSERT_NE(other.model.parser.model, nullptr);
        EXPECT_NE(other.model.parser.model->FindClass("Valve"), nullptr);
        // Freed while current: the default engine takes over again.
        other.MakeCurrent();
    }
    EXPECT_EQ(&CurrentEngine(), &theEngine());
    LoadObject(mine, "Tank");
    EXPECT_EQ(temtest::RunTemplate(mine, kEachObject), "Tank 0\n");
    temtest::ResetGeneration();
}

TEST(EngineTest, EachEngineListsOnlyItsOwnElements) {
    constexpr const char* kEveryObject =
        ".for_each c in all.objects\n:<c.name>\n.for_each a in all.attributes\n: "
        "<a.name>\n.end\n.end\n";
    temtest::ResetGeneration();
    temtest::TempDir mine, theirs;
    LoadObject(mine, "Motor");
    {
        VexoEngine other;
        {
            const CurrentEngineScope use(other);
            temtest::PrepareGeneration(theirs, 0);
            ASSERT_EQ(temtest::ParseModelText(theirs, "object Pump x : int; end;\n"), 1);
            EXPECT_EQ(temtest::RunTemplate(theirs, kEveryObject), "Pump\n x\n");
        }
        EXPECT_EQ(temtest::RunTemplate(mine, kEveryObject), "Motor\n");
        // A new model in one engine drops its old elements from its own lists only.
        LoadObject(mine, "Tank");
        EXPECT_EQ(temtest::RunTemplate(mine, kEveryObject), "Tank\n");
        const CurrentEngineScope use(other);
        EXPECT_EQ(temtest::RunTemplate(theirs, kEveryObject), "Pump\n x\n");
    }
    // The other engine's elements went with it.
    EXPECT_EQ(temtest::RunTemplate(mine, kEveryObject), "Tank\n");
    temtest::ResetGeneration();
}

}  // namespace
