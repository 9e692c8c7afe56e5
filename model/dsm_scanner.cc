/*
 * Splits DSM text into tokens for the parser. A ScannerForDsmText either copies the text into its
 * own NUL-ended buffer (Reset) or reads a caller's text in place (ScanInPlace); each NextToken
 * steps past the previous token, skips blanks while counting line feeds, and picks the next
 * token's kind from byte tables built at compile time. Words pass a keyword-start bitmap before
 * any keyword lookup, and they are tested against reserved words only when a target language is
 * disallowed. After a "{{" token, the following call reads the braced text. TokenText copies the
 * current token into the token buffer, which ClassifyRange also uses as scratch.
 */
#include "model/dsm_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "foundation/reserved_words.h"

namespace {

// Names indexed by DsmToken value, so their order must follow the enum's.
constexpr const char* kKindNames[] = {
    "object",
    "class",
    "parent",
    "state",
    "process",
    "flow",
    "from",
    "to",
    "events",
    "action",
    "end",
    "foreign",
    "literal",
    "import",
    "namespace",
    "pragma",
    "language_keyword",
    "mapping",
    "identifier",
    "colon",
    "semi",
    "left_paren",
    "right_paren",
    "left_bracket",
    "right_bracket",
    "comma",
    "equal",
    "right_arrow",
    "double_l_brace",
    "double_r_brace",
    "str_literal",
    "eof",
    "line_comment",
    "margin_comment",
    "multiline_text",
    "unknown",
};
// Only the count is checked: a kind added to the enum without a name fails here, but a misplaced
// name does not.
static_assert(std::size(kKindNames) == static_cast<size_t>(DsmToken::Unknown) + 1);

// The DSM keywords and their kinds, in the order of DsmKeywordIndex ("class"
// reads as "object").
struct DsmKeyword {
    std::string_view word;
    DsmToken kind;
};
// DsmKeywordIndex answers a position in this table, so its order must be that of kDsmWords;
// "object" and "class" give the same kind.
constexpr DsmKeyword kDsmKeywords[] = {
    {"object", DsmToken::Object},
    {"class", DsmToken::Object},
    {"parent", DsmToken::Parent},
    {"state", DsmToken::State},
    {"process", DsmToken::Process},
    {"flow", DsmToken::Flow},
    {"from", DsmToken::From},
    {"to", DsmToken::To},
    {"events", DsmToken::Events},
    {"action", DsmToken::Action},
    {"end", DsmToken::End},
    {"foreign", DsmToken::Foreign},
    {"literal", DsmToken::Literal},
    {"import", DsmToken::Import},
    {"namespace", DsmToken::Namespace},
    {"pragma", DsmToken::Pragma},
};

constexpr bool KeywordsMatchTheGrammarWords() {
    if (std::size(kDsmKeywords) != kDsmWords.size()) return false;
    for (size_t i = 0; i < kDsmWords.size(); ++i) {
        if (kDsmKeywords[i].word != kDsmWords[i]) return false;
        if (static_cast<int>(kDsmKeywords[i].kind) > static_cast<int>(DsmToken::Pragma))
            return false;
    }
    return true;
}
static_assert(KeywordsMatchTheGrammarWords(),
              "every grammar word, in its order, with a keyword kind");

// Nine, for "namespace"; longer words skip the keyword lookup altogether.
constexpr size_t kLongestKeyword = [] {
    size_t longest = 0;
    for (const DsmKeyword& k : kDsmKeywords) longest = std::max(longest, k.word.size());
    return longest;
}();

// For each length, a bit for every byte a keyword of that length begins with:
// most words scanned are names, ruled out here before any comparison.
struct KeywordStarts {
    // One row per word length from 0 to the longest; four 64-bit words cover all 256 byte values.
    uint64_t bits[kLongestKeyword + 1][4] = {};
};
// Example: "end" has length 3 and 'e' is 101, so it sets bit 37 (101 & 63) of bits[3][1] (101 >>
// 6).
constexpr KeywordStarts kKeywordStarts = [] {
    KeywordStarts starts;
    for (const DsmKeyword& k : kDsmKeywords) {
        const auto c = static_cast<unsigned char>(k.word[0]);
        starts.bits[k.word.size()][c >> 6] |= uint64_t{1} << (c & 63);
    }
    return starts;
}();

// A filter only: "stack" passes, because "state" and "class" give row 5 bits for 's' and 'c', and
// DsmKeywordIndex rules it out later; "value" is refused here.
bool MayBeKeyword(const char* word, size_t length) {
    if (length == 0 || length > kLongestKeyword) return false;
    const auto c = static_cast<unsigned char>(word[0]);
    return (kKeywordStarts.bits[length][c >> 6] >> (c & 63) & 1) != 0;
}

// Byte classes of the scan. No class holds NUL.
constexpr uint8_t kSpace = 1;  // the C blanks but the line feed
constexpr uint8_t kLineFeed = 2;
constexpr uint8_t kWordStart = 4;  // letters and '_'
// '.' and '-' continue a word, so "a.b" and "x-y" scan as single words; a word cannot begin with a
// digit, '.' or '-'.
constexpr uint8_t kWordPart = 8;   // what a word holds after its first byte

struct ByteClasses {
    uint8_t of[256] = {};
};
// '\r' counts as a blank, so on CRLF lines the CR is skipped and only the LF counts as a line end.
constexpr ByteClasses kByteClasses = [] {
    ByteClasses t;
    for (const char c : std::string_view(" \t\v\f\r")) t.of[static_cast<unsigned char>(c)] = kSpace;
    t.of[static_cast<unsigned char>('\n')] = kLineFeed;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_') t.of[c] |= kWordStart;
        if (letter || c == '_' || (c >= '0' && c <= '9') || c == '.' || c == '-')
            t.of[c] |= kWordPart;
    }
    return t;
}();

