/*
 * Checks DsmFormatter::Format against a table of inputs and exact outputs. DSM text gets CRLF
 * breaks, four spaces per nesting level and spaces between tokens. Text that is not DSM, an
 * unclosed {{ block and quoted strings are kept as written. The second test shows that all
 * formatters share one result string and that each call starts again at nesting level zero.
 */
#include "model/formatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first field labels a failing row in the test output.
struct Case {
    const char* what;
    const char* text;
    const char* expected;
};

const Case kCases[] = {
    {"empty text", "", ""},
    {"two attributes", "object A x : int; y : int; end;",
     "\r\nobject A\r\n    x : int ;\r\n    y : int ;\r\nend ;\r\n"},
    {"class keyword kept", "class A end;", "\r\nclass A\r\nend ;\r\n"},
    {"parents with characteristics", "object C parent A [x=\"1\", y], B end;",
     "\r\nobject C parent A [ x = \"1\" , y ], B\r\nend ;\r\n"},
    {"margin and line comments", "object A\n  x : int; -- the x  \n  -- own line\nend;",
     "\r\nobject A\r\n    x : int ;    -- the x\r\n    -- own line\r\nend ;\r\n"},
    {"nested object, body and state", "object A f() {{ body }}; object B end; state S end; end;",
     "\r\nobject A\r\n    f ( ) {{ body }};\r\n    \r\n    object B\r\n    end ;\r\n"
     "    state S\r\n    end ;\r\nend ;\r\n"},
    {"namespace", "namespace N object A end; end;",
     "\r\nnamespace N \r\n    object A\r\n    end ;\r\nend ;\r\n"},
    {"not DSM", "} 1abc ?? x", "} 1abc ?? x "},
    {"trailing object", "object", "\r\nobject "},
    {"trailing parent", "object A parent", "\r\nobject A parent"},
    {"unclosed text kept", "literal l {{ abc\n def", "literal l {{ abc\n def"},
    {"strings kept as written", "a \"x\\\"y\" ;", "a \"x\\\"y\" ;\r\n"},
};

TEST(DsmFormatterTest, Layouts) {
    DsmFormatter formatter;
    for (const Case& c : kCases)
        EXPECT_EQ(std::string(formatter.Format(c.text).Text()), c.expected) << c.what;
}

// A reference kept from one call changes when any formatter formats again, so a caller must copy
// the text before the next call.
TEST(DsmFormatterTest, EachCallStartsAfresh) {
    DsmFormatter first;
    const AString& out = first.Format("namespace N a");  // leaves the level at 1
    EXPECT_STREQ(out.Text(), "\r\nnamespace N a ");
    DsmFormatter second;
    EXPECT_STREQ(second.Format("x ; y").Text(), "x ;\r\ny ");
    EXPECT_STREQ(out.Text(), "x ;\r\ny ");  // one shared result
}

}  // namespace
