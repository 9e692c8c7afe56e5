/*
 * Tests how module calls are split into a name and arguments, how messages are formatted, and how
 * the directive dispatcher handles whole templates. DispatchTest points the global variable
 * manager at a temporary directory, parses a one-object model, and has Run write a template, open
 * out.txt, run generation and read the file back. Reported messages are captured and compared with
 * strings built by AtLine, whose shape must match the reporter's byte for byte. TearDown resets
 * generation so that no variable, module or default module carries over into the next test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/references.h"
#include "tests/template/support/tem_test_support.h"

namespace {

// Copies the array into a vector so gtest can compare it and print it on failure.
std::vector<std::string> Items(const StrArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i) out.emplace_back(a.GetAt(i).Text());
    return out;
}

// Per the cases, the name ends at a blank or '(', arguments split on blanks or commas with
// surrounding spaces trimmed, and a quoted argument keeps its quotes while an escaped quote or
// backslash inside it drops its backslash.
TEST(ParseModuleCall, SplitsNamesArgumentsAndQuotes) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {" Decl a b", "Decl", {"a", "b"}},
        {"mod(1, x)", "mod", {"1", "x"}},
        {"m (  a ,b )  ", "m", {"a", "b"}},
        {"m \"a b\" c", "m", {"\"a b\"", "c"}},
        {"m \"say \\\"hi\\\"\" z", "m", {"\"say \"hi\"\"", "z"}},
        {"m \"x\\\\\" y", "m", {"\"x\\\"", "y"}},  // an even run of backslashes ends the quote
        {"m \"open", "m", {"\"o", "pen"}},         // no closing quote: ends after one character
        {"m \"", "m", {"\""}},
        {"alone", "alone", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        AString name;
        StrArray args;
        // Every case, the empty text included, is expected to parse.
        EXPECT_TRUE(ParseModuleCall(AString(c.text), name, args));
        EXPECT_STREQ(name.Text(), c.name) << c.text;
        EXPECT_EQ(Items(args), c.args) << c.text;
    }
}

// The first argument "%s" fills the first slot and is not filled again by "two"; text with no slot
// gets the argument in front ("xno slot"); an empty argument still uses up its slot.
TEST(FormatMessage, ArgumentsNeverReceiveLaterArguments) {
    EXPECT_STREQ(FormatMessage("a '%s' b '%s'", AString("%s"), AString("two")).Text(),
                 "a '%s' b 'two'");
    EXPECT_STREQ(FormatMessage("no slot", AString("x")).Text(), "xno slot");
    EXPECT_STREQ(FormatMessage("%s-%s-%s", AString("1"), AString(""), AString("3")).Text(), "1--3");
}

// Runs whole templates: what the dispatcher writes, reports and calls.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Output goes to the temporary directory; ShowGenSummary and setvar1 are set to nullptr so
        // each test starts without them.
        AVarMgr& vars = theVarMgr();
        vars.SetVar("CGenOutdir", dir_.Path().c_str());
        vars.SetVar("StripReturns", "true");
        vars.SetVar("ShowGenSummary", nullptr);
        vars.SetVar("setvar1", nullptr);
        const std::string model = dir_.Write("m.dsm", "object Motor end;\n");
        // ASSERT stops the test here if the model fails to parse, since every Run needs the Motor
        // object.
        ASSERT_TRUE(theDsmParser().ParseFile(model.c_str(), os::RealFileSystem()).Ok());
    }
    void TearDown() override { temtest::ResetGeneration(); }
    // Writes the template as t.tem and points CGenTemplate at it, then reads out.txt from the same
    // directory in binary mode so line endings arrive as they were written.
    std::string Run(const std::string& tem) {
        theVarMgr().SetVar("CGenTemplate", dir_.Write("t.tem", tem).c_str());
        theGenOutputFile().Open("out.txt");
        RunCodeGeneration(theDsmParser().model);
        std::ifstream in(dir_.Path() / "out.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A message about a line of the template Run wrote.
    std::string AtLine(const char* kind, int line, const std::string& text) const {
        // Kind prefix, line, two spaces and the text, then the template's full path on an indented
        // second line.
        return std::string(kind) + "Template line " + std::to_string(line) + ".  " + text +
               "\n   in template file '" + (dir_.Path() / "t.tem").string() + "'";
    }
    std::string Warning(int line, const std::string& text) const {
        return AtLine("W: ", line, text);
    }
    std::string NotFound(int line, const std::string& module) const {
        return AtLine("E: ", line, "The module '" + module + "' was not found.");
    }

    temtest::TempDir dir_;
    // Collects each message reported during the test, in order; tests clear it to count only later
    // runs.
    temtest::MessageCapture messages_;
};

// Errors and warnings are both reported and written out, info is only reported; words that merely
// begin like a directive ("Errors", "INFOx") stay plain text, and a bare ":**warning" reports "W:
// " with no text.
TEST_F(DispatchTest, MessageLinesReportAndOnlyErrorsAndWarningsAreWritten) {
    EXPECT_EQ(Run(":**ERROR Bad thing\n:**INFO Note\n:**warning\n:**Errors are not a "
                  "directive\n:**INFOx\n"),
              "**ERROR Bad thing\n**warning\n**Errors are not a directive\n**INFOx\n");
    EXPECT_EQ(messages_.lines, (std::vector<std::string>{"E: Bad thing", "I: Note", "W: "}));
}

// A module is called through $$ or ** with blanks or parentheses; "$$foo" stays text, so the
// module lookup here is case-sensitive, and unknown "$$BAR" and "$$SETVAR(x)" stay text with no
// message.
TEST_F(DispatchTest, UnknownWordsAreTextAndModulesAreCalled) {
    const std::string tem =
        ".module FOO(a, b)\n:foo <a> <b>\n.end\n"
        ":$$FOO \"1\" \"2\"\n:$$FOO(\"3\", \"4\")\n:**FOO \"5\" \"6\"\n:$$BAR x\n:$$SETVAR(x) "
        "1\n:$$foo \"7\" \"8\"\n";
    EXPECT_EQ(Run(tem), "foo 1 2\nfoo 3 4\nfoo 5 6\n$$BAR x\n$$SETVAR(x) 1\n$$foo \"7\" \"8\"\n");
    EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(DispatchTest, DirectivesWinOverModulesOfTheirName) {
    const std::string tem =
        ".module SETVAR(a, b)\n:module <a> <b>\n.end\n"
        ".module Set_Return_Value(a)\n:module <a>\n.end\n"
        ":$$setvar x 1\n:<x>\n:$$SETVAR(y, 2)\n:<$$SETVAR \"3\" \"4\">\n"
        ":$$EXECMODULE SETVAR \"5\" \"6\"\n:$$SET_RETURN_VALUE 7\n";
    // "$$SETVAR(y," is no directive word: the module runs, its arguments naming no variable.
    EXPECT_EQ(Run(tem), "1\nmodule <a> <b>\nmodule 3 4\n<$$SETVAR \"3\" \"4\">\nmodule 5 6\n");
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{
                  Warning(9,
                          "'y' names nothing to pass to module 'SETVAR'; its parameter 'a' is "
                          "left undefined."),
                  Warning(9,
                          "'2' names nothing to pass to module 'SETVAR'; its parameter 'b' is "
                          "left undefined.")}));
}

TEST_F(DispatchTest, DirectiveWordsMadeAtRunTimeAreLookedUpThen) {
    // The directive word is looked up after expansion: $$SET<tail> becomes $$SETVAR and an empty
    // <empty> in front still leaves $$SETVAR first, but <lead> puts "x" before it, so that line is
    // text and c is never set. $$F<tail> becomes $$FVAR, which names no module, and $$F<empty>OO
    // calls FOO.
    const std::string tem =
        ".module FOO(a)\n:foo <a>\n.end\n"
        "$$SETVAR tail VAR\n$$SETVAR empty \"\"\n$$SETVAR lead x\n"
        ":$$SET<tail> a 1\n:<a>\n"
        ":<empty>$$SETVAR b 2\n:<b>\n"
        ":<lead>$$SETVAR c 3\n:[<c>]\n"
        ":$$SETVAR<20>d 4\n:<d>\n"
        ":$$F<tail> 5\n:$$F<empty>OO \"6\"\n:**INFO<empty> seen\n";
    EXPECT_EQ(Run(tem), "1\n2\nx$$SETVAR c 3\n[<c>]\n4\n$$FVAR 5\nfoo 6\n");
    EXPECT_EQ(messages_.lines, (std::vector<std::string>{"I: seen"}));
}

TEST_F(DispatchTest, DefaultModuleServesUnknownCallsUntilSwitchedOff) {
    const std::string tem =
        ".module Fb(x)\n:fb <x>\n.end\n"
        ":$$EXECMODULE Nope \"a\"\n"
        ":$$SETDEFAULTMODULE Fb\n"
        ":$$EXECMODULE Nope \"b\"\n:r<$$Nope \"c\">\n:$$Nope \"d\"\n"
        ":$$SETDEFAULTMODULE missing\n"
        ":$$EXECMODULE Nope \"e\"\n";
    EXPECT_EQ(Run(tem), "fb b\nfb c\nr<$$Nope \"c\">\n$$Nope \"d\"\n");
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{NotFound(4, "Nope"), NotFound(10, "Nope")}));
}

TEST_F(DispatchTest, DefaultModuleDoesNotOutliveItsRun) {
    Run(".module Fb(x)\n:fb <x>\n.end\n:$$SETDEFAULTMODULE Fb\n");
    // Called between the two runs; clearing the messages keeps only the second run's report.
    ForgetDefaultModule(CurrentRun());
    messages_.lines.clear();
    // A later template with a module of the same name must not inherit it.
    EXPECT_EQ(Run(".module Fb(x)\n:other <x>\n.end\n:$$EXECMODULE Nope \"z\"\n"), "");
    EXPECT_EQ(messages_.lines, (std::vector<std::string>{NotFound(4, "Nope")}));
}

// EXECMODULE with the names SearchVar, fileexists and direxists runs the matching directives,
// whose results are then read as search.match, file.exists and dir.exists. The inline searchvar
// reads as the search's outcome, false for "x".
TEST_F(DispatchTest, BuiltinNamesFallBackToTheirDirectives) {
    dir_.Write("there.txt", "x");
    const std::string tem =
        ":$$SETVAR t abc123\n"
        ":$$EXECMODULE SearchVar t #+\n:<search.match>\n"
        ":[<$$searchvar t x>]\n"
        ":$$EXECMODULE fileexists " +
        (dir_.Path() / "there.txt").string() +
        "\n:<file.exists>\n"
        ":$$EXECMODULE direxists " +
        dir_.Path().string() + "\n:<dir.exists>\n";
    EXPECT_EQ(Run(tem), "123\n[false]\ntrue\ntrue\n");
}

}  // namespace