// The cast maps bytes above 127 to indexes 128..255 instead of negative ones.
inline uint8_t ClassOf(char c) { return kByteClasses.of[static_cast<unsigned char>(c)]; }

// The one-byte tokens; Unknown for every other byte.
struct SingleKinds {
    DsmToken kinds[256];
};
// Every slot starts as Unknown, so any other kind found here is a complete one-byte token.
constexpr SingleKinds kSingleKinds = [] {
    SingleKinds t{};
    for (DsmToken& k : t.kinds) k = DsmToken::Unknown;
    t.kinds[static_cast<unsigned char>('(')] = DsmToken::LeftParen;
    t.kinds[static_cast<unsigned char>(')')] = DsmToken::RightParen;
    t.kinds[static_cast<unsigned char>(',')] = DsmToken::Comma;
    t.kinds[static_cast<unsigned char>(':')] = DsmToken::Colon;
    t.kinds[static_cast<unsigned char>(';')] = DsmToken::Semi;
    t.kinds[static_cast<unsigned char>('[')] = DsmToken::LeftBracket;
    t.kinds[static_cast<unsigned char>(']')] = DsmToken::RightBracket;
    return t;
}();

}  // namespace

// Values outside the table are named "unknown".
const char* DsmTokenKindName(DsmToken kind) {
    const auto at = static_cast<size_t>(kind);
    return at < std::size(kKindNames) ? kKindNames[at]
                                      : kKindNames[static_cast<size_t>(DsmToken::Unknown)];
}

// plainNames_ holds when all three languages are allowed: then no reserved word can make a word
// LanguageKeyword, and NextToken needs ClassifyToken only for possible DSM keywords.
ScannerForDsmText::ScannerForDsmText(const char* text, int skipComments, int allowAda, int allowCxx,
                                     int allowJava)
    : skipComments_(skipComments), allowAda_(allowAda), allowCxx_(allowCxx), allowJava_(allowJava),
      plainNames_(allowAda && allowCxx && allowJava) {
    Reset(text);
}

ScannerForDsmText::~ScannerForDsmText() {
    delete[] ownText_;
    delete[] tokenBuffer_;
}

