/*
 * Loads small template texts through LoadText and checks the statement tree the loader builds and
 * the messages it reports. kTreeCases hold loads that succeed, with their printed trees and any
 * warnings or non-fatal errors. kErrorCases hold loads that fail, each ending with the load-error
 * line. Further tests check that directive spellings resolve to one table row and that a misspelt
 * directive stays text. Others check that deep .elsif chains are refused, that iterator statements
 * derive their symbol names from the loop variable, and how SplitSourceName splits a loop source.
 */
#include "template/stmt_parsers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "template/directives.h"
#include "template/template_loader.h"
#include "tests/template/support/tem_test_support.h"

namespace {

using temtest::LoadText;

// One load that must succeed: its text, the tree LoadText prints for it, and the joined messages.
struct TreeCase {
    const char* name;
    const char* text;
    const char* tree;
    const char* messages;  // reported although the load succeeds
};

// In a printed tree each statement is a number, '@', its template line and its fields; bodies are
// indented two spaces under it, and 'else:', 'default:' and 'separator:' introduce its other
// parts. Texts print in single quotes and references in angle brackets, joined by '+', and '-'
// marks a field with no value. Messages are joined by '---' lines and show the file as PATH. E.g.
// '<n> > 0:$$SETVAR m <n>' has its condition before the first ':' and prints it as if=<n>+'>0',
// with the blanks outside references gone.
const TreeCase kTreeCases[] = {
    // Text lines: condition before the first ':', text after it.
    {"condition and directive", "<n> > 0:$$SETVAR m <n>\n",
     "6@1 if=<n>+'>0' text='$$SETVAR m '+<n>\n", ""},
    {"blank after colon", "<n> > 0: $$SETVAR m <n>\n", "6@1 if=<n>+'>0' text=' $$SETVAR m '+<n>\n",
     ""},
    {"dollar line is one text", "$$SETVAR x a:b\n", "6@1 text='$$SETVAR x a:b'\n", ""},
    {"no condition", "  : plain text  \n", "6@1 text=' plain text  '\n", ""},
    {"message line", ":**ERROR no model\n", "6@1 text='**ERROR no model'\n", ""},
    {"message with colon", "**ERROR see: manual\n", "6@1 if='**ERRORsee' text=' manual'\n",
     "W: Template line 1.  The condition '**ERROR see' holds no reference, no variable and no "
     "number, so it is constant; a text line starts with ':'.\n   in template file 'PATH'"},
    // .file and .set_return_value.
    {"file", ".file out.c\n.file  out.c\n.filename.c\n",
     "2@1 file='out.c'\n2@2 file=' out.c'\n2@3 file='ame.c'\n",
     "W: Template line 3.  '.filename.c' is read as '.file ame.c'.\n"
     "   in template file 'PATH'"},
    {"return value", ".set_return_value  <a> b  \n.set_return_value\n",
     "13@1 value=<a>+' b'\n13@2 value=-\n", ""},
    // Blocks.
    {"if elsif else chain", ".if <A>\n:1\n.elsif <B>\n:2\n.else\n:3\n.end\n",
     "7@1 if=<A>\n  6@2 text='1'\nelse:\n  7@3 if=<B>\n    6@4 text='2'\n  else:\n    6@6 "
     "text='3'\n",
     ""},
    {"elsif chain closed once", ".if <A>\n.elsif <B>\n.elsif <C>\n.end\n:after\n",
     "7@1 if=<A>\nelse:\n  7@2 if=<B>\n  else:\n    7@3 if=<C>\n6@5 text='after'\n", ""},
    {"else then elsif", ".if <A>\n.else\n:e\n.elsif <B>\n:b\n.end\n",
     "7@1 if=<A>\nelse:\n  6@3 text='e'\n  7@4 if=<B>\n    6@5 text='b'\n", ""},
    {"first word runs to a blank", ".if(<x>)\n:a\n.end\n.if (<x>)\n.end\n.block\n.end\n",
     "7@1\n  6@2 text='a'\n7@4 if='('+<x>+')'\n7@6\n", ""},
    {"repeated else only reports", ".if <x>\n:a\n.else\n:b\n.else\n:c\n.end\n",
     "7@1 if=<x>\n  6@2 text='a'\nelse:\n  6@4 text='b'\n  6@6 text='c'\n",
     "E: Template line 5.  Found .else part repeated within the same .block/.if\n   '.else'"},
    {"select", ".select <k>\n<k>=a:A\n.if <x>\n:B\n.end\n.default\n:D\n.end\n.end\n",
     "10@1 if=<k>\n  6@2 if=<k>+'=a' text='A'\n  7@3 if=<x>\n    6@4 text='B'\ndefault:\n  7@6\n   "
     " 6@7 text='D'\n",
     ""},
    {"module heading", ".module Gen(a, b)\n:x\n.end\n.module Other\n.end\n",
     "12@1 module=Gen(a,b)\n  6@2 text='x'\n12@4 module=Other()\n", ""},
    // Loops.
    {"for keys",
     ".for t = a.refd_obj\n.end\n.for t = f.rtype.refd_obj\n.end\n.for t = a.x.y.z\n.end\n.for t = "
     "a\n.end\n",
     "3@1 var=t src=a|refd_obj\n3@3 var=t src=f|rtype.refd_obj\n3@5 var=t src=a|\n3@7 var=t "
     "src=a|\n",
     ""},
    {"for argument", ".for o = model.new_object  Pump   Valve\n.end\n",
     "3@1 var=o src=model|new_object arg='Pump Valve'\n", ""},
    {"for_each range", ".for_each i in 1 to 10\n.end\n.for_each i in 1 to\n.end\n",
     "4@1 var=i range='1'..'10'\n4@3 var=i range='1'..-\n", ""},
    {"for_each where",
     ".for_each a in c.attributes where <a.kind=int>\n.end\n"
     ".for_each a in c.attributes\twhere   <a.kind> == 3 \n.end\n",
     "4@1 var=a args=<a.kind=int> src=c|attributes\n4@3 var=a args=<a.kind>+'==3' "
     "src=c|attributes\n",
     ""},
    {"for_each where after a range", ".for_each i in 1 to 5 where <i> != 2\n.end\n",
     "4@1 var=i args=<i>+'!=2' range='1'..'5'\n", ""},
    {"for_each named where", ".for_each where in c.attributes where <x>\n.end\n",
     "4@1 var=where args=<x> src=c|attributes\n", ""},
    {"for_each sources",
     ".for_each a in c.attributes'first(2)\n.end\n.for_each o in <x.y>.children\n.end\n"
     ".for_each o in a.b.c\n.end\n.for_each a in c.attributes order by name\n.end\n"
     ".for_each o in <x.y\n.end\n",
     "4@1 var=a src=c|attributes sel=first(2)\n4@3 var=o src=<x.y>|children\n4@5 var=o src=a|b.c\n"
     "4@7 var=a src=c|attributes\n4@9 var=o src=x|y\n",
     ""},
    {"for_each separator", ".for_each a in c.attributes\n:<a.name>\n.separator\n:,\n.end\n.end\n",
     "4@1 var=a src=c|attributes\n  6@2 text=<a.name>\nseparator:\n  7@3\n    6@4 text=','\n", ""},
    {"while", ".while <n> < 3\n.end\n", "5@1 args=<n>+'<3'\n", ""},
    // Iterator headers.
    {"iterator names and arguments",
     ".each_object\n.end\n.each_object o\n.end\n.each_object o <o.has_states>\n.end\n"
     ".each_object (<obj.name=Pump>)\n.end\n.each_attribute a !<a.is_static>\n.end\n",
     "17@1 var=obj\n17@3 var=o\n17@5 var=o args=<o.has_states>\n17@7 var=obj "
     "args='('+<obj.name=Pump>+')'\n"
     "24@9 var=a args='!'+<a.is_static>\n",
     ""},
    {"unexpected parameters keep the name", ".each_object o x\n.end\n.each_object 2x\n.end\n",
     "17@1 var=o\n17@3 var=obj\n",
     "E: Unexpected iterator parameters in template PATH on line 1\n---\n"
     "E: Unexpected iterator parameters in template PATH on line 3"},
    {"default names",
     ".each_namespace\n.end\n.each_used_object\n.end\n.each_transition\n.end\n.each_foreign_type\n."
     "end\n"
     ".refd_obj\n.end\n.refd_attr r <x>\n.end\n.each_characteristic\n.end\n",
     "15@1 var=ns\n23@3 var=used_obj\n29@5 var=tx\n33@7 var=foreign\n43@9 var=attrobj\n45@11 var=r "
     "args=<x>\n"
     "49@13 var=ctic\n",
     ""},
    {"named lookups",
     ".get_obj cls\n.end\n.get_attr a  <c.qname>.<n>  \n.end\n.get_ftn f  x "
     "y\n.end\n.get_namespace n N\n.end\n",
     "44@1 var=cls name=-\n46@3 var=a name=<c.qname>+'.'+<n>\n47@5 var=f name='x y'\n48@7 var=n "
     "name='N'\n",
     ""},
    {"token file dir",
     ".each_token t [a-zA-Z_]+ <obj.qname>\n.end\n.each_token_split t ; <s>\n.end\n"
     ".each_dir_recursive d <root>\n.end\n.each_file f C:/gen_recursive/src\n.end\n.each_file f  a "
     " b\n.end\n",
     "39@1 var=t args='[a-zA-Z_]+ '+<obj.qname> mode=0\n39@3 var=t args='; '+<s> mode=1\n"
     "42@5 var=d args=<root> mode=1\n41@7 var=f args='C:/gen_recursive/src' mode=1\n41@9 var=f "
     "args='a  b' mode=0\n",
     ""},
    {"token without arguments", ".each_token\n.end\n.each_token t\n.end\n",
     "39@1 var=token mode=0\n39@3 var=t mode=0\n",
     "E: Unexpected iterator parameters in template PATH on line 1\n---\n"
     "E: Unexpected iterator parameters in template PATH on line 3"},
    {"reference closure",
     ".each_in_ref_closure r ptr c d\n.end\n.each_in_ref_closure r "
     "<kind>\n.end\n.each_in_ref_closure\n.end\n",
     "22@1 var=r name='ptr' ref='c d'\n22@3 var=r name=<kind> ref=-\n22@5 var=refdobj name=- "
     "ref=-\n",
     ""},
    {"pragma and var item",
     ".each_pragma_value include path\n.end\n.each_pragma_value\n.end\n.each_var_item "
     "<arr>\n.end\n.each_var_item\n.end\n",
     "31@1 var=not-used pragma='include path'\n31@3 var=not-used pragma=''\n32@5 var=not-used "
     "array=<arr>\n"
     "32@7 var=not-used array=-\n",
     "E: Template line 3.  Pragma iterator lacks a pragma name (line 3).\n---\n"
     "E: Template line 7.  Var item iterator lacks a string array name."},
    {"last separator wins",
     ".each_attribute\n.separator\n:1\n.end\n:x\n.separator\n:2\n.end\n.end\n",
     "24@1 var=attr\n  6@5 text='x'\nseparator:\n  7@6\n    6@7 text='2'\n", ""},
    // Lines out of place are skipped with a warning.
    {"stray lines",
     ".else\n.each_object\n.elsif x\n$$import x.tem\n:in\n.end\n.while <a>\n.separator\n.end\n",
     "17@2 var=obj\n  6@5 text='in'\n5@7 args=<a>\n",
     "W: Template line 1.  This statement is out of place here and is ignored:\n   '.else'\n---\n"
     "W: Template line 3.  This statement is out of place here and is ignored:\n   '.elsif "
     "x'\n---\n"
     "W: Template line 4.  This statement is out of place here and is ignored:\n   '$$import "
     "x.tem'\n---\n"
     "W: Template line 8.  This statement is out of place here and is ignored:\n   '.separator'"},
};

// Traced from the table: an .elsif chain becomes each .if's else part, nested one level deeper,
// and one .end closes the whole chain. A repeated .else only reports, and its lines join the else
// part. Of two .separator parts the later is kept, and the lines before it join the body. Lines
// out of place are dropped with a warning and the load still succeeds.
TEST(StmtParsers, TemplatesParseIntoTrees) {
    for (const TreeCase& c : kTreeCases) {
        const auto result = LoadText(c.text);
        EXPECT_TRUE(result.ok) << c.name << "\n" << result.messages;
        EXPECT_EQ(result.tree, c.tree) << c.name;
        // The messages of a successful load must match too: e.g. '**ERROR see: manual' warns that
        // its condition '**ERROR see' is constant, and '.filename.c' is read as '.file ame.c'.
        EXPECT_EQ(result.messages, c.messages) << c.name;
    }
}

// One load that must fail, with every message it reports in order.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* messages;
};

