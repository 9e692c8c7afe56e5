/*
 * Checks the relation queries on classes: ancestor and descendant walks with their cache,
 * direct-parent checks, user roles, reference closure, event consumption and kind resolution. Obj
 * creates a class and registers it, so later SetKind and named-string lookups resolve it by name.
 * Inherit wires both sides of a parent link, the child's parent entry and the parent's children
 * list, because ancestor walks read the former and descendant walks the latter. NamesOf turns a
 * walk's result into names in walk order, so each comparison checks order as well as membership.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "tests/model/support/model_test_support.h"

namespace {

std::vector<std::string> NamesOf(TIterator<DsmClass> it) {
    std::vector<std::string> out;
    // Reads First, then Next until null; the names keep the iterator's order.
    for (DsmClass* c = it.First(); c; c = it.Next()) out.push_back(c->name.Text());
    return out;
}

std::vector<std::string> NamesOf(const TPtrList<DsmClass>& list) {
    return NamesOf(TIterator<DsmClass>(list));
}

using Names = std::vector<std::string>;

class RelationsTest : public ::testing::Test {
protected:
    DsmClass* Obj(const char* name) {
        auto* c = new DsmClass(IStr(name));
        model.objects.Append(c);
        model.RegisterClass(c);
        return c;
    }
    /// child names parent, resolved as the reference pass does.
    static void Inherit(DsmClass* child, DsmClass* parent) {
        // The link keeps the parent's name and its resolved pointer; HasParent reads the name and
        // the walks follow the pointer.
        auto* link = new DsmClassParent(parent->name);
        link->owner = child;
        link->parentClass = parent;
        child->parents.Append(link);
        parent->Links().children.Append(child);
    }
    // refdClass is set directly with no resolution, so the reference closure follows it as given.
    static DsmClassAttr* Attr(DsmClass* owner, const char* name, const char* type, DsmClass* refd) {
        auto* a = new DsmClassAttr;
        a->name = IStr(name);
        a->type = type;
        a->refdClass = refd;
        owner->AddAttribute(a);
        return a;
    }

    DsmObjectModel model;

private:
    modeltest::ScopedCurrentModel current_{&model};
};

TEST_F(RelationsTest, AncestorsAndDescendentsOnChainsDiamondsAndCycles) {
    // A has parents B and D, B has parent C: farthest first along each line.
    DsmClass *a = Obj("A"), *b = Obj("B"), *c = Obj("C"), *d = Obj("D");
    Inherit(a, b);
    Inherit(a, d);
    Inherit(b, c);
    // Farthest first along each parent line: C comes before B, then D, whose line has no further
    // parent here.
    EXPECT_EQ(NamesOf(a->Ancestors()), (Names{"C", "B", "D"}));
    // Likewise deepest first downward: A, the child of B, comes before B.
    EXPECT_EQ(NamesOf(c->Descendents()), (Names{"A", "B"}));
    // Cached: a later link does not change the answer.
    Inherit(d, c);
    // The first answer is cached, so a link added afterwards, D to C, leaves it unchanged.
    EXPECT_EQ(NamesOf(a->Ancestors()), (Names{"C", "B", "D"}));

    // Diamond from a fresh object: C once, before B and D.
    DsmClass* e = Obj("E");
    Inherit(e, b);
    Inherit(e, d);
    // E's walk runs after the D to C link exists, so C is reached through both B and D yet listed
    // once, ahead of both.
    EXPECT_EQ(NamesOf(e->Ancestors()), (Names{"C", "B", "D"}));

    // A cycle brings the object itself back; an unresolved link adds nothing.
    DsmClass *x = Obj("X"), *y = Obj("Y");
    Inherit(x, y);
    Inherit(y, x);
    auto* loose = new DsmClassParent(IStr("Nowhere"));
    x->parents.Append(loose);
    // With X and Y each other's parent, X appears among its own ancestors; the link with no
    // resolved parent adds no entry.
    EXPECT_EQ(NamesOf(x->Ancestors()), (Names{"X", "Y"}));
    EXPECT_EQ(NamesOf(x->Descendents()), (Names{"X", "Y"}));

    // The static walks share the visited list of the caller.
    TPtrList<DsmClass> result, visited;
    visited.Append(c);
    // visited was seeded with C, so the walk skips C; the result ends with a itself, and visited
    // grows to four: C, B, D and A.
    DsmClass::CollectAncestors(a, result, visited);
    EXPECT_EQ(NamesOf(result), (Names{"B", "D", "A"}));
    EXPECT_EQ(visited.Count(), 4);
}

TEST_F(RelationsTest, LongChainsDoNotExhaustTheStack) {
    const int n = 100000;
    std::vector<DsmClass*> chain;
    chain.reserve(n);
    for (int i = 0; i < n; ++i) {
        chain.push_back(new DsmClass(IStr(("c" + std::to_string(i)).c_str())));
        model.objects.Append(chain.back());
        if (i) Inherit(chain[i], chain[i - 1]);
    }
    // The chain is 100000 links deep, so a walk that recursed once per link would need as many
    // stack frames.
    TIterator<DsmClass> up = chain.back()->Ancestors();
    EXPECT_EQ(up.First(), chain[0]);
    // The cache holds every ancestor, n - 1 of them, without the object itself.
    EXPECT_EQ(chain.back()->Links().ancestorsCache.Count(), n - 1);
    EXPECT_EQ(chain[0]->Descendents().First(), chain.back());
}

TEST_F(RelationsTest, HasParentComparesNames) {
    DsmClass *a = Obj("A"), *b = Obj("B"), *z = Obj("Z");
    Inherit(a, b);
    // This link is never resolved; HasParent still matches it against z by its written name Z.
    a->parents.Append(new DsmClassParent(IStr("Z")));  // unresolved: its written name counts
    EXPECT_TRUE(a->HasParent(b));
    EXPECT_TRUE(a->HasParent(z));
    EXPECT_FALSE(b->HasParent(a));
    DsmClass* c = Obj("C");
    Inherit(b, c);
    EXPECT_FALSE(a->HasParent(c));  // only direct parents
}

TEST_F(RelationsTest, UsersAndRoles) {
    DsmClass *used = Obj("U"), *o = Obj("O"), *p = Obj("P");
    used->AddUser(o, "x", "ftn_param");
    used->AddUser(p, "y", "parent");
    used->AddUser(o, "z", "ftn_param");
    used->AddUser(o, "w", "parent");
    // Four calls bring only two distinct roles, kept in order of first use.
    EXPECT_EQ(used->Links().useRoles.Count(), 2);
    EXPECT_EQ(used->Links().useRoles.GetAt(0), "ftn_param");
    EXPECT_EQ(used->Links().useRoles.GetAt(1), "parent");
    // O was added three times but is listed once, after P.
    EXPECT_EQ(NamesOf(used->Links().usedByObjects), (Names{"P", "O"}));

    // One word after the colon: kind B, type "simple", so the role is "simple".
    DsmClass* user = Obj("User");
    auto* one = new DsmClassAttr;
    one->name = IStr("one");
    one->type = "simple";
    user->AddAttribute(one);
    // SetKind on an attribute of User records a use of U with the attribute's type as the role,
    // giving roles 2 and 3.
    one->SetKind("U");
    auto* two = new DsmClassAttr;
    two->name = IStr("two");
    two->type = "list";
    user->AddAttribute(two);
    two->SetKind("U");
    EXPECT_EQ(used->Links().useRoles.GetAt(2), "simple");
    EXPECT_EQ(used->Links().useRoles.GetAt(3), "list");
}

TEST_F(RelationsTest, ReferenceClosure) {
    DsmClass *a = Obj("A"), *b = Obj("B"), *c = Obj("C"), *d = Obj("D");
    Attr(a, "toB", "ref", b);
    Attr(a, "loose", "ref", nullptr);  // type matches, kind unresolved: nothing
    Attr(a, "other", "list", d);       // another reference name: not followed
    // No resolved class here: the named string ref names C, which the closure resolves by name;
    // the next one names no object and adds nothing.
    Attr(b, "toC", "simple", nullptr)->PutNamedString(IStr("ref"), "C");
    Attr(b, "gone", "simple", nullptr)->PutNamedString(IStr("ref"), "NoSuchObject");
    TPtrList<DsmClass> result;
    a->CollectRefClosure(result, "ref");
    // Followed: toB through its pointer and toC through its named string; skipped: the unresolved
    // ref, the list attribute and the unknown name.
    EXPECT_EQ(NamesOf(result), (Names{"B", "C"}));

    // Depth first in discovery order; a cycle brings the start back once.
    Attr(c, "back", "ref", a);
    Attr(a, "toD", "ref", d);
    TPtrList<DsmClass> again;
    a->CollectRefClosure(again, "ref");
    // Depth first: B, then C from B, then A from C's back link, then D from A's later attribute; A
    // is listed once despite the cycle.
    EXPECT_EQ(NamesOf(again), (Names{"B", "C", "A", "D"}));
}

TEST_F(RelationsTest, ConsumesEvent) {
    DsmClass* o = Obj("O");
    EXPECT_FALSE(o->ConsumesEvent("any"));
    auto* s = new DsmState;
    auto* tx = new DsmStateTx;
    tx->SetEvent("timeout");
    s->transitions.Append(tx);
    o->states.Append(s);
    // True when some transition of some state carries exactly this event; the match is case
    // sensitive, so Timeout does not count.
    EXPECT_TRUE(o->ConsumesEvent("timeout"));
    EXPECT_FALSE(o->ConsumesEvent("any"));
    EXPECT_FALSE(o->ConsumesEvent("Timeout"));
}

TEST_F(RelationsTest, SetKindResolvesAndKeepsAnEarlierResolution) {
    DsmClass* k = Obj("K");
    k->PutNamedString(IStr("lang"), "c");
    auto* f = new DsmFunction;
    auto* prm = new DsmFunctionParam;
    prm->name = IStr("p");
    prm->owner = f;
    f->params.Append(prm);
    model.functions.Append(f);

    prm->SetKind("K");
    // K is registered, so the kind resolves to it and the parameter is marked local; it answers
    // K's lang string.
    EXPECT_EQ(prm->refdClass, k);
    EXPECT_EQ(prm->isLocal, 1);
    EXPECT_STREQ(prm->NamedString(IStr("lang")), "c");
    prm->SetKind("K");
    // A second SetKind with the same kind does not add k as a referrer twice.
    EXPECT_EQ(k->Referrers().Count(), 1);

    prm->SetKind("NotAnObject");
    EXPECT_STREQ(prm->kind.Text(), "NotAnObject");
    // An unknown kind changes the kind text but keeps the earlier resolution and its is_local
    // variable.
    EXPECT_EQ(prm->refdClass, k);
    EXPECT_EQ(prm->GetVariables("param")->Find(IStr("param.is_local"))->GetValue(), "true");
}

}  // namespace