// A null text scans as empty.
void ScannerForDsmText::Reset(const char* text) {
    Reset(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

// A null text or a negative length gives an empty text; Load still provides the one byte for its
// NUL.
void ScannerForDsmText::Reset(const char* text, int length) {
    if (!text || length < 0) length = 0;
    Load(text, length);
}

// The own buffer grows only when length + 1 exceeds its size, so a reused scanner keeps its larger
// buffer; copied text is never scanned line by line.
void ScannerForDsmText::Load(const char* text, int length) {
    // The buffer must hold the text and its NUL.
    if (length + 1 > ownSize_) {
        delete[] ownText_;
        // Cleared before the allocation so that a throwing new leaves no pointer for the
        // destructor to delete twice.
        ownText_ = nullptr;
        ownText_ = new char[static_cast<size_t>(length) + 1];
        ownSize_ = length + 1;
    }
    if (length > 0) std::memcpy(ownText_, text, static_cast<size_t>(length));
    ownText_[length] = '\0';
    text_ = ownText_;
    lineByLine_ = false;
    Restart(length);
}

// Reads the caller's text without a copy: it must outlive the scan and hold a NUL at text[length],
// because the blank and word loops stop on a NUL rather than testing the end.
void ScannerForDsmText::ScanInPlace(const char* text, int length, bool lineByLine) {
    text_ = text;
    lineByLine_ = lineByLine;
    Restart(length);
}

// The token buffer holds the whole text plus a NUL, the most TokenText can copy; the reset
// counters make line counting start over.
void ScannerForDsmText::Restart(int length) {
    if (length + 1 > tokenSize_) {
        delete[] tokenBuffer_;
        tokenBuffer_ = nullptr;
        tokenBuffer_ = new char[static_cast<size_t>(length) + 1];
        tokenSize_ = length + 1;
    }
    tokenBuffer_[0] = '\0';
    textLength_ = length;
    current_ = 0;
    tokenLength_ = 0;
    kind_ = DsmToken::Unknown;
    pending_ = Pending::kNone;
    unclosedText_ = 0;
    lfOffset_ = 0;
    lfCount_ = 0;
    lineFeeds_ = 0;
    lineStart_ = 0;
}

// Counting resumes from the last offset asked for; an earlier offset restarts from 0. Example:
// asking for 100 and then 150 scans only bytes 100 to 149 the second time; asking for 50
// afterwards rescans 0 to 49.
int ScannerForDsmText::LineFeedsBefore(int offset) {
    if (offset > textLength_) offset = textLength_;
    if (offset < 0) offset = 0;
    if (offset < lfOffset_) {
        lfOffset_ = 0;
        lfCount_ = 0;
    }
    const char* p = text_ + lfOffset_;
    const char* end = text_ + offset;
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!hit) break;
        ++lfCount_;
        p = static_cast<const char*>(hit) + 1;
    }
    lfOffset_ = offset;
    return lfCount_;
}

// Every scan stops at a NUL (no class holds it), so the NUL after the text ends
// the loops below without a test of the end; a NUL within the text is told
// from that one by its offset. Every call made here is the last thing done, so
// that the path of a word or a one-byte token stays short.
DsmToken ScannerForDsmText::NextToken() {
    // The clamp keeps current_ inside the text whatever length the previous token reported.
    current_ += tokenLength_;
    if (current_ > textLength_) current_ = textLength_;
    // kBracedText follows a "{{" token; kLineEnded follows an unclosed string that took its line's
    // LF, which the skip loop below will not see, so it is counted here.
    if (pending_ != Pending::kNone) {
        if (pending_ == Pending::kBracedText) return ScanBracedText();
        // The last token ended its line.
        ++lineFeeds_;
        lineStart_ = current_;
        pending_ = Pending::kNone;
    }
    const char* p = text_ + current_;
    for (;;) {
        // lineStart_ ends up as the offset just past the last LF skipped.
        for (;;) {
            while (ClassOf(*p) & kSpace) ++p;
            if (*p != '\n') break;
            ++p;
            ++lineFeeds_;
            lineStart_ = static_cast<int>(p - text_);
        }
        current_ = static_cast<int>(p - text_);
        // A NUL inside the text is not an end: it has no class, so it reaches RunToBlank as
        // Unknown.
        if (current_ >= textLength_) {
            kind_ = DsmToken::Eof;
            tokenLength_ = 0;
            unclosedText_ = 0;
            return kind_;
        }
        const char c = *p;
        if (ClassOf(c) & kWordStart) {
            const char* q = p + 1;
            while (ClassOf(*q) & kWordPart) ++q;
            tokenLength_ = static_cast<int>(q - p);
            // Most words are names that no table refuses: no call for them.
            if (plainNames_ && !MayBeKeyword(p, static_cast<size_t>(tokenLength_))) {
                kind_ = DsmToken::Identifier;
                return kind_;
            }
            return ClassifyToken(p);
        }
        const DsmToken single = kSingleKinds.kinds[static_cast<unsigned char>(c)];
        if (single != DsmToken::Unknown) {
            kind_ = single;
            tokenLength_ = 1;
            return kind_;
        }
        // The byte after the token's first is readable: at worst the NUL after the text.
        switch (c) {
        case '"': return ScanString(p);
        case '=':
            if (p[1] == '>') {
                kind_ = DsmToken::RightArrow;
                tokenLength_ = 2;
            } else {
                kind_ = DsmToken::Equal;
                tokenLength_ = 1;
            }
            return kind_;
        case '{':
            // "{{" makes the next call read braced text; a single '{' is an Unknown token of one
            // byte.
            if (p[1] == '{') {
                kind_ = DsmToken::DoubleLBrace;
                tokenLength_ = 2;
                pending_ = Pending::kBracedText;
            } else {
                kind_ = DsmToken::Unknown;
                tokenLength_ = 1;
            }
            return kind_;
        // The closing "}}" arrives here as a token of its own, because ScanBracedText ends the
        // body before it.
        case '}':
            kind_ = p[1] == '}' ? DsmToken::DoubleRBrace : DsmToken::Unknown;
            tokenLength_ = p[1] == '}' ? 2 : 1;
            return kind_;
        // A lone '-' is an Unknown run; "--" starts a comment that reaches the line end.
        case '-':
            if (p[1] != '-') return RunToBlank(p);
            if (!skipComments_) return ScanComment(p);
            // A skipped comment reads as blanks up to its line end.
            p = CommentEnd(p);
            continue;
        default: return RunToBlank(p);
        }
    }
}

