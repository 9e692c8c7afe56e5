#include "template/references.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/istr.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/publish_filter.h"
#include "model/values.h"
#include "platform/file_system.h"
#include "platform/os_env.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_loader.h"
#include "tests/template/support/tem_test_support.h"

namespace {

// A context as a run builds it, over a small parsed model, with symbols,
// string arrays and associative arrays that the tests fill in.
class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            temtest::ParseModelText(dir_, "object Motor speed : int; end;\nobject Pump end;\n"), 1);
        motor_ = theDsmParser().model->FindClass("Motor");
        ASSERT_NE(motor_, nullptr);
        context_.symTable = &table_;
        context_.strArrays = &strArrays_;
        context_.assocArrays = &assocArrays_;
        table_.PushScope(&scope_);
        os::SetEnv("VEXO_REF_TEST_ENV", nullptr);
    }
    void TearDown() override {
        table_.PopScope();
        strArrays_.ForEach([](const char*, void* p) { delete static_cast<StrSet*>(p); });
        assocArrays_.ForEach([](const char*, void* p) { delete static_cast<StrAssocArray*>(p); });
        temtest::ResetGeneration();
        os::SetEnv("VEXO_REF_TEST_ENV", nullptr);
    }

    void Symbol(const char* name, const char* value) {
        table_.DefineSymbol(AString(name), AString(value), 0);
    }
    StrSet& Array(const char* name) {
        auto* set = new StrSet;
        strArrays_.Set(name, set);
        return *set;
    }
    StrAssocArray& Assoc(const char* name) {
        auto* array = new StrAssocArray;
        assocArrays_.Set(name, array);
        return *array;
    }

    std::string Eval(TemComputedString& text, int conditionMode) {
        AString result;
        text.Evaluate(result, context_, conditionMode);
        return result.Text();
    }
    std::string Eval(const char* source, int conditionMode = 0) {
        TemComputedString text;
        text.Build(source);
        return Eval(text, conditionMode);
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
    ASymTable table_{64};
    ANamedSymList scope_;
    NamePtrMap strArrays_;
    NamePtrMap assocArrays_;
    VexoGenerationContext context_;
    DsmClass* motor_ = nullptr;
};

// The name the load notes for a reference is the one its first evaluation looks up.
TEST_F(ReferenceTest, TheFullNameIsTheOneTheEvaluationLooksUp) {
    for (const char* written : {"obj.name", "!attr.simple", "@x", "!@x", "a|b=c", "a.kind=int",
                                "a = \"q\"", "a=~x|y", "b#is_empty", "b#only_digits=1", "c#other",
                                "S[item]", "A{key}", "$$mod a b", "x|<y>", "", "!"}) {
        TemStringPartVariable ref{AString(written)};
        AString out;
        ref.AppendValue(out, context_, 0);
        EXPECT_EQ(std::string(ReferenceFullName(AString(written)).Text()), ref.fullText.Text())
            << written;
    }
}

