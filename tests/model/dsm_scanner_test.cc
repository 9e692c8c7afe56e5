/*
 * Tests the DSM text scanner by scanning short texts and comparing token kinds, texts, offsets and
 * lengths with expected values. Scan and Kinds wrap a ScannerForDsmText and collect every token
 * through Eof. Later tests cover how the scanner options change its output: the comment flag and
 * the three language flags. They also check Reset reusing one scanner, line-feed counting, and the
 * byte classes. The last test checks that scanning many lines in one buffer with ScanInPlace gives
 * the same tokens as scanning each line alone.
 */
#include "model/dsm_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/charset.h"

namespace {

// One scanned token: its kind and its raw text as TokenText(0, 0) returns it, so a string literal
// keeps its quotes and backslashes.
struct Tok {
    DsmToken kind;
    std::string text;
};

// Calls NextToken until Eof and records every token, Eof included. The guard caps a run at 1000
// tokens, so a scanner that never reaches Eof fails the test instead of hanging. By default
// comments are skipped and all three language flags are 1.
std::vector<Tok> Scan(const char* text, int skipComments = 1, int ada = 1, int cxx = 1,
                      int java = 1) {
    ScannerForDsmText s(text, skipComments, ada, cxx, java);
    std::vector<Tok> out;
    for (int guard = 0; guard < 1000; ++guard) {
        DsmToken k = s.NextToken();
        out.push_back({k, s.TokenText(0, 0)});
        if (k == DsmToken::Eof) break;
    }
    return out;
}

// Only the kinds from Scan, for tests that compare whole kind sequences.
std::vector<DsmToken> Kinds(const char* text, int skipComments = 1, int ada = 1, int cxx = 1,
                            int java = 1) {
    std::vector<DsmToken> kinds;
    for (const Tok& t : Scan(text, skipComments, ada, cxx, java)) kinds.push_back(t.kind);
    return kinds;
}

TEST(DsmScanner, KindNamesTable) {
    // Names are looked up by the numeric kind value, so these pin the order of the DsmToken
    // enumerators.
    EXPECT_STREQ(DsmTokenKindName(DsmToken{0}), "object");
    EXPECT_STREQ(DsmTokenKindName(DsmToken{16}), "language_keyword");
    EXPECT_STREQ(DsmTokenKindName(DsmToken{18}), "identifier");
    EXPECT_STREQ(DsmTokenKindName(DsmToken{28}), "double_l_brace");
    EXPECT_STREQ(DsmTokenKindName(DsmToken{30}), "str_literal");
    EXPECT_STREQ(DsmTokenKindName(DsmToken{35}), "unknown");
}

// Each case lists every expected kind, ending in Eof. For example "1abc" is a single Unknown
// token, while "a-b.c_1" is one identifier because '-' and '.' may follow a word's first byte.
// "=>" is one token only when its two bytes touch, and "{{" with no closing pair yields no text
// token at all.
TEST(DsmScanner, TokenSequences) {
    struct Case {
        const char* text;
        std::vector<DsmToken> kinds;
    } cases[] = {
        {"", {DsmToken::Eof}},
        {" \t\r\n\v\f ", {DsmToken::Eof}},
        {"object class Object CLASS",
         {DsmToken::Object, DsmToken::Object, DsmToken::Identifier, DsmToken::Identifier,
          DsmToken::Eof}},
        {"parent state process flow from to events action end foreign literal import namespace "
         "pragma",
         {DsmToken{2}, DsmToken{3}, DsmToken{4}, DsmToken{5}, DsmToken{6}, DsmToken{7}, DsmToken{8},
          DsmToken{9}, DsmToken{10}, DsmToken{11}, DsmToken{12}, DsmToken{13}, DsmToken{14},
          DsmToken{15}, DsmToken::Eof}},
        {"a-b.c_1 1abc x",
         {DsmToken::Identifier, DsmToken::Unknown, DsmToken::Identifier, DsmToken::Eof}},
        {"( ) , : ; [ ] = =>",
         {DsmToken{21}, DsmToken{22}, DsmToken{25}, DsmToken{19}, DsmToken{20}, DsmToken{23},
          DsmToken{24}, DsmToken{26}, DsmToken{27}, DsmToken::Eof}},
        {"= >", {DsmToken::Equal, DsmToken::Unknown, DsmToken::Eof}},
        {"{ } x", {DsmToken::Unknown, DsmToken::Unknown, DsmToken::Identifier, DsmToken::Eof}},
        {"{{ a b }}",
         {DsmToken::DoubleLBrace, DsmToken::MultilineText, DsmToken::DoubleRBrace, DsmToken::Eof}},
        {"{{}}",
         {DsmToken::DoubleLBrace, DsmToken::MultilineText, DsmToken::DoubleRBrace, DsmToken::Eof}},
        {"{{ never closed", {DsmToken::DoubleLBrace, DsmToken::Eof}},
        {"- x", {DsmToken::Unknown, DsmToken::Identifier, DsmToken::Eof}},
        {"\xe9t\xe9 x", {DsmToken::Unknown, DsmToken::Identifier, DsmToken::Eof}},
        {"\"open string", {DsmToken::Unknown, DsmToken::Eof}},
        {"x -- comment ; y\nz", {DsmToken::Identifier, DsmToken::Identifier, DsmToken::Eof}},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.text;
}

TEST(DsmScanner, MultilineTextKeepsItsBlanksAndLineEnds) {
    // The tokens are "{{", the text, "}}", ";" and Eof, which is why there are 5. Leading blanks
    // and CR LF pairs inside the braces stay in the text.
    auto t = Scan("{{  two\r\n lines \r\n}} ;");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1].kind, DsmToken::MultilineText);
    EXPECT_EQ(t[1].text, "  two\r\n lines \r\n");
    EXPECT_EQ(t[3].kind, DsmToken::Semi);
    auto e = Scan("{{}}");
    EXPECT_EQ(e[1].text, "");
    EXPECT_EQ(Scan("{{\r}}")[1].text, "\r");
}