DsmToken ScannerForDsmText::ClassifyToken(const char* p) {
    kind_ = ClassifyRange(p, tokenLength_);
    return kind_;
}

// The body starts just after "{{". Example: in "{{a}}}" the run of three braces begins at offset
// 3, q ends at 6, close is 4, so the body is "a}" and the next token is "}}". With no "}}" before
// the end, the rest of the text becomes an Eof token with unclosedText_ set.
DsmToken ScannerForDsmText::ScanBracedText() {
    pending_ = Pending::kNone;
    const char* const end = text_ + textLength_;
    const char* start = text_ + current_;
    const char* close = nullptr;
    for (const char* p = start; p + 1 < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '}', static_cast<size_t>(end - p)));
        if (!p) break;
        if (p + 1 < end && p[1] == '}') {
            // In a longer run the last two braces close: the others end the value.
            const char* q = p + 2;
            while (q < end && *q == '}') ++q;
            close = q - 2;
            break;
        }
    }
    if (close) {
        kind_ = DsmToken::MultilineText;
        tokenLength_ = static_cast<int>(close - start);
        return kind_;
    }
    kind_ = DsmToken::Eof;
    tokenLength_ = static_cast<int>(end - start);
    unclosedText_ = 1;
    return kind_;
}

// A quote closes only when an even number of backslashes precedes it: in "a\"b" the middle quote
// is skipped, while "a\\" closes. When the text is read line by line, the search stops at the
// line's LF.
DsmToken ScannerForDsmText::ScanString(const char* p) {
    const char* end = text_ + textLength_;
    if (lineByLine_) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (lf) end = static_cast<const char*>(lf) + 1;
    }
    const char* q = p + 1;
    for (;;) {
        q = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
        if (!q) break;
        int backslashes = 0;
        for (const char* b = q - 1; b > p && *b == '\\'; --b) ++backslashes;
        if ((backslashes & 1) == 0) break;
        ++q;
    }
    if (q) {
        kind_ = DsmToken::StrLiteral;
        tokenLength_ = static_cast<int>(q - p) + 1;
        return kind_;
    }
    // The rest of the line is the token, its line end with it.
    kind_ = DsmToken::Unknown;
    tokenLength_ = static_cast<int>(end - p);
    // The token includes the LF, so the line is counted on the next call.
    if (lineByLine_ && end[-1] == '\n') pending_ = Pending::kLineEnded;
    return kind_;
}

// Answers the LF itself, not the byte after it, so the skip loop counts that line end.
const char* ScannerForDsmText::CommentEnd(const char* p) const {
    const char* const end = text_ + textLength_;
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    return lf ? static_cast<const char*>(lf) : end;
}

// LineComment when only blanks precede "--" on its line, MarginComment otherwise, as in "x --
// note".
DsmToken ScannerForDsmText::ScanComment(const char* p) {
    const char* b = p;
    while (b > text_ && (ClassOf(b[-1]) & kSpace)) --b;
    kind_ = (b == text_ || b[-1] == '\n') ? DsmToken::LineComment : DsmToken::MarginComment;
    tokenLength_ = static_cast<int>(CommentEnd(p) - p);
    return kind_;
}

