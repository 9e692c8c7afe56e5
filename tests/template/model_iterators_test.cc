#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "tests/template/support/tem_test_support.h"

namespace {

// Pump's parent is Motor and Valve's parent is Pump; Inner is nested in Motor; Motor carries the
// characteristics uid and color.
constexpr const char* kModel = R"(pragma lang(c, cpp);
object Motor
  speed : int;
  label : string;
  pump : ref Pump;
  start(level : int, mode : string) : bool;
  state Idle
    go => Running;
    stop => Idle;
    action: idleAct [note=act];
  end [note=st, only=s];
  state Running end;
  process Feed
    flow water from Tank;
  end;
  literal hdr {{// head}};
  pragma options(fast);
  object Inner
    x : Pump;
  end;
end [uid=m1, color=red];
object Pump parent Motor
  p : int;
end;
object Valve parent Pump end;
T = "unsigned int";
foreign U;
events: go, halt;
i1 : Motor (a = x, b = "y z");
namespace Plant
  object Tank end;
  namespace Sub end;
end;
)";

class ModelIteratorTest : public temtest::GenerationTest {
protected:
    void SetUp() override { LoadModel(kModel, 3, true); }

    DsmObjectModel& Model() { return *theDsmParser().model; }

    std::string Run(const std::string& tem) { return temtest::RunTemplate(dir_, tem); }
};

TEST_F(ModelIteratorTest, DeletedElementsAreSkippedAndNotCounted) {
    const std::string tem =
        ".each_object\n:<obj.name> <obj.l_pos> <obj.is_1st> <obj.is_nth> <obj.is_only>\n.end\n";
    Model().FindClass("Pump")->deleted = 1;
    // With Pump deleted, Valve is at position 1 among the live objects and counts as last.
    EXPECT_EQ(Run(tem), "Motor 0 true false false\nValve 1 false true false\n");
    // First and last are the collection's own: a deleted first element leaves no first.
    Model().FindClass("Motor")->deleted = 1;
    // Valve is now at position 0 but is not first, since the collection's first element, Motor, is
    // deleted.
    EXPECT_EQ(Run(tem), "Valve 0 false true false\n");
}

TEST_F(ModelIteratorTest, FilterKeepsPositionsAndSeparatorRunsBetweenKeptElements) {
    const std::string tem =
        ".each_object (<obj.name=Pump> || <obj.name=Valve>)\n.separator\n:--\n.end\n"
        ":<obj.name> <obj.l_pos> <obj.is_1st>\n.end\n";
    // Kept elements keep their positions from the full walk, 1 and 2. The separator is printed
    // only between two kept elements.
    EXPECT_EQ(Run(tem), "Pump 1 false\n--\nValve 2 false\n");
    // The filter can use the loop symbols.
    EXPECT_EQ(Run(".each_object <obj.is_nth>\n:<obj.name>\n.end\n"), "Valve\n");
}

TEST_F(ModelIteratorTest, ContinuedLinesJoinTheAttributes) {
    // A trailing backslash joins the next output line. The <!a.is_1st> guard prints ", " only
    // before attributes that are not first.
    EXPECT_EQ(Run(".each_object <obj.name=Motor>\n.each_attribute a\n<!a.is_1st>:, "
                  "\\\n:<a.name>\\\n.end\n.end\n"),
              "speed, label, pump");
}

TEST_F(ModelIteratorTest, IteratorsStartFromTheElementsBeingVisited) {
    // No current object: nothing; inside ".each_object": that object's attributes;
    // afterwards the context is as before.
    const std::string tem =
        ".each_attribute\n:never\n.end\n"
        ".each_object <obj.has_attributes>\n:<obj.name>:\\\n.each_attribute\n: "
        "<attr.name>\\\n.end\n:\n.end\n"
        ".each_attribute\n:never\n.end\n";
    // Valve has no attributes of its own, so the filter drops it. The top-level walk does not
    // reach the nested Inner.
    EXPECT_EQ(Run(tem), "Motor: speed label pump\nPump: p\n");
}

TEST_F(ModelIteratorTest, NestedObjectsPublishUnderTheNestingPrefix) {
    const std::string tem =
        ".each_object o <o.name=Motor>\n:<o.name> <o.is_1st>\n.each_object o\n"
        ":<obj.o.name> <obj.o.is_1st> <obj.o.l_pos> <o.name>\n.end\n.end\n"
        ".each_object <obj.name=Motor>\n.each_object\n:<obj.obj.name> "
        "<obj.obj.is_1st>\n.end\n.end\n"
        // The same statement first over nested, then over top-level objects.
        ".module Walk\n.each_object\n:<obj.obj.name|-> <obj.obj.is_1st|-> "
        "<obj.is_nth|->\n.end\n.end\n"
        ".each_object <obj.name=Motor>\n:$$Walk\n.end\n:$$Walk\n";
    // An inner loop under a name publishes its symbols as obj.o.*, while <o.name> still gives the
    // outer Motor. The module Walk, called inside Motor, walks the nested Inner. Called at top
    // level, it walks Motor, Pump and Valve, where obj.obj.* is undefined and prints the "-"
    // fallback.
    EXPECT_EQ(Run(tem),
              "Motor true\nInner true 0 Motor\nInner true\n"
              "Inner true false\n- - false\n- - false\n- - true\n");
}

struct MemberCase {
    const char* name;
    const char* tem;
    const char* expected;
};

class ModelIteratorMembers : public ModelIteratorTest,
                             public ::testing::WithParamInterface<MemberCase> {};

TEST_P(ModelIteratorMembers, WalkWhatTheyShould) {
    EXPECT_EQ(Run(GetParam().tem), GetParam().expected);
}

const MemberCase kMemberCases[] = {
    {"model_objects_ignore_depth",
     ".each_object <obj.name=Motor>\n.each_model_object m\n:<m.name> <m.l_pos>\n.end\n.end\n",
     "Motor 0\nPump 1\nValve 2\n"},
    {"namespaces_nest", ".each_namespace\n:<ns.name>\n.each_namespace\n:  <ns.qname>\n.end\n.end\n",
     "Plant\n  Plant.Sub\n"},
    {"objects_of_the_current_namespace",
     ".each_namespace\n.each_object\n:<obj.qname>\n.end\n.end\n", "Plant.Tank\n"},
    {"parents_set_the_resolved_object",
     ".each_object\n.each_parent p\n:<p.name> of \\\n.each_attribute\n:<attr.name> "
     "\\\n.end\n:\n.end\n.end\n",
     "Motor of speed label pump \nPump of p \n"},
    {"ancestors_children_descendents",
     ".each_object <obj.name=Valve>\n.each_ancestor\n:a <ancestor.name> <ancestor.qname> "
     "<ancestor.color|-> "
     "<ancestor.l_pos>\n.end\n.end\n"
     ".each_object <obj.name=Motor>\n.each_child\n:c <child.name>\n.end\n.each_descendent\n:d "
     "<descendent.name> "
     "<descendent.is_nth>\n.end\n.end\n",
     "a Motor Motor red 0\na Pump Pump - 1\nc Pump\nd Valve false\nd Pump true\n"},
    {"used_objects",
     ".each_object\n.each_used_object u\n:<obj.name> uses <u.name> self=<u.is_self> "
     "parent=<u.is_own_parent> "
     "parents=<u.has_parents> color=<u.color|->\n.end\n.end\n",
     "Motor uses Pump self=false parent=false parents=true color=-\n"
     "Pump uses Motor self=false parent=true parents=false color=red\n"
     "Valve uses Pump self=false parent=true parents=true color=-\n"},
    {"using_attributes", ".get_obj o Pump\n.each_using_attr\n:<attr.qname>\n.end\n.end\n",
     "Motor.pump\nMotor.Inner.x\n"},
    {"functions_and_parameters",
     ".each_function\n:never\n.end\n.each_object "
     "<obj.name=Motor>\n.each_function\n:<ftn.name>(\\\n.each_parameter\n"
     ".separator\n:, \\\n.end\n:<param.name> <param.l_pos>\\\n.end\n:)\n.end\n.end\n",
     "start(level 0, mode 1)\n"},
    {"state_action_shadows_the_state",
     ".each_object <obj.name=Motor>\n.each_state\n:<state.name> <state.note|-> <state.only|-> "
     "<state_action.name|->\n"
     ".each_transition\n:  <tx.is_1st> <tx.l_pos>\n.end\n.end\n.end\n",
     "idleAct act s idleAct\n  true 0\n  false 1\nRunning - - -\n"},
    {"events_outside_and_inside_a_state",
     ".each_event\n:<event.name> <event.obj_consumes|x> <event.state_consumes|x>\n.end\n"
     ".each_object <obj.name=Motor>\n.each_state\n.each_event\n:<state.name>: <event.name> "
     "<event.obj_consumes> "
     "<event.state_consumes>\n.end\n.end\n.end\n",
     "go x x\nhalt x x\nidleAct: go true true\nidleAct: halt false false\nRunning: go true false\n"
     "Running: halt false false\n"},
    {"processes_and_flows",
     ".each_object <obj.name=Motor>\n.each_process\n:<proc.name>\n.each_flow\n:  <flow.name> "
     "<flow.is_only>\n"
     ".end\n.end\n.end\n",
     "Feed\n  water true\n"},
    {"instances_and_assignments",
     ".each_instance\n:<inst.name>\n.each_assignment\n:  <assign.name>=<assign.value> "
     "<assign.is_nth>\n.end\n.end\n",
     "i1\n  a=x false\n  b=y z true\n"},
    {"literals",
     ".each_object <obj.name=Motor>\n.each_literal\n:<literal.name> "
     "<literal.is_only>\n.end\n.end\n",
     "hdr true\n"},
    {"substitutions_use_fixed_names_too",
     ".each_foreign_type f\n:<f.name> <subs.is_1st> <f.is_1st> <subs.l_pos>\n.end\n",
     "T true true 0\nU false false 1\n"},
    {"characteristics_of_the_current_element",
     ".each_characteristic\n:never\n.end\n.each_object <obj.name=Motor>\n.each_characteristic c\n"
     ":<c.name>=<c.value> <c.is_nth>\n.end\n.end\n",
     "uid=m1 false\ncolor=red true\n"},
    {"pragma_values",
     ".each_pragma_value lang\n:<lang.value> <lang.is_1st> <lang.l_pos>\n.end\n"
     ".each_pragma_value nosuch\n:never\n.end\n"
     // An object without the pragma falls back to the model's.
     ".each_object <obj.name=Motor>\n.each_pragma_value options\n:<options.value>\n.end\n"
     ".each_pragma_value lang\n:<lang.value>\\\n.end\n:\n.end\n",
     "c true 0\ncpp false 1\nfast\nccpp\n"},
};

// The lambda names each instance after its case, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(Members, ModelIteratorMembers, ::testing::ValuesIn(kMemberCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The bound transition's own list as $$SYMDUMP shows it, from its first symbol on.
std::string BoundTxList(const std::string& dump, const char* event) {
    // The list runs from the transition's "tx.event = ..." line up to the next "-----" marker. The
    // result is "" when the event is not in the dump, and the rest of the dump when no marker
    // follows.
    const size_t at = dump.find(std::string("tx.event = ") + event);
    if (at == std::string::npos) return "";
    return dump.substr(at, dump.find("-----", at) - at);
}

}  // namespace

TEST_F(ModelIteratorTest, TransitionLoopSymbolsStayInTheTransitionsList) {
    // ".each_transition" defines its loop symbols in the transition's own list; they stay
    // there after the loop, even though the list is freed between uses.
    const std::string walk =
        ".each_object <obj.name=Motor>\n.each_state\n.each_transition\n:<tx.event>\n"
        ".end\n.end\n.end\n";
    // Each transition in the model is bound as tx in turn and the symbols are dumped while it is
    // bound.
    const std::string dump = ".for_each tx in all.state_txs\n:$$SYMDUMP\n.end\n";
    const std::string stopAfterLoop =
        "tx.event = stop  \r\ntx.target_state = Idle  \r\ntx.is_default = false  \r\n"
        "tx.is_only = false  \r\ntx.is_1st = false  \r\ntx.is_nth = true  \r\ntx.l_pos = 1  \r\n";
    // After the walk, the stop transition's list still holds the symbols of its last visit, which
    // was the last of two, at position 1.
    EXPECT_EQ(BoundTxList(Run(walk + dump), "stop"), stopAfterLoop);
    // A walk under another name gets a list of its own and leaves them alone.
    const std::string other =
        ".each_object <obj.name=Motor>\n.each_state\n.each_transition t\n:<t.event> "
        "<tx.l_pos|->\n.end\n.end\n.end\n";
    const std::string out = Run(walk + other + dump);
    // Inside the walk named t, tx.l_pos is undefined and prints "-", so that walk writes into a
    // different list.
    EXPECT_EQ(out.rfind("go\nstop\ngo -\nstop -\n", 0), 0u);
    EXPECT_EQ(BoundTxList(out, "stop"), stopAfterLoop);
    // A value the body set is kept as well.
    const std::string setting =
        ".each_object <obj.name=Motor>\n.each_state\n.each_transition\n:$$SETVAR tx.l_pos 9\n"
        ".end\n.end\n.end\n";
    // The value 9 set by $$SETVAR in the loop body is still in the list after the loop.
    EXPECT_NE(BoundTxList(Run(setting + dump), "stop").find("tx.l_pos = 9  \r\n"),
              std::string::npos);
}

TEST_F(ModelIteratorTest, SymbolDumpListsUnderABoundNameOnlyTheNamesWithItsDot) {
    // A loop named "s" does not claim the action's "state_action." names of its state.
    const std::string dump = Run(".for_each s in all.states 'first(1)\n$$SYMDUMP\n.end\n");
    EXPECT_NE(dump.find("s.name = Idle  \r\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("state_action."), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\r\ns = "), std::string::npos) << dump;
}
