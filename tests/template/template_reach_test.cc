/*
 * Tests that the reach of a loaded template holds the plain names its statements read, and that it
 * reports it must build everything when any statement can make a name at run time. `Loaded` parses
 * in-memory text through `VexoTemplate` while a `MessageCapture` is active, so load messages show
 * up in a failed expectation. The tests then query `BuildsAll`, `Holds` and the per-statement
 * records returned by `Statements`.
 */
#include "template/template_reach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "template/template_loader.h"
#include "tests/template/support/tem_test_support.h"

namespace {

using temtest::MessageCapture;

// The reach of a template held in memory, which must load.
class Loaded {
public:
    // The `EXPECT` only records a failed load and lets the test go on, so the failure message
    // carries the text and every captured load message.
    explicit Loaded(const std::string& text) : tem_(TemText{"t.tem", text}, os::RealFileSystem()) {
        EXPECT_EQ(tem_.loadOk, 1) << text << "\n" << messages_.Joined();
    }
    // Dereferences `publishedNames` without a check, so this is only meaningful after a load that
    // built it.
    TemplateReach& Reach() { return *tem_.publishedNames; }

private:
    // Declared before `tem_`, so it is constructed first and is already capturing when `tem_`'s
    // constructor loads the text.
    MessageCapture messages_;
    VexoTemplate tem_;
};

TEST(TemplateReach, StatementsThatMakeNamesAtRunTimeBuildAll) {
    // Each pair is a template text and whether its reach must be `BuildsAll`. A nested reference
    // such as `<attr.<which>>`, a variable name taken from a reference, a module call or a symbol
    // dump makes it true. A plain reference in a value, a `$$SETVAR` in either form, and
    // `$$SYMDUMPS` or a comment leave it false.
    const std::pair<const char*, bool> cases[] = {
        {":<attr.name> and <obj.name>\n", false},
        {":<attr.<which>>\n", true},
        {"$$SETVAR which <attr.kind>\n", false},
        {":$$SETVAR which = <attr.kind>\n", false},
        {"$$SETVAR <which> 1\n", true},
        {"$$SETDEFAULTMODULE <m>\n", true},
        {"$$setlvar which = <attr.kind>\n", false},
        // A module call is no "$$SET" directive, however it begins.
        {"$$SETX which = <attr.kind>\n", true},
        {"$$Show attr.<which>\n", true},
        {":**INFO <attr.name>\n", true},
        {":$$symdump\n", true},
        {"$$SYMDUMPS\n", false},
        {"# a comment naming $$SYMDUMP\n", false},
        // A directive after a condition and a colon, and a module call in that form.
        {"<attr.simple>:$$SEARCHVAR <which>name P\n", true},
        {"<attr.simple>:$$show <which>name\n", true},
        // After references that can expand to nothing the line still opens a directive.
        {":<x><12>$$SEARCHVAR <which>name P\n", true},
        {":text $$SEARCHVAR <which>name P\n", false},
        {":$$SEARCHVAR attr.name P<20>\n", false},
        {":<$$mod <x>>\n", true},
        // Wherever the statement stands in the tree.
        {".if <a>\n:$$SEARCHVAR <b>x\n.end\n", true},
        {".if <a>\n.else\n:$$SEARCHVAR <b>x\n.end\n", true},
        {".module m\n.each_attribute\n:$$SEARCHVAR <b>x\n.end\n.end\n", true},
        {".for_each a in obj.attributes\n.separator\n:$$SEARCHVAR <b>x\n.end\n:<a.name>\n.end\n",
         true},
        {".select <c>\n<d>:$$SEARCHVAR <b>x\n.default\n:none\n.end\n.end\n", true},
        {".select <c>\n<d>:one\n.default\n:$$SEARCHVAR <b>x\n.end\n.end\n", true},
    };
    // A fresh `Loaded` per case, so one text's reach never carries into the next.
    for (const auto& [text, all] : cases) {
        Loaded loaded(text);
        EXPECT_EQ(loaded.Reach().BuildsAll(), all) << text;
    }
}

// `Holds` sees only the name inside a reference: a default after `|`, a leading `!` or `@`, and a
// trailing `=value` or `#test` are stripped, while `{k}` stays part of the name. Words outside
// angle brackets are never names.
TEST(TemplateReach, ReachesTheNamesItsStatementsRead) {
    Loaded loaded(
        ".file out.txt\n"
        ":<obj.name|none> <!attr.simple> <@x> <a.kind=int> <b#is_empty> <c{k}>\n"
        ":plain words attr.kind obj.qname\n"
        "$$SEARCHVAR attr.qname P\n"
        ":<$$mod param.name>\n"
        ".each_attribute (<attr.is_local>)\n"
        ":<attr.type>\n"
        ".end\n");
    TemplateReach& reach = loaded.Reach();
    EXPECT_FALSE(reach.BuildsAll());
    for (const char* name : {"obj.name", "attr.simple", "x", "a.kind", "b", "c{k}", "attr.qname",
                             "param.name", "attr.is_local", "attr.type"})
        EXPECT_TRUE(reach.Holds(IStr(name))) << name;
    for (const char* name :
         {"none", "!attr.simple", "a.kind=int", "b#is_empty", "attr.kind", "obj.qname", "words"})
        EXPECT_FALSE(reach.Holds(IStr(name))) << name;

    // One record per statement, in template order, with its plain references.
    std::vector<std::vector<std::string>> names;
    // Seven records for eight lines, so `.end` makes none. `$$SEARCHVAR attr.qname` has an empty
    // record even though `Holds` finds `attr.qname`. The module call keeps its record text whole
    // (`$$mod param.name`), while `Holds` sees `param.name`.
    for (const StmtReach& r : reach.Statements()) {
        names.emplace_back();
        for (const IStr& n : r.names) names.back().push_back(n.Text());
    }
    const std::vector<std::vector<std::string>> expected = {
        {},
        {"obj.name", "attr.simple", "x", "a.kind", "b", "c{k}"},
        {},
        {},
        {"$$mod param.name"},
        {"attr.is_local"},
        {"attr.type"},
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
