/*
 * Checks how a model takes back hand-written sections from an old output file. CaptureUidSections
 * receives each section's text by uid, plus the uids in file order. It gives each text to every
 * literal, function or state action whose uid characteristic matches and marks them is_captured. A
 * uid it leaves unclaimed becomes an orphan literal, including one whose only claimant has an
 * empty section. The tests also check that scopes already pushed on a symbol table show the new
 * texts, that DiscardOrphanLiterals withdraws only the orphans' entries, and that
 * FreeDiscardedOrphans frees them later. The last test follows the same path through the parser,
 * with namespaces enabled.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace {

std::string Value(const ANamedSymList* list, const char* name) {
    const ANamedSym* s = list->Find(IStr(name));
    return s ? s->GetValue().Text() : "<absent>";
}

// Keeps duplicates and list order. rfind with position 0 succeeds only when the name begins with
// start.
std::vector<std::string> NamesStartingWith(const ANamedSymList* list, const std::string& start) {
    std::vector<std::string> out;
    ANamedSymIterator it(*list);
    for (ANamedSym* s = it.First(); s; s = it.Next())
        if (std::string(s->GetName().Text()).rfind(start, 0) == 0)
            out.push_back(s->GetName().Text());
    return out;
}

// Returns nullptr when the characteristic was never set.
const char* Characteristic(DsmModelObj* e, const char* name) { return e->NamedString(IStr(name)); }

class PreservedSectionsTest : public ::testing::Test {
protected:
    /// The sections of an old output file, in file order.
    void Section(const char* uid, const char* text) {
        // Both structures are needed: sections maps uid to text, and uids gives the order in which
        // orphans are created.
        sections.SetVar(uid, text);
        uids.AppendText(uid);
    }
    static DsmLiteralText* Literal(const char* name, const char* text, const char* uid) {
        auto* l = new DsmLiteralText;
        l->name = IStr(name);
        l->text = text;
        // A null uid leaves the literal with no uid characteristic, so it can never claim a
        // section.
        if (uid) l->PutNamedString(IStr("uid"), uid);
        return l;
    }
    static DsmFunction* Function(DsmModelObj* owner, const char* name, const char* uid) {
        auto* f = new DsmFunction;
        f->name = IStr(name);
        f->owner = owner;
        // A body of "old" makes a capture visible as a changed body.
        f->body = "old";
        f->PutNamedString(IStr("uid"), uid);
        return f;
    }

    // Declared before current_ so it outlives the guard that makes it current.
    DsmObjectModel model;
    AVarMgr sections;
    StrArray uids;

private:
    modeltest::ScopedCurrentModel current_{&model};
};

TEST_F(PreservedSectionsTest, ElementsClaimTheirSections) {
    // A capture with no sections on an empty model changes nothing and leaves no orphan.
    model.CaptureUidSections(sections, uids);  // an old file without sections
    EXPECT_TRUE(model.orphanLiterals.IsEmpty());

    DsmLiteralText* lit = Literal("L", "old", "u1");
    model.literals.Append(lit);
    DsmFunction* f = Function(nullptr, "f", "u2");
    model.functions.Append(f);
    auto* st = new DsmState;
    auto* act = new DsmStateAction;
    act->body = "old";
    act->PutNamedString(IStr("uid"), "u3");
    st->SetAction(act);
    model.states.Append(st);
    // twin shares uid u1 with lit, so both claim the same section.
    DsmLiteralText* twin = Literal("T", "old", "u1");
    model.literals.Append(twin);
    // No section has the uid "nomatch", so stranger keeps its own text and is not marked.
    DsmLiteralText* stranger = Literal("S", "mine", "nomatch");
    model.literals.Append(stranger);

    // In literal text the entities &#123; and &#125; become braces, while a function body keeps
    // them as written.
    Section("u1", "a &#123; b &#125;");
    Section("u2", "x = &#123;;");
    Section("u3", "act");
    model.CaptureUidSections(sections, uids);

    EXPECT_EQ(lit->text, "a { b }");
    EXPECT_EQ(twin->text, "a { b }");  // both holders of u1 receive it, u1 leaves the list once
    EXPECT_EQ(f->body, "x = &#123;;");
    EXPECT_EQ(act->body, "act");
    for (DsmModelObj* e : std::vector<DsmModelObj*>{lit, twin, f, act})
        EXPECT_STREQ(Characteristic(e, "is_captured"), "true");
    EXPECT_EQ(stranger->text, "mine");
    EXPECT_EQ(Characteristic(stranger, "is_captured"), nullptr);
    // Every uid was claimed and removed from uids, so none is left to become an orphan.
    EXPECT_EQ(uids.Count(), 0);
    EXPECT_TRUE(model.orphanLiterals.IsEmpty());
}

TEST_F(PreservedSectionsTest, NestedAndNamespacedObjectsCapture) {
    auto* top = new DsmClass(IStr("Top"));
    model.objects.Append(top);
    auto* inner = new DsmClass(IStr("Inner"));
    top->AddObject(inner);
    DsmFunction* nestedFtn = Function(inner, "g", "n1");
    inner->functions.Append(nestedFtn);
    auto* ns = new DsmNamespace(IStr("a"));
    model.AddNamespace(ns);
    auto* sub = new DsmNamespace(IStr("b"));
    ns->AddNamespace(sub);
    auto* spaced = new DsmClass(IStr("C"));
    sub->AddObject(spaced);
    DsmLiteralText* spacedLit = Literal("L", "old", "n2");
    spacedLit->owner = spaced;
    // The literal is reached only through its object's links, inside a namespace, and is still
    // found by the capture.
    spaced->Links().literals.Append(spacedLit);

    ASymTable table(8);
    table.PushScope(spaced->GetVariables("obj"));  // a ".file" inside an object loop
    Section("n1", "nested body");
    Section("n2", "spaced text");
    model.CaptureUidSections(sections, uids);
    EXPECT_EQ(nestedFtn->body, "nested body");
    EXPECT_EQ(spacedLit->text, "spaced text");
    EXPECT_TRUE(model.orphanLiterals.IsEmpty());
    // The object scope pushed before the capture now shows the literal's new text.
    EXPECT_EQ(Value(table.InnermostScope(), "literal.L"), "spaced text");
    table.PopScope();
}

TEST_F(PreservedSectionsTest, CapturedElementInPushedScopeShowsNewText) {
    DsmFunction* f = Function(nullptr, "f", "u1");
    model.functions.Append(f);
    ASymTable table(8);
    ANamedSymList* scope = f->GetVariables("ftn");
    table.PushScope(scope);
    Section("u1", "new body");
    model.CaptureUidSections(sections, uids);
    // The scope is the list pushed before the capture, updated in place rather than replaced.
    EXPECT_EQ(Value(scope, "ftn.body_text"), "new body");
    EXPECT_EQ(Value(scope, "ftn.is_captured"), "true");
    table.PopScope();
}

TEST_F(PreservedSectionsTest, UnclaimedSectionsBecomeOrphansUntilTheNextFile) {
    // A model literal named like the orphan: only the orphan's own entries may go.
    model.literals.Append(Literal("u2", "model text", nullptr));
    // keeper claims u3, but u3's section is empty, so keeper is not captured and u3 becomes an
    // orphan with empty text.
    DsmLiteralText* keeper = Literal("keeper", "k", "u3");
    model.literals.Append(keeper);
    ASymTable table(8);
    // The model scope is pushed before the capture so the test can see it rebuilt with the
    // orphans.
    ANamedSymList* modelVars = model.GetVariables("");
    table.PushScope(modelVars);

    Section("u2", "t &#123;");
    Section("u3", "");  // an empty section is never captured
    model.CaptureUidSections(sections, uids);

    // Orphans follow file order: u2, then u3.
    ASSERT_EQ(model.orphanLiterals.Count(), 2);
    TIterator<DsmLiteralText> it = model.OrphanLiterals();
    DsmLiteralText* orphan = it.First();
    // An orphan is named after its uid, has no owner, and carries uid then is_orphan as
    // characteristics.
    EXPECT_STREQ(orphan->name.Text(), "u2");
    EXPECT_EQ(orphan->text, "t {");
    EXPECT_EQ(orphan->owner, nullptr);
    ANamedSymIterator chars = orphan->NamedStrings();
    ANamedSym* c1 = chars.First();
    ANamedSym* c2 = chars.Next();
    ASSERT_TRUE(c1 && c2);
    EXPECT_STREQ(c1->GetName().Text(), "uid");
    EXPECT_STREQ(c2->GetName().Text(), "is_orphan");
    EXPECT_EQ(c2->GetValue(), "true");
    EXPECT_EQ(it.Next()->text, "");
    EXPECT_EQ(keeper->text, "k");
    EXPECT_EQ(Characteristic(keeper, "is_captured"), nullptr);

    // The pushed model scope was rebuilt with the orphans behind the model literals.
    EXPECT_EQ(NamesStartingWith(modelVars, "literal."),
              (std::vector<std::string>{"literal.u2", "literal.keeper", "literal.keeper.uid",
                                        "literal.u2", "literal.u2.uid", "literal.u2.is_orphan",
                                        "literal.u3", "literal.u3.uid", "literal.u3.is_orphan"}));

    // Opening the next output file withdraws exactly the orphans' entries; orphans that a loop
    // over all literals may hold stay alive until the run ends.
    EXPECT_TRUE(Contains(DsmLiteralText::All(), orphan));
    // Only the orphans' entries go. The model's own literal named u2 keeps "model text", though it
    // shares the entry name literal.u2.
    model.DiscardOrphanLiterals();
    EXPECT_EQ(NamesStartingWith(modelVars, "literal."),
              (std::vector<std::string>{"literal.u2", "literal.keeper", "literal.keeper.uid"}));
    EXPECT_EQ(Value(modelVars, "literal.u2"), "model text");
    EXPECT_TRUE(model.orphanLiterals.IsEmpty());
    EXPECT_TRUE(Contains(DsmLiteralText::All(), orphan));
    // The orphan is only marked deleted and stays in All() until FreeDiscardedOrphans releases it.
    EXPECT_EQ(orphan->deleted, 1);
    model.FreeDiscardedOrphans();
    EXPECT_FALSE(Contains(DsmLiteralText::All(), orphan));
    table.PopScope();
}

TEST_F(PreservedSectionsTest, RecaptureRetiresEarlierOrphans) {
    const int before = DsmLiteralText::All().Count();
    // Nobody asked for the list of all literals while the first orphan lived: it goes at once.
    Section("u1", "one");
    model.CaptureUidSections(sections, uids);
    // Only uids is cleared. sections still holds u1, but a capture considers only the listed uids,
    // so u1 is not orphaned again.
    uids.Clear();
    Section("u9", "nine");
    model.CaptureUidSections(sections, uids);
    ASSERT_EQ(model.orphanLiterals.Count(), 1);
    DsmLiteralText* seen = TIterator<DsmLiteralText>(model.orphanLiterals).First();
    EXPECT_STREQ(seen->name.Text(), "u9");
    // This All() call is itself a request for all literals, and it keeps u9 alive through the next
    // capture.
    EXPECT_EQ(DsmLiteralText::All().Count(), before + 1);

    // That request may have handed "u9" to a loop: it stays until the run ends.
    uids.Clear();
    Section("u7", "seven");
    model.CaptureUidSections(sections, uids);
    EXPECT_TRUE(Contains(DsmLiteralText::All(), seen));
    EXPECT_EQ(seen->deleted, 1);
    model.FreeDiscardedOrphans();
    EXPECT_FALSE(Contains(DsmLiteralText::All(), seen));
    // seen is freed, and u7 is now the only orphan.
    EXPECT_EQ(DsmLiteralText::All().Count(), before + 1);
}

// Between two old files the model changes: claimants are added, renamed and deleted.
TEST_F(PreservedSectionsTest, ClaimsFollowChangesBetweenFiles) {
    auto* obj = new DsmClass(IStr("O"));
    model.objects.Append(obj);
    DsmFunction* f = Function(obj, "f", "u1");
    obj->functions.Append(f);
    DsmFunction* doomed = Function(obj, "d", "u3");
    obj->functions.Append(doomed);
    Section("u1", "first");
    model.CaptureUidSections(sections, uids);
    EXPECT_EQ(f->body, "first");

    DsmFunction* added = Function(obj, "g", "u2");
    obj->functions.Append(added);
    f->PutNamedString(IStr("uid"), "u4");
    obj->functions.Remove(doomed);
    // doomed is removed from the list before deletion, so the next capture does not reach a
    // deleted function.
    delete doomed;
    uids.Clear();
    for (const char* uid : {"u1", "u2", "u3", "u4"})
        Section(uid, (std::string("text ") + uid).c_str());
    // Claims are matched again on each capture. u1 lost its holder when f changed to u4, and u3's
    // holder was deleted, so both become orphans in file order.
    model.CaptureUidSections(sections, uids);
    EXPECT_EQ(added->body, "text u2");
    EXPECT_EQ(f->body, "text u4");
    std::vector<std::string> orphans;
    TIterator<DsmLiteralText> it = model.OrphanLiterals();
    for (DsmLiteralText* l = it.First(); l; l = it.Next()) orphans.push_back(l->name.Text());
    EXPECT_EQ(orphans, (std::vector<std::string>{"u1", "u3"}));
}

// Through the parser: with namespaces on (the default of the hosts) every dotted object lives
// in a namespace, and its hand-written sections must come back like those of top-level objects.
TEST(PreservedSectionsParsedTest, EveryObjectOfAParsedModelCaptures) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the XXXXXX in place, which is why the template is a writable array.
    char tmpl[] = "/tmp/preserved_sections_XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::path file = dir / "m.dsm";
    std::ofstream(file, std::ios::binary) << "object T\n"
                                             "  t() [uid = t1] {{ old }};\n"
                                             "  object Inner g() [uid = n1] {{ old }}; end;\n"
                                             "end;\n"
                                             "object a.b.C h() [uid = n2] {{ old }}; end;\n";
    DsmObjectModel* saved = theDsmParser().model;
    // With no current model, ParseFile leaves a new one in theDsmParser().model. The test owns
    // that model and deletes it.
    theDsmParser().model = nullptr;
    // With UseNamespaces on, "a.b.C" puts C into namespaces a and a.b instead of making a
    // top-level object.
    theVarMgr().SetVar("UseNamespaces", "true");
    ASSERT_TRUE(theDsmParser().ParseFile(file.c_str(), os::RealFileSystem()).Ok());
    DsmObjectModel* m = theDsmParser().model;
    ASSERT_NE(m, nullptr);

    AVarMgr sections;
    StrArray uids;
    for (const char* uid : {"t1", "n1", "n2"}) {
        sections.SetVar(uid, (std::string("kept ") + uid).c_str());
        uids.AppendText(uid);
    }
    m->CaptureUidSections(sections, uids);
    EXPECT_EQ(m->FindFunction("T.t")->body, "kept t1");
    EXPECT_EQ(m->FindFunction("T.Inner.g")->body, "kept n1");
    // ASSERT stops the test before the next line dereferences a null function.
    ASSERT_NE(m->FindFunction("a.b.C.h"), nullptr);
    EXPECT_EQ(m->FindFunction("a.b.C.h")->body, "kept n2");
    EXPECT_TRUE(m->orphanLiterals.IsEmpty());

    // The parsed model is deleted before the previous model and the UseNamespaces setting are
    // restored, and the temporary directory is removed last.
    delete m;
    theDsmParser().model = saved;
    theVarMgr().SetVar("UseNamespaces", nullptr);
    fs::remove_all(dir);
}

}  // namespace
