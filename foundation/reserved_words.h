#pragma once
// Reserved words of Ada 83, C++ and Java that model names may be refused for,
// and the words of the DSM grammar itself.

#include <array>
#include <string_view>

/// The words of the DSM grammar, in the order of DsmKeywordIndex. The model's
/// scanner pairs each with its token kind.
inline constexpr std::array<std::string_view, 16> kDsmWords = {
    "object", "class",  "parent", "state",   "process", "flow",   "from",      "to",
    "events", "action", "end",    "foreign", "literal", "import", "namespace", "pragma",
};

/// True when the name, in any letter case, is an Ada 83 reserved word.
bool IsAdaKeyword(const char* name);

/// Index of the name in the C++ word table (letter case significant), or -1.
int CxxKeywordIndex(const char* name);

/// True when the name is a word of the C++ table.
bool IsCxxKeyword(const char* name);

/// Index of the name in the Java word table (letter case significant), or -1.
int JavaKeywordIndex(const char* name);

/// True when the name is a word of the Java table.
bool IsJavaKeyword(const char* name);

/// Index of the word among the DSM grammar's own words ("object", "class",
/// "parent", "state", "process", "flow", "from", "to", "events", "action",
/// "end", "foreign", "literal", "import", "namespace", "pragma", in that
/// order; letter case significant), or -1.
int DsmKeywordIndex(std::string_view word);
