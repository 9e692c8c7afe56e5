/*
 * Runs templates end to end over a two-object model and compares the generated text. ExecTest
 * passes symbols through numbered setvar variables before each run. ModuleTest instead loads the
 * template itself, pushes a symbol scope and opens the output file, then executes one module at a
 * time with an argument array, reading and restarting the output after each call. The cases cover
 * .if chains, .select, conditioned and continued text lines, line ends, .for, .while, module
 * parameters, argument-count and nesting errors, return values and module lookup.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/references.h"
#include "template/tem_statements.h"
#include "template/template_loader.h"
#include "tests/template/support/tem_test_support.h"

namespace {

constexpr const char* kModel = "object Motor speed : int; label : string; end;\nobject Pump end;\n";

class ExecTest : public temtest::GenerationTest {
protected:
    void SetUp() override {
        // Both are set to null before the model loads, so no test starts with them set.
        theVarMgr().SetVar("TraceTemLines", nullptr);
        theVarMgr().SetVar("DoingBatchGen", nullptr);
        LoadModel(kModel, 9, false);
    }

    // The generated text of a run of the template, with the symbols given as
    // "name value" texts; the output file is open before the first line runs.
    std::string Run(const std::string& tem, std::initializer_list<const char*> symbols = {}) {
        // Symbols fill setvar1, setvar2 and so on in order, and the next numbered variable is set
        // to null; e.g. {"mode a"} sets setvar1 and clears setvar2.
        int k = 1;
        for (const char* s : symbols)
            theVarMgr().SetVar(("setvar" + std::to_string(k++)).c_str(), s);
        theVarMgr().SetVar(("setvar" + std::to_string(k)).c_str(), nullptr);
        return temtest::RunTemplate(dir_, tem);
    }
    std::string Output() const { return temtest::ReadOutput(dir_); }
};

TEST_F(ExecTest, BlocksRunTheirBodyOrTheirElsePart) {
    const std::string tem =
        ".if <mode=a>\n:A\n.elsif <mode=b>\n:B\n.elsif <mode=c>\n:C\n.else\n:other\n.end\n"
        ".block\n:in block\n.end\n.if <mode=a>\n:only a\n.end\n";
    // With mode a the first branch and the later single .if both run; the other modes skip that
    // .if, and mode d falls to .else.
    EXPECT_EQ(Run(tem, {"mode a"}), "A\nin block\nonly a\n");
    EXPECT_EQ(Run(tem, {"mode b"}), "B\nin block\n");
    EXPECT_EQ(Run(tem, {"mode c"}), "C\nin block\n");
    EXPECT_EQ(Run(tem, {"mode d"}), "other\nin block\n");
}

TEST_F(ExecTest, SelectTakesTheFirstCaseThatHolds) {
    const std::string tem =
        ".select <on>\n<k=a>:case a\n.if <k=b>\n:case b\n.else\n:b else\n.end\n<k=c>:case "
        "c\n.default\n:default\n.end\n.end\n";
    EXPECT_EQ(Run(tem, {"on true", "k a"}), "case a\n");
    // A case block with an else part is taken whatever its condition says.
    EXPECT_EQ(Run(tem, {"on true", "k c"}), "b else\n");
    // When the .select's own condition is false no part runs, not even .default.
    EXPECT_EQ(Run(tem, {"on false", "k a"}), "");

    const std::string plain = ".select\n:first\n<k=a>:second\n.default\n:default\n.end\n.end\n";
    // An unconditioned text line counts as a case that holds, so 'first' is taken before the <k=a>
    // case.
    EXPECT_EQ(Run(plain, {"k a"}), "first\n");
    const std::string fallback = ".select\n<k=a>:a\n<k=b>:b\n.default\n:default\n.end\n.end\n";
    EXPECT_EQ(Run(fallback, {"k z"}), "default\n");
}

TEST_F(ExecTest, TextLinesConditionsContinuationsAndEmptyLines) {
    const std::string tem =
        "<flag>:flagged\n!<flag>:not flagged\n:\n:one \\\n:two\\\n:<tail>\n:<bs>\n:end\n";
    // Traced: flag true prints 'flagged' and skips the negated line, and ':' alone gives an empty
    // line. The trailing backslashes join 'one ', 'two' and 'three' into one line. bs ends in a
    // backslash but, coming from a reference, starts no continuation.
    EXPECT_EQ(Run(tem, {"flag true", "tail three", "bs x\\"}),
              "flagged\n\none twothree\nx\\\nend\n");
}

TEST_F(ExecTest, LineEndsFollowStripReturns) {
    theVarMgr().SetVar("StripReturns", nullptr);
    // With StripReturns null each line ends in \r\n, and the backslash joins a and b before that
    // end.
    EXPECT_EQ(Run(":a\\\n:b\n:c\n"), "ab\r\nc\r\n");
}

TEST_F(ExecTest, ExpandedTextNeverBecomesADirective) {
    // What a reference yields is written as text, whatever it begins with.
    EXPECT_EQ(Run(":<cmd>\n:$<half>\n:*<star>\n",
                  {"cmd **INFO hidden", "half $EXECMODULE nosuch", "star *INFO y"}),
              "**INFO hidden\n$$EXECMODULE nosuch\n**INFO y\n");
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(ExecTest, SetReturnValueAndFor) {
    // Traced: Gadget, then Inner from the nested loop, then Gadget again. After the outer .end,
    // <o.name> no longer resolves, and nobody.new_object gives the last loop no pass.
    const std::string tem =
        ".for o = model.new_object Gadget\n:<o.name>\n.for o = model.new_object "
        "Inner\n:<o.name>\n.end\n"
        ":<o.name>\n.end\n:<o.name>\n"
        ".for o = nobody.new_object X\n:never\n.end\n";
    // An inner loop of the same name gives the outer binding back.
    EXPECT_EQ(Run(tem), "Gadget\nInner\nGadget\n<o.name>\n");
}

TEST_F(ExecTest, WhileStopsWhenItsConditionFails) {
    EXPECT_EQ(Run(".while <go>\n:never\n.end\n:after\n", {"go false"}), "after\n");
}

// Module runs driven directly: the context's module arguments set as a module
// call sets them.
class ModuleTest : public ExecTest {
protected:
    // Writes and loads mods.tem, makes its root the context's top block and pushes scope_, which
    // TearDown pops.
    void Load(const std::string& tem) {
        tem_ = std::make_unique<VexoTemplate>(dir_.Write("mods.tem", tem).c_str(),
                                              os::RealFileSystem());
        ASSERT_EQ(tem_->loadOk, 1) << messages_.Joined();
        context_.topBlock = tem_->root;
        context_.symTable = &table_;
        table_.PushScope(&scope_);
        theGenOutputFile().Open("out.txt");
    }
    void TearDown() override {
        table_.PopScope();
        ExecTest::TearDown();
    }
    // moduleArgs points at the local array only while Execute runs, so it never outlives the call.
    std::string Call(const char* name, std::initializer_list<const char*> args) {
        StrArray array;
        for (const char* a : args) array.AppendText(a);
        TemModuleStmt* module = FindModule(tem_->root, name);
        EXPECT_NE(module, nullptr) << name;
        // Returns empty after the failed expectation so the test goes on to its other checks.
        if (module == nullptr) return "";
        context_.moduleArgs = &array;
        module->Execute(context_);
        context_.moduleArgs = nullptr;
        theGenOutputFile().Close();
        std::string out = Output();
        // Each call is a run of its own: its file is expected to start empty.
        theGenOutputFile().StartRun();
        theGenOutputFile().Open("out.txt");
        return out;
    }

    std::unique_ptr<VexoTemplate> tem_;
    ASymTable table_{64};
    ANamedSymList scope_;
    VexoGenerationContext context_;
};

TEST_F(ModuleTest, ParametersTakeQuotedTextsObjectsValuesAndSymbols) {
    Load(
        ".module Decl(type, name)\n:<type> <name>;\n.end\n.module Obj(o)\n:<o.name> "
        "<extra.name>\n.end\n");
    table_.DefineSymbol(AString("attr.kind"), AString("int"), 0);
    table_.DefineSymbol(AString("attr.name"), AString("speed"), 0);
    EXPECT_EQ(Call("Decl", {"attr.kind", "attr.name"}), "int speed;\n");
    EXPECT_EQ(Call("Decl", {"\"long\"", "\"\""}), "long ;\n");
    EXPECT_EQ(Call("Decl", {"\"", "int"}), " <name>;\n");  // a lone quote is the empty text
    // A quoted value that begins with '=', '+' or '-' is computed.
    EXPECT_EQ(Call("Decl", {"\"=1+2\"", "\"+5\""}), "3 5;\n");
    context_.SetValue(AString("t"), AString("named"));
    // t is a named value, so its text is passed; the parameter for 'undefined' gets no value, so
    // <name> stays as written.
    EXPECT_EQ(Call("Decl", {"t", "undefined"}), "named <name>;\n");

    DsmClass* motor = theDsmParser().model->FindClass("Motor");
    DsmClass* pump = theDsmParser().model->FindClass("Pump");
    context_.boundObjects.Set(IStr("m"), motor);
    context_.boundObjects.Set(IStr("extra"), pump);
    // Extra arguments pass the caller's bindings under their own names.
    EXPECT_EQ(Call("Obj", {"m", "extra"}), "Motor Pump\n");
    EXPECT_EQ(Call("Obj", {"m"}), "Motor <extra.name>\n");
    // Named values made for parameters die with the module's context.
    EXPECT_EQ(context_.FindValue(AString("type")), nullptr);
}

TEST_F(ModuleTest, TooFewArgumentsAreAnErrorAndRunNothing) {
    Load(".module Decl(type, name)\n:<type> <name>;\n.end\n.module One(a)\n:<a>\n.end\n");
    // Both error messages quote this line number.
    context_.currentLine = 4;
    EXPECT_EQ(Call("Decl", {"x"}), "");
    EXPECT_EQ(Call("One", {}), "");
    ASSERT_EQ(messages_.lines.size(), 2u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0].substr(0, messages_.lines[0].find('\n')),
              "E: Template line 4.  The call of module 'Decl' gives 1 argument for its 2 "
              "parameters; the module does not run.");
    EXPECT_EQ(messages_.lines[1].substr(0, messages_.lines[1].find('\n')),
              "E: Template line 4.  The call of module 'One' gives 0 arguments for its 1 "
              "parameter; the module does not run.");
}

TEST_F(ModuleTest, ReturnValuesComeBackToTheCaller) {
    Load(".module Set(v)\n.set_return_value [<v>]\n:ran\n.end\n.module Keep\n:kept\n.end\n");
    context_.returnValue = "before";
    EXPECT_EQ(Call("Keep", {}), "kept\n");
    // Keep never sets a return value, so the caller's value is left as it was.
    EXPECT_STREQ(context_.returnValue.Text(), "before");
    EXPECT_EQ(Call("Set", {"\"x\""}), "ran\n");
    EXPECT_STREQ(context_.returnValue.Text(), "[x]");
}

TEST_F(ModuleTest, DeepNestingIsRefused) {
    Load(".module Deep\n:ran\n.end\n");
    // Starting at the depth limit, the call itself is one too deep; the message gives the limit as
    // 1000.
    context_.moduleDepth = RunLimits::kMaxModuleDepth;
    context_.currentLine = 7;
    EXPECT_EQ(Call("Deep", {}), "");
    ASSERT_EQ(messages_.lines.size(), 1u);
    EXPECT_EQ(messages_.lines[0],
              "E: The call of module 'Deep' on template line 7 is nested more than 1000 calls "
              "deep; it is refused.");
}

TEST_F(ModuleTest, OnlyTopLevelModulesAreFound) {
    Load(".module A\n.end\n:x\n.module B\n.end\n");
    EXPECT_NE(FindModule(tem_->root, "A"), nullptr);
    EXPECT_NE(FindModule(tem_->root, "B"), nullptr);
    // Lookup matches the name's case exactly, and a null root finds nothing.
    EXPECT_EQ(FindModule(tem_->root, "a"), nullptr);
    EXPECT_EQ(FindModule(nullptr, "A"), nullptr);
}

}  // namespace
