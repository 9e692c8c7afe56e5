/*
 * Implements the editing and search commands without a window: each takes the text and selection
 * and returns an Edit or a Sel for the view to apply. Line commands go through LinesOf and
 * RewriteLines, which pick whole lines and rebuild them, keeping each line's own break. Plain
 * searches share MatchesAt, FindForward and FindBackward, and FindPlain, FindTextNoCase and
 * ReplaceAllPlain add the wrap-around. Regular-expression searches run through ARegex on an
 * AString copy of the text.
 */
#include "workbench/editor_logic.h"

#include <algorithm>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/regex.h"

namespace workbench {

// Marks each byte value the text holds, then returns the first unmarked candidate: 0x01 to 0x07,
// then 0x0E to 0x1F, then 0x7F. A text holding 0x01 and 0x02 but not 0x03 yields 0x03. Only a text
// holding all 26 candidates yields nothing.
std::optional<char> NulStandIn(std::string_view text) {
    bool held[256] = {};
    for (const char c : text) held[static_cast<unsigned char>(c)] = true;
    // Not the blanks, line ends or backspace, which the formatter trims.
    for (int c = 1; c < 0x20; ++c)
        if ((c < 0x08 || c > 0x0D) && !held[c]) return static_cast<char>(c);
    if (!held[0x7F]) return '\x7F';
    return std::nullopt;
}

// Every text opens with two CR LF breaks, so an element added after existing text starts on a
// fresh line, below a blank one.
const SkeletonRow kModelElements[9] = {
    // Each one is a model as it stands, so that it loads before a name is changed.
    {20770,
     "\r\n\r\n-- substitute the items in UPPERCASE with your own names and types\r\nobject "
     "OBJ_NAME\r\n    ATTR_1  :  TYPENAME ;          -- description\r\n    ATTR_2  :  list_of "
     "OBJ_NAME ;  -- description\r\n    ATTR_3  :  ref_to  OBJ_NAME ;  -- description\r\n\r\n    "
     "NAME_1 (PARAM_1 : TYPE_NAME, PARAM_2 : TYPE_NAME) : RETURN_TYPE ;\r\n    NAME_2 (PARAM_1 : "
     "TYPE_NAME, PARAM_2 : TYPE_NAME) ;\r\n    NAME_3 () ;\r\n\r\nend [ CTIC1=VAL1, CTIC2=VAL2 ] "
     ";\r\n"},
    {20775,
     "\r\n\r\n-- substitute the names and param values with your own values\r\nINSTANCE_NAME : "
     "OBJECT_NAME (PARAM_NAME_1 = \"value_1\", PARAM_NAME_2 = \"value_2\") ;\r\n"},
    {20774,
     "\r\n\r\n-- substitute your own function, argument and type names\r\nNAME_1 (PARAM_1 : "
     "TYPE_1, PARAM_2 : TYPE_2) : RETURN_TYPE ;\r\nNAME_2 (PARAM_1 : TYPE_1, PARAM_2 : TYPE_2) "
     ";\r\nNAME_3 () ;\r\n"},
    {20776,
     "\r\n\r\n-- substitute your own event names\r\nevents : EVENT_NAME_1, EVENT_NAME_2, "
     "EVENT_NAME_3 ;\r\n"},
    {20772,
     "\r\n\r\n-- substitute the name and string definition with your own values\r\nNAME = "
     "\"<str_definition>\"\r\n    \r\n    \r\n-- alternatively, define the type decl and its "
     "operations\r\nforeign TYPE_NAME  [is_usertype,\r\n    type_decl=\"type_decl\",\r\n    "
     "init_ftn=\"init_ftn\",\r\n    copy_ftn=\"copy_ftn\",\r\n    destroy_ftn=\"destroy_ftn\"] "
     ";\r\n"},
    {20773,
     "\r\n\r\n-- substitute the pragma name and value list with your own name and values\r\npragma "
     "PRAGMA_NAME ( VAL_1, VAL_2 ) [ CTIC1=VAL1, CTIC2=VAL2 ] ;\r\n"},
    {20781,
     "\r\n\r\n-- substitute your own names in place of NAME place-holders\r\nstate STATE_NAME\r\n  "
     "  action : ACTION_NAME ;\r\n    \r\n    EVENT_1 => NEXT_STATE_NAME ;\r\n    EVENT_2 => "
     "STATE_NAME ;\r\nend [ CTIC1=VAL1, CTIC2=VAL2 ] ;\r\nstate NEXT_STATE_NAME\r\n    EVENT_3 => "
     "STATE_NAME ;\r\nend ;\r\n"},
    {20782,
     "\r\n\r\n-- substitute your own names in place of NAME place-holders\r\nprocess "
     "PROC_NAME_1\r\n    flow FLOW_NAME_1 from PROC_NAME_2 ;\r\n    flow FLOW_NAME_2 to   "
     "PROC_NAME_2 ;\r\nend [ CTIC1=VAL1, CTIC2=VAL2 ] ;\r\n"},
    {20783,
     "\r\n\r\n-- substitute your own names in place of NAME place-holders\r\nliteral LITERAL_NAME "
     "[ CTIC1=VAL1, CTIC2=VAL2 ] {{\r\n    text goes here ...\r\n}} ;\r\n"},
};

// Statements without their leading '.'. TemView binds each id to a command that hands the text to
// WrapInStatement, which adds the '.' and the closing ".end".
const SkeletonRow kTemplateStatements[21] = {
    {20803, "if CONDITION"},
    {20799, "for_each obj in XXX.objects"},
    {20800, "for_each attr in XXX.attributes"},
    {20805, "for_each ftn in XXX.functions"},
    {20816, "for_each param in XXX.params"},
    {20810, "for_each event in XXX.events"},
    {20818, "for_each state in XXX.states"},
    {20808, "for_each inst in model.instances"},
    {20809, "for_each item in XXX.assignments"},
    {20817, "for_each parent in XXX.parents"},
    {20807, "for_each ancestor in XXX.ancestors"},
    {20811, "for_each used in XXX.used_objects"},
    {20820, "for_each attr in XXX.used_by_attributes"},
    {20814, "for_each process in XXX.processes"},
    {20815, "for_each flow in XXX.flows"},
    {20819, "for_each tx in XXX.transitions"},
    {20825, "module"},
    {20806, "each_pragma_value"},
    {20812, "for_each fdef in model.foreign_defs"},
    {20813, "for_each literal in XXX.literals"},
    {20821, "each_var_item VARNAME"},
};

namespace {

int Size(std::string_view s) { return static_cast<int>(s.size()); }

int Clamp(std::string_view text, int p) { return p < 0 ? 0 : (p > Size(text) ? Size(text) : p); }

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// CR and LF both end a line here; a CR LF pair is told apart only by BreakLength.
int StartOfLineAt(std::string_view text, int p) {
    while (p > 0 && !IsBreak(text[p - 1])) --p;
    return p;
}

int EndOfLineAt(std::string_view text, int p) {
    while (p < Size(text) && !IsBreak(text[p])) ++p;
    return p;
}

// The bytes of the line break at p: 2 for CR LF, 1 for CR or LF, 0 at the end.
int BreakLength(std::string_view text, int p) {
    if (p >= Size(text)) return 0;
    return text[p] == '\r' && p + 1 < Size(text) && text[p + 1] == '\n' ? 2 : 1;
}

// The lines a line command works on: from the line of start to the line of
// end - 1, so a selection ending at a line's start leaves that line out.
struct LineRange {
    int first;  // start of the first line
    int last;   // start of the last line; < first when there is none
};

// A caret not at offset 0 that stands at a line's start gives last < first, because end - 1 lies
// on the previous line. A caret inside a line gives that one line.
LineRange LinesOf(std::string_view text, Sel sel) {
    int start = Clamp(text, sel.start), end = Clamp(text, sel.end);
    if (end < start) std::swap(start, end);
    // Stepping back from the LF of a CR LF to its CR keeps StartOfLineAt from reading the LF as
    // the start of an empty line. For "ab CR LF cd" with selection 0..4, end - 1 is the LF at 3,
    // last becomes 2, and only the line at 0 is taken.
    int last = end > 0 ? end - 1 : 0;
    if (last > 0 && text[last] == '\n' && text[last - 1] == '\r') --last;  // one CR LF break
    return {StartOfLineAt(text, start), StartOfLineAt(text, last)};
}

// Rewrites whole lines and selects from the old start to the next line's start.
template <class PerLine>
Edit RewriteLines(std::string_view text, Sel sel, PerLine perLine) {
    // Replaces the span from the first line's start to the end of the last line, that line's break
    // excluded; when LinesOf finds no line, the edit is empty at the selection's start.
    LineRange lines = LinesOf(text, sel);
    int start = std::min(Clamp(text, sel.start), Clamp(text, sel.end));
    if (lines.last < lines.first) return {start, start, "", {start, start}};
    int to = EndOfLineAt(text, lines.last);
    Edit e{lines.first, to, "", {}};
    e.with.reserve(static_cast<size_t>(to - lines.first) + 16);
    for (int p = lines.first; p <= to;) {
        int eol = EndOfLineAt(text, p);
        perLine(e.with, text.substr(p, eol - p));
        int brk = eol < to ? BreakLength(text, eol) : 0;
        e.with.append(text.substr(eol, brk));  // each line keeps its own line end
        p = eol + std::max(brk, 1);
    }
    // Example: "ab CR LF cd CR LF", selection 0..5, prefix of four blanks: to is 6, with is 14
    // bytes, and after.end is 0 + 14 + 2 = 16, the end of the new text.
    int after = lines.first + Size(e.with) + BreakLength(text, to);  // past the line break
    e.after = {start, after};
    return e;
}

bool IsIdent(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Each selected line gains four blanks, whether it ends in LF or in a lone CR, and the selected
// lines keep their own breaks; only the added lines use eol. Trailing blanks and breaks are then
// cut, which also drops the indent after a final break: "a LF b LF" becomes four blanks, a, LF,
// four blanks, b. An empty selection leaves an empty line between the two statement lines.
Edit WrapInStatement(std::string_view text, Sel sel, std::string_view statement,
                     std::string_view eol) {
    int start = Clamp(text, sel.start), end = Clamp(text, sel.end);
    if (end < start) std::swap(start, end);
    std::string body = "    ";
    for (int p = start; p < end; ++p) {
        char c = text[p];
        body += c;
        if (c == '\n' || (c == '\r' && (p + 1 >= Size(text) || text[p + 1] != '\n')))
            body += "    ";
    }
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\n' ||
                             body.back() == '\r'))
        body.pop_back();
    Edit e{start, end, "", {}};
    e.with.reserve(body.size() + statement.size() + 8);
    e.with += '.';
    e.with += statement;
    e.with += eol;
    e.with += body;
    e.with += eol;
    e.with += ".end";
    e.with += eol;
    int caret = start + Size(e.with);
    e.after = {caret, caret};
    return e;
}

Edit PrefixLines(std::string_view text, Sel sel, std::string_view prefix) {
    return RewriteLines(text, sel, [prefix](std::string& out, std::string_view line) {
        out += prefix;
        out += line;
    });
}

// A line loses its first four bytes only when all four are blanks; a line starting with two blanks
// or a TAB stays as it is.
Edit UndentLines(std::string_view text, Sel sel) {
    return RewriteLines(text, sel, [](std::string& out, std::string_view line) {
        out += line.substr(0, 4) == "    " ? line.substr(4) : line;
    });
}

Edit EscapeChars(std::string_view text, Sel sel) {
    int start = Clamp(text, sel.start), end = Clamp(text, sel.end);
    if (end < start) std::swap(start, end);
    Edit e{start, end, "", {}};
    for (char c : text.substr(start, end - start)) {
        if (c == '\\' || c == '<' || c == '>') e.with += '\\';
        e.with += c;
    }
    int caret = start + Size(e.with);
    e.after = {caret, caret};
    return e;
}

Sel IdentifierAt(std::string_view text, int p) {
    p = Clamp(text, p);
    if (p == Size(text)) return {p, p};
    while (p > 0 && IsIdent(text[p])) --p;
    // When the start byte is not an identifier byte, the identifier right after it is taken: in
    // "ab cd", position 2 (the blank) gives 3..5, and position 1 gives 0..2.
    int begin = (p == 0 && IsIdent(text[0])) ? 0 : p + 1;
    if (begin >= Size(text) || !IsIdent(text[begin])) return {begin, begin};
    int end = begin;
    while (end < Size(text) && IsIdent(text[end])) ++end;
    return {begin, end};
}

int LineStart(std::string_view text, int n) {
    int p = 0;
    for (int line = 1; line < n; ++line) {
        p = EndOfLineAt(text, p);
        if (p == Size(text)) return p;
        p += BreakLength(text, p);
    }
    return p;
}

std::string EscapeReplacement(std::string_view r) {
    std::string out;
    out.reserve(r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        char c = r[i];
        if (c == '\\' && i + 1 < r.size()) {
            char n = r[i + 1];
            // Any other escaped byte leaves the backslash copied and the next byte read anew, so
            // backslash, backslash, n gives a backslash and then an LF.
            char to = n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : 0;
            if (to) {
                out += to;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The search runs on an AString copy; a start at or past the end skips the first pass. A
// zero-length match counts as none, which leaves an empty selection at `from`.
Sel FindRegex(const ARegex& regex, std::string_view text, int from, bool wrap) {
    if (!regex.IsCompiled()) return {from, from};
    AString subject(std::string(text).c_str());
    int size = Size(text);
    StrRange m{};
    if (from < size) regex.Match(m, subject, Clamp(text, from), -1);
    if (m.len == 0 && wrap) regex.Match(m, subject, 0, -1);
    if (m.len == 0) return {from, from};
    return {m.pos, m.pos + m.len};
}

namespace {

// Whether the needle stands at p under the options.
bool MatchesAt(std::string_view text, std::string_view needle, size_t p, FindOptions opt) {
    // Callers keep p + needle.size() within the text. A text edge counts as a word boundary.
    const CharMap& lower = ToLowerMap();
    for (size_t i = 0; i < needle.size(); ++i) {
        char a = text[p + i], b = needle[i];
        if (opt.matchCase ? a != b : lower.Map(a) != lower.Map(b)) return false;
    }
    if (!opt.wholeWord) return true;
    size_t end = p + needle.size();
    return (p == 0 || !IsIdent(text[p - 1])) && (end >= text.size() || !IsIdent(text[end]));
}

// The first occurrence starting in [from, to), or npos.
size_t FindForward(std::string_view text, std::string_view needle, size_t from, size_t to,
                   FindOptions opt) {
    if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
    // With a 10-byte text and a 3-byte needle, the last start tried is 7, so `to` is at most 8.
    to = std::min(to, text.size() - needle.size() + 1);
    for (size_t p = from; p < to; ++p)
        if (MatchesAt(text, needle, p, opt)) return p;
    return std::string_view::npos;
}

// The last occurrence starting in [from, to), or npos.
size_t FindBackward(std::string_view text, std::string_view needle, size_t from, size_t to,
                    FindOptions opt) {
    if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
    to = std::min(to, text.size() - needle.size() + 1);
    // Walks from to - 1 down to from, so the first hit is the last occurrence; testing p - 1 keeps
    // the unsigned index from going below zero.
    for (size_t p = to; p > from; --p)
        if (MatchesAt(text, needle, p - 1, opt)) return p - 1;
    return std::string_view::npos;
}

Sel At(size_t p, std::string_view needle) {
    return {static_cast<int>(p), static_cast<int>(p + needle.size())};
}

}  // namespace

Sel FindTextNoCase(std::string_view text, std::string_view needle, int from) {
    size_t start = static_cast<size_t>(Clamp(text, from));
    size_t p = FindForward(text, needle, start, text.size(), {});
    if (p == std::string_view::npos) p = FindForward(text, needle, 0, start, {});
    return p == std::string_view::npos ? Sel{from, from} : At(p, needle);
}

Sel FindPlain(std::string_view text, std::string_view needle, Sel sel, FindOptions opt) {
    size_t start = static_cast<size_t>(Clamp(text, std::min(sel.start, sel.end)));
    size_t end = static_cast<size_t>(Clamp(text, std::max(sel.start, sel.end)));
    // The search down starts after a selection that is exactly an occurrence. In "abcabc" with
    // 0..3 selected the result is 3..6; from 3..6 the first pass fails and the wrap returns 0..3.
    bool holds =
        end - start == needle.size() && !needle.empty() && MatchesAt(text, needle, start, opt);
    size_t p;
    if (opt.down) {
        size_t from = holds ? end : start;
        p = FindForward(text, needle, from, text.size(), opt);
        if (p == std::string_view::npos) p = FindForward(text, needle, 0, from, opt);
    } else {
        // Up looks for the last occurrence starting before the selection and then wraps, so an
        // occurrence at the selection's start is reached only by the wrap.
        p = FindBackward(text, needle, 0, start, opt);
        if (p == std::string_view::npos) p = FindBackward(text, needle, start, text.size(), opt);
    }
    return p == std::string_view::npos ? Sel{sel.end, sel.end} : At(p, needle);
}

std::optional<Edit> ReplaceAllPlain(std::string_view text, std::string_view needle,
                                    std::string_view replacement, Sel sel, FindOptions opt) {
    opt.down = true;
    // With a caret, holds is false, so an occurrence at sel.start comes first. Because FindPlain
    // wraps, when none lies at or after sel.start the replacing begins at an earlier one.
    Sel first = FindPlain(text, needle, {sel.start, sel.start}, opt);
    if (first.start == first.end) return std::nullopt;
    Edit e;
    e.from = first.start;
    size_t p = static_cast<size_t>(first.start);
    size_t copied = p;
    // The next search starts after the replaced occurrence, so occurrences never overlap. For
    // "xaxa", needle "a", replacement "bb" and the caret at 0, the edit is 1..4 with "bbxbb" and
    // the caret ends at 6.
    while (p != std::string_view::npos) {
        e.with.append(text.substr(copied, p - copied));
        e.with.append(replacement);
        copied = p + needle.size();
        p = FindForward(text, needle, copied, text.size(), opt);
    }
    e.to = static_cast<int>(copied);
    int caret = e.from + Size(e.with);
    e.after = {caret, caret};
    return e;
}

std::string ReplaceAllRegex(const ARegex& regex, std::string_view text,
                            std::string_view replacement) {
    if (!regex.IsCompiled()) return std::string(text);
    // Matching goes on behind each replacement in the source, so the result is
    // built once instead of splicing a working copy per match.
    AString subject(std::string(text).c_str());
    std::string out;
    out.reserve(text.size());
    int done = 0;
    StrRange m{};
    while (done < Size(text)) {
        regex.Match(m, subject, done, -1);
        // The replacement goes in as given. A failed or zero-length match ends the loop, and the
        // rest of the text is copied unchanged.
        if (m.len <= 0) break;
        out.append(text.substr(done, m.pos - done));
        out.append(replacement);
        done = m.pos + m.len;
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace workbench