// In a run of three or more closing braces the last two close the text.
TEST(DsmScanner, ARunOfClosingBracesEndsTheTextWithItsLastTwo) {
    const struct {
        const char* text;
        const char* value;
        const char* after;  // the token after the closing braces
    } cases[] = {
        {"{{ f(); }}};", " f(); }", ";"}, {"{{}}}}", "}}", "<eof>"}, {"{{a}}}}} b", "a}}}", "b"},
        {"{{a}} }}}", "a", "}}"},         {"{{a}}b}}}", "a", "b"},   {"{{ } }} x", " } ", "x"},
    };
    // Trace of "{{}}}}": the run of four closing braces ends with its last two, so the text is
    // "}}" and the next token is Eof. In "{{a}} }}}" the blank breaks the run, so the first "}}"
    // closes the text and the following token reads "}}".
    for (const auto& c : cases) {
        const auto t = Scan(c.text);
        ASSERT_GE(t.size(), 4u) << c.text;
        EXPECT_EQ(t[1].kind, DsmToken::MultilineText) << c.text;
        EXPECT_EQ(t[1].text, c.value) << c.text;
        EXPECT_EQ(t[2].kind, DsmToken::DoubleRBrace) << c.text;
        EXPECT_EQ(t[3].text, c.after) << c.text;
    }
}

TEST(DsmScanner, CommentsKeptAreLineOrMarginComments) {
    // With skipComments 0, a comment after a token on the same line is a MarginComment. A comment
    // with only blanks before it on its line is a LineComment. Its text starts at "--" and runs to
    // the end of the line.
    EXPECT_EQ(Kinds("x --c", 0), (std::vector<DsmToken>{DsmToken::Identifier,
                                                        DsmToken::MarginComment, DsmToken::Eof}));
    EXPECT_EQ(
        Kinds("  -- alone\nx --m\n\t--again", 0),
        (std::vector<DsmToken>{DsmToken::LineComment, DsmToken::Identifier, DsmToken::MarginComment,
                               DsmToken::LineComment, DsmToken::Eof}));
    auto t = Scan("a --tail text\nb", 0);
    EXPECT_EQ(t[1].text, "--tail text");
    EXPECT_EQ(t[2].text, "b");
}

TEST(DsmScanner, StringsEndAtAnUnescapedQuote) {
    // The three literals show the escape rules. A backslash-quote keeps the quote, a doubled
    // backslash keeps one backslash, and a backslash before 'n' yields a plain 'n'. TokenLength 6
    // counts both quotes and the escaping backslash.
    ScannerForDsmText s("\"a\\\"b\" \"c\\\\\" \"n\\n\"", 1, 1, 1, 1);
    ASSERT_EQ(s.NextToken(), DsmToken::StrLiteral);
    EXPECT_EQ(s.TokenLength(), 6);
    EXPECT_STREQ(s.TokenText(1, 1), "a\"b");
    EXPECT_STREQ(s.TokenText(0, 0), "\"a\\\"b\"");
    ASSERT_EQ(s.NextToken(), DsmToken::StrLiteral);
    EXPECT_STREQ(s.TokenText(1, 1), "c\\");
    ASSERT_EQ(s.NextToken(), DsmToken::StrLiteral);
    EXPECT_STREQ(s.TokenText(1, 1), "nn");
    EXPECT_EQ(s.NextToken(), DsmToken::Eof);
    // At Eof the unquoted text is the marker "<eof>".
    EXPECT_STREQ(s.TokenText(1, 1), "<eof>");
}