// Every failed load ends with this line, after the errors that caused it.
#define LOAD_ERROR "E: Error(s) found during load of template file 'PATH'"

const ErrorCase kErrorCases[] = {
    {"unclassifiable line", ":ok\n<obj.name>\n",
     "E: Template line 2.  Can't determine statement type of:\n   '<obj.name>'\n---\n" LOAD_ERROR},
    {"unclassifiable last body line", ".each_object\nplain\n.end\n",
     "E: Template line 2.  Can't determine statement type of:\n   'plain'\n---\n" LOAD_ERROR},
    {"unclassifiable line before end of file", ".each_object\nplain\n",
     "E: Template line 2.  Can't determine statement type of:\n   'plain'\n---\n"
     "E: Missing corresponding .end for .each_object starting on template line "
     "1.\n---\n" LOAD_ERROR},
    {"for header then its end", ".for t a.refd_obj\n.end\n",
     "E: Syntax error in .for statement (line 1):\n  '.for t a.refd_obj'\n---\n"
     "E: Template line 2. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"forall", ".forall t = a.refd_obj\n",
     "W: Template line 1.  '.forall t = a.refd_obj' is read as '.for', which refuses it: the "
     "keyword must be written in full.\n   in template file 'PATH'\n---\n"
     "E: Syntax error in .for statement (line 1):\n  '.forall t = a.refd_obj'\n---\n" LOAD_ERROR},
    {"for_each header", ".for_each x of y\n",
     "E: Syntax error in .for_each statement (line 1):\n  '.for_each x of y'\n---\n" LOAD_ERROR},
    {"for_each body error", ".for_each a in c.attributes\n:x\n.module M\n.end\n",
     "E: Template line 3.  This statement kind cannot appear inside a .for_each:\n   '.module "
     "M'\n---\n"
     "E: Syntax error in .for_each statement (line 4):\n  '.end'\n---\n" LOAD_ERROR},
    {"for_each missing end", ".for_each a in c.attributes\n:x\n",
     "E: Missing corresponding .end for .for_each starting on template line 1.\n---\n"
     "E: Syntax error in .for_each statement (line 2):\n  ''\n---\n" LOAD_ERROR},
    {"while without condition", ".while\n",
     "E: Template line 1.  A .while requires a condition expression:\n   "
     "'.while'\n---\n" LOAD_ERROR},
    {"while body", ".while <x>\n.default\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .while:\n   '.default'\n---\n"
     "E: Syntax error in .while statement (line 3):\n  '.end'\n---\n" LOAD_ERROR},
    {"for body", ".for a = b.c\n.module M\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .for:\n   '.module M'\n---\n"
     "E: Syntax error in .for statement (line 3):\n  '.end'\n---\n" LOAD_ERROR},
    {"file without name", ".file\n",
     "E: This .file statement has no filename part (line 1):\n  '.file'\n---\n" LOAD_ERROR},
    {"filex", ".filex\n",
     "W: Template line 1.  '.filex' is read as '.file'.\n   in template file 'PATH'\n---\n"
     "E: This .file statement has no filename part (line 1):\n  '.filex'\n---\n" LOAD_ERROR},
    {"default at top", ".default\n",
     "E: Template line 1.  This statement kind can only appear inside a .select block:\n   "
     "'.default'\n---\n" LOAD_ERROR},
    {"end at top", ".end\n",
     "E: Template line 1. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"module in block", ".block\n.module X\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .block/.if\n   '.module "
     "X'\n---\n" LOAD_ERROR},
    {"block missing end", ".if <x>\n:a\n",
     "E: Missing corresponding .end for block starting on template line 1.\n---\n" LOAD_ERROR},
    {"elsif missing end", ".if <x>\n.elsif <y>\n:a\n",
     "E: Missing corresponding .end for block starting on template line 2.\n---\n" LOAD_ERROR},
    {"default in module", ".module M\n.default\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .module:\n   "
     "'.default'\n---\n" LOAD_ERROR},
    {"module without name", ".module ()\n.end\n",
     "E: Template line 1.  Module is missing a name.\n---\n"
     "E: Template line 2. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"module twice", ".module Gen\n.end\n.module Gen a\n.end\n",
     "E: Template line 3.  Module named 'Gen' already loaded.\n---\n"
     "E: Template line 4. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"module missing end", ".module M\n",
     "E: Missing corresponding .end for .module starting on template line 1.\n---\n" LOAD_ERROR},
    {"select with for", ".select\n.for x = a.b\n.end\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .select:\n   '.for x = "
     "a.b'\n---\n"
     "E: Template line 4. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"second default", ".select\n.default\n.end\n.default\n.end\n.end\n",
     "E: Template line 4.  This line does not close a corresponding .select:\n   '.default'\n---\n"
     "E: Template line 6. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"select missing end", ".select\n:a\n",
     "E: Missing corresponding .end for .select starting on template line 1.\n---\n" LOAD_ERROR},
    {"iterator cannot-appear names", ".each_file f x\n.default\n",
     "E: Template line 2.  This statement kind cannot appear inside a .each_file:\n   "
     "'.default'\n---\n"
     "E: Missing corresponding .end for .each_file starting on template line 1.\n---\n" LOAD_ERROR},
    {"short iterator names", ".each_attribute\n.module M\n",
     "E: Template line 2.  This statement kind cannot appear inside a .each_attr:\n   '.module "
     "M'\n---\n"
     "E: Missing corresponding .end for .each_attribute starting on template line "
     "1.\n---\n" LOAD_ERROR},
    {"parameter names", ".each_parameter\n.module M\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .each_param:\n   '.module "
     "M'\n---\n" LOAD_ERROR},
    {"statement-cannot wording", ".each_event\n.module M\n.end\n",
     "E: Template line 2.  Statement cannot appear inside a .each_event:\n   '.module "
     "M'\n---\n" LOAD_ERROR},
    {"pragma wording", ".each_pragma_value p\n.default\n.end\n",
     "E: Template line 2.  Statement cannot appear inside a .each_pragma:\n   "
     "'.default'\n---\n" LOAD_ERROR},
    {"model object name", ".each_model_object\n.default\n.end\n",
     "E: Template line 2.  This statement kind cannot appear inside a .each_model_object:\n   "
     "'.default'\n---\n" LOAD_ERROR},
    {"ref closure missing end", ".each_in_ref_closure\n",
     "E: Missing corresponding .end for .each_in_ref_closure starting on template line "
     "1.\n---\n" LOAD_ERROR},
    {"used object names", ".each_used_object\n",
     "E: Missing corresponding .end for .each_used_obj starting on template line "
     "1.\n---\n" LOAD_ERROR},
    {"get_obj requires a prefix", ".get_obj\n",
     "E: Template line 1.  A .get_obj statement requires a prefix and object name:\n   "
     "'.get_obj'\n---\n" LOAD_ERROR},
    {"get_obj prefix must be a word", ".get_obj <x>\n.end\n",
     "E: Template line 1.  A .get_obj statement requires a prefix and object name:\n   '.get_obj "
     "<x>'\n---\n"
     "E: Template line 2. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
    {"get_namespace requires", ".get_namespace\n",
     "E: Template line 1.  A .get_namespace statement requires a prefix and namespace name:\n   "
     "'.get_namespace'\n---\n" LOAD_ERROR},
    {"nested failure ends every enclosing statement",
     ".if <a>\n.each_object\n.for x\n.end\n.end\n.end\n",
     "E: Syntax error in .for statement (line 3):\n  '.for x'\n---\n"
     "E: Template line 6. \nExtra .end statement found in template: PATH\n---\n" LOAD_ERROR},
};

// Spellings may differ in letter case, in a leading ':' and in the blank after the word, yet still
// resolve to one row. A word with anything more, such as '**INFOx' or '$$SETVAR(x)', is fixed at
// load to no row.
TEST(StmtParsers, DirectiveSpellingsResolveToTheirRow) {
    // name: the row's, "" for none; fixed: the run needs no lookup of its own.
    const struct {
        const char* line;
        const char* name;
        bool fixed;
    } cases[] = {
        {"$$SETVAR x 1", "$$SETVAR", true},
        {"$$setvar x 1", "$$SETVAR", true},
        {":$$SetVar\tx 1", "$$SETVAR", true},
        {"$$SymDump", "$$SYMDUMP", true},
        {"$$SET x 1", "$$SET", true},
        {"$$set_return_value 1", "$$SET_RETURN_VALUE", true},
        {"$$ExecModule m", "$$EXECMODULE", true},
        {":**error bad", "**ERROR", true},
        {":**Info", "**INFO", true},
        // Unknown words and module calls: known at load to name no directive.
        {":**INFOx", "", true},
        {"$$SETVAR(x) 1", "", true},
        {"$$mymodule a", "", true},
        {"$$SYMDUMPS", "", true},
        // The expanded line's first word may differ: the run looks it up.
        {":$$SET<v> x 1", "$$SET", false},
        {":$$SYMDUMP<v>", "$$SYMDUMP", false},
        {":$$SETVAR<12>", "$$SETVAR", false},
        {":<v>$$SETVAR x 1", "$$SETVAR", false},
        {":$$<v> x", "", false},
        // No directive opens the line.
        {":text $$SETVAR x 1", "", false},
        {":<v>", "", false},
    };
    // A reference in or before the first word makes the tie not fixed. The statement still records
    // the row its literal text names: $$SET for ':$$SET<v> x 1' and $$SETVAR for ':<v>$$SETVAR x
    // 1'.
    for (const auto& c : cases) {
        temtest::MessageCapture messages;
        // The template is built from text in memory named t.tem.
        VexoTemplate tem(TemText{"t.tem", std::string(c.line) + "\n"}, os::RealFileSystem());
        // Each of these lines is a valid one-line template, including the misspelt-looking ones.
        ASSERT_EQ(tem.loadOk, 1) << c.line;
        TIterator<TemStmt> it(tem.root->body);
        // Kind() is read through the cast pointer; the directive fields are read only after the
        // ASSERT on it passes.
        const auto* stmt = static_cast<const TemSimpleStmt*>(it.First());
        // Every case loads as a text statement, even one written with '$$' and no ':'.
        ASSERT_EQ(stmt->Kind(), TemKind::Text) << c.line;
        EXPECT_EQ(stmt->directive != nullptr ? std::string(stmt->directive->name) : "", c.name)
            << c.line;
        EXPECT_EQ(stmt->directiveFixed, c.fixed) << c.line;
        if (*c.name != '\0') {
            // A named row must be the very entry FindDirective returns, compared by pointer, not
            // merely one with the same name.
            EXPECT_EQ(FindDirective(c.name), stmt->directive) << c.line;
        }
    }
}

TEST(StmtParsers, MisspeltDirectiveIsTextWithAWarning) {
    const auto result = LoadText("$$SETVRA x 1\n");
    EXPECT_TRUE(result.ok);
    // '$$SETVRA' names no directive and no loaded module, so the line loads as plain text and only
    // warns.
    EXPECT_EQ(result.tree, "6@1 text='$$SETVRA x 1'\n");
    EXPECT_EQ(result.messages,
              "W: Template line 1.  '$$SETVRA' is no directive or module; the line is written as "
              "text.\n   in template file 'PATH'");
}

// Every error case must fail and report exactly its messages, in order, the last being
// LOAD_ERROR's line.
TEST(StmtParsers, ErrorsCarryLineAndTextAndStopTheLoad) {
    for (const ErrorCase& c : kErrorCases) {
        const auto result = LoadText(c.text);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.messages, c.messages) << c.name;
    }
}