TEST_F(ReferenceTest, FormsInTextAndInConditions) {
    Symbol("obj.name", "Motor");
    Symbol("empty", "");
    Symbol("v", "12a");
    Symbol("spaced", " a b ");
    Symbol("ab", "a b");
    Symbol("dots", "1.5");
    Symbol("mixed", "Hello, world");
    Symbol("lines", "a\nb");
    Array("S").AddText("item");
    Assoc("A").At(AString("key")) = "mapped";

    struct Case {
        const char* text;
        const char* output;     // condition mode 0
        const char* condition;  // condition mode 1, before the reduction
    } cases[] = {
        {"<obj.name>", "Motor", "Motor"},
        {"<obj.name=Motor>", "true", "true"},
        {"<!obj.name=Motor>", "false", "false"},
        {"<obj.name=~Mot?*>", "true", "true"},
        {"<obj.name=~Mot>", "false", "false"},
        {"<xyz>", "<xyz>", "false"},
        {"<xyz|none>", "none", "none"},
        {"<xyz|<b>>", "<b>", "<b>"},  // the default is not evaluated further
        {"<!xyz>", "true", "true"},
        {"<xyz=abc>", "<xyz=abc>", "false"},
        {"#include <stdio.h>", "#include <stdio.h>", "#include false"},
        {"vector<int>", "vector<int>", "vectorfalse"},
        {"[<empty>]", "[]", "[]"},
        {"<empty#is_empty>", "true", "true"},
        {"<empty#only_digits>", "true", "true"},
        {"<empty#is_undefined>", "false", "false"},
        {"<v#only_digits>", "false", "false"},
        {"<v#only_alphanums>", "true", "true"},
        {"<dots#only_numbers>", "true", "true"},
        {"<v#only_lowercase>", "false", "false"},
        {"<mixed#has_punctuation>", "true", "true"},
        {"<lines#has_newline>", "true", "true"},
        {"<v#only_nothing>", "false", "false"},
        {"<v#no_test>", "<v#no_test>", "false"},
        {"<xyz#is_undefined>", "true", "true"},
        {"<xyz#is_undefined_or_empty>", "true", "true"},
        {"<xyz#is_empty>", "<xyz#is_empty>", "false"},
        {"<!xyz#is_undefined>", "false", "false"},
        // A class test replaces the equality test written after it.
        {"<v#only_alphanums=x>", "true", "true"},
        {"<spaced=\" a b \">", "true", "true"},
        {"<spaced= a b >", "false", "false"},
        {"<ab= a b >", "true", "true"},
        {"<S[item]>", "true", "true"},
        {"<S[other]>", "<S[other]>", "false"},
        {"<!S[other]>", "true", "true"},
        {"<A{key}>", "mapped", "mapped"},
        {"<A{key}tail>", "mapped", "mapped"},
        {"<A{nokey}>", "<A{nokey}>", "false"},
        {"<A{key>", "<A{key>", "false"},
        {"<@obj.name>", "true", "true"},
        {"<@S>", "true", "true"},
        {"<@A>", "true", "true"},
        {"<@nothing>", "false", "false"},
        {"<!@nothing>", "true", "true"},
        {"x<NEWLINE>y", "x\r\ny", "xfalsey"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.text, 0), c.output) << c.text;
        TemComputedString text;
        text.Build(c.text);
        AString raw;
        // The parts' own values in condition mode, without the final reduction.
        TIterator<TemStringPart> it(text.parts);
        for (TemStringPart* part = it.First(); part; part = it.Next())
            part->AppendValue(raw, context_, 1);
        EXPECT_EQ(std::string(raw.Text()), c.condition) << c.text;
    }
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(ReferenceTest, SymbolsShadowBuiltInNamesAndEnvironment) {
    os::SetEnv("VEXO_REF_TEST_ENV", "from-env");
    EXPECT_EQ(Eval("<VEXO_REF_TEST_ENV>"), "from-env");
    EXPECT_EQ(Eval("<@VEXO_REF_TEST_ENV>"), "true");
    EXPECT_EQ(Eval("<vexo_ref_test_env>"),
              "from-env");  // names from templates match any letter case
    Symbol("VEXO_REF_TEST_ENV", "from-symbol");
    Symbol("NEWLINE", "nl");
    EXPECT_EQ(Eval("<VEXO_REF_TEST_ENV>"), "from-symbol");
    EXPECT_EQ(Eval("<NEWLINE>"), "nl");
}