TEST(DsmScanner, TrailingCarriageReturnIsDroppedFromTokenText) {
    // "1x" is one Unknown token of length 2; the CR after it does not become part of its text.
    ScannerForDsmText s("1x\r", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), DsmToken::Unknown);
    EXPECT_EQ(s.TokenLength(), 2);
    EXPECT_STREQ(s.TokenText(1, 1), "1x");
}

TEST(DsmScanner, OffsetsAndLengths) {
    // Offsets are byte indexes into the whole text: "ab" starts at 2, "=>" at 5, and the quoted
    // "q" at 9 with length 3. Eof starts at the text length, 12.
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
    EXPECT_EQ(s.TokenKind(), DsmToken::Eof);
    EXPECT_EQ(s.TokenStart(), 12);
}

// A flag of 0 makes that language's listed words scan as LanguageKeyword; with the flag at 1 the
// same word is an identifier. Case matters at least for "template". DSM's own words such as
// "class" and "import" keep their kinds whatever the flags. ClassifyWord must agree with a full
// scan.
TEST(DsmScanner, RefusedLanguageWords) {
    struct Case {
        const char* word;
        int ada, cxx, java;
        DsmToken kind;
    } cases[] = {
        {"while", 1, 1, 0, DsmToken::LanguageKeyword},
        {"int", 1, 1, 0, DsmToken::Identifier},
        {"synchronized", 1, 1, 0, DsmToken::LanguageKeyword},
        {"while", 1, 1, 1, DsmToken::Identifier},
        {"template", 1, 0, 1, DsmToken::LanguageKeyword},
        {"Template", 1, 0, 1, DsmToken::Identifier},
        {"BEGIN", 0, 1, 1, DsmToken::LanguageKeyword},
        {"entries", 0, 1, 1, DsmToken::Identifier},
        {"class", 0, 0, 0, DsmToken::Object},
        {"import", 1, 1, 0, DsmToken::Import},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kinds(c.word, 1, c.ada, c.cxx, c.java)[0], c.kind) << c.word;
        ScannerForDsmText s("", 1, c.ada, c.cxx, c.java);
        EXPECT_EQ(s.ClassifyWord(c.word), c.kind) << c.word;
    }
}

// Reset restarts scanning on a new text in the same scanner. The texts first grow by one byte,
// then to a 100000-byte word that must come back as a single token, then shrink again.
TEST(DsmScanner, ResetGrowsForLongerTextsAndRestarts) {
    ScannerForDsmText s("x", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), DsmToken::Identifier);
    s.Reset("{{");
    EXPECT_EQ(s.NextToken(), DsmToken::DoubleLBrace);
    // One byte longer than the old buffer: must not write past it.
    s.Reset("abc");
    EXPECT_EQ(s.NextToken(), DsmToken::Identifier);
    EXPECT_STREQ(s.TokenText(0, 0), "abc");
    std::string big(100000, 'a');
    big += " ;";
    s.Reset(big.c_str());
    EXPECT_EQ(s.NextToken(), DsmToken::Identifier);
    EXPECT_EQ(s.TokenLength(), 100000);
    EXPECT_EQ(s.NextToken(), DsmToken::Semi);
    s.Reset("y");
    EXPECT_EQ(s.NextToken(), DsmToken::Identifier);
    EXPECT_STREQ(s.TokenText(0, 0), "y");
    EXPECT_EQ(s.NextToken(), DsmToken::Eof);
}

// After Reset the scanner is no longer inside braced text, so "x" is an identifier rather than
// text.
TEST(DsmScanner, ResetLeavesMultilineMode) {
    ScannerForDsmText s("{{", 1, 1, 1, 1);
    EXPECT_EQ(s.NextToken(), DsmToken::DoubleLBrace);
    s.Reset("x }}");
    EXPECT_EQ(s.NextToken(), DsmToken::Identifier);
}

