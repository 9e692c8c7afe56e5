#include "model/dsm_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Tok {
    int kind;
    std::string text;
};

std::vector<Tok> Scan(const char* text, int skipComments = 1, int ada = 1, int cxx = 1,
                      int java = 1) {
    ScannerForDsmText s(text, skipComments, ada, cxx, java);
    std::vector<Tok> out;
    for (int guard = 0; guard < 1000; ++guard) {
        int k = s.NextToken();
        out.push_back({k, s.TokenText(0, 0)});
        if (k == kDsmEof) break;
    }
    return out;
}

std::vector<int> Kinds(const char* text, int skipComments = 1, int ada = 1, int cxx = 1,
                       int java = 1) {
    std::vector<int> kinds;
    for (const Tok& t : Scan(text, skipComments, ada, cxx, java)) kinds.push_back(t.kind);
    return kinds;
}

TEST(DsmScanner, KindNamesTable) {
    EXPECT_STREQ(DsmTokenKindName(0), "object");
    EXPECT_STREQ(DsmTokenKindName(16), "language_keyword");
    EXPECT_STREQ(DsmTokenKindName(18), "identifier");
    EXPECT_STREQ(DsmTokenKindName(28), "double_l_brace");
    EXPECT_STREQ(DsmTokenKindName(30), "str_literal");
    EXPECT_STREQ(DsmTokenKindName(35), "unknown");
}

TEST(DsmScanner, TokenSequences) {
    struct Case {
        const char* text;
        std::vector<int> kinds;
    } cases[] = {
        {"", {kDsmEof}},
        {" \t\r\n\v\f ", {kDsmEof}},
        {"object class Object CLASS", {kDsmObject, kDsmObject, kDsmIdentifier, kDsmIdentifier, kDsmEof}},
        {"parent state process flow from to events action end foreign literal import namespace pragma",
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, kDsmEof}},
        {"a-b.c_1 1abc x", {kDsmIdentifier, kDsmUnknown, kDsmIdentifier, kDsmEof}},
        {"( ) , : ; [ ] = =>", {21, 22, 25, 19, 20, 23, 24, 26, 27, kDsmEof}},
        {"= >", {kDsmEqual, kDsmUnknown, kDsmEof}},
        {"{ } x", {kDsmUnknown, kDsmUnknown, kDsmIdentifier, kDsmEof}},
        {"{{ a b }}", {kDsmDoubleLBrace, kDsmMultilineText, kDsmDoubleRBrace, kDsmEof}},
        {"{{}}", {kDsmDoubleLBrace, kDsmMultilineText, kDsmDoubleRBrace, kDsmEof}},
        {"{{ never closed", {kDsmDoubleLBrace, kDsmEof}},
        {"- x", {kDsmUnknown, kDsmIdentifier, kDsmEof}},
        {"\xe9t\xe9 x", {kDsmUnknown, kDsmIdentifier, kDsmEof}},
        {"\"open string", {kDsmUnknown, kDsmEof}},
        {"x -- comment ; y\nz", {kDsmIdentifier, kDsmIdentifier, kDsmEof}},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.text;
}

TEST(DsmScanner, MultilineTextKeepsItsBlanksAndLineEnds) {
    auto t = Scan("{{  two\r\n lines \r\n}} ;");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1].kind, kDsmMultilineText);
    EXPECT_EQ(t[1].text, "  two\r\n lines \r\n");
    EXPECT_EQ(t[3].kind, kDsmSemi);
    auto e = Scan("{{}}");
    EXPECT_EQ(e[1].text, "");
}

TEST(DsmScanner, CommentsKeptAreLineOrMarginComments) {
    EXPECT_EQ(Kinds("x --c", 0), (std::vector<int>{kDsmIdentifier, kDsmMarginComment, kDsmEof}));
    EXPECT_EQ(Kinds("  -- alone\nx --m\n\t--again", 0),
              (std::vector<int>{kDsmLineComment, kDsmIdentifier, kDsmMarginComment,
                                kDsmLineComment, kDsmEof}));
    auto t = Scan("a --tail text\nb", 0);
    EXPECT_EQ(t[1].text, "--tail text");
    EXPECT_EQ(t[2].text, "b");
}

