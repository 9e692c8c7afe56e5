#pragma once
// The editing commands of the model and template editors over a text and a
// selection, without a window. Texts are the document's bytes, line breaks
// CR LF, LF or a lone CR as the file has them, and positions are byte offsets;
// the views only apply the edits these functions return.

#include <optional>
#include <string>
#include <string_view>

class ARegex;

namespace workbench {

struct Sel {
    int start = 0;
    int end = 0;
};

/// Replace [from, to) by `with`, then select `after` (positions in the new text).
struct Edit {
    int from = 0;
    int to = 0;
    std::string with;
    Sel after;
};

/// Wraps the selection in "." + statement, its body indented, and ".end",
/// the new lines ending in `eol`.
Edit WrapInStatement(std::string_view text, Sel sel, std::string_view statement,
                     std::string_view eol);

/// Prefixes each line of the selection (indent, text statements, comments);
/// every line keeps its line end.
Edit PrefixLines(std::string_view text, Sel sel, std::string_view prefix);

/// Removes four leading blanks from each line of the selection that has them.
Edit UndentLines(std::string_view text, Sel sel);

/// A backslash before each backslash, '<' and '>' of the selection.
Edit EscapeChars(std::string_view text, Sel sel);

/// A control byte the text does not hold, which the DSM formatter reads as it
/// would a NUL inside the text (no blank, no line end): the formatter takes
/// a C string, so a NUL goes through it as this byte. Nothing when the text
/// holds every such byte.
std::optional<char> NulStandIn(std::string_view text);

/// The identifier around position p: ASCII letters, digits and '_'.
Sel IdentifierAt(std::string_view text, int p);

/// First position of line n (counted from 1); lines before the first go to 0,
/// lines past the last to the end of the text.
int LineStart(std::string_view text, int n);

/// Backslash n, r and t become LF, CR and TAB; any other backslash stays.
std::string EscapeReplacement(std::string_view replacement);

/// The next match at or after `from`, optionally wrapping once to the start;
/// len 0 when there is none.
Sel FindRegex(const ARegex& regex, std::string_view text, int from, bool wrap);

/// The next occurrence of `needle` at or after `from`, letter case ignored,
/// wrapping once to the start; len 0 when there is none.
Sel FindTextNoCase(std::string_view text, std::string_view needle, int from);

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;  // no letter, digit or '_' on either side
    bool down = true;
};

/// The find dialog's search from the selection, wrapping once around the
/// text; a selection that already holds the text is passed over. len 0 when
/// there is none.
Sel FindPlain(std::string_view text, std::string_view needle, Sel sel, FindOptions opt);

/// The replace dialog's Replace All: the occurrence the selection holds, or
/// else the next one, and every later one up to the end of the text, as one
/// edit. Null when there is none.
std::optional<Edit> ReplaceAllPlain(std::string_view text, std::string_view needle,
                                    std::string_view replacement, Sel sel, FindOptions opt);

/// Every non-overlapping non-empty match replaced, left to right.
std::string ReplaceAllRegex(const ARegex& regex, std::string_view text,
                            std::string_view replacement);

struct SkeletonRow {
    int id;
    const char* text;
};

/// The model elements appended by the Insert menu.
extern const SkeletonRow kModelElements[9];
/// The template statements the Add and Apply Wrapper menus wrap around a selection.
extern const SkeletonRow kTemplateStatements[21];

}  // namespace workbench
