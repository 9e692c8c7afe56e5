/*
 * Tests the model's semantic checks and reference pass on DSM text. The fixture writes the text to
 * a file, parses it with the shared parser, drops messages captured so far, and runs
 * CheckSemantics, which answers 1 for a valid model and 0 otherwise. Each failed check arrives as
 * a titled error whose body lists names with their places in the file, each entry ended by CRLF.
 * Resolve also requires a valid model and runs ResolveReferences. Tests then inspect resolved
 * kinds, referrers, use links, owner characteristics and the model's inheritance and behaviour
 * flags.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

// Only level-1 messages are kept; a null text is kept as an empty entry so the count stays right.
struct Captured : MsgHandler {
    std::vector<std::string> errors;  // plain errors, and titled ones as "title|text"
    void Message(int level, const char* text) override {
        if (level == 1) errors.push_back(text ? text : "");
    }
    void TitledError(const char* title, const char* text) override {
        errors.push_back(std::string(title) + "|" + text);
    }
};

// Each title ends with the "|" that TitledError inserts, so an expectation is just title plus
// body.
constexpr const char* kDupTitle =
    "Names of objects and attributes must be unique.  These names are used more than once in "
    "the object model.|";
constexpr const char* kParentTitle =
    "Objects cited as parents of other objects must be part of the set of objects in the "
    "model.  These objects are used as parents, but are not in the model.|";
constexpr const char* kPragmaTitle =
    "Pragmas can only be set once.  These pragmas have been set more than once.|";
constexpr const char* kForeignTitle =
    "Foreign type definitions can only be set once.  The listed types have been set more than "
    "once.|";

class ModelChecksTest : public modeltest::ParserFixture<Captured> {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        // Clears UseNamespaces so each test starts without a value for it left by an earlier one.
        modeltest::ClearVars({"UseNamespaces"});
    }
    /// Parses the text and runs the checks; answers the checks' result.
    int Check(const std::string& text) {
        // path_ is kept so At can name the file in expected places.
        path_ = WriteText("m.dsm", text);
        EXPECT_TRUE(theDsmParser().ParseFile(path_.c_str(), os::RealFileSystem()).Ok()) << text;
        // Clearing after parsing leaves only messages from the checks; -1 below means the parser
        // produced no model.
        sink_.errors.clear();
        return M() ? M()->CheckSemantics() : -1;
    }
    /// Parses, checks and resolves a model that must be valid.
    void Resolve(const std::string& text) {
        ASSERT_EQ(Check(text), 1) << (sink_.errors.empty() ? "" : sink_.errors[0]);
        M()->ResolveReferences();
        // After a valid model resolves, bulkUpdate is back at 0.
        EXPECT_EQ(M()->bulkUpdate, 0);
    }
    DsmClass* C(const char* name) { return M()->FindClass(name); }
    template <class T>
    static std::vector<T*> All(const TPtrList<T>& list) {
        std::vector<T*> out;
        TIterator<T> it(list);
        for (T* p = it.First(); p; p = it.Next()) out.push_back(p);
        return out;
    }
    template <class T>
    static T* First(const TPtrList<T>& list) {
        return TIterator<T>(list).First();
    }
    static const char* Char(DsmModelObj* e, const char* name) { return e->NamedString(IStr(name)); }
    /// " (F line N, F line M)": the places a message names in the checked file.
    std::string At(std::initializer_list<int> lines) const {
        std::string text;
        for (int line : lines)
            text += (text.empty() ? " (line " : ", line ") + std::to_string(line) + " of file '" +
                    path_ + "'";
        return text + ")";
    }
    std::string path_;
};

TEST_F(ModelChecksTest, ValidModelPasses) {
    EXPECT_EQ(
        Check("object A end;\nobject B parent A end;\npragma options(x);\npragma options(y);\n"),
        1);
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(M()->valid, 1);
}

TEST_F(ModelChecksTest, DuplicateNames) {
    // The blank lines count, so the two A objects sit at places 3 and 9 of the file, and the model
    // is marked invalid.
    EXPECT_EQ(Check("\n\nobject A end;\n\n\n\n\n\nobject A end;\n"), 0);
    EXPECT_EQ(sink_.errors,
              (std::vector<std::string>{std::string(kDupTitle) + "A" + At({3, 9}) + "\r\n"}));
    EXPECT_EQ(M()->valid, 0);

    // Every duplicated name is listed, also one contained in another.
    EXPECT_EQ(Check("object AB end;\nobject AB end;\nobject A end;\nobject A end;\nobject A end;\n"
                    "object X a : int; b : int; a : int; end;\n"),
              0);
    // Names are listed in order of first use. A is not mistaken for AB, and the two X.a attributes
    // share one line of the text, which is named once.
    EXPECT_EQ(sink_.errors,
              (std::vector<std::string>{std::string(kDupTitle) + "AB" + At({1, 2}) + "\r\nA" +
                                        At({3, 4, 5}) + "\r\nX.a" + At({6}) + "\r\n"}));

    // Names are compared as texts: an object named with a dot meets an attribute's name.
    EXPECT_EQ(Check("object \"X.a\" end;\nobject X a : int; end;\nobject Y \"b.c\" : int; end;\n"
                    "object \"Y.b\" c : int; end;\n"),
              0);
    // The quoted object "X.a" and attribute a of X give the same text X.a, and likewise Y.b.c, so
    // both count as duplicates.
    EXPECT_EQ(sink_.errors, (std::vector<std::string>{std::string(kDupTitle) + "X.a" + At({1, 2}) +
                                                      "\r\nY.b.c" + At({3, 4}) + "\r\n"}));

    // Among many distinct names, only the repeated ones are listed.
    std::string many;
    // Attributes are qualified by their object, so O1.a1 and O8.a1 differ; only the repeated
    // object O17 (places 18 and 2001) and Z's two b attributes are reported.
    for (int i = 0; i < 2000; ++i)
        many += "object O" + std::to_string(i) + " a" + std::to_string(i % 7) +
                " : int; b : int; end;\n";
    many += "object O17 end;\nobject Z b : int; b : int; end;\n";
    EXPECT_EQ(Check(many), 0);
    EXPECT_EQ(sink_.errors,
              (std::vector<std::string>{std::string(kDupTitle) + "O17" + At({18, 2001}) +
                                        "\r\nZ.b" + At({2002}) + "\r\n"}));
}

TEST_F(ModelChecksTest, NamespacesAreSeparateListsSharingOneReport) {
    // P has no duplicate and sends nothing. Each namespace that adds duplicates sends the report
    // gathered so far, so the second error repeats N.A before Q.B.
    EXPECT_EQ(Check("namespace N object A end; object A end; end;\n"
                    "namespace P object A end; object B end; end;\n"
                    "namespace Q object B end; object B end; end;\n"),
              0);
    ASSERT_EQ(sink_.errors.size(), 2u);
    EXPECT_EQ(sink_.errors[0], std::string(kDupTitle) + "N.A" + At({1}) + "\r\n");
    EXPECT_EQ(sink_.errors[1],
              std::string(kDupTitle) + "N.A" + At({1}) + "\r\nQ.B" + At({3}) + "\r\n");
}

// A namespace opened twice, or named by a dotted object beside its block, is still one
// namespace: each qualified name is declared once however its declarations are spread.
TEST_F(ModelChecksTest, OneQualifiedNameIsOneObjectAcrossLists) {
    struct Case {
        const char* model;
        // The last report's list, each at lines 1 and 2 (N.B at lines 1 and 3), in the order
        // of the lists that hold their second uses.
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"namespace N object A end; end;\nnamespace N object A end; end;\n", {"N.A"}},
        {"object N.A end;\nnamespace N object A end; end;\n", {"N.A"}},
        {"namespace N object A end; object B end; end;\nnamespace N object A end; end;\n"
         "object N.B end;\n",
         {"N.B", "N.A"}},
        {"namespace N namespace M object A x : int; end; end; end;\n"
         "namespace N.M object A x : int; end; end;\n",
         {"N.M.A", "N.M.A.x"}},
    };
    for (const Case& c : cases) {
        sink_.errors.clear();
        EXPECT_EQ(Check(c.model), 0) << c.model;
        // Only the last report is compared, because earlier lists may already have sent partial
        // ones.
        std::string lines;
        for (const std::string& name : c.names)
            lines += name + (name == "N.B" ? At({1, 3}) : At({1, 2})) + "\r\n";
        ASSERT_FALSE(sink_.errors.empty()) << c.model;
        EXPECT_EQ(sink_.errors.back(), std::string(kDupTitle) + lines) << c.model;
    }
    sink_.errors.clear();
    // The same short name in different namespaces, or at the top level, gives different qualified
    // names, so this model is valid.
    EXPECT_EQ(Check("namespace N object A end; end;\nnamespace P object A end; end;\n"
                    "object A end;\nobject P.B end;\nnamespace N object B end; end;\n"),
              1);
    EXPECT_TRUE(sink_.errors.empty());
}

TEST_F(ModelChecksTest, DisableRuleSwitchesOffNameChecksOnly) {
    EXPECT_EQ(Check("pragma disable_rule(unique_obj_names, unique_attr_names);\n"
                    "object A x : int; x : int; end;\nobject A parent Gone end;\n"),
              0);
    // The disabled rules hide the duplicate object and attribute, but the missing parent is still
    // reported and the model is still invalid.
    EXPECT_EQ(sink_.errors,
              (std::vector<std::string>{std::string(kParentTitle) + "Gone" + At({3}) + "\r\n"}));
    // Inside an object the pragma switches nothing off.
    EXPECT_EQ(Check("object A pragma disable_rule(unique_obj_names); end;\nobject A end;\n"), 0);
}

TEST_F(ModelChecksTest, MissingParents) {
    EXPECT_EQ(Check("namespace N object Base end; end;\n"
                    "object A parent Base, Gone end;\nobject B parent Gone end;\n"
                    "namespace Later object L parent Nowhere end; end;\n"),
              0);
    // Base is no qualified name of an object; the later namespace is skipped.
    EXPECT_EQ(sink_.errors,
              (std::vector<std::string>{std::string(kParentTitle) + "Base" + At({2}) + "\r\nGone" +
                                        At({2}) + "\r\nGone" + At({3}) + "\r\n"}));
    // A qualified parent is found even though its namespace comes later in the text.
    EXPECT_EQ(Check("object A parent N.Base end;\nnamespace N object Base end; end;\n"), 1);
}

TEST_F(ModelChecksTest, DuplicatePragmasAndForeignDefs) {
    // "options" is again not reported. The report lists "ab" and "a" once each, without places. F
    // counts twice because both "foreign F" and the assignment F = "x" define it.
    EXPECT_EQ(Check("pragma options; pragma options;\npragma ab; pragma a; pragma ab; pragma a;\n"
                    "foreign F; F = \"x\"\nforeign G;\n"),
              0);
    EXPECT_EQ(sink_.errors, (std::vector<std::string>{std::string(kPragmaTitle) + "ab\r\na\r\n",
                                                      std::string(kForeignTitle) + "F\r\n"}));
}

TEST_F(ModelChecksTest, ForeignDefinitionClashes) {
    EXPECT_EQ(Check("foreign A;\nforeign x;\nforeign S;\n"
                    "object A x : int; f(x : int); state S action : x; end; end;\n"
                    "x();\n"),
              0);
    // Clashes are grouped by foreign definition in declaration order. For x they follow the order
    // object names, attributes, function params, state actions, functions, so the state S appears
    // last with its own definition.
    EXPECT_EQ(
        sink_.errors,
        (std::vector<std::string>{
            "Foreign Def 'A'" + At({1}) + " -- May not redefine the name of an object" + At({4}) +
            "\r\nForeign Def 'x'" + At({2}) + " -- May not redefine the name of an attribute" +
            At({4}) + "\r\nForeign Def 'x'" + At({2}) +
            " -- May not redefine the name of a function param" + At({4}) + "\r\nForeign Def 'x'" +
            At({2}) + " -- May not redefine the name of a state action" + At({4}) +
            "\r\nForeign Def 'x'" + At({2}) + " -- May not redefine the name of a function" +
            At({5}) + "\r\nForeign Def 'S'" + At({3}) + " -- May not redefine the name of a state" +
            At({4}) + "\r\n"}));
}

TEST_F(ModelChecksTest, ForeignBindingTakesTheDeclaredName) {
    // T = "unsigned int" binds the text as the attribute's kind and type_decl. R's type_decl "R&"
    // becomes the kind, its use_ref characteristic is copied, and the bound member is not local.
    Resolve(
        "T = \"unsigned int\"\nforeign R [use_ref, type_decl = \"R&\"];\n"
        "object A a : T; b : ref R; f(p : T) : R; end;\n");
    DsmClass* a = C("A");
    std::vector<DsmClassAttr*> attrs = All(a->attributes);
    EXPECT_STREQ(attrs[0]->kind.Text(), "unsigned int");
    EXPECT_STREQ(Char(attrs[0], "type_decl"), "unsigned int");
    EXPECT_STREQ(attrs[1]->kind.Text(), "R&");
    EXPECT_STREQ(attrs[1]->type.Text(), "ref");
    EXPECT_STREQ(Char(attrs[1], "use_ref"), "true");
    EXPECT_EQ(attrs[1]->isLocal, 0);
    DsmFunction* f = First(a->functions);
    EXPECT_STREQ(First(f->params)->kind.Text(), "unsigned int");
    EXPECT_STREQ(f->returnType->kind.Text(), "R&");
    DsmForeignDef* t = First(M()->foreignDefs);
    // Only members whose kind is T are T's referrers, in resolution order: the attribute a, then
    // the parameter p.
    EXPECT_EQ(All(t->Referrers()), (std::vector<DsmModelObj*>{attrs[0], First(f->params)}));
}

// Every member of a foreign type is bound twice, by the clash check and by the reference
// pass, which visit them in different orders (a function's parameters before or after its
// return type, namespaces last or first). The referrers end in the reference pass's order,
// the same for a list long enough to be kept apart from the short ones.
TEST_F(ModelChecksTest, ForeignReferrersKeepTheReferencePassOrder) {
    // Each top-level object contributes six referrers, namespace objects first: its attribute,
    // then its return type, then p and q, then the nested object's attribute.
    for (int count : {3, 200}) {
        std::string text = "foreign int [is_builtin];\nnamespace NS\n";
        for (int i = 0; i < count; ++i)
            text += "  object Z" + std::to_string(i) + " z : int; end;\n";
        text += "end;\n";
        for (int i = 0; i < count; ++i)
            text += "object O" + std::to_string(i) +
                    " a : int; f(p : int, q : int) : int; object N" + std::to_string(i) +
                    " n : int; end; end;\n";
        Resolve(text);
        std::vector<DsmModelObj*> expected;
        TIterator<DsmClass> zit = M()->FindNamespace("NS")->Objects();
        for (DsmClass* z = zit.First(); z; z = zit.Next()) expected.push_back(First(z->attributes));
        TIterator<DsmClass> oit = M()->Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) {
            expected.push_back(First(o->attributes));
            DsmFunction* f = First(o->functions);
            expected.push_back(f->returnType);
            for (DsmFunctionParam* p : All(f->params)) expected.push_back(p);
            expected.push_back(First(First(o->objects)->attributes));
        }
        ASSERT_EQ(expected.size(), static_cast<size_t>(count) * 6);
        EXPECT_EQ(All(First(M()->foreignDefs)->Referrers()), expected) << count;
    }
}

TEST_F(ModelChecksTest, ReferencePassConnectsTheModel) {
    // Node uses itself, Base and Other through attributes, parents, a parameter and a return type.
    // The instance j names no object, and Base, Other and Node each carry a "shared"
    // characteristic.
    Resolve(
        "object Base title : int; end [shared = b, only_base];\n"
        "object Other end [shared = o];\n"
        "object Node parent Base, Other\n"
        "  next : Node;\n"
        "  owner : ref Base;\n"
        "  label : Base.title;\n"
        "  itself : Node.itself;\n"
        "  f(p : Other) : Base;\n"
        "  state S end;\n"
        "  object Leaf parent Node end;\n"
        "end [shared = n];\n"
        "i : Base;\nj : Nothing;\n");
    DsmClass* base = C("Base");
    DsmClass* other = C("Other");
    DsmClass* node = C("Node");
    DsmClass* leaf = C("Node.Leaf");
    ASSERT_TRUE(base && other && node && leaf);

    std::vector<DsmClassAttr*> attrs = All(node->attributes);
    DsmClassAttr* next = attrs[0];
    DsmClassAttr* owner = attrs[1];
    DsmClassAttr* label = attrs[2];
    // A kind naming the owning class marks the attribute "is_self", gives it the owner's name
    // under "obj", and copies the class's characteristics such as shared=n.
    EXPECT_EQ(next->refdClass, node);
    EXPECT_EQ(next->isLocal, 1);
    EXPECT_STREQ(Char(next, "is_self"), "true");
    EXPECT_STREQ(Char(next, "obj"), "Node");
    EXPECT_STREQ(Char(next, "shared"), "n");
    EXPECT_EQ(owner->refdClass, base);
    EXPECT_EQ(Char(owner, "is_self"), nullptr);
    EXPECT_STREQ(Char(owner, "only_base"), "true");
    // A kind spelling Class.attr resolves to that attribute, sets "is_attr_ref" and leaves
    // refdClass null, although the attribute stays local.
    EXPECT_EQ(label->refdAttr, First(base->attributes));
    EXPECT_EQ(label->isLocal, 1);
    EXPECT_STREQ(Char(label, "is_attr_ref"), "true");
    EXPECT_EQ(label->refdClass, nullptr);
    // A kind that spells the attribute's own qualified name refers to nothing.
    DsmClassAttr* itself = attrs[3];
    EXPECT_EQ(itself->refdAttr, nullptr);
    EXPECT_EQ(Char(itself, "is_attr_ref"), nullptr);
    // Only next lists itself as using Node; the other attributes refer to Base or to an attribute.
    EXPECT_EQ(All(node->Links().usedByAttributes), (std::vector<DsmClassAttr*>{next}));

    // Base collects one use role per way it is used: as "ref", as a parent, as a return type, and
    // as the type of its title attribute.
    EXPECT_EQ(base->Links().useRoles.Find(AString("ref")) >= 0, true);
    EXPECT_EQ(base->Links().useRoles.Find(AString("parent")) >= 0, true);
    EXPECT_EQ(base->Links().useRoles.Find(AString("ftn_rtype")) >= 0, true);
    EXPECT_EQ(base->Links().useRoles.Find(AString("simple")) >= 0, true);  // the type of Base.title
    EXPECT_EQ(other->Links().useRoles.Find(AString("ftn_param")) >= 0, true);
    // Node's used objects are unique and appear in the order they are first used.
    EXPECT_EQ(All(node->Links().usedObjects), (std::vector<DsmClass*>{node, base, other}));
    EXPECT_EQ(All(base->Links().usedByAttributes), (std::vector<DsmClassAttr*>{owner, label}));
    EXPECT_EQ(All(base->Links().children), (std::vector<DsmClass*>{node}));
    EXPECT_EQ(All(node->Links().children), (std::vector<DsmClass*>{leaf}));
    std::vector<DsmClassParent*> links = All(node->parents);
    EXPECT_EQ(links[0]->parentClass, base);
    EXPECT_EQ(links[1]->parentClass, other);
    DsmFunction* f = First(node->functions);
    EXPECT_STREQ(Char(f, "obj"), "Node");
    EXPECT_EQ(f->returnType->refdClass, base);
    EXPECT_EQ(First(f->params)->refdClass, other);

    // Two parents set both inheritance flags, and the state sets the behaviour flag.
    EXPECT_EQ(M()->hasInheritance, 1);
    EXPECT_EQ(M()->hasMultInheritance, 1);
    EXPECT_EQ(M()->hasBehavior, 1);

    std::vector<DsmClassInstance*> insts = All(M()->instances);
    EXPECT_EQ(insts[0]->isLocal, 1);
    EXPECT_EQ(insts[0]->refdClass, base);
    // An instance whose kind names no object is not local.
    EXPECT_EQ(insts[1]->isLocal, 0);

    // Characteristics on every top-level object reach the model, with the first values.
    EXPECT_STREQ(Char(M(), "shared"), "b");
    // only_base appears on Base alone, so it does not reach the model.
    EXPECT_EQ(Char(M(), "only_base"), nullptr);
}

// Members without characteristics of their own share one "obj" list: each must still read,
// change and lose its characteristics as if it had its own.
TEST_F(ModelChecksTest, OwnerNameOnMembersActsAsTheirOwn) {
    Resolve("object Node\n  a : int;\n  b : int;\n  c : int [k = v];\n  f();\n  g();\nend;\n");
    DsmClass* node = C("Node");
    ASSERT_TRUE(node);
    std::vector<DsmClassAttr*> attrs = All(node->attributes);
    std::vector<DsmFunction*> fns = All(node->functions);
    auto names = [](DsmModelObj* e) {
        std::string out;
        ANamedSymIterator it = e->NamedStrings();
        for (ANamedSym* s = it.First(); s; s = it.Next())
            out += std::string(s->GetName().Text()) + "=" + s->GetValue().Text() + ";";
        return out;
    };
    // A member without characteristics of its own reads only its owner's name under "obj"; c keeps
    // its own k=v before it.
    for (DsmModelObj* e : {static_cast<DsmModelObj*>(attrs[0]), static_cast<DsmModelObj*>(fns[1])})
        EXPECT_EQ(names(e), "obj=Node;");
    EXPECT_EQ(names(attrs[2]), "k=v;obj=Node;");

    // Changing or adding a characteristic on one sharer affects only that member; the others still
    // read obj=Node.
    attrs[0]->SetNamedString(IStr("obj"), "Other");
    attrs[1]->SetNamedString(IStr("x"), "1");
    EXPECT_EQ(names(attrs[0]), "obj=Other;");
    EXPECT_EQ(names(attrs[1]), "obj=Node;x=1;");
    EXPECT_EQ(names(fns[0]), "obj=Node;");

    DsmClassAttr bare;
    // Keeping only the characteristics in common with a bare attribute empties this function's set
    // while the other sharer keeps obj=Node; after the last holder clears it, new characteristics
    // can still be set.
    fns[0]->KeepCommonNamedStrings(bare);
    EXPECT_EQ(fns[0]->NamedStringCount(), 0);
    EXPECT_EQ(names(fns[1]), "obj=Node;");
    fns[1]->KeepCommonNamedStrings(bare);  // the last holder of the list
    EXPECT_EQ(fns[1]->NamedStringCount(), 0);
    fns[1]->SetNamedString(IStr("y"), "2");
    EXPECT_EQ(names(fns[1]), "y=2;");
}

TEST_F(ModelChecksTest, ModelWithoutObjectsOrBehaviour) {
    // A top-level function may name a foreign type declared after it: the return type takes the
    // kind "long" and is not local. With no objects, the model has no characteristics and neither
    // flag.
    Resolve("f(p : int) : long;\nforeign long;\n");
    EXPECT_EQ(M()->hasBehavior, 0);
    EXPECT_EQ(M()->hasInheritance, 0);
    EXPECT_STREQ(First(M()->functions)->returnType->kind.Text(), "long");
    EXPECT_EQ(First(M()->functions)->returnType->isLocal, 0);
    EXPECT_EQ(M()->NamedStringCount(), 0);
    // A top-level state alone sets the behaviour flag.
    Resolve("state Top end;\n");
    EXPECT_EQ(M()->hasBehavior, 1);
}

}  // namespace
