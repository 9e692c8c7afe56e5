/*
 * Checks that os::WideEncoding names UTF-16 and UTF-32 input by its byte-order mark or by where
 * NULs sit beside ASCII, says whether a mark was found, and gives a false result for byte-wise
 * text: UTF-8 with its mark, input too short, empty, or without ASCII.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(TextEncodingTest, TellsEachWideEncodingByItsMarkOrItsNuls) {
    using namespace std::string_literals;
    // Each string uses the `s` suffix so its embedded NULs stay in the bytes instead of ending the
    // literal at the first one.
    struct Case {
        std::string bytes;
        const char* name;  // null: read byte-wise
        bool marked;
    } cases[] = {
        {"\xFF\xFE"
         "a\0"s,
         "UTF-16", true},
        {"\xFE\xFF\0a"s, "UTF-16", true},
        {"a\0b\0"s, "UTF-16", false},
        {"\0a\0b"s, "UTF-16", false},
        {"\xFF\xFE\0\0a\0\0\0"s, "UTF-32LE", true},
        {"\0\0\xFE\xFF\0\0\0a"s, "UTF-32BE", true},
        {"a\0\0\0"s, "UTF-32LE", false},
        {"\0\0\0a"s, "UTF-32BE", false},
        {"object A end;\n"s, nullptr, false},
        {"\xEF\xBB\xBFobject"s, nullptr, false},  // UTF-8 with its mark
        {"a\0"s, nullptr, false},                 // too short to tell
        {"\xE9\0\xE8\0"s, nullptr, false},        // no ASCII beside the NULs
        {"ab\0\0"s, nullptr, false},
        {""s, nullptr, false},
    };
    // A row with a null name only checks that the result is false; otherwise ASSERT_TRUE ends the
    // whole test before name and marked are read from a false result.
    for (const Case& c : cases) {
        const os::WideText wide = os::WideEncoding(c.bytes);
        if (!c.name) {
            EXPECT_FALSE(wide) << testing::PrintToString(c.bytes);
            continue;
        }
        ASSERT_TRUE(wide) << testing::PrintToString(c.bytes);
        EXPECT_STREQ(wide.name, c.name) << testing::PrintToString(c.bytes);
        EXPECT_EQ(wide.marked, c.marked) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