TEST_F(ReferenceTest, BoundObjectsAnswerPropertiesAndKeepTheFirstDecision) {
    context_.boundObjects.Set(IStr("obj"), motor_);
    EXPECT_EQ(Eval("<obj.name>"), "Motor");
    EXPECT_EQ(Eval("<obj.name=Motor>"), "true");
    EXPECT_EQ(Eval("<obj.no_such_ctic>"), "<obj.no_such_ctic>");

    // A bare name bound at its first evaluation reads the "value" property of
    // whatever is bound then, and falls back to the symbol when nothing is.
    DsmStringValue first("one"), second("two");
    TemComputedString bare;
    bare.Build("<item>");
    context_.boundObjects.Set(IStr("item"), &first);
    EXPECT_EQ(Eval(bare, 0), "one");
    context_.boundObjects.Set(IStr("item"), &second);
    EXPECT_EQ(Eval(bare, 0), "two");
    context_.boundObjects.Set(IStr("item"), nullptr);
    EXPECT_EQ(Eval(bare, 0), "<item>");
    Symbol("item", "symbol");
    EXPECT_EQ(Eval(bare, 0), "symbol");

    // A bare name first evaluated unbound stays a symbol or named value.
    TemComputedString later;
    later.Build("<late>");
    EXPECT_EQ(Eval(later, 0), "<late>");
    context_.boundObjects.Set(IStr("late"), &first);
    EXPECT_EQ(Eval(later, 0), "<late>");
    context_.SetValue(AString("late"), AString("named"));
    EXPECT_EQ(Eval(later, 0), "named");
}

// A published variable and an object bound under its prefix: the bound object answers
// while it is bound, in every form of the reference, and the symbol again once it is not.
TEST_F(ReferenceTest, ABoundObjectComesBeforeTheVariableOfItsPrefix) {
    Symbol("obj.name", "symbol");
    Symbol("obj.only_here", "kept");
    struct Case {
        const char* text;
        const char* unbound;
        const char* bound;
    };
    const Case cases[] = {
        {"<obj.name>", "symbol", "Motor"},
        {"<obj.name=Motor>", "false", "true"},
        {"<!obj.name=symbol>", "false", "true"},
        {"<obj.name|dflt>", "symbol", "Motor"},
        {"<@obj.name>", "true", "true"},
        {"<obj.only_here>", "kept", "kept"},  // the object has no such property
        {"<obj.absent>", "<obj.absent>", "<obj.absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TemComputedString text;
        text.Build(c.text);
        context_.boundObjects.Set(IStr("obj"), nullptr);
        EXPECT_EQ(Eval(text, 0), c.unbound);
        context_.boundObjects.Set(IStr("obj"), motor_);
        EXPECT_EQ(Eval(text, 0), c.bound);
        context_.boundObjects.Set(IStr("obj"), nullptr);
        EXPECT_EQ(Eval(text, 0), c.unbound);
    }
}

TEST_F(ReferenceTest, NamedValuesAndPropertiesThroughTheContext) {
    EXPECT_EQ(context_.FindValue(AString("x")), nullptr);
    context_.SetValue(AString("x"), AString("1"));
    context_.SetValue(AString("x"), AString("2"));
    EXPECT_STREQ(context_.FindValue(AString("x")), "2");
    EXPECT_EQ(context_.namedValues.Count(), 1);
    Symbol("x", "symbol");
    EXPECT_EQ(Eval("<x>"), "2");  // a named value comes before a symbol

    context_.boundObjects.Set(IStr("obj"), motor_);
    context_.SetValue(AString("obj.colour"), AString("red"));
    EXPECT_STREQ(context_.FindValue(AString("obj.colour")), "red");
    EXPECT_EQ(Eval("<obj.colour>"), "red");
    context_.SetValue(AString("nobody.colour"), AString("red"));
    EXPECT_EQ(context_.FindValue(AString("nobody.colour")), nullptr);
}

TEST_F(ReferenceTest, TabStopsPadToTheColumn) {
    Symbol("n", "10");
    Symbol("key", "name");
    Symbol("obj.name", "Motor");
    EXPECT_EQ(Eval("<20>x"), std::string(19, ' ') + "x");
    EXPECT_EQ(Eval("abc<10>x"), "abc      x");
    EXPECT_EQ(Eval("abcdefghijkl<10>x"), "abcdefghijklx");
    EXPECT_EQ(Eval("a\nbc<5>x"), "a\nbc  x");
    EXPECT_EQ(Eval("ab<<n>>x"), "ab       x");
    EXPECT_EQ(Eval("<obj.<key>>"), "Motor");
    EXPECT_EQ(Eval("<obj.<key>=Motor>"), "true");
}

TEST_F(ReferenceTest, ExistenceOfModules) {
    const std::string path =
        dir_.Write("t.tem", ".module Decl(type, name)\n:<type> <name>\n.end\n:x\n");
    VexoTemplate tem(path.c_str(), os::RealFileSystem());
    ASSERT_EQ(tem.loadOk, 1) << messages_.Joined();
    context_.topBlock = tem.root;
    EXPECT_EQ(Eval("<@$$Decl>"), "true");
    EXPECT_EQ(Eval("<@$$Decl(a, b)>"), "true");
    EXPECT_EQ(Eval("<@$$decl>"), "false");
    EXPECT_EQ(Eval("<!@$$Nope x>"), "true");
    EXPECT_NE(FindModule(tem.root, "Decl"), nullptr);
    EXPECT_EQ(FindModule(tem.root, "Dec"), nullptr);
    EXPECT_EQ(ModuleNameOfCall("$$Decl(a, b)"), "Decl");
    EXPECT_EQ(ModuleNameOfCall("**Decl a"), "Decl");
    EXPECT_EQ(ModuleNameOfCall("$$"), "");
}

}  // namespace