TEST(StmtParsers, NestingIsBoundedInsteadOfExhaustingTheStack) {
    // The chain nests: each .elsif sits in the else part of the one before it.
    std::string chain = ".if <a>\n";
    for (int i = 0; i < 1500; ++i) chain += ".elsif <x>\n:t\n";
    EXPECT_TRUE(LoadText(chain + ".end\n").ok);
    for (int i = 0; i < 1000; ++i) chain += ".elsif <x>\n";
    const auto result = LoadText(chain + ".end\n");
    EXPECT_FALSE(result.ok);
    // Only the line that crosses the bound is reported, followed by the load-error line.
    EXPECT_EQ(result.messages,
              "E: Template line 3501.  Statements are nested too deeply here:\n   '.elsif "
              "<x>'\n---\n" LOAD_ERROR);
}

TEST(StmtParsers, IteratorDerivedNamesFollowTheVariable) {
    TemObjIteratorStmt obj;
    // An each_object statement made without parsing starts with the variable name obj, as
    // '.each_object' with no name does in the tree cases.
    EXPECT_EQ(obj.Kind(), TemKind::EachObject);
    EXPECT_EQ(obj.varName, "obj");
    EXPECT_EQ(obj.isOnlyName, "obj.is_only");
    EXPECT_EQ(obj.isFirstName, "obj.is_1st");
    EXPECT_EQ(obj.isNthName, "obj.is_nth");
    EXPECT_EQ(obj.lposName, "obj.l_pos");
    // Renaming the variable rebuilds the derived names: 'o' gives 'o.l_pos'.
    obj.SetIterVarName("o");
    EXPECT_EQ(obj.lposName, "o.l_pos");
    TemWhileStmt loop;
    // A .while has no loop variable, so it has no derived names either.
    EXPECT_TRUE(loop.varName.IsEmpty());
    EXPECT_TRUE(loop.isOnlyName.IsEmpty());
}

// SplitSourceName cuts at the first '.' outside angle brackets, so '<a<b.c>>x.k' keeps the nested
// reference in the prefix. An unclosed '<x.y' drops the '<' and splits as 'x' and 'y', and a word
// with no dot is all prefix with an empty key.
TEST(StmtParsers, SplitSourceNameKeepsBracketsWhole) {
    struct Case {
        const char* word;
        const char* prefix;
        const char* key;
    } cases[] = {
        {"c.attributes", "c", "attributes"},
        {"a.b.c", "a", "b.c"},
        {"<x.y>.children", "<x.y>", "children"},
        {"<a<b.c>>x.k", "<a<b.c>>x", "k"},
        {"<x.y", "x", "y"},
        {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        AString prefix;
        AString key;
        SplitSourceName(c.word, prefix, key);
        // A prefix keeps its brackets when the split point lies outside them, as '<x.y>' from
        // '<x.y>.children'.
        EXPECT_EQ(prefix, c.prefix) << c.word;
        EXPECT_EQ(key, c.key) << c.word;
    }
}

}  // namespace
