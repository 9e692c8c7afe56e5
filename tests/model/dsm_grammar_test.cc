/*
 * Tests the DSM grammar one construct at a time. Parse writes each text to m.dsm and runs the
 * shared parser on it. The test then reads the model through M(), or reads the messages the
 * handler caught: level 1 holds errors and level 2 holds warnings. Parse clears the caught
 * messages first, so Level only ever holds what the latest parse reported. The last test runs the
 * checks a host would, frees the unused names, reuses their records, and then reads the kept model
 * again.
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
#include "model/published_vars.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

// Stores every message with its level in arrival order. A null text is stored as an empty string,
// so comparisons never meet a null pointer.
struct Captured : MsgHandler {
    std::vector<std::pair<int, std::string>> messages;
    void Message(int level, const char* text) override {
        messages.emplace_back(level, text ? text : "");
    }
    // Joins the messages of one level in arrival order, each followed by a line end, and gives an
    // empty string when there are none. For example, (1,"a"), (2,"w"), (1,"b") give Level(1) ==
    // "a\nb\n".
    std::string Level(int level) const {
        std::string all;
        for (auto& m : messages)
            if (m.first == level) all += m.second + "\n";
        return all;
    }
};

class DsmGrammarTest : public modeltest::ParserFixture<Captured> {
protected:
    // Clears StripReturns and UseNamespaces before each test, so a value that one test sets cannot
    // change how a later test reads line ends or dotted names.
    void SetUp() override {
        ParserFixture::SetUp();
        modeltest::ClearVars({"StripReturns", "UseNamespaces"});
    }
    int Parse(const std::string& text) {
        // Every call overwrites the same m.dsm, so path_ always names the file of the latest
        // parse.
        path_ = WriteText("m.dsm", text);
        // Clearing the messages before parsing ties Level to this parse alone. Returns 1 when the
        // result is Ok and 0 otherwise.
        sink_.messages.clear();
        return theDsmParser().ParseFile(path_.c_str(), os::RealFileSystem()).Ok() ? 1 : 0;
    }
    // Warnings quote the file path, so tests build their expected text from this value.
    const std::string& LastPath() const { return path_; }
    std::string path_;
    template <class T>
    static T* FirstOf(const TPtrList<T>& list) {
        // Returns whatever First of a fresh iterator over the list gives, which is the first
        // element in list order.
        return TIterator<T>(list).First();
    }
    // Reads a characteristic by name. Tests expect a null pointer for a name that was never set,
    // as with type_decl on a foreign definition.
    static const char* Char(DsmModelObj* e, const char* name) { return e->NamedString(IStr(name)); }

    struct ErrorCase {
        std::string text;
        std::string error;  // every error message, each ending in a line end
    };
    /// Each text fails to parse with exactly the error given.
    void ExpectErrors(const std::vector<ErrorCase>& cases) {
        // Each case must fail, and level 1 must hold exactly the one expected text. Because Level
        // appends a line end after each message, any second error would make the comparison fail.
        for (const ErrorCase& c : cases) {
            EXPECT_EQ(Parse(c.text), 0) << c.text;
            EXPECT_EQ(sink_.Level(1), c.error) << c.text;
        }
    }
};

// A bare word gives type "simple", and ref gives "ref"; either way the next word is the kind. Two
// strings give the type and the kind as written. An initial value follows "=", and a text block
// keeps its inner spaces; its line end becomes "\r\n" because StripReturns is cleared.
TEST_F(DsmGrammarTest, AttributeWords) {
    struct Case {
        const char* member;
        const char* type;
        const char* kind;
        const char* init;
    } cases[] = {
        {"x : int;", "simple", "int", ""},
        {"x : ref Foo;", "ref", "Foo", ""},
        {"x : \"a b\" \"c\";", "a b", "c", ""},
        {"x : int = \"5\";", "simple", "int", "5"},
        {"x : list Foo = {{ one\n two }} [k];", "list", "Foo", " one\r\n two "},
    };
    for (const Case& c : cases) {
        // Wraps each member in "object O ... end;", so the attribute is always the first one of
        // class O.
        ASSERT_EQ(Parse(std::string("object O ") + c.member + " end;"), 1) << c.member;
        DsmClassAttr* a = FirstOf(M()->FindClass("O")->attributes);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->name.Text(), "x");
        EXPECT_STREQ(a->type.Text(), c.type) << c.member;
        EXPECT_STREQ(a->kind.Text(), c.kind) << c.member;
        EXPECT_STREQ(a->initValue.Text(), c.init) << c.member;
        EXPECT_EQ(a->owner, M()->FindClass("O"));
        EXPECT_EQ(a->isLocal, 0);
    }
    // An initial value must be a string or a text block. The bare 5 is read as one unknown token
    // that runs on through the semicolon, as '5;'.
    ExpectErrors({
        {"object O x : int = 5; end;",
         "Expecting one of [str_literal, double_l_brace], but found '5;' (type = unknown) on "
         "line 1.\n"},
        {"object O x : ; end;",
         "Expecting one of [identifier, str_literal, mapping], but found ';' (type = semi) on "
         "line 1.\n"},
    });
}

TEST_F(DsmGrammarTest, TextLineEndsFollowStripReturns) {
    // With StripReturns set, the spaces before the line end are dropped and the line end stays
    // "\n": "a   \nb" becomes "a\nb", where the default gives "\r\n".
    theVarMgr().SetVar("StripReturns", "true");
    ASSERT_EQ(Parse("object O x : int = {{a   \nb}}; end;"), 1);
    EXPECT_STREQ(FirstOf(M()->FindClass("O")->attributes)->initValue.Text(), "a\nb");
}

TEST_F(DsmGrammarTest, Characteristics) {
    // An empty bracket pair sets nothing, and a trailing comma is allowed. A bare word reads as
    // "true", an escaped quote inside a string is unescaped, and the keyword end can serve as a
    // name.
    ASSERT_EQ(Parse("object O end [];\n"
                    "object P end [flag, k = v, s = \"q \\\" r\", t = {{ x\n y }}, end = e,];\n"),
              1)
        << sink_.Level(1);
    EXPECT_TRUE(M()->FindClass("O")->NamedStringCount() == 0);
    DsmClass* p = M()->FindClass("P");
    EXPECT_STREQ(Char(p, "flag"), "true");
    EXPECT_STREQ(Char(p, "k"), "v");
    EXPECT_STREQ(Char(p, "s"), "q \" r");
    EXPECT_STREQ(Char(p, "t"), " x\r\n y ");
    EXPECT_STREQ(Char(p, "end"), "e");
    // Characteristics are iterated in the order they were written, not sorted by name.
    std::vector<std::string> order;
    ANamedSymIterator it = p->NamedStrings();
    for (ANamedSym* s = it.First(); s; s = it.Next()) order.push_back(s->GetName().Text());
    EXPECT_EQ(order, (std::vector<std::string>{"flag", "k", "s", "t", "end"}));
}

TEST_F(DsmGrammarTest, CharacteristicErrorsAndWarnings) {
    ExpectErrors({
        {"object O end [,];", "Expecting an identifier, but found ',' (type = comma) on line 1.\n"},
        {"object O end [k = end];",
         "Expecting one of [identifier, str_literal, double_l_brace], but found 'end' (type "
         "= end) on line 1.\n"},
        {"object O end [k v];",
         "Expecting one of [equal, comma, right_bracket], but found 'v' (type = identifier) "
         "on line 1.\n"},
        {"object O end [k",
         "Expecting one of [equal, comma, right_bracket], but found '<eof>' "
         "(type = eof) on line 2.\n"},
    });

    ASSERT_EQ(Parse("object O\n end [k = first,\n k = second];"), 1);
    EXPECT_STREQ(Char(M()->FindClass("O"), "k"), "first");
    EXPECT_EQ(sink_.Level(2), "The characteristic 'k' is redundantly defined (line 3 of file '" +
                                  LastPath() + "').\n");
}

TEST_F(DsmGrammarTest, UidCharacteristicSetsDsmHasUids) {
    // Every parse sets DSMHasUIDs afresh: "false" when no uid characteristic appears and "true"
    // once one does.
    ASSERT_EQ(Parse("object O end;"), 1);
    EXPECT_STREQ(theVarMgr().GetVar("DSMHasUIDs"), "false");
    ASSERT_EQ(Parse("object O a : int [uid = \"7\"]; end;"), 1);
    EXPECT_STREQ(theVarMgr().GetVar("DSMHasUIDs"), "true");
}

TEST_F(DsmGrammarTest, Functions) {
    // Parameters take a word, string or text block as default, allow a trailing comma and may
    // carry characteristics. The function may have a return type, characteristics and a text body.
    // The top-level function top has no owner and no return type.
    ASSERT_EQ(Parse("object O\n"
                    "  f(a : int = none, b : ref O = \"s\" [c], t : x = {{ d }},) : list O [r]\n"
                    "  {{ body\n  more }};\n"
                    "  g();\n"
                    "end;\n"
                    "top(p : int) [m];\n"),
              1)
        << sink_.Level(1);
    DsmClass* o = M()->FindClass("O");
    DsmFunction* f = FirstOf(o->functions);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->owner, o);
    EXPECT_EQ(f->params.Count(), 3);
    TIterator<DsmFunctionParam> pit = f->Params();
    DsmFunctionParam* a = pit.First();
    EXPECT_STREQ(a->kind.Text(), "int");
    EXPECT_STREQ(a->type.Text(), "simple");
    EXPECT_STREQ(a->defaultValue.Text(), "none");
    EXPECT_EQ(a->owner, f);
    DsmFunctionParam* b = pit.Next();
    EXPECT_STREQ(b->type.Text(), "ref");
    EXPECT_STREQ(b->defaultValue.Text(), "s");
    EXPECT_STREQ(Char(b, "c"), "true");
    EXPECT_STREQ(pit.Next()->defaultValue.Text(), " d ");
    ASSERT_NE(f->returnType, nullptr);
    EXPECT_STREQ(f->returnType->type.Text(), "list");
    EXPECT_STREQ(f->returnType->kind.Text(), "O");
    EXPECT_EQ(f->returnType->sourceLine, 0);
    EXPECT_STREQ(Char(f, "r"), "true");
    EXPECT_STREQ(f->body.Text(), " body\r\n  more ");
    EXPECT_EQ(o->functions.Count(), 2);
    DsmFunction* top = M()->FindFunction("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->owner, nullptr);
    EXPECT_EQ(top->returnType, nullptr);
    EXPECT_EQ(top->sourceLine, 7);

    ExpectErrors({
        {"f(a : int) ;; g(",
         "Expecting one of [identifier, str_literal, right_paren], but found '<eof>' (type = "
         "eof) on line 2.\n"},
        {"f(a int);", "Expecting colon, but found 'int' (type = identifier) on line 1.\n"},
        {"f() x;",
         "Expecting one of [colon, left_bracket, double_l_brace, semi], but found 'x' (type = "
         "identifier) on line 1.\n"},
        {"f(a : int b c);",
         "Expecting one of [equal, left_bracket, comma, right_paren], but found 'c' (type = "
         "identifier) on line 1.\n"},
    });
}

TEST_F(DsmGrammarTest, StatesTransitionsAndActions) {
    // The first parse fails: 1x does not lex as an identifier, so it becomes the unknown token
    // '1x];'. The second parse is the same text with x in its place.
    ASSERT_EQ(Parse("object O\n"
                    "  state Idle\n"
                    "    go => Busy [t = 1x];\n"
                    "    any => Idle;\n"
                    "    action : wait [a] {{ do it\n  now }};\n"
                    "  end [s];\n"
                    "end;\n"
                    "state Top end;\n"),
              0);
    // "1x" is no identifier: a characteristic value must be a word, string or text.
    EXPECT_NE(sink_.Level(1).find("found '1x];' (type = unknown) on line 3."), std::string::npos);

    ASSERT_EQ(Parse("object O\n"
                    "  state Idle\n"
                    "    go => Busy [t = x];\n"
                    "    any => Idle;\n"
                    "    action : wait [a] {{ do it\n  now }};\n"
                    "  end [s];\n"
                    "end;\n"
                    "state Top end;\n"),
              1)
        << sink_.Level(1);
    DsmState* s = FirstOf(M()->FindClass("O")->states);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name.Text(), "Idle");
    EXPECT_STREQ(Char(s, "s"), "true");
    // "any => Idle" counts as a second transition, so the state has 2 transitions and keeps a
    // single action.
    EXPECT_EQ(s->transitions.Count(), 2);
    DsmStateTx* tx = FirstOf(s->transitions);
    EXPECT_STREQ(tx->event.Text(), "go");
    EXPECT_STREQ(tx->targetState.Text(), "Busy");
    EXPECT_STREQ(Char(tx, "t"), "x");
    EXPECT_EQ(tx->owner, s);
    // A transition records the line it starts on, here 3, counted from 1.
    EXPECT_EQ(tx->sourceLine, 3);
    ASSERT_NE(s->action, nullptr);
    EXPECT_STREQ(s->action->name.Text(), "wait");
    EXPECT_STREQ(s->action->body.Text(), " do it\r\n  now ");
    EXPECT_STREQ(Char(s->action, "a"), "true");
    DsmState* top = FirstOf(M()->states);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->owner, nullptr);

    // A state may have at most one action. The second one is a syntax error on its own line, and
    // it also sets CompileStatus to "syntax-error".
    EXPECT_EQ(Parse("state S\n action : a;\n action : b;\nend;"), 0);
    EXPECT_EQ(sink_.Level(1), "Action already defined for this State - line 3.\n");
    EXPECT_STREQ(theVarMgr().GetVar("CompileStatus"), "syntax-error");
    ExpectErrors({
        {"state S go Busy; end;",
         "Expecting right_arrow, but found 'Busy' (type = identifier) on line 1.\n"},
        {"state S go => Busy end;",
         "Expecting one of [semi, left_bracket], but found 'end' (type = end) on line 1.\n"},
        {"state S ; end;",
         "Expecting one of [identifier, action, end], but found ';' (type = semi) on line "
         "1.\n"},
    });
}

TEST_F(DsmGrammarTest, ProcessesAndFlows) {
    // "from" gives a flow direction of 1 and "to" gives 2. The flow's name, its other end and its
    // characteristics are stored on the flow.
    ASSERT_EQ(Parse("process P\n  flow in1 from Q [f];\n  flow out1 to R;\nend [p];\n"), 1)
        << sink_.Level(1);
    DsmProcess* p = FirstOf(M()->processes);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(Char(p, "p"), "true");
    TIterator<DsmProcessFlow> it = p->Flows();
    DsmProcessFlow* f1 = it.First();
    EXPECT_STREQ(f1->name.Text(), "in1");
    EXPECT_EQ(f1->direction, 1);
    EXPECT_STREQ(f1->srcDestName.Text(), "Q");
    EXPECT_STREQ(Char(f1, "f"), "true");
    EXPECT_EQ(f1->owner, nullptr);
    EXPECT_EQ(it.Next()->direction, 2);
    // After the flow's name, only from or to may follow.
    EXPECT_EQ(Parse("process P flow x at Q; end;"), 0);
    EXPECT_EQ(sink_.Level(1),
              "Expecting one of [from, to], but found 'at' (type = identifier) on "
              "line 1.\n");
}

TEST_F(DsmGrammarTest, PragmasLiteralsEventsForeignDefs) {
    ASSERT_EQ(Parse("pragma options(a \"b c\", d,) [k];\n"
                    "pragma bare;\n"
                    "literal L [uid = u] {{ x &#123;y&#125;\n z }};\n"
                    "events: e1, e2 e3;\n"
                    "foreign F [use_ref];\n"
                    "foreign G;\n"
                    "T = \"unsigned int\"\n"),
              1)
        << sink_.Level(1);
    DsmPragma* p = FirstOf(M()->pragmas);
    std::vector<std::string> values;
    TIterator<DsmStringValue> vit = p->Values();
    for (DsmStringValue* v = vit.First(); v; v = vit.Next()) values.push_back(v->value.Text());
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b c", "d"}));
    EXPECT_STREQ(Char(p, "k"), "true");
    EXPECT_EQ(M()->pragmas.Count(), 2);
    DsmLiteralText* l = FirstOf(M()->literals);
    EXPECT_STREQ(l->text.Text(), " x {y}\r\n z ");
    EXPECT_STREQ(Char(l, "uid"), "u");
    EXPECT_EQ(M()->events.Count(), 3);
    EXPECT_EQ(FirstOf(M()->events)->owner, nullptr);
    std::vector<std::string> defs;
    TIterator<DsmForeignDef> fit = M()->ForeignDefs();
    for (DsmForeignDef* f = fit.First(); f; f = fit.Next()) defs.push_back(f->DeclaredName());
    // ForeignDefs visits plain foreign definitions and the typedef form together, in source order.
    EXPECT_EQ(defs, (std::vector<std::string>{"F", "G", "unsigned int"}));
    DsmForeignDef* f = FirstOf(M()->foreignDefs);
    EXPECT_STREQ(Char(f, "use_ref"), "true");
    // Only use_ref was set on F, so type_decl stays unset.
    EXPECT_EQ(Char(f, "type_decl"), nullptr);
    EXPECT_EQ(f->sourceLine, 6);

    ExpectErrors({
        {"literal L x;",
         "Expecting one of [left_bracket, double_l_brace], but found 'x' "
         "(type = identifier) on line 1.\n"},
        {"pragma p(a;",
         "Expecting one of [identifier, str_literal], but found ';' (type = "
         "semi) on line 1.\n"},
        {"events: a, \"b\";",
         "Expecting identifier, but found 'b' (type = str_literal) on line "
         "1.\n"},
        {"T = U;",
         "Expecting str_literal, but found 'U' (type = identifier) on line "
         "1.\n"},
    });
}

TEST_F(DsmGrammarTest, Instances) {
    // An instance may have a list of assignments, an empty list or none at all. Characteristics
    // follow the list.
    ASSERT_EQ(Parse("object K end;\n"
                    "i1 : K (a = x, b = \"y z\") [c];\n"
                    "i2 : K ();\n"
                    "i3 : K;\n"),
              1)
        << sink_.Level(1);
    EXPECT_EQ(M()->instances.Count(), 3);
    DsmClassInstance* i1 = FirstOf(M()->instances);
    EXPECT_STREQ(i1->name.Text(), "i1");
    EXPECT_STREQ(i1->kind.Text(), "K");
    // The instance form sets only the kind; type stays empty.
    EXPECT_STREQ(i1->type.Text(), "");
    EXPECT_STREQ(Char(i1, "c"), "true");
    std::vector<std::string> pairs;
    // Assignments keep their source order, and quoted values lose their quotes.
    TIterator<DsmNamedString> ait = i1->Assignments();
    for (DsmNamedString* s = ait.First(); s; s = ait.Next())
        pairs.push_back(std::string(s->name.Text()) + "=" + s->value.Text());
    EXPECT_EQ(pairs, (std::vector<std::string>{"a=x", "b=y z"}));

    // Unlike parameters and characteristics, the assignment list refuses a trailing comma, and
    // every assignment needs an equal sign.
    ExpectErrors({
        {"i : K (a = x,);",
         "Expecting identifier, but found ')' (type = right_paren) on line "
         "1.\n"},
        {"i : K (a);", "Expecting equal, but found ')' (type = right_paren) on line 1.\n"},
    });
    // "i = ;" fails because the typedef form needs a string. "i ;" fails because a name needs =, :
    // or ( after it. Only the second error is checked.
    EXPECT_EQ(Parse("i = ;"), 0);
    EXPECT_EQ(Parse("i ;"), 0);
    EXPECT_EQ(sink_.Level(1),
              "Expecting one of [equal, colon, left_paren], but found ';' (type = "
              "semi) on line 1.\n");
}

// Between runs the names nothing holds are freed and their records reused: a model the host
// keeps must hold every text it reads, the type words, events and the owner's name its
// members share included.
TEST_F(DsmGrammarTest, AKeptModelReadsItsTextsAfterTheNamesAreSwept) {
    ASSERT_EQ(Parse("object Keep7\n  wheel7 : Word7 Kind7;\n  state Here7\n    push7 => There7;\n"
                    "  end;\n  state There7\n  end;\nend;\n"),
              1);
    // The model is checked and its references resolved first, as a host does before it keeps one.
    DsmObjectModel* model = theDsmParser().model;
    ASSERT_TRUE(model->CheckSemantics());
    model->ResolveReferences();
    DsmClass* c = model->FindClass("Keep7");
    ASSERT_NE(c, nullptr);
    DsmClassAttr* a = FirstOf(c->attributes);
    DsmStateTx* tx = FirstOf(FirstOf(c->states)->transitions);
    // Takes a snapshot of the published variables while every name is still held by the parse.
    const modeltest::Entries published = modeltest::Dump(a->GetVariables("attr"));
    // The members keep the owner's name they were given, also once the owner is renamed.
    c->SetProperty(IStr("name"), "Moved7");
    // Frees the names nothing holds. The 800 new names below, W1000 to Ther1199, can then take
    // over the freed records, so any text the model failed to hold would read differently
    // afterwards.
    ReleaseUnusedNames();
    std::vector<IStr> reusers;
    for (int i = 0; i < 200; ++i)
        for (const char* stem : {"W", "Ke", "pus", "Ther"})
            reusers.emplace_back((stem + std::to_string(1000 + i)).c_str());
    EXPECT_STREQ(a->type.Text(), "Word7");
    EXPECT_STREQ(a->kind.Text(), "Kind7");
    EXPECT_STREQ(tx->event.Text(), "push7");
    EXPECT_STREQ(tx->targetState.Text(), "There7");
    // The member still reads the owner name it was given, Keep7, even though the class was renamed
    // to Moved7.
    EXPECT_STREQ(Char(a, "obj"), "Keep7");
    // The published variables must match the snapshot exactly.
    EXPECT_EQ(modeltest::Dump(a->GetVariables("attr")), published);
}

}  // namespace
