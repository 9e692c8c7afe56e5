/*
 * Tests the template statements that look up named elements, follow references, walk reference
 * closures and loop with .for_each over collections and integer ranges. LookupTest loads a model
 * of three objects, one nested object and two namespaces through the shared GenerationTest
 * fixture. Run sets setvar1 first, so a template can use a symbol such as <cls> inside a name.
 * Each test compares the whole generated text; a line reading "never" must not appear in it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/istr.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/property_keys.h"
#include "template/generation.h"
#include "template/iterators.h"
#include "template/output_file.h"
#include "tests/template/support/tem_test_support.h"

namespace {

// level's type is the string "Pump.p", which .refd_attr resolves. Valve.via carries a ptr
// characteristic naming Motor, which the reference closure follows.
constexpr const char* kModel = R"(object Motor
  speed : int;
  pump : ptr Pump;
  level : "Pump.p";
  run(n : int) : bool;
  state Idle go => Idle; stop => Idle; end;
  object Inner end;
end;
object Pump
  p : int;
  next : ptr Valve;
  back : ptr Motor;
end;
object Valve
  via : int [ptr=Motor];
end;
namespace Plant
  namespace Sub end;
end;
)";

class LookupTest : public temtest::GenerationTest {
protected:
    void SetUp() override { LoadModel(kModel, 3, true); }

    DsmObjectModel& Model() { return *theDsmParser().model; }

    std::string Run(const std::string& tem, const char* setvar = nullptr) {
        // A null value clears setvar1, so no symbol from an earlier Run remains.
        theVarMgr().SetVar("setvar1", setvar);
        return temtest::RunTemplate(dir_, tem);
    }
};

TEST_F(LookupTest, NamedLookupsBindAndPublishTheElement) {
    const std::string tem =
        ".get_obj o Motor.Inner\n:<o.name> <o.qname> "
        "<o.is_object>\n.each_attribute\n:never\n.end\n.end\n"
        ":after <o.name>\n"
        ".get_attr a <cls>.speed\n:<a.kind> <a.qname>\n.end\n"
        ".get_ftn f Motor.run\n:<f.name>\n.each_parameter\n:  <param.name>\n.end\n.end\n"
        ".get_namespace n Plant.Sub\n:<n.qname>\n.end\n"
        ".get_obj o Nobody\n:never\n.end\n";
    // The nested Inner is found by its dotted name and has no attributes. The binding o ends at
    // its .end, so "<o.name>" afterwards is printed as written. The lookup of Nobody prints
    // nothing.
    EXPECT_EQ(Run(tem, "cls Motor"),
              "Inner Motor.Inner true\nafter <o.name>\nint Motor.speed\nrun\n  n\nPlant.Sub\n");
}

TEST_F(LookupTest, DeletedElementsAreNotFoundAndFiltersApply) {
    // A deleted object is not found, and a filter that rejects the found object also skips the
    // body.
    Model().FindClass("Pump")->deleted = 1;
    EXPECT_EQ(Run(".get_obj o Pump\n:never\n.end\n.get_obj o Valve <o.name=Motor>\n:never\n.end\n"),
              "");
}

TEST_F(LookupTest, AnInnerLookupOfTheSameNameGivesTheOuterBindingBack) {
    const std::string tem =
        ".for_each o in model.objects'first\n.get_obj o Pump\n:<o.name>\n.end\n:<o.name>\n.end\n";
    // The inner lookup shadows o only until its .end; afterwards o is Motor again.
    EXPECT_EQ(Run(tem), "Pump\nMotor\n");
}

TEST_F(LookupTest, ReferencedObjectAndAttribute) {
    const std::string tem =
        ".get_obj c Motor\n.each_attribute\n.refd_obj t\n:<attr.name> -> "
        "<t.name>\\\n.each_attribute\n: <attr.name>\\\n"
        ".end\n:\n.end\n.refd_attr r\n:<attr.name> => <r.qname>\n.end\n.end\n.end\n";
    // Only pump points to an object and only level names an attribute, so each body runs once.
    EXPECT_EQ(Run(tem), "pump -> Pump p next back\nlevel => Pump.p\n");
}

TEST_F(LookupTest, ReferenceClosureFollowsTypesAndCharacteristics) {
    const std::string tem =
        ".each_in_ref_closure\n:never\n.end\n"
        ".get_obj c Motor\n.each_in_ref_closure r ptr\n:<r.name> <r.is_object>\n.end\n.end\n"
        ".for_each s in model.objects'last\n.each_in_ref_closure r ptr s\n:from valve: "
        "<r.name>\n.end\n.end\n"
        ":<r.name>\n";
    // Without a current object nothing is walked. From Motor the ptr closure reaches Pump, then
    // Valve via next, then Motor via back. From Valve, the [ptr=Motor] characteristic leads to
    // Motor first. r is unbound after the loop, so "<r.name>" prints as written.
    EXPECT_EQ(Run(tem),
              "Pump true\nValve true\nMotor true\nfrom valve: Motor\nfrom valve: Pump\nfrom valve: "
              "Valve\n"
              "<r.name>\n");
}

TEST_F(LookupTest, ForEachWalksACollectionWithFilterAndLoopSymbols) {
    const std::string tem =
        ".for_each c in model.objects where <c.name=~?*p>\n:<c.l_pos> <c.name>\n.end\n"
        ".for_each c in model.objects'last(2)\n.separator\n:--\n.end\n:<c.l_pos> <c.name> "
        "<c.is_1st> <c.is_nth>\n"
        ".end\n"
        ".for_each c in <src>.objects\n:<c.name>\n.end\n";
    // The filtered Pump keeps its position 1 in the full collection. Under 'last(2) positions and
    // the first and last flags count within the chosen slice. <src> comes from setvar1.
    EXPECT_EQ(Run(tem, "src model"),
              "1 Pump\n0 Pump true false\n--\n1 Valve false true\nMotor\nPump\nValve\n");
}

TEST_F(LookupTest, ForEachSkipsDeletedElementsAndUnknownSources) {
    Model().FindClass("Motor")->deleted = 1;
    const std::string tem =
        ".for_each c in model.objects\n:<c.l_pos> <c.name> <c.is_1st>\n.end\n"
        ".for_each c in model.nosuch\n:never\n.end\n.for_each c in nobody.objects\n:never\n.end\n"
        ".for_each c in all.nosuch\n:never\n.end\n";
    // With Motor deleted, positions count only the live elements, yet Pump is not first, since the
    // collection's first element is the deleted one. Unknown collections and unknown sources
    // produce no output.
    EXPECT_EQ(Run(tem), "0 Pump false\n1 Valve false\n");
}

TEST_F(LookupTest, SelectorsPickFirstOrLast) {
    struct Case {
        const char* selector;
        const char* expected;
    };
    // A count larger than the collection gives all of it. An unknown selector and a count of 0
    // give nothing. Empty parentheses act like none. The selector may itself be a substitution.
    const Case cases[] = {
        {"first(2)", "Motor Pump "},
        {"last(2)", "Pump Valve "},
        {"first(9)", "Motor Pump Valve "},
        {"first", "Motor "},
        {"last", "Valve "},
        {"third", ""},
        {"first(0)", ""},
        {"last()", "Valve "},
        {"<which>(1)", "Valve "},
    };
    for (const Case& c : cases) {
        const std::string tem =
            std::string(".for_each c in model.objects'") + c.selector + "\n:<c.name> \\\n.end\n";
        EXPECT_EQ(Run(tem, "which last"), c.expected) << c.selector;
    }
    // A source of one element ignores the selector.
    EXPECT_EQ(Run(".get_obj m Motor\n.for_each s in m.states'third\n:<s.name>\n.end\n.end\n"),
              "Idle\n");
}

TEST_F(LookupTest, AllCollectionsListEveryLiveElementOfAClass) {
    VexoGenerationContext context;
    struct Case {
        const char* key;
        int count;
    };
    // The counts span the whole model: 4 objects (Motor, Inner, Pump, Valve) and 7 attributes
    // (speed, pump, level, p, next, back, via).
    const Case cases[] = {{"objects", 4},      {"classes", 4},      {"attributes", 7},
                          {"functions", 1},    {"params", 1},       {"rtypes", 1},
                          {"states", 1},       {"state_txs", 2},    {"namespaces", 2},
                          {"events", 0},       {"instances", 0},    {"literals", 0},
                          {"flows", 0},        {"processes", 0},    {"pragmas", 0},
                          {"foreign_defs", 0}, {"state_actions", 0}};
    for (const Case& c : cases) {
        APtrList* list = FindForEachCollection(context, IStr("all"), IStr(c.key));
        ASSERT_NE(list, nullptr) << c.key;
        EXPECT_EQ(list->Count(), c.count) << c.key;
    }
    // Collection names are matched by case, so "Objects" finds nothing.
    EXPECT_EQ(FindForEachCollection(context, IStr("all"), IStr("Objects")), nullptr);
    EXPECT_EQ(Run(".for_each t in all.state_txs\n:<t.event>\\\n.end\n"), "gostop");
}

TEST_F(LookupTest, RangesCountInclusively) {
    const std::string tem =
        ".for_each i in 1 to <n>\n.separator\n:,\\\n.end\n:<i>\\\n.end\n:\n"
        ".for_each i in 3 to 1\n:never\n.end\n"
        ".for_each i in 2147483646 to 2147483647\n:<i>\n.end\n"
        ".for_each i in  -2 to x\n:<i>\n.end\n"
        ".for_each i in 1 to 5 where <i=4>\n:four\n.end\n:<i>\n";
    // Ranges include both ends. A descending range gives nothing. The range ending at 2147483647
    // stops without wrapping. A non-numeric end acts as 0, so -2 to x gives -2, -1, 0. After its
    // loop i is unbound.
    EXPECT_EQ(Run(tem, "n 3"), "1,2,3\n2147483646\n2147483647\n-2\n-1\n0\nfour\n<i>\n");
}

}  // namespace
