/*
 * Tests the keyword lookups: the Ada check ignores case, while the C++ and Java lookups are case
 * sensitive and give a word's index in their tables or -1. A null word is never a keyword.
 */
#include "foundation/reserved_words.h"

#include <gtest/gtest.h>

namespace {

TEST(ReservedWords, AdaInAnyCase) {
    for (const char* w : {"entry", "Entry", "ENTRY", "abort", "xor", "terminate", "eXcEpTiOn"})
        EXPECT_TRUE(IsAdaKeyword(w)) << w;
    for (const char* w : {"entries", "abortion", "", "terminatexx", "int", "class"})
        EXPECT_FALSE(IsAdaKeyword(w)) << w;
    EXPECT_FALSE(IsAdaKeyword(nullptr));
}

TEST(ReservedWords, CxxTableIsCaseSensitiveAndIndexed) {
    // Checking indexes at several places pins each table's order, so adding or reordering entries
    // changes these numbers.
    EXPECT_EQ(CxxKeywordIndex("asm"), 0);
    EXPECT_EQ(CxxKeywordIndex("while"), 37);
    EXPECT_EQ(CxxKeywordIndex("protected"), 20);
    EXPECT_TRUE(IsCxxKeyword("template"));
    // Words such as 'int', 'new' and 'namespace' are not in this table, and the check fails for
    // them.
    for (const char* w : {"Class", "int", "new", "delete", "bool", "namespace", "volatilex", ""})
        EXPECT_FALSE(IsCxxKeyword(w)) << w;
    EXPECT_EQ(CxxKeywordIndex(nullptr), -1);
}

TEST(ReservedWords, JavaTable) {
    EXPECT_EQ(JavaKeywordIndex("abstract"), 0);
    EXPECT_EQ(JavaKeywordIndex("while"), 39);
    EXPECT_EQ(JavaKeywordIndex(nullptr), -1);
    EXPECT_EQ(JavaKeywordIndex("synchronizedx"), -1);
    EXPECT_FALSE(IsJavaKeyword("boolean"));
    EXPECT_TRUE(IsJavaKeyword("instanceof"));
}

}  // namespace
