#include "template/path_marks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paths that share a beginning or differ only in length are apart; each keeps its byte.
TEST(PathMarks, EachPathKeepsItsOwnByte) {
    PathMarks marks;
    const char* const paths[] = {"/out/a.h", "/out/a.h.bak", "/out/a",       "/out/",    "",
                                 "/OUT/a.h", "a.h",          "/out/sub/a.h", "/out/sub/"};
    unsigned char byte = 1;
    for (const char* path : paths) {
        unsigned char& mark = marks.Note(path);
        EXPECT_EQ(mark, 0) << path;
        mark = byte++;
    }
    byte = 1;
    for (const char* path : paths) EXPECT_EQ(marks.Note(path), byte++) << path;
    EXPECT_EQ(marks.Count(), std::size(paths));

    marks.Clear();
    EXPECT_EQ(marks.Count(), 0u);
    EXPECT_EQ(marks.Note("/out/a.h"), 0);
}

// Both tables grow many times over: every path is found with its byte afterwards.
TEST(PathMarks, ManyPathsAreFoundAfterGrowing) {
    constexpr int kPaths = 50000;
    const auto path = [](int i) {
        return "/work/out" + std::to_string(i % 97) + "/Obj" + std::to_string(i) + ".cpp";
    };
    PathMarks marks;
    for (int i = 0; i < kPaths; ++i) marks.Note(path(i)) = static_cast<unsigned char>(i % 250 + 1);
    ASSERT_EQ(marks.Count(), static_cast<size_t>(kPaths));
    for (int i = 0; i < kPaths; ++i) ASSERT_EQ(marks.Note(path(i)), i % 250 + 1) << path(i);
    EXPECT_EQ(marks.Note("/work/out1/Obj0.cpp"), 0);
}

}  // namespace
