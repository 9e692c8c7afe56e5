/*
 * Maps a template line that begins with '.' to its statement kind through one constant table of
 * keyword rows, and gives the iterator parser the row for each iterator kind. A line matches a row
 * when its first `compared` bytes equal the keyword's. Rows are tried in table order, but only
 * those that share the line's second byte, through an index built once on first use. The same
 * match drives the misread check, which compares the line's whole first word with the matched
 * keyword. The row builders fill in the iterator form, which tells the parser how to create the
 * statement, how to read its header and how to word its messages.
 */
#include "template/tem_keywords.h"

#include <array>
#include <vector>

#include "foundation/charset.h"
#include "template/tem_statements.h"

namespace {

// Factory stored in an iterator row's `make`; each instantiation creates the statement class that
// its row names.
template <class T>
TemIterStmt* Make() {
    return new T;
}

// Stored as `setName` in named-lookup rows only; the cast holds because Lookup pairs it with Make
// of the same T, so the statement was created as a T.
template <class T>
void SetNameOf(TemIterStmt& stmt, const char* text) {
    static_cast<T&>(stmt).SetName(text);
}

// Chooses the cannot-appear wording; Short sets the form's shortLead.
enum class Lead : bool { Long, Short };

// A row with no iterator form: `make` stays null, so IteratorKeyword never returns this row.
constexpr TemKeyword Statement(std::string_view keyword, int32_t compared, TemKind kind) {
    return {keyword, compared, kind, {}};
}

// An iterator that takes a ".separator" block; its messages name it `name`
// unless `endName` gives the missing-end message another name.
template <class T>
constexpr TemKeyword Each(std::string_view keyword, int32_t compared, TemKind kind,
                          const char* name, TemHeader header = TemHeader::Iterator,
                          Lead lead = Lead::Long, const char* endName = nullptr) {
    // The missing-end name falls back to the message name. For '.each_attribute', the
    // cannot-appear message says '.each_attr' while the missing-end message says
    // '.each_attribute'.
    return {keyword,
            compared,
            kind,
            {&Make<T>, header, true, lead == Lead::Short, name, endName ? endName : name, nullptr,
             nullptr}};
}

// A reference lookup: one element, no separator.
template <class T>
constexpr TemKeyword Refd(std::string_view keyword, int32_t compared, TemKind kind) {
    // keyword.data() is used as a C string, which works because every keyword in the table is
    // written as a whole string literal.
    return {keyword,
            compared,
            kind,
            {&Make<T>, TemHeader::Iterator, false, false, keyword.data(), keyword.data(), nullptr,
             nullptr}};
}

// A named lookup: the prefix is required, the name follows it.
template <class T>
constexpr TemKeyword Lookup(std::string_view keyword, int32_t compared, TemKind kind,
                            const char* requiresMessage) {
    // requiresMessage takes two %s arguments: the line number text and the line.
    return {keyword,
            compared,
            kind,
            {&Make<T>, TemHeader::NamedLookup, false, false, keyword.data(), keyword.data(),
             requiresMessage, &SetNameOf<T>}};
}

// The statement keywords in the order in which they are tried. A keyword
// that begins with another's compared bytes must come first (".for_each"
// before ".for", ".each_token_split" before ".each_token").
constexpr TemKeyword kTemKeywords[] = {
    Each<TemObjIteratorStmt>(".each_object", 8, TemKind::EachObject, ".each_object"),
    Each<TemModelObjIteratorStmt>(".each_model_object", 14, TemKind::EachModelObject,
                                  ".each_model_object"),
    Each<TemAttrIteratorStmt>(".each_attribute", 8, TemKind::EachAttribute, ".each_attr",
                              TemHeader::Iterator, Lead::Long, ".each_attribute"),
    Statement(".block", 6, TemKind::Block),
    Statement(".if", 3, TemKind::Block),
    Statement(".else", 5, TemKind::Else),
    Statement(".elsif", 6, TemKind::Elsif),
    Statement(".default", 8, TemKind::Default),
    Statement(".file", 5, TemKind::File),
    Statement(".for_each", 6, TemKind::ForEach),
    Statement(".for", 4, TemKind::For),
    Statement(".end", 4, TemKind::End),
    Each<TemAncestorIteratorStmt>(".each_ancestor", 8, TemKind::EachAncestor, ".each_ancestor"),
    Each<TemAssignIteratorStmt>(".each_assignment", 8, TemKind::EachAssignment, ".each_assignment"),
    Each<TemCticIteratorStmt>(".each_characteristic", 10, TemKind::EachCharacteristic,
                              ".each_characteristic"),
    Each<TemChildIteratorStmt>(".each_child", 10, TemKind::EachChild, ".each_child"),
    Each<TemDescendentIteratorStmt>(".each_descendent", 10, TemKind::EachDescendent,
                                    ".each_descendent"),
    Each<TemDirIteratorStmt>(".each_dir", 9, TemKind::EachDir, ".each_dir", TemHeader::Token),
    Each<TemEventIteratorStmt>(".each_event", 8, TemKind::EachEvent, ".each_event",
                               TemHeader::Iterator, Lead::Short),
    Each<TemFileIteratorStmt>(".each_file", 10, TemKind::EachFile, ".each_file", TemHeader::Token),
    Each<TemSubsIteratorStmt>(".each_foreign_type", 10, TemKind::EachSubstitution,
                              ".each_substitution"),
    Each<TemFlowIteratorStmt>(".each_flow", 10, TemKind::EachFlow, ".each_flow"),
    Each<TemFtnIteratorStmt>(".each_function", 10, TemKind::EachFunction, ".each_function"),
    Each<TemRefClosureIteratorStmt>(".each_in_ref_closure", 12, TemKind::EachInRefClosure,
                                    ".each_in_ref_closure", TemHeader::RefClosure),
    Each<TemInstIteratorStmt>(".each_instance", 10, TemKind::EachInstance, ".each_instance"),
    Each<TemLitIteratorStmt>(".each_literal", 8, TemKind::EachLiteral, ".each_literal"),
    Each<TemNamespaceIteratorStmt>(".each_namespace", 10, TemKind::EachNamespace,
                                   ".each_namespace"),
    Each<TemParamIteratorStmt>(".each_parameter", 10, TemKind::EachParameter, ".each_param",
                               TemHeader::Iterator, Lead::Long, ".each_parameter"),
    Each<TemParentIteratorStmt>(".each_parent", 10, TemKind::EachParent, ".each_parent"),
    Each<TemPragmaIteratorStmt>(".each_pragma_value", 10, TemKind::EachPragmaValue, ".each_pragma",
                                TemHeader::PragmaName, Lead::Short),
    Each<TemProcessIteratorStmt>(".each_process", 10, TemKind::EachProcess, ".each_process"),
    Lookup<TemGetAttrStmt>(
        ".get_attr", 7, TemKind::GetAttr,
        "Template line %s.  A .get_attr statement requires a prefix and attr name:\n   '%s'"),
    Lookup<TemGetFtnStmt>(
        ".get_ftn", 7, TemKind::GetFtn,
        "Template line %s.  A .get_ftn statement requires a prefix and ftn name:\n   '%s'"),
    Lookup<TemGetObjStmt>(
        ".get_obj", 7, TemKind::GetObj,
        "Template line %s.  A .get_obj statement requires a prefix and object name:\n   '%s'"),
    Lookup<TemGetNamespaceStmt>(".get_namespace", 7, TemKind::GetNamespace,
                                "Template line %s.  A .get_namespace statement requires a prefix "
                                "and namespace name:\n   '%s'"),
    Refd<TemRefdAttrStmt>(".refd_attr", 8, TemKind::RefdAttr),
    Refd<TemRefdObjStmt>(".refd_obj", 8, TemKind::RefdObj),
    Each<TemStateIteratorStmt>(".each_state", 10, TemKind::EachState, ".each_state"),
    Each<TemSubsIteratorStmt>(".each_substitution", 8, TemKind::EachSubstitution,
                              ".each_substitution"),
    Each<TemTokenIteratorStmt>(".each_token_split", 16, TemKind::EachTokenSplit, ".each_token",
                               TemHeader::Token),
    Each<TemTokenIteratorStmt>(".each_token", 9, TemKind::EachToken, ".each_token",
                               TemHeader::Token),
    Each<TemStateTXIteratorStmt>(".each_transition", 9, TemKind::EachTransition,
                                 ".each_transition"),
    Each<TemUsedObjIteratorStmt>(".each_used_object", 9, TemKind::EachUsedObject, ".each_used_obj"),
    Each<TemUsingAttrIteratorStmt>(".each_using_attr", 9, TemKind::EachUsingAttr,
                                   ".each_using_attr"),
    Each<TemStrVarIteratorStmt>(".each_var_item", 9, TemKind::EachVarItem, ".each_var_item",
                                TemHeader::ArrayName, Lead::Short),
    Statement(".module", 7, TemKind::Module),
    Statement(".set_return_value", 8, TemKind::SetReturnValue),
    Statement(".select", 7, TemKind::Select),
    Statement(".separator", 10, TemKind::Separator),
    Statement(".while", 6, TemKind::While),
};

// Checked at compile time. Requiring compared to be at least 2 keeps the second byte, which the
// index uses, inside the compared bytes. Keeping compared within the keyword stops MatchesPrefix
// from reading past the keyword.
constexpr bool EveryKeywordHoldsItsComparedBytes() {
    for (const TemKeyword& k : kTemKeywords)
        if (k.compared < 2 || static_cast<size_t>(k.compared) > k.keyword.size() ||
            k.keyword[0] != '.')
            return false;
    return true;
}
static_assert(EveryKeywordHoldsItsComparedBytes());

// Every keyword begins with '.', so only the rows whose second byte equals
// the line's second byte can match; keep them in table order per byte.
using KeywordIndex = std::array<std::vector<const TemKeyword*>, 256>;

// Built once, on the first call; C++ runs a static local's initializer once even with concurrent
// callers. Pushing rows in table order keeps each bucket in that order, so the first match in a
// bucket is the first match the whole table would give.
const KeywordIndex& IndexBySecondByte() {
    static const KeywordIndex index = [] {
        KeywordIndex idx;
        for (const TemKeyword& k : kTemKeywords)
            idx[static_cast<unsigned char>(k.keyword[1])].push_back(&k);
        return idx;
    }();
    return index;
}

// Only `compared` bytes are checked, so '.ifx' matches '.if' on its 3 bytes; what follows the
// prefix is left to MisreadKeyword.
bool MatchesPrefix(const char* line, const TemKeyword& k) {
    for (int32_t i = 0; i < k.compared; ++i)
        if (line[i] != k.keyword[static_cast<size_t>(i)])
            return false;  // also stops at the line's NUL
    return true;
}

// Consulted only when no keyword matches; a dot line that holds ':' is then read as text.
bool HoldsColon(const char* line) {
    for (const char* p = line; *p; ++p)
        if (*p == ':') return true;
    return false;
}

// A lone '.' matches nothing. Example: '.for_each x' goes to the 'f' bucket; '.file' fails at byte
// 2, '.for_each' matches on '.for_e', and '.for' is never tried.
const TemKeyword* MatchingKeyword(const char* line) {
    if (line[0] != '.' || line[1] == '\0') return nullptr;
    for (const TemKeyword* k : IndexBySecondByte()[static_cast<unsigned char>(line[1])])
        if (MatchesPrefix(line, *k)) return k;
    return nullptr;
}

bool IsWordByte(char c) { return LetterSet().Contains(c) || DigitSet().Contains(c) || c == '_'; }

// Written forms that are not prefixes of their keyword but read as it.
bool IsKnownLongForm(std::string_view word, const TemKeyword& k) {
    // Example: '.each_file_recursive' is 20 bytes, '.each_file' (10) plus '_recursive' (10), so it
    // reads as EachFile without a warning. '.each_descendant', spelt with 'a', passes for
    // EachDescendent.
    constexpr std::string_view kRecursive = "_recursive";
    if (word == ".each_descendant") return k.kind == TemKind::EachDescendent;
    return (k.kind == TemKind::EachFile || k.kind == TemKind::EachDir) &&
           word.size() == k.keyword.size() + kRecursive.size() && word.starts_with(k.keyword) &&
           word.ends_with(kRecursive);
}

// One slot per enumerator, since EndOfFile is the last one.
constexpr size_t kKindCount = static_cast<size_t>(TemKind::EndOfFile) + 1;

}  // namespace

