/*
 * Tests the behaviour model (states, transitions, actions, processes and flows) through the keys
 * each answers via ExpectAnswers and the collections and owners it hands out via GetCollection and
 * GetObject. Computed answers come first; other keys fall back to characteristics set with
 * PutNamedString, and an unknown key answers null rather than "false". AddTx builds a transition
 * and gives it to a state, which then holds it. The last test checks that each class-wide All()
 * list grows by exactly the objects a scope creates, keeps construction order, and returns to its
 * baseline once the holders are destroyed.
 */
#include "model/dynamics.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/dsm_model.h"
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::ExpectAnswers;

// Heap-allocates the transition and appends it to the state's list, setting the owner back-pointer
// afterwards; nothing here deletes it, and the live-list test shows it is gone once the state
// leaves scope.
DsmStateTx* AddTx(DsmState& s, const char* event, const char* target) {
    auto* tx = new DsmStateTx;
    tx->SetEvent(event);
    tx->SetTargetState(target);
    s.transitions.Append(tx);
    tx->owner = &s;
    return tx;
}

}  // namespace

TEST(Dynamics, StateAnswersTerminalConsumesAndCharacteristicsLast) {
    DsmState s;
    s.SetProperty(IStr("name"), "Idle");
    // The state computes "name" but not "is_local", so the "chr" characteristic shows only under
    // "is_local" while "name" keeps the property value "Idle".
    s.PutNamedString(IStr("is_local"), "chr");
    s.PutNamedString(IStr("name"), "chr");
    ExpectAnswers(s, {{"name", "Idle"},
                      {"has_action", "false"},
                      {"is_terminal", "true"},
                      {"is_state", "true"},
                      {"is_local", "chr"},
                      {"is_tx", nullptr},
                      {"consumes_timeout", "false"}});

    // A "timeout" and an "any" transition make the state non-terminal. "consumes_" plus an event
    // matches the event text exactly, so "Timeout" and an empty event answer "false", while
    // "consume" without the underscore is no known key and answers null.
    AddTx(s, "timeout", "Busy");
    AddTx(s, "any", "Idle");
    ExpectAnswers(s, {{"is_terminal", "false"},
                      {"consumes_timeout", "true"},
                      {"consumes_any", "true"},
                      {"consumes_Timeout", "false"},
                      {"consumes_", "false"},
                      {"consume", nullptr}});
    // The answer is the state's own list, not a copy.
    EXPECT_EQ(s.GetCollection(IStr("transitions")), &s.transitions);

    auto* first = new DsmStateAction;
    s.SetAction(first);
    auto* second = new DsmStateAction;
    s.SetAction(second);  // the first is deleted
    // Only the newest action is answered; SetAction also sets its owner, and "has_action" turns
    // true.
    EXPECT_EQ(s.GetObject(IStr("action"), ""), second);
    EXPECT_EQ(second->owner, &s);
    ExpectAnswers(s, {{"has_action", "true"}});

    // A transition and an action answer no owner although the state holds them.
    TIterator<DsmStateTx> it = s.Transitions();
    EXPECT_EQ(it.First()->GetObject(IStr("owner"), ""), nullptr);
    EXPECT_EQ(second->GetObject(IStr("owner"), ""), nullptr);
    // Unlike its members, the state answers its owner once one is set; any DsmClass serves as
    // holder here.
    DsmClass holder(IStr("C"));
    s.owner = &holder;
    EXPECT_EQ(s.GetObject(IStr("owner"), ""), &holder);
}

TEST(Dynamics, TransitionAndActionProperties) {
    DsmStateTx tx;
    tx.SetProperty(IStr("event"), "any");
    tx.SetProperty(IStr("target_state"), "Done");
    // Only the exact event text "any" makes the transition the default one; after SetEvent("Any")
    // it answers "false".
    ExpectAnswers(tx, {{"event", "any"},
                       {"target_state", "Done"},
                       {"is_default", "true"},
                       {"is_tx", "true"},
                       {"name", nullptr},
                       {"qname", nullptr}});
    tx.SetEvent("Any");
    ExpectAnswers(tx, {{"is_default", "false"}});
    // A transition has no computed name, so "name" answers null until SetProperty stores one.
    tx.SetProperty(IStr("name"), "chr");
    ExpectAnswers(tx, {{"name", "chr"}});

    DsmStateAction a;
    a.SetProperty(IStr("name"), "onEnter");
    a.SetProperty(IStr("body"), "x = 1;");
    ExpectAnswers(a, {{"name", "onEnter"},
                      {"body", "x = 1;"},
                      {"is_action", "true"},
                      {"is_state", nullptr},
                      {"has_body", nullptr}});
    // "body" is answered by the action's own lookup but is absent from its named strings, so it is
    // held apart from the characteristics.
    EXPECT_EQ(a.NamedString(IStr("body")), nullptr);
}