TEST(DsmScanner, StringsEndAtAnUnescapedQuote) {
    ScannerForDsmText s("\"a\\\"b\" \"c\\\\\" \"n\\n\"", 1, 1, 1, 1);
    ASSERT_EQ(s.NextToken(), kDsmStrLiteral);
    EXPECT_EQ(s.TokenLength(), 6);
    EXPECT_STREQ(s.TokenText(1, 1), "a\"b");
    EXPECT_STREQ(s.TokenText(0, 0), "\"a\\\"b\"");
    ASSERT_EQ(s.NextToken(), kDsmStrLiteral);
    EXPECT_STREQ(s.TokenText(1, 1), "c\\");
    ASSERT_EQ(s.NextToken(), kDsmStrLiteral);
    EXPECT_STREQ(s.TokenText(1, 1), "nn");
    EXPECT_EQ(s.NextToken(), kDsmEof);
    EXPECT_STREQ(s.TokenText(1, 1), "<eof>");
}

TEST(DsmScanner, TrailingCarriageReturnIsDroppedFromTokenText) {
    ScannerForDsmText s("1x\r", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), kDsmUnknown);
    EXPECT_EQ(s.TokenLength(), 2);
    EXPECT_STREQ(s.TokenText(1, 1), "1x");
}

TEST(DsmScanner, OffsetsAndLengths) {
    ScannerForDsmText s("  ab =>  \"q\"", 1, 1, 1, 1);
    s.NextToken();
    EXPECT_EQ(s.TokenStart(), 2);
    EXPECT_EQ(s.TokenLength(), 2);
    s.NextToken();
    EXPECT_EQ(s.TokenStart(), 5);
    EXPECT_EQ(s.TokenLength(), 2);
    s.NextToken();
    EXPECT_EQ(s.TokenStart(), 9);
    EXPECT_EQ(s.TokenLength(), 3);
    s.NextToken();
    EXPECT_EQ(s.TokenKind(), kDsmEof);
    EXPECT_EQ(s.TokenStart(), 12);
}

TEST(DsmScanner, RefusedLanguageWords) {
    struct Case {
        const char* word;
        int ada, cxx, java;
        int kind;
    } cases[] = {
        {"while", 1, 1, 0, kDsmLanguageKeyword},
        {"int", 1, 1, 0, kDsmIdentifier},
        {"synchronized", 1, 1, 0, kDsmLanguageKeyword},
        {"while", 1, 1, 1, kDsmIdentifier},
        {"template", 1, 0, 1, kDsmLanguageKeyword},
        {"Template", 1, 0, 1, kDsmIdentifier},
        {"BEGIN", 0, 1, 1, kDsmLanguageKeyword},
        {"entries", 0, 1, 1, kDsmIdentifier},
        {"class", 0, 0, 0, kDsmObject},
        {"import", 1, 1, 0, kDsmImport},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kinds(c.word, 1, c.ada, c.cxx, c.java)[0], c.kind) << c.word;
        ScannerForDsmText s("", 1, c.ada, c.cxx, c.java);
        EXPECT_EQ(s.ClassifyWord(c.word), c.kind) << c.word;
    }
}

TEST(DsmScanner, ResetGrowsForLongerTextsAndRestarts) {
    ScannerForDsmText s("x", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), kDsmIdentifier);
    s.Reset("{{");
    EXPECT_EQ(s.NextToken(), kDsmDoubleLBrace);
    // One byte longer than the old buffer: must not write past it.
    s.Reset("abc");
    EXPECT_EQ(s.NextToken(), kDsmIdentifier);
    EXPECT_STREQ(s.TokenText(0, 0), "abc");
    std::string big(100000, 'a');
    big += " ;";
    s.Reset(big.c_str());
    EXPECT_EQ(s.NextToken(), kDsmIdentifier);
    EXPECT_EQ(s.TokenLength(), 100000);
    EXPECT_EQ(s.NextToken(), kDsmSemi);
    s.Reset("y");
    EXPECT_EQ(s.NextToken(), kDsmIdentifier);
    EXPECT_STREQ(s.TokenText(0, 0), "y");
    EXPECT_EQ(s.NextToken(), kDsmEof);
}

TEST(DsmScanner, ResetLeavesMultilineMode) {
    ScannerForDsmText s("{{", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), kDsmDoubleLBrace);
    s.Reset("x }}");
    EXPECT_EQ(s.NextToken(), kDsmIdentifier);
}

TEST(DsmScanner, LineFeedsBefore) {
    ScannerForDsmText s("a\nb\n\nc", 1, 1, 1, 1);
    EXPECT_EQ(s.LineFeedsBefore(0), 0);
    EXPECT_EQ(s.LineFeedsBefore(2), 1);
    EXPECT_EQ(s.LineFeedsBefore(5), 3);
    EXPECT_EQ(s.LineFeedsBefore(1), 0);
    EXPECT_EQ(s.LineFeedsBefore(99), 3);
}

}  // namespace
