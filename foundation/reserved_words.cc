/*
 * Answers whether a name is a reserved word of Ada, C++ or Java, and which DSM grammar word a word
 * is. The three language tables are byte-sorted arrays searched by binary search. A length cap
 * first rejects longer names without any comparison. Ada names are lowered into a small stack
 * buffer before the search, since Ada matches in any case. DSM words are found through per-length
 * bit masks computed at compile time, so a word is compared only with table words of its own
 * length.
 */
#include "foundation/reserved_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/charset.h"

namespace {

// The tables are sorted in byte order: the lookups are binary searches.
constexpr std::array<std::string_view, 63> kAdaWords = {
    "abort",    "abs",     "accept",  "access",    "all",      "and",       "array",   "at",
    "begin",    "body",    "case",    "constant",  "declare",  "delay",     "delta",   "digits",
    "do",       "else",    "elsif",   "end",       "entry",    "exception", "exit",    "for",
    "function", "generic", "goto",    "if",        "in",       "is",        "limited", "loop",
    "mod",      "new",     "not",     "null",      "of",       "or",        "others",  "out",
    "package",  "pragma",  "private", "procedure", "raise",    "range",     "record",  "rem",
    "renames",  "return",  "reverse", "select",    "separate", "subtype",   "task",    "terminate",
    "then",     "type",    "use",     "when",      "while",    "with",      "xor",
};

constexpr std::array<std::string_view, 38> kCxxWords = {
    "asm",     "auto",    "break",    "case",    "catch",     "class",    "const",    "continue",
    "default", "do",      "else",     "enum",    "extern",    "for",      "friend",   "goto",
    "if",      "inline",  "operator", "private", "protected", "public",   "register", "return",
    "signed",  "sizeof",  "static",   "struct",  "switch",    "template", "this",     "throw",
    "try",     "typedef", "union",    "virtual", "volatile",  "while",
};

constexpr std::array<std::string_view, 40> kJavaWords = {
    "abstract",  "break",   "case",       "catch",        "class",      "const",     "continue",
    "default",   "do",      "else",       "extends",      "final",      "finally",   "for",
    "goto",      "if",      "implements", "import",       "instanceof", "interface", "native",
    "new",       "package", "private",    "protected",    "public",     "return",    "static",
    "strictfp",  "super",   "switch",     "synchronized", "this",       "throw",     "throws",
    "transient", "try",     "void",       "volatile",     "while",
};

// Each cap is at least the longest word of its table (Ada 9, C++ 9, Java 12 bytes), so it rejects
// no keyword; the Ada cap also sizes the lowering buffer in IsAdaKeyword.
constexpr size_t kAdaMaxLength = 10;
constexpr size_t kCxxMaxLength = 9;
constexpr size_t kJavaMaxLength = 12;

// A table out of byte order would make the binary search miss words, so the build fails instead;
// the 32-bit length masks limit the DSM table to 32 words.
static_assert(kDsmWords.size() <= 32);  // one bit each in DsmKeywordIndex
static_assert(std::is_sorted(kAdaWords.begin(), kAdaWords.end()));
static_assert(std::is_sorted(kCxxWords.begin(), kCxxWords.end()));
static_assert(std::is_sorted(kJavaWords.begin(), kJavaWords.end()));

template <size_t N>
int IndexOf(const std::array<std::string_view, N>& table, std::string_view word) {
    // lower_bound gives the first entry not less than the word, and only an exactly equal entry
    // counts: "acc" lands on "accept" and gives -1.
    auto it = std::lower_bound(table.begin(), table.end(), word);
    return (it != table.end() && *it == word) ? static_cast<int>(it - table.begin()) : -1;
}

// Index of a word of at most maxLength bytes, letter case significant.
template <size_t N>
int IndexOfExact(const std::array<std::string_view, N>& table, size_t maxLength, const char* name) {
    if (!name) return -1;
    size_t n = std::strlen(name);
    if (n > maxLength) return -1;
    return IndexOf(table, std::string_view(name, n));
}

}  // namespace

bool IsAdaKeyword(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n > kAdaMaxLength) return false;
    // n is at most kAdaMaxLength here, so the lowered copy fits; it needs no terminator because
    // the view carries its length.
    char lower[kAdaMaxLength + 1];
    for (size_t i = 0; i < n; ++i) lower[i] = ToLowerMap().Map(name[i]);
    return IndexOf(kAdaWords, std::string_view(lower, n)) >= 0;
}

int CxxKeywordIndex(const char* name) { return IndexOfExact(kCxxWords, kCxxMaxLength, name); }

bool IsCxxKeyword(const char* name) { return CxxKeywordIndex(name) != -1; }

int JavaKeywordIndex(const char* name) { return IndexOfExact(kJavaWords, kJavaMaxLength, name); }

bool IsJavaKeyword(const char* name) { return JavaKeywordIndex(name) != -1; }

int DsmKeywordIndex(std::string_view word) {
    // Most words scanned are names: only the keywords of the same length are compared.
    constexpr size_t kLongest = 16;
    // Entry L has bit i set for each table word i of length L; for length 4, "flow" (5) and "from"
    // (6) give 0x60.
    static constexpr auto kOfLength = [] {
        std::array<uint32_t, kLongest + 1> masks{};
        for (size_t i = 0; i < kDsmWords.size(); ++i) masks[kDsmWords[i].size()] |= 1u << i;
        return masks;
    }();
    // Longer words have no mask entry, and no table word is that long.
    if (word.size() > kLongest) return -1;
    // m &= m - 1 clears the lowest set bit; tracing "from", 0x60 tries word 5 ("flow"), then 0x40
    // tries word 6 and returns 6.
    for (uint32_t m = kOfLength[word.size()]; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);  // lowest first: the first word of the table wins
        if (kDsmWords[static_cast<size_t>(i)] == word) return i;
    }
    return -1;
}
