/*
 * Checks the table that ParseCommandLine fills. Parse prepends a program name and passes the
 * words, and the getters read positionals and options back by 1-based index. The cases fix which
 * words become options, values or paths, and how '=' or a following word supplies a value. They
 * also check that repeats keep their order, that a new parse empties both tables, and that each
 * table keeps at most 64 entries.
 */
#include "foundation/arg_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Parse(std::vector<std::string> args) {
    // The first word is taken as the program name, as in argv, and never appears among the
    // positionals.
    args.insert(args.begin(), "vexob");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // The table keeps copies: the vector dies on return.
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::vector<std::string> Positional() {
    std::vector<std::string> out;
    // Indices start at 1, and the walk stops at the first index that yields null.
    for (int i = 1; GetPositionalArg(i); ++i) out.push_back(GetPositionalArg(i));
    return out;
}

TEST(ArgTable, PositionalsOptionsAndValues) {
    Parse({"a.dsm", "b.tem", "/showfiles", "/lang", "c++", "out"});
    EXPECT_EQ(Positional(), (std::vector<std::string>{"a.dsm", "b.tem", "out"}));
    EXPECT_STREQ(GetOptionValue("showfiles", 1), "true");
    EXPECT_STREQ(GetOptionValue("lang", 1), "c++");
    EXPECT_STREQ(GetOptionValue("show", 1), "true");  // prefix match
    // Names match case-sensitively, so the upper-case spelling finds nothing.
    EXPECT_EQ(GetOptionValue("SHOWFILES", 1), nullptr);
    EXPECT_EQ(GetPositionalArg(0), nullptr);
    EXPECT_EQ(GetPositionalArg(4), nullptr);
}

TEST(ArgTable, AbsolutePathsStayPositional) {
    Parse({"/home/u/m.dsm", "/home/u/t.tem", "/tmp/", "/showfiles", "/dsmpath", "C:\\lib;/x",
           "-rstrip", "/x", "/tmp", "-5", "/"});
    // Words with a second '/' stay paths; /showfiles, /x and /tmp have none and become options.
    EXPECT_EQ(Positional(), (std::vector<std::string>{"/home/u/m.dsm", "/home/u/t.tem", "/tmp/"}));
    EXPECT_STREQ(GetOptionValue("showfiles", 1), "true");
    // The word after an option is its value even with a backslash, ';' or '/' inside.
    EXPECT_STREQ(GetOptionValue("dsmpath", 1), "C:\\lib;/x");
    EXPECT_STREQ(GetOptionValue("rstrip", 1), "true");  // "-rstrip" is "/rstrip"
    // "/tmp" has no further separator, so it is an option, not the value of /x.
    EXPECT_STREQ(GetOptionValue("x", 1), "true");
    EXPECT_STREQ(GetOptionValue("tmp", 1), "-5");  // '-' before a digit is a value
    EXPECT_STREQ(GetOptionValue("", 6), "true");   // "/" alone: an option with no name
}

TEST(ArgTable, DoubleDashIsAnOptionBeforeALetter) {
    Parse({"--rstrip", "--lang", "c++", "--", "--5", "---x"});
    EXPECT_STREQ(GetOptionName(1), "rstrip");
    EXPECT_STREQ(GetOptionValue("rstrip", 1), "true");
    EXPECT_STREQ(GetOptionValue("lang", 1), "c++");
    // A lone '--', a dash before a digit, or a third dash keeps the word positional.
    EXPECT_EQ(Positional(), (std::vector<std::string>{"--", "--5", "---x"}));
}

TEST(ArgTable, NameEqualsValueGivesTheValue) {
    Parse({"m.dsm", "/a/b=c", "--rstrip=false", "/dsmpath=/usr/lib;/opt",
           "-showfiles=", "/setvar=a=b", "/lang", "java", "/nb"});
    // In '/a/b=c' a second '/' comes before the '=', so the word stays a path.
    EXPECT_EQ(Positional(), (std::vector<std::string>{"m.dsm", "/a/b=c"}));
    EXPECT_STREQ(GetOptionName(1), "rstrip");
    EXPECT_STREQ(GetOptionValue("rstrip", 1), "false");
    EXPECT_STREQ(GetOptionValue("dsmpath", 1), "/usr/lib;/opt");  // a '/' after '=' is no path
    // Nothing after '=' gives an empty value, not the default true.
    EXPECT_STREQ(GetOptionValue("showfiles", 1), "");
    EXPECT_STREQ(GetOptionValue("setvar", 1), "a=b");  // the first '=' ends the name
    // Options are numbered across all names in order: --rstrip=false is 1, /lang 5 and /nb 6, so 7
    // is past the end.
    EXPECT_EQ(GetOptionValueSource(1), CommandLineTable::kInline);
    EXPECT_EQ(GetOptionValueSource(5), CommandLineTable::kNextArg);
    EXPECT_STREQ(GetOptionValueAt(5), "java");
    EXPECT_EQ(GetOptionValueSource(6), CommandLineTable::kNoValue);
    EXPECT_STREQ(GetOptionValueAt(6), "true");
    EXPECT_EQ(GetOptionValueAt(7), nullptr);
}

TEST(ArgTable, RepeatedOptionsInOrder) {
    Parse({"/setvar", "a 1", "/setvar", "b 2", "/x", "/y"});
    EXPECT_STREQ(GetOptionValue("setvar", 1), "a 1");
    EXPECT_STREQ(GetOptionValue("setvar", 2), "b 2");
    EXPECT_EQ(GetOptionValue("setvar", 3), nullptr);
    EXPECT_EQ(GetOptionValue("setvar", 0), nullptr);
    EXPECT_STREQ(GetOptionValue("y", 1), "true");
    EXPECT_TRUE(Positional().empty());

    Parse({});  // a new parse empties both tables
    EXPECT_EQ(GetOptionValue("setvar", 1), nullptr);
}

TEST(ArgTable, SixtyFourOfEachAndNoOverflow) {
    std::vector<std::string> args;
    for (int i = 1; i <= 70; ++i) args.push_back("p" + std::to_string(i));
    for (int i = 1; i <= 70; ++i) args.push_back("/o" + std::to_string(i));
    Parse(args);
    std::vector<std::string> pos = Positional();
    ASSERT_EQ(pos.size(), 64u);
    EXPECT_EQ(pos.back(), "p64");
    // Prefix 'o' matches every kept option, and the 64th is /o64, the last one kept; /o65 to /o70
    // were dropped.
    EXPECT_STREQ(GetOptionValue("o", 64), "true");
    EXPECT_EQ(GetOptionValue("o", 65), nullptr);
    EXPECT_STREQ(GetOptionValue("o64", 1), "true");
}

}  // namespace