TEST_F(ReferenceTest, ComputedNamesResolveWithoutGrowingTheNamePool) {
    Symbol("which", "Motor");
    Symbol("sym.Motor", "found");
    Symbol("w", "ite");
    Array("Sx").AddText("item");
    Assoc("Ax").At(AString("item")) = "mapped";
    context_.boundObjects.Set(IStr("Motor"), motor_);
    // Every form of name works when it is computed...
    EXPECT_EQ(Eval("<Sx[<w>m]> <Ax{<w>m}> <sym.<which>> <<which>.name>"),
              "true mapped found Motor");
    // ...and names never seen before leave no entry in the pool.
    const int before = theIStrPool().Count();
    for (const char* fresh : {"<sym.<which>.new|d>", "<no<which>where>", "<!@x<w>y>"}) Eval(fresh);
    EXPECT_EQ(Eval("<Sx[<w>m]> <Ax{<w>m}> <sym.<which>> <<which>.name> <u<which>v|d>"),
              "true mapped found Motor d");
    EXPECT_EQ(theIStrPool().Count(), before);
}

namespace {

constexpr const char* kWalkModel = R"(object Motor
  speed : int [unit=rpm];
  label : string [kind=text];
  start(level : int, mode : string);
end [color=red];
object Pump
  p : Motor;
end;
)";

// References read inside the walks of a real run. Each case runs with the published
// variables the template reaches and again with every variable built: the lookups must
// find the same definitions either way, whatever shadows or adds to the published names.
class ReferencesInWalksTest : public temtest::GenerationTest {
protected:
    void TearDown() override {
        SetTakesSlowPaths(false);
        temtest::GenerationTest::TearDown();
    }

    // A fresh model for every run: lists that a run edits are kept for the next one.
    std::string Run(const std::string& tem, bool everyVariable) {
        temtest::ResetGeneration();
        LoadModel(kWalkModel, 3, true);
        SetTakesSlowPaths(everyVariable);
        return temtest::RunTemplate(dir_, tem);
    }
};