// This loop must test the end because a NUL belongs to no class and would not stop it.
DsmToken ScannerForDsmText::RunToBlank(const char* p) {
    const char* const end = text_ + textLength_;
    const char* q = p + 1;
    while (q < end && !(ClassOf(*q) & (kSpace | kLineFeed))) ++q;
    kind_ = DsmToken::Unknown;
    tokenLength_ = static_cast<int>(q - p);
    return kind_;
}

// DSM keywords are tested first and win over reserved words; after that, a word becomes
// LanguageKeyword only in a disallowed language's table. The copy fits because the token buffer is
// as long as the text.
DsmToken ScannerForDsmText::ClassifyRange(const char* word, int length) {
    const auto n = static_cast<size_t>(length);
    const int keyword = MayBeKeyword(word, n) ? DsmKeywordIndex(std::string_view(word, n)) : -1;
    if (keyword >= 0) return kDsmKeywords[keyword].kind;
    if (allowJava_ && allowCxx_ && allowAda_) return DsmToken::Identifier;
    // The reserved-word tests want a C string; the token buffer is free until TokenText.
    char* w = tokenBuffer_;
    if (word != tokenBuffer_) {
        std::memcpy(w, word, static_cast<size_t>(length));
        w[length] = '\0';
    }
    if (!allowJava_ && IsJavaKeyword(w)) return DsmToken::LanguageKeyword;
    if (!allowCxx_ && IsCxxKeyword(w)) return DsmToken::LanguageKeyword;
    if (!allowAda_ && IsAdaKeyword(w)) return DsmToken::LanguageKeyword;
    return DsmToken::Identifier;
}

// For C strings from outside the text; a null word counts as an identifier.
DsmToken ScannerForDsmText::ClassifyWord(const char* word) {
    if (!word) return DsmToken::Identifier;
    size_t n = std::strlen(word);
    if (n + 1 > static_cast<size_t>(tokenSize_)) {
        // A word longer than the buffer cannot be a keyword of any table; only the
        // keyword comparison needs it.
        const int keyword = DsmKeywordIndex(word);
        if (keyword >= 0) return kDsmKeywords[keyword].kind;
        if (!allowJava_ && IsJavaKeyword(word)) return DsmToken::LanguageKeyword;
        if (!allowCxx_ && IsCxxKeyword(word)) return DsmToken::LanguageKeyword;
        if (!allowAda_ && IsAdaKeyword(word)) return DsmToken::LanguageKeyword;
        return DsmToken::Identifier;
    }
    return ClassifyRange(word, static_cast<int>(n));
}

// The result lives in the token buffer and stays valid until the next TokenText or ClassifyRange
// call; Eof reads "<eof>".
const char* ScannerForDsmText::TokenText(int stripQuotes, int unescape) {
    if (kind_ == DsmToken::Eof) return "<eof>";
    int n = tokenLength_;
    if (current_ + n > textLength_) n = textLength_ - current_;
    if (n < 0) n = 0;
    std::memcpy(tokenBuffer_, text_ + current_, static_cast<size_t>(n));
    tokenBuffer_[n] = '\0';
    // A CR before a line's LF is not part of a comment; braced text keeps every
    // byte, or a value ending in CR would not read back.
    if (n > 0 && tokenBuffer_[n - 1] == '\r' && kind_ != DsmToken::MultilineText)
        tokenBuffer_[--n] = '\0';
    if (kind_ != DsmToken::StrLiteral) return tokenBuffer_;
    // Escapes are resolved before quotes are removed. Example: the 6 bytes "a\"b" become the 5
    // bytes "a"b", and removing the quotes leaves a"b.
    if (unescape) {
        int out = 0;
        for (int i = 0; i < n; ++i) {
            // A backslash keeps the byte after it, whatever that byte is; a backslash as the last
            // byte is dropped.
            if (tokenBuffer_[i] == '\\' && i + 1 < n)
                ++i;
            else if (tokenBuffer_[i] == '\\')
                continue;
            tokenBuffer_[out++] = tokenBuffer_[i];
        }
        tokenBuffer_[out] = '\0';
        n = out;
    }
    if (stripQuotes) {
        if (n >= 2) {
            tokenBuffer_[n - 1] = '\0';
            return tokenBuffer_ + 1;
        }
        tokenBuffer_[0] = '\0';
        return tokenBuffer_;
    }
    return tokenBuffer_;
}