// Example: '.foo: x' matches no row and holds ':', so it is Text; '.foo' on its own is Unknown.
TemKind ClassifyDotLine(const char* line) {
    if (const TemKeyword* k = MatchingKeyword(line)) return k->kind;
    return HoldsColon(line) ? TemKind::Text : TemKind::Unknown;
}

std::string_view MisreadKeyword(const char* line) {
    const TemKeyword* k = MatchingKeyword(line);
    if (k == nullptr) return {};
    // The word starts after the '.' and runs over letters, digits and '_'.
    size_t end = 1;
    while (IsWordByte(line[end])) ++end;
    const std::string_view word(line, end);
    // The line has already been trimmed on the right, so any byte left after the word means there
    // is more text; after '.else' that alone is flagged.
    if (k->kind == TemKind::Else && line[end] != '\0') return k->keyword;
    // Example: '.each_attr' is a prefix of '.each_attribute' and passes. '.each_attributes' is not
    // a prefix, so it returns '.each_attribute'. '.elseif' matches '.else' and returns '.else'.
    if (k->keyword.starts_with(word) || IsKnownLongForm(word, *k)) return {};
    return k->keyword;
}

const TemKeyword* IteratorKeyword(TemKind kind) {
    // Built once. Rows without `make` are skipped, and when two rows share a kind the earlier one
    // wins, so EachSubstitution gets the '.each_foreign_type' row. EachTokenSplit has its own kind
    // and its own row.
    static const auto byKind = [] {
        std::array<const TemKeyword*, kKindCount> rows{};
        for (const TemKeyword& k : kTemKeywords) {
            const auto at = static_cast<size_t>(k.kind);
            if (k.iterator.make != nullptr && rows[at] == nullptr) rows[at] = &k;
        }
        return rows;
    }();
    const auto at = static_cast<size_t>(kind);
    // A value outside the enumerators gives null instead of indexing past the array.
    return at < kKindCount ? byKind[at] : nullptr;
}