TEST_F(ReferencesInWalksTest, EveryFormFindsTheSameDefinitionWithAndWithoutTheFilter) {
    const std::string attrs = ".each_object\n.each_attribute\n";
    const std::string end2 = ".end\n.end\n";
    const std::pair<std::string, std::string> cases[] = {
        // Plain names of two walks, tests, class tests, defaults, negation, existence.
        {attrs + ":<obj.name>.<attr.name> <attr.kind> <attr.kind=int> <attr.kind=\"string\">\n" +
             end2,
         "Motor.speed int true false\nMotor.label text false false\nPump.p Motor false false\n"},
        {attrs +
             ":<attr.name#is_empty> <attr.nope#is_undefined> <attr.kind#only_alphas> "
             "<attr.nope#is_empty|d>\n" +
             end2,
         "false true true d\nfalse true true d\nfalse true true d\n"},
        {attrs +
             ":<attr.nope|none> <attr.name|none> <!attr.is_local> <!attr.kind=int> "
             "<@attr.name> <@attr.nope> <!@attr.nope>\n" +
             end2,
         "none speed true false true false true\nnone label true true true false true\n"
         "none p false true true false true\n"},
        // Characteristics, one of them named like the element's own kind.
        {attrs + ":<attr.name> <attr.unit|-> <attr.kind> <obj.color|->\n" + end2,
         "speed rpm int red\nlabel - text red\np - Motor -\n"},
        // Loop symbols of both walks.
        {attrs +
             ":<obj.l_pos>/<attr.l_pos> <attr.is_1st> <attr.is_nth> <attr.is_only> "
             "<obj.is_1st>\n" +
             end2,
         "0/0 true false false true\n0/1 false true false true\n1/0 true true true false\n"},
        // A name set at run time replaces the published value of that element; a new name
        // under the prefix is found the same way.
        {attrs +
             ":<attr.kind>\n$$SETVAR attr.kind changed\n$$SETVAR attr.extra x<attr.l_pos>\n"
             ":<attr.kind> <attr.extra>\n" +
             end2,
         "int\nchanged x0\ntext\nchanged x1\nMotor\nchanged x0\n"},
        // A characteristic set in the body is published at once, before the element's kind.
        {attrs + ":<attr.kind>\n$$SETCTIC attr kind k<attr.l_pos>\n:<attr.kind> <obj.kind|->\n" +
             end2,
         "int\nk0 -\ntext\nk1 -\nMotor\nk0 -\n"},
        // A nested walk under the same prefix shadows the outer one until it ends.
        {".each_object <obj.name=Motor>\n.each_attribute\n:outer <attr.name>\n"
         ".each_attribute <attr.name=label>\n:inner <attr.name> <attr.l_pos>\n.end\n"
         ":again <attr.name> <attr.l_pos>\n" +
             end2,
         "outer speed\ninner label 1\nagain speed 0\nouter label\ninner label 1\n"
         "again label 1\n"},
        // Computed names, module parameters and bound objects.
        {"$$SETVAR w kind\n" + attrs + ":<attr.<w>> <attr.name<w>|no> <attr.kind<attr.kind>>\n" +
             end2,
         "int no true\ntext no <attr.kindtext>\nMotor no true\n"},
        {".module Show(v)\n:<v> <attr.name>\n.end\n" + attrs + "$$Show attr.kind\n" + end2,
         "int speed\ntext label\nMotor p\n"},
        {".for_each c in model.objects\n:<c.name> <c.color|-> <c.nope|->\n"
         ".for_each a in c.attributes\n:  <a.name> <a.kind> <c.name>\n" +
             end2,
         "Motor red -\n  speed int Motor\n  label text Motor\nPump - -\n  p Motor Pump\n"},
        // Functions and their parameters, the names of one walk inside the other's.
        {".each_object <obj.name=Motor>\n.each_function\n.each_parameter\n"
         ":<ftn.name>(<param.name> : <param.kind>) <param.l_pos> <ftn.is_only>\n" +
             end2 + ".end\n",
         "start(level : int) 0 true\nstart(mode : string) 1 true\n"},
    };
    for (const auto& [tem, expected] : cases) {
        EXPECT_EQ(Run(tem, false), expected) << tem;
        EXPECT_EQ(Run(tem, true), expected) << tem << "(every variable built)";
    }
    EXPECT_EQ(messages_.Joined(), "");
}

}  // namespace