TEST(DsmScanner, LineFeedsBefore) {
    // Counts '\n' bytes strictly before the offset. In "a\nb\n\nc" the line feeds are at offsets
    // 1, 3 and 4, giving 0 before 1, 1 before 2 and 3 before 5. An offset past the end counts all
    // 3.
    ScannerForDsmText s("a\nb\n\nc", 1, 1, 1, 1);
    EXPECT_EQ(s.LineFeedsBefore(0), 0);
    EXPECT_EQ(s.LineFeedsBefore(2), 1);
    EXPECT_EQ(s.LineFeedsBefore(5), 3);
    EXPECT_EQ(s.LineFeedsBefore(1), 0);
    EXPECT_EQ(s.LineFeedsBefore(99), 3);
}

// The scanner's own byte classes agree with the engine's sets for every byte.
TEST(DsmScanner, WordsAndBlanksFollowTheEngineSets) {
    // Byte 0 is left out since it ends the C string. A lone byte either scans to Eof if it is a
    // blank or to an identifier if it may start a name. Placed inside "a?b", it makes one 3-byte
    // token only if it is a word byte.
    for (int c = 1; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const std::string alone(1, ch);
        const DsmToken first = Scan(alone.c_str())[0].kind;
        if (CSpaceSet().Contains(ch))
            EXPECT_EQ(first, DsmToken::Eof) << c;
        else if (NameStartSet().Contains(ch))
            EXPECT_EQ(first, DsmToken::Identifier) << c;
        else
            EXPECT_NE(first, DsmToken::Identifier) << c;
        const std::string word = std::string("a") + ch + "b";
        ScannerForDsmText s(word.c_str(), 1, 1, 1, 1);
        s.NextToken();
        EXPECT_EQ(s.TokenLength(), DsmWordCharSet().Contains(ch) ? 3 : 1) << c;
    }
}

// Lines scanned in place together give each token the kind, text, length and
// column it has when its line is scanned alone, and its line's index.
TEST(DsmScanner, LinesScannedTogetherReadAsEachAlone) {
    // The lines mix CR LF and bare LF ends, an unclosed string, an embedded NUL (the 7-byte string
    // is built with an explicit length), a lone CR LF, and bytes above 127.
    const std::vector<std::string> lines = {
        "object A -- margin\r\n",
        "  -- line comment\r\n",
        "\"open string ; x\r\n",
        "\"closed\\\"\" \"a\\\\\" b\n",
        std::string("x\0y ;\r\n", 7),
        "\r\n",
        "a=>b = c }} } { ( ) [ ] , : ;\r\n",
        "\xff\xfe \xc3 1abc a-b.c --\n",
        "\"\n",
        "while template BEGIN\r\n",
    };
    // Every combination of comment skipping and language flags is checked.
    for (const int skip : {0, 1}) {
        for (const int allow : {0, 1}) {
            std::string all;
            for (const std::string& l : lines) all += l;
            ScannerForDsmText together("", skip, allow, allow, allow);
            together.ScanInPlace(all.c_str(), static_cast<int>(all.size()), true);
            ScannerForDsmText alone("", skip, allow, allow, allow);
            for (size_t i = 0; i < lines.size(); ++i) {
                // The explicit length lets the NUL in the fifth line be scanned instead of ending
                // the text.
                alone.Reset(lines[i].data(), static_cast<int>(lines[i].size()));
                for (DsmToken k = alone.NextToken(); k != DsmToken::Eof; k = alone.NextToken()) {
                    const std::string at = lines[i] + " skip " + std::to_string(skip);
                    ASSERT_EQ(together.NextToken(), k) << at;
                    // Each line holds exactly one line feed, at its end, so a token's line-feed
                    // count equals its line's index. Its column is TokenStart minus
                    // TokenLineStart.
                    EXPECT_EQ(together.TokenLineFeeds(), static_cast<int>(i)) << at;
                    EXPECT_EQ(together.TokenStart() - together.TokenLineStart(), alone.TokenStart())
                        << at;
                    EXPECT_EQ(together.TokenLength(), alone.TokenLength()) << at;
                    const std::string text = alone.TokenText(1, 1);
                    EXPECT_EQ(together.TokenText(1, 1), text) << at;
                }
            }
            EXPECT_EQ(together.NextToken(), DsmToken::Eof);
            // After the last line, Eof starts at the size of the joined text.
            EXPECT_EQ(together.TokenStart(), static_cast<int>(all.size()));
        }
    }
}

}  // namespace