TEST(Dynamics, ProcessAndFlowProperties) {
    DsmProcess p;
    p.SetProperty(IStr("name"), "P");
    ExpectAnswers(
        p, {{"name", "P"}, {"has_flows", "false"}, {"is_process", "true"}, {"is_flow", nullptr}});

    struct Case {
        int32_t direction;
        const char* inflow;
        const char* outflow;
    };
    // Each direction value maps to the two flags; kNoDirection sets neither.
    const Case cases[] = {{DsmProcessFlow::kNoDirection, "false", "false"},
                          {DsmProcessFlow::kInflow, "true", "false"},
                          {DsmProcessFlow::kOutflow, "false", "true"}};
    for (const Case& c : cases) {
        auto* f = new DsmProcessFlow;
        f->SetProperty(IStr("name"), "f");
        f->SetProperty(IStr("src_dest_name"), "Q");
        f->SetDirection(c.direction);
        // The process list takes the flow and frees it later; the owner is set only after the
        // answers are checked, and "owner" then answers the process.
        p.flows.Append(f);
        ExpectAnswers(*f, {{"name", "f"},
                           {"is_inflow", c.inflow},
                           {"is_outflow", c.outflow},
                           {"src_dest_name", "Q"},
                           {"is_flow", "true"},
                           {"is_process", nullptr}});
        f->owner = &p;
        EXPECT_EQ(f->GetObject(IStr("owner"), ""), &p);
    }
    ExpectAnswers(p, {{"has_flows", "true"}});
    EXPECT_EQ(p.GetCollection(IStr("flows")), &p.flows);
    // A process holds no "transitions" collection, so that key answers null.
    EXPECT_EQ(p.GetCollection(IStr("transitions")), nullptr);
}

TEST(Dynamics, LiveListsFollowConstructionAndDestruction) {
    // The All() lists are class-wide and may already hold objects, so these counts are baselines
    // and only differences are checked.
    const int states = DsmState::All().Count();
    const int txs = DsmStateTx::All().Count();
    const int actions = DsmStateAction::All().Count();
    const int processes = DsmProcess::All().Count();
    const int flows = DsmProcessFlow::All().Count();
    {
        DsmState s;
        AddTx(s, "a", "b");
        AddTx(s, "c", "d");
        s.SetAction(new DsmStateAction);
        DsmProcess p;
        p.flows.Append(new DsmProcessFlow);
        EXPECT_EQ(DsmState::All().Count(), states + 1);
        EXPECT_EQ(DsmStateTx::All().Count(), txs + 2);
        EXPECT_EQ(DsmStateAction::All().Count(), actions + 1);
        EXPECT_EQ(DsmProcess::All().Count(), processes + 1);
        EXPECT_EQ(DsmProcessFlow::All().Count(), flows + 1);
        TIterator<DsmStateTx> mine = s.Transitions();
        DsmStateTx* firstOfMine = mine.First();
        // Scans every transition for either of this state's; the first one met must be the state's
        // first.
        TIterator<DsmStateTx> all(DsmStateTx::All());
        DsmStateTx* seen = nullptr;
        for (DsmStateTx* t = all.First(); t; t = all.Next())
            if (t->event.Str().EqualsText("a") || t->event.Str().EqualsText("c")) {
                seen = t;
                break;
            }
        EXPECT_EQ(seen, firstOfMine);  // construction order
    }
    // Back at the baselines: the heap-made transitions, action and flow were destroyed with the
    // state and process holding them.
    EXPECT_EQ(DsmState::All().Count(), states);
    EXPECT_EQ(DsmStateTx::All().Count(), txs);
    EXPECT_EQ(DsmStateAction::All().Count(), actions);
    EXPECT_EQ(DsmProcess::All().Count(), processes);
    EXPECT_EQ(DsmProcessFlow::All().Count(), flows);
}
