// Model and template colouring, line by line as the editor asks for it: one
// letter per byte of the text shows the style it gets.

#include "workbench/syntax_styles.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace workbench;

// Styles a whole text line by line, carrying the model state from line to
// line; `letters` names the styles in order.
std::string Mask(std::string_view text, bool model, std::string_view letters,
                 int* endState = nullptr) {
    std::string mask;
    int state = 0;
    while (!text.empty()) {
        auto n = static_cast<size_t>(LineLength(text));
        std::vector<StyleRun> runs;
        std::string_view line = text.substr(0, n);
        if (model)
            state = StyleDsmLine(line, state, runs);
        else
            StyleTemLine(line, runs);
        size_t covered = 0;
        for (const StyleRun& r : runs) {
            EXPECT_GT(r.length, 0);
            mask.append(static_cast<size_t>(r.length), letters[static_cast<size_t>(r.style)]);
            covered += static_cast<size_t>(r.length);
        }
        EXPECT_EQ(covered, n) << "runs cover the line: " << line;
        text.remove_prefix(n);
    }
    if (endState) *endState = state;
    return mask;
}

// Default, keyword, comment, string, braced text, characteristic.
constexpr std::string_view kDsmLetters = ".kcsbh";
// Default, comment, statement, text, reference, directive.
constexpr std::string_view kTemLetters = ".cStrd";

struct Case {
    std::string text;
    std::string mask;
    int endState = 0;
};

TEST(SyntaxStyles, LinesEndAsTheEditorEndsThem) {
    EXPECT_EQ(LineLength("a\r\nb"), 3);
    EXPECT_EQ(LineLength("a\rb"), 2);
    EXPECT_EQ(LineLength("a\nb"), 2);
    EXPECT_EQ(LineLength("ab"), 2);
    EXPECT_EQ(LineLength(""), 0);
    EXPECT_EQ(LineLength("\r"), 1);
}

TEST(SyntaxStyles, ModelText) {
    const std::vector<Case> cases = {
        {"object A end;\n", "kkkkkk...kkk.."},
        {"Object class\n", ".......kkkkk."},  // keywords are case-sensitive
        {"a -- end\r\n", "..cccccccc"},
        {"a--b end\n", ".....kkk."},  // a name may hold "--"
        {"x = \"say \\\"hi\\\"\";\n", "....ssssssssssss.."},
        {"x = \"a\\\\\" end\n", "....sssss.kkk."},  // an escaped backslash ends before the quote
        // A string, braced text and a characteristic list run over lines.
        {"n = \"ab\ncd\" end\n", "....sssssss.kkk."},
        {"f() {{ body\nx }} ;\n", "....bbbbbbbbbbbb..."},
        {"id : int [key, size = \"4\"];\n", ".........hhhhhhhhhhhhhsssh.."},
        {"[n = 4]\n", "hhhhhhhh", kDsmInBrackets},  // "4]" is one token: the list stays open
        {"[a,\nb = \"v\" {{t}}]\n", "hhhhhhhhssshbbbbbh."},
        // Other bytes run to a blank as one token: no string starts inside.
        {"x { y @\"z end\n", "..........kkk."},
        {"\xff" + std::string(1, '\0') + " end\n", "...kkk."},
        // A comment goes on past a lone CR, as the scanner reads to the LF.
        {"-- a\rb\nend", "ccccccckkk"},
        // What stays open at the end of the text.
        {"x = \"open\n", "....ssssss", kDsmInString},
        {"t = {{ open", "....bbbbbbb", kDsmInBraced},
        {"[a, b\r\n", "hhhhhhh", kDsmInBrackets},
    };
    for (const Case& c : cases) {
        int state = -1;
        EXPECT_EQ(Mask(c.text, true, kDsmLetters, &state), c.mask) << c.text;
        EXPECT_EQ(state, c.endState) << c.text;
    }
}

TEST(SyntaxStyles, TemplateText) {
    const std::vector<Case> cases = {
        {"# note\n", "cccccc."},
        {"  .each_object\r\n", "..SSSSSSSSSSSS.."},
        {".if <obj.has_states>\n", "SSSSrrrrrrrrrrrrrrrr."},
        {".file <obj.name>.h\n", "SSSSSSrrrrrrrrrrSS."},
        {".end   \n", "SSSSSSS."},
        {":text <obj.name>;\n", ".tttttrrrrrrrrrrt."},
        {"<dsm.has_objects>:x\n", "rrrrrrrrrrrrrrrrr.t."},
        {"$$SETVAR n <v>\n", "dddddddddddrrr."},
        {":**WARNING <obj.name> none\n", ".ddddddddddrrrrrrrrrrddddd."},
        {":$$mymodule a\n", ".dddddddddddd."},  // a module call
        {":**NOTE x\n", ".tttttttt."},          // no such message line
        {": $$SETVAR x\n", ".ttttttttttt."},    // a blank first: written as text
        {":a \\<b> c\n", ".tttttttt."},         // an escaped bracket
        {":<a|b\n", ".tttt."},                  // no closing bracket: plain text
        {":<a.<b>>\n", ".rrrrrrr."},            // a computed reference is one
        {"oops\n", "....."},                    // neither keyword nor colon
        {".bogus line\n", "............"},
        {".x:y\n", "...t."},  // no keyword but a colon: a text line
        {std::string("  :ab\0<c>\n", 10), "...tt....."},
        {"a:\n\n#c\n", "....cc."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mask(c.text, false, kTemLetters), c.mask) << c.text;
    }
}

}  // namespace
