/*
 * Runs templates through the generator against a one-object model to test the text iterators:
 * `.each_token` and `.each_token_split`, the file and directory walks with their recursive forms,
 * and `.each_var_item`. The fixture's `Run` hands the run its variables through `setvar1`, loads
 * and runs the template, and returns the generated text. Each test compares that text, and where
 * it matters the captured messages, exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/istr.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/template_loader.h"
#include "tests/template/support/tem_test_support.h"

namespace {

class TextIteratorTest : public temtest::GenerationTest {
protected:
    // Every test runs against a model whose only object is `A`.
    void SetUp() override { LoadModel("object A end;\n", 3, false); }

    std::string Run(const std::string& tem, const char* setvar = nullptr) {
        // Set on every call, null included. A text such as `list x;y;z` makes `<list>` read
        // `x;y;z` in the template.
        theVarMgr().SetVar("setvar1", setvar);
        return temtest::RunTemplate(dir_, tem);
    }
    std::string Output() const { return temtest::ReadOutput(dir_); }
};

TEST_F(TextIteratorTest, TokensAndSplitPieces) {
    struct Case {
        const char* header;
        const char* expected;
    };
    // Each expected line is `<t>/<t.value> <t.is_nth> <t.l_pos> <t.is_1st>`: `l_pos` counts from
    // 0, and `is_nth` is true only on the last token. `a,b,,c` split on `,` yields three tokens,
    // because the empty piece is dropped. `^x` on `xxy` splits off only the leading `x`, leaving
    // `xy`. A quoted pattern may hold blanks, as `" , "` or `"b+ c"` do.
    const Case cases[] = {
        {".each_token t [a-z]+ ab 12 cd", "ab/ab false 0 true\ncd/cd true 1 false\n"},
        {".each_token_split t , a,b,,c", "a/a false 0 true\nb/b false 1 false\nc/c true 2 false\n"},
        {".each_token_split t ;+ a;;b;c",
         "a/a false 0 true\nb/b false 1 false\nc/c true 2 false\n"},
        {".each_token_split t ^x xxy", "xy/xy true 0 true\n"},
        {".each_token_split t \" , \" x , y", "x/x false 0 true\ny/y true 1 false\n"},
        {".each_token t \"b+ c\"   bb cx", "bb c/bb c true 0 true\n"},
        {".each_token t [0-9]+ none", ""},
        // Patterns that also match the marks put in for separators still end
        // (a template doubles the backslash of an escape).
        {".each_token_split t \\\\s a b", "a/a false 0 true\nb/b true 1 false\n"},
        {".each_token_split t ? ab", "b/b true 0 true\n"},
    };
    for (const Case& c : cases) {
        // The body prints each token twice, as `<t>` and `<t.value>`, then its three position
        // flags, so the two spellings are checked to agree.
        const std::string tem =
            std::string(c.header) + "\n:<t>/<t.value> <t.is_nth> <t.l_pos> <t.is_1st>\n.end\n";
        EXPECT_EQ(Run(tem), c.expected) << c.header;
    }
}

TEST_F(TextIteratorTest, TokensTakeTheirArgumentsFromReferencesAndRunTheSeparator) {
    // The separator block runs between tokens and not after the last. The trailing backslash joins
    // the output lines, and the final `:` line supplies the one newline: `x, y, z\n`.
    EXPECT_EQ(Run(".each_token_split w ; <list>\n.separator\n:, \\\n.end\n:<w>\\\n.end\n:\n",
                  "list x;y;z"),
              "x, y, z\n");
}

// The first line of each message.
std::vector<std::string> FirstLines(const std::vector<std::string>& lines) {
    std::vector<std::string> firsts;
    // `find` gives `npos` for a one-line message, and `substr` then keeps the whole line.
    for (const std::string& line : lines) firsts.push_back(line.substr(0, line.find('\n')));
    return firsts;
}

// Four malformed headers: a pattern with no text, a quoted pattern with no text, an unclosed
// quote, and a reference that comes out empty. Each is reported at its template line (3, 6, 9, 12)
// and its body never runs, so the output holds only `first`.
TEST_F(TextIteratorTest, MalformedTokenArgumentsAreErrorsAndWriteNothing) {
    const std::string tem =
        "$$SETVAR empty \"\"\n:first\n.each_token t ab\n:never\n.end\n"
        ".each_token_split t \"a\"\n:never\n.end\n.each_token t \"[a x y\n:never\n.end\n"
        ".each_token t <empty>\n:never\n.end\n";
    EXPECT_EQ(Run(tem), "first\n");
    EXPECT_EQ(FirstLines(messages_.lines),
              (std::vector<std::string>{
                  "E: Template line 3.  Malformed args to .each_token: 'ab' holds a pattern but "
                  "no text to search after it.",
                  "E: Template line 6.  Malformed args to .each_token_split: '\"a\"' holds a "
                  "pattern but no text to search after it.",
                  "E: Template line 9.  Malformed args to .each_token: the double quote that "
                  "opens the pattern in '\"[a x y' is never closed.",
                  "E: Template line 12.  Malformed args to .each_token: there is neither a "
                  "pattern nor a text to search.",
              }));
}

// A text that comes out empty has no token; a pattern that comes out empty
// matches nothing, and so splits nothing off.
TEST_F(TextIteratorTest, EmptyTextsAndPatternsAreNoMistake) {
    // An empty text yields no token, and an empty pattern splits nothing. So the last loop sees `a
    // b` as one token and prints `split a b` once, with no message at all.
    const std::string tem =
        "$$SETVAR empty \"\"\n.each_token_split t , <empty>\n:never\n.end\n"
        ".each_token t \"#\" <empty>\n:never\n.end\n.each_token t <empty> a b\n:never\n.end\n"
        ".each_token_split t <empty> a b\n:split <t>\n.end\n";
    EXPECT_EQ(Run(tem), "split a b\n");
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

// Names sort case-folded, with `.hidden` first and `A.txt` ahead of `a.txt`. `.each_file` lists
// only the files directly in the root, while the recursive form also descends into `sub/deep`.
// `.each_dir` lists `Other` and `sub` but not `sub/deep`. A missing directory yields nothing.
TEST_F(TextIteratorTest, FilesAndDirectoriesInFoldedNameOrder) {
    temtest::TempDir tree;
    for (const char* f :
         {"b.txt", "a.txt", "A.txt", ".hidden", "sub/c.txt", "sub/deep/d.txt", "Other/e.txt"})
        tree.Write(f, "x");
    const std::string root = tree.Path().string();
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::string tem =
        ".each_file f <root>\n:f <f.value>\n.end\n"
        ".each_file_recursive f <root>/sub\n:r <f.value>\n.end\n"
        ".each_dir d <root>\n.separator\n:--\n.end\n:d <d.value>\n.end\n"
        ".each_dir_recursive d <root>\n:rd <d.value>\n.end\n"
        ".each_file f <root>/missing\n:never\n.end\n";
    const std::string expected = "f " + root + "/.hidden\nf " + root + "/A.txt\nf " + root +
                                 "/a.txt\nf " + root +
                                 "/b.txt\n"
                                 "r " +
                                 root + "/sub/c.txt\nr " + root +
                                 "/sub/deep/d.txt\n"
                                 "d " +
                                 root + "/Other\n--\nd " + root +
                                 "/sub\n"
                                 "rd " +
                                 root + "/Other\nrd " + root + "/sub\nrd " + root + "/sub/deep\n";
    EXPECT_EQ(Run(tem, ("root " + root).c_str()), expected);
    // The walks must leave the process's current directory as they found it.
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

// ".each_var_item" reads the arrays the variable directives build; here the
// run's context is set up by hand with arrays of its own.
TEST_F(TextIteratorTest, VarItemsWalkStringArraysBeforeAssociations) {
    const std::string tem =
        ".each_var_item list\n:<list.value> <list.l_pos> <list.is_1st> <list.is_nth>\n.end\n"
        ".each_var_item map\n.separator\n:--\n.end\n:<map.key>=<map.value> <map.l_pos> "
        "<map.is_nth>\n.end\n"
        ".each_var_item both\n:<both.value|> <both.key|no key>\n.end\n"
        ".each_var_item none\n:never\n.end\n";
    // In/out flag passed to `LoadTemplateFile`.
    int32_t ok = 1;
    TemBlockStmt* root =
        LoadTemplateFile(dir_.Write("v.tem", tem).c_str(), os::RealFileSystem(), ok);
    ASSERT_NE(root, nullptr) << messages_.Joined();

    NamePtrMap strArrays;
    NamePtrMap assocArrays;
    StrSet list;
    for (const char* item : {"x", "", "z"}) list.AddText(item);
    StrSet both;
    both.AddText("s");
    StrAssocArray map;
    map.At("k1") = "v1";
    map.At("k2") = "v2";
    StrAssocArray bothMap;
    bothMap.At("key") = "value";
    strArrays.Set("list", &list);
    strArrays.Set("both", &both);
    assocArrays.Set("map", &map);
    assocArrays.Set("both", &bothMap);

    // The context gets a symbol table, the loaded tree, the parsed model and both array maps, as a
    // run would set them, so the maps here are the only arrays `.each_var_item` can see.
    ASymTable table(1024);
    VexoGenerationContext context;
    context.symTable = &table;
    context.topBlock = root;
    context.model = theDsmParser().model;
    context.strArrays = &strArrays;
    context.assocArrays = &assocArrays;
    theGenOutputFile().Open("out.txt");
    root->Execute(context);
    theGenOutputFile().Close();
    // `LoadTemplateFile` hands back an owned tree, which the test deletes after running it.
    delete root;
    // The empty item in `list` prints nothing and takes no position, so `z` has `l_pos` 1 and is
    // last. `map` yields its keys with the separator between them. `both` is found as a string
    // array and walks only that, giving `s` with no key. `none` yields nothing.
    EXPECT_EQ(Output(),
              "x 0 true false\nz 1 false true\nk1=v1 0 false\n--\nk2=v2 1 true\ns no key\n");

    // Neither a model nor a current object: nothing runs.
    context.model = nullptr;
    root =
        LoadTemplateFile(dir_.Write("v2.tem", ".each_var_item list\n:never\n.end\n:end\n").c_str(),
                         os::RealFileSystem(), ok);
    context.topBlock = root;
    theGenOutputFile().Open("out.txt");
    root->Execute(context);
    theGenOutputFile().Close();
    delete root;
    EXPECT_EQ(Output(), "end\n");
}

}  // namespace
