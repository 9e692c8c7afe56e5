#include "foundation/compact_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/chunk_pool.h"

namespace {

TEST(CompactStringTest, EmptyTextsKeepNoBlock) {
    const size_t live = EnginePool().LiveBlocks();
    CompactString none;
    CompactString fromNull(static_cast<const char*>(nullptr));
    CompactString fromEmpty("");
    for (const CompactString* s : {&none, &fromNull, &fromEmpty}) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_STREQ(s->Text(), "");
        EXPECT_EQ(s->Length(), 0);
        EXPECT_TRUE(s->Str().IsEmpty());
    }
    fromEmpty = "x";
    fromEmpty.AssignText(nullptr);
    EXPECT_TRUE(fromEmpty.IsEmpty());
    EXPECT_EQ(EnginePool().LiveBlocks(), live);
    EXPECT_EQ(sizeof(CompactString), sizeof(void*));
}

TEST(CompactStringTest, TextsOfEveryLengthReadBackAndCopyIntoAString) {
    const size_t live = EnginePool().LiveBlocks();
    // Short, at the pool's grain, and past the largest pool block (from the heap).
    for (size_t n : {size_t{1}, size_t{3}, size_t{4}, size_t{11}, size_t{4096}, size_t{70000}}) {
        std::string text(n, 'a');
        text.back() = 'z';
        CompactString s(text.c_str());
        EXPECT_EQ(s.View(), text);
        EXPECT_EQ(std::strlen(s.Text()), n);
        const AString copy = s.Str();
        EXPECT_EQ(copy.View(), text);
        EXPECT_EQ(copy.Length(), static_cast<int>(n));

        CompactString copied(s);
        CompactString moved(std::move(copied));
        EXPECT_TRUE(copied.IsEmpty());  // a moved-from string is empty
        EXPECT_EQ(moved.View(), text);
        EXPECT_NE(moved.Text(), s.Text());
        s = AString("other");
        EXPECT_STREQ(s.Text(), "other");
        s = std::move(moved);
        EXPECT_EQ(s.View(), text);
    }
    EXPECT_EQ(EnginePool().LiveBlocks(), live);
}

// SetProperty(key, GetProperty(key)) hands a field its own text, or a piece of it.
TEST(CompactStringTest, AssignsFromItsOwnText) {
    CompactString s("initial value");
    s.AssignText(s.Text());
    EXPECT_STREQ(s.Text(), "initial value");
    s.Assign(s.View().substr(8));
    EXPECT_STREQ(s.Text(), "value");
    s.Assign(s.View().substr(1, 3));
    EXPECT_STREQ(s.Text(), "alu");
    // Texts of about the same length share a block size: these stay in the block.
    s = "abcdef";
    s.Assign(s.View().substr(1));
    EXPECT_STREQ(s.Text(), "bcdef");
    EXPECT_EQ(s.Length(), 5);
    s = "bcde";
    s = "bcdefg";
    EXPECT_STREQ(s.Text(), "bcdefg");
    s = "alu";
    const CompactString& same = s;
    s = same;
    EXPECT_STREQ(s.Text(), "alu");
    s.Assign(std::string_view(s.Text(), 0));
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
