// "$$EDITVAR" and "$$SEARCHVAR".

#include <charconv>
#include <climits>
#include <string>
#include <string_view>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/regex.h"
#include "foundation/symtab.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"

namespace {

const CharSet& White() { return WhiteSpaceSet(); }

// The text a directive's variable name designates: a named value or bound
// object property when it has text, else the symbol of that name.
struct VariableText {
    AString text;
    ANamedSym* symbol = nullptr;  // where an edit goes when the text came from it
    bool found = false;           // something of that name was set
};

// Prefers a named value or bound property with non-empty text. When that text is empty or missing,
// the symbol table is searched, but only if the name's text is already in the string pool. So a
// symbol wins over an empty named value, and later edits go to that symbol. With neither, `found`
// still reports whether the named value existed, even as empty text.
VariableText ReadVariable(VexoGenerationContext& context, const AString& name) {
    VariableText v;
    const char* found = context.FindValue(name);
    v.found = found != nullptr;
    if (found != nullptr && *found != '\0') {
        v.text.AssignText(found);
        return v;
    }
    if (context.symTable != nullptr && theIStrPool().Get(name.Text()) != nullptr) {
        if (ANamedSym* sym = context.symTable->Find(IStr(name))) {
            v.symbol = sym;
            v.text = sym->GetValue();
            v.found = true;
            return v;
        }
    }
    v.text.AssignText(found);
    return v;
}

// A non-empty run of digits, as a count (saturating); false otherwise.
bool ParseCount(const AString& word, int& out) {
    // Only unsigned digit runs pass, so "-3" or "3x" leave the caller's edit undone. A run too
    // large for long long, or above INT_MAX, becomes INT_MAX: "99999999999" gives 2147483647.
    if (word.IsEmpty() || !word.ConsistsOf(DigitSet())) return false;
    long long value = 0;
    const char* p = word.Text();
    const auto result = std::from_chars(p, p + word.Length(), value);
    out = (result.ec != std::errc() || value > INT_MAX) ? INT_MAX : static_cast<int>(value);
    return true;
}

// A token of "replace" and "substitute": a double-quoted text (quotes kept)
// or a run of non-white characters; then one pair of quotes removed.
AString NextToken(const char* text, const char** rest) {
    // A quoted token ends at the first quote preceded by an even number of backslashes. So in
    // "a\"b" the escaped quote stays inside. An unterminated quote runs to the end of the text,
    // and `rest` is left just after the token.
    const char* p = White().Skip(text);
    const char* end;
    if (*p == '"') {
        int backslashes = 0;
        end = p + 1;
        while (*end && !(*end == '"' && backslashes % 2 == 0)) {
            // Any character other than a backslash resets the count, so only backslashes directly
            // before a quote decide whether it closes the token.
            backslashes = *end == '\\' ? backslashes + 1 : 0;
            ++end;
        }
        if (*end == '"') ++end;
    } else {
        end = White().Find(p);
    }
    *rest = end;
    AString token = end > p ? AString(p, end - 1) : AString();
    token.Unquote();
    return token;
}

void UpperFirst(AString& text) {
    char& c = text.CharAt(0);
    c = ToUpperMap().Map(c);
}

AString Lowered(const AString& text) {
    AString out(text);
    out.Translate(ToLowerMap());
    return out;
}

void Headline(AString& text) {
    // A word is one letter, then any capitals, then lower-case letters or digits. So "fooBarBaz"
    // splits as "foo", "Bar", "Baz", while "XMLParser" stays one word. The regex is built once and
    // kept for every later call.
    static const ARegex* word = new ARegex("[A-Za-z][A-Z]*[a-z0-9]*");
    AString result;
    int from = 0;
    StrRange match = word->Match(text, from);
    // Whatever lies between matches is dropped, and the pieces are joined by single spaces. For
    // example "the_end_of_it" becomes "the End of It", and then "The End of It" once the first
    // letter is raised.
    while (match.len) {
        AString piece(text, match);
        char& c = piece.CharAt(0);
        c = IsSmallWord(piece) ? ToLowerMap().Map(c) : ToUpperMap().Map(c);
        result += piece;
        from = match.pos + match.len;
        // Stops once the previous match reached the end of the text.
        match = from < text.Length() ? word->Match(text, from) : StrRange{};
        if (match.len) result.AppendChar(' ');
    }
    UpperFirst(result);
    text = result;
}

// Replaces the last n characters by the replacement.
void ReplaceTail(AString& text, int n, const char* replacement) {
    // The caller must ensure the text has at least n characters; every caller here has already
    // matched a suffix at least that long.
    text.ReplaceRangeText(StrRange{text.Length() - n, n}, replacement);
}

// Trailing blanks are trimmed first. Suffixes are tested on a lower-cased copy, so the remaining
// letters keep their case. Examples: "people" to "person", "women" to "woman", "cities" to "city",
// "buses" to "bus", "cats" to "cat". A word like "gas" is kept because of the length test of at
// least four, and "bus" or "class" are kept by the "us" and "ss" tests.
void Singularize(AString& text) {
    text.TrimRight(White());
    const AString l = Lowered(text);
    if (l.EqualsText("oxen") || l.EqualsText("foxen")) {
        text.Keep(StrRange{0, text.Length() - 2});
    } else if (l.EndsWith("people")) {
        ReplaceTail(text, 5, "erson");
    } else if (l.EndsWith("men")) {
        ReplaceTail(text, 2, "an");
    } else if (l.EndsWith("ies")) {
        ReplaceTail(text, 3, "y");
    } else if (l.EndsWith("ses")) {
        text.Keep(StrRange{0, text.Length() - 2});
    } else if (l.EndsWith("s") && !l.EndsWith("us") && !l.EndsWith("ss") && l.Length() >= 4) {
        text.DropLast();
    }
}

// Only "ox" and "fox" themselves take "en". Examples: "person" to "people", "man" to "men", "day"
// to "days", "city" to "cities", "bus" to "buses", and anything else just gets "s".
void Pluralize(AString& text) {
    text.TrimRight(White());
    const AString l = Lowered(text);
    if (l.EqualsText("ox") || l.EqualsText("fox")) {
        text += "en";
    } else if (l.EndsWith("person")) {
        ReplaceTail(text, 5, "eople");
    } else if (l.EndsWith("man")) {
        ReplaceTail(text, 2, "en");
    } else if (l.EndsWith("ay") || l.EndsWith("ey") || l.EndsWith("oy") || l.EndsWith("uy")) {
        text += "s";
    } else if (l.EndsWith("y")) {
        ReplaceTail(text, 1, "ies");
    } else if (l.EndsWith("s")) {
        text += "es";
    } else {
        text += "s";
    }
}

// A zero-length match ends the loop, so a pattern that can match nothing never spins forever.
void RemoveMatches(AString& text, const ARegex& regex, bool all) {
    int from = 0;
    while (from <= text.Length()) {
        const StrRange match = regex.Match(text, from);
        if (match.len == 0) return;
        text.ReplaceRangeText(match, "");
        if (!all) return;
        // The search resumes where the removed text was, so text joined by a removal is tested
        // again: removing all "ab" from "xabab" gives "xab" and then "x".
        from = match.pos;
        if (text.IsEmpty()) return;
    }
}

void Substitute(AString& text, const ARegex& regex, const AString& replacement) {
    int from = 0;
    while (from < text.Length()) {
        const StrRange match = regex.Match(text, from);
        if (match.len == 0) return;
        text.ReplaceRange(match, replacement);
        // The search resumes after the inserted replacement, so the replacement itself is never
        // rematched. Replacing "a" with "aa" in "ba" gives "baa" and stops.
        from = match.pos + replacement.Length();
    }
}

void KeepEnd(AString& text, const char* args, bool left) {
    const char* rest = nullptr;
    int n = 0;
    // A missing or non-numeric count leaves the text unchanged.
    if (!ParseCount(NextWord(args, &rest), n)) return;
    text.Keep(left ? StrRange{0, n} : StrRange{n == INT_MAX ? INT_MIN + 1 : -n, n});
}

void KeepSubstring(VexoGenerationContext&, AString& text, const char* args) {
    const char* rest = nullptr;
    int start = 0;
    int len = 0;
    // The start is required. The length is optional and defaults to the rest of the text, or 0
    // when the start lies past its end: "abcdef" with start 2 keeps 4 characters. A length word
    // that is not digits cancels the edit.
    if (!ParseCount(NextWord(args, &rest), start)) return;
    const AString lenWord = NextWord(rest, &rest);
    if (lenWord.IsEmpty()) {
        len = text.Length() > start ? text.Length() - start : 0;
    } else if (!ParseCount(lenWord, len)) {
        return;
    }
    text.Keep(StrRange{start, len});
}

// A pattern that does not compile leaves the text as it is.
void KeepMatch(VexoGenerationContext& context, AString& text, const char* args) {
    const AString pattern = TrimUnquote(AString(args));
    const ARegex regex(pattern);
    if (!UsablePattern(context, regex, pattern)) return;
    const StrRange match = regex.Match(text);
    // With no match, the variable becomes empty.
    text = match.len ? AString(text, match) : AString();
}

void RemovePattern(VexoGenerationContext& context, AString& text, const char* args, bool all) {
    // Unlike "keep", the leading and trailing quotes are dropped independently, and an empty
    // pattern does nothing.
    AString pattern = TrimWhite(AString(args));
    DropOuterQuotes(pattern);
    if (pattern.IsEmpty()) return;
    const ARegex regex(pattern);
    if (UsablePattern(context, regex, pattern)) RemoveMatches(text, regex, all);
}

void ReplaceText(VexoGenerationContext&, AString& text, const char* args) {
    const char* rest = nullptr;
    AString from = NextToken(args, &rest);
    AString to = NextToken(rest, &rest);
    // Only the literal texts are unescaped, so `replace "a \"b\"" x` replaces the text a "b". An
    // empty search text leaves the variable as it is.
    UnescapeQuotes(from);
    UnescapeQuotes(to);
    if (!from.IsEmpty()) text.ReplaceAll(from.Text(), to.Text());
}

void SubstitutePattern(VexoGenerationContext& context, AString& text, const char* args) {
    const char* rest = nullptr;
    const AString pattern = NextToken(args, &rest);
    // Neither token is unescaped here: the pattern reaches the regex with its backslashes, and the
    // replacement is inserted literally.
    const AString replacement = NextToken(rest, &rest);
    if (pattern.IsEmpty()) return;
    const ARegex regex(pattern);
    if (UsablePattern(context, regex, pattern)) Substitute(text, regex, replacement);
}

// The edits of "$$EDITVAR"; `args` is what follows the edit name.
struct EditRow {
    std::string_view name;
    void (*apply)(VexoGenerationContext& context, AString& text, const char* args);
};

using Ctx = VexoGenerationContext;

// Edit names are matched exactly and case-sensitively, both when an edit is applied and in
// IsEditName.
constexpr EditRow kEdits[] = {
    {"left", [](Ctx&, AString& t, const char* a) { KeepEnd(t, a, true); }},
    {"right", [](Ctx&, AString& t, const char* a) { KeepEnd(t, a, false); }},
    {"lowercase", [](Ctx&, AString& t, const char*) { t.Translate(ToLowerMap()); }},
    {"uppercase", [](Ctx&, AString& t, const char*) { t.Translate(ToUpperMap()); }},
    {"flatcase", [](Ctx&, AString& t, const char*) { t.ToFlatCase(); }},
    {"camelcase", [](Ctx&, AString& t, const char*) { t.ToCamelCase(); }},
    {"headline", [](Ctx&, AString& t, const char*) { Headline(t); }},
    {"singularize", [](Ctx&, AString& t, const char*) { Singularize(t); }},
    {"pluralize", [](Ctx&, AString& t, const char*) { Pluralize(t); }},
    {"capitalize",
     [](Ctx&, AString& t, const char*) {
         t.TrimLeft(White());
         UpperFirst(t);
     }},
    {"substr", KeepSubstring},
    {"keep", KeepMatch},
    {"remove", [](Ctx& c, AString& t, const char* a) { RemovePattern(c, t, a, false); }},
    {"remove_all", [](Ctx& c, AString& t, const char* a) { RemovePattern(c, t, a, true); }},
    {"replace", ReplaceText},
    {"substitute", SubstitutePattern},
};

// An unknown edit leaves the text as it is.
void ApplyEdit(VexoGenerationContext& context, AString& text, const AString& edit,
               const char* args) {
    for (const EditRow& row : kEdits) {
        if (row.name != edit.View()) continue;
        row.apply(context, text, args);
        return;
    }
}

// Most likely a misspelt name. Once per line and name.
void WarnEditOfUnset(VexoGenerationContext& context, const AString& name) {
    ReportTemplateLine(context,
                       FormatMessage("$$EDITVAR names '%s', which nothing has set; there is "
                                     "nothing to edit.",
                                     name),
                       false);
}

}  // namespace

// The dedup key is the whole message, including the line number and template path. So the same
// text at another line, or in another template, is reported again within the same run.
void ReportTemplateLine(VexoGenerationContext& context, const AString& what, bool error) {
    AString text = FormatMessage("Template line %s.  ", AString::FromInt(context.currentLine));
    text += what;
    text += FormatMessage("\n   in template file '%s'", AString(evar::TemplatePath()));
    if (!context.run->warnedOnce.insert(std::string(text.View())).second) return;
    if (error)
        ReportError(text);
    else
        ReportWarning(text);
}

bool UsablePattern(VexoGenerationContext& context, const ARegex& regex, const AString& pattern,
                   const AString* defaultText) {
    // An empty fault means the pattern compiled. A trailing unmatched ')' still compiles, but what
    // follows it is ignored and only warned about.
    if (regex.Fault().empty()) {
        if (!regex.Ignored().empty())
            ReportTemplateLine(
                context,
                FormatMessage("The pattern '%s' ends at a ')' that closes no group; '%s' is "
                              "ignored.",
                              pattern, AString(regex.Ignored().c_str())),
                false);
        return true;
    }
    AString text = FormatMessage("The pattern '%s' cannot be compiled: %s; it matches nothing.",
                                 pattern, AString(regex.Fault().c_str()));
    // A '|' in a reference begins its default: the pattern is what stands before it.
    if (defaultText != nullptr)
        text += FormatMessage(
            " The '|' after it begins the reference's default text '%s': "
            "write '\\|' for a '|' in the pattern, and two tests joined "
            "by '||' for alternatives.",
            *defaultText);
    ReportTemplateLineError(context, text);
    return false;
}

bool IsEditName(std::string_view word) {
    for (const EditRow& row : kEdits)
        if (row.name == word) return true;
    return false;
}

// The whole word is compared after lower-casing, so "Of" or "THE" count as small words.
bool IsSmallWord(const AString& word) {
    static constexpr std::string_view kSmallWords[] = {"a",   "an",  "the", "as", "if",
                                                       "and", "for", "nor", "or", "of"};
    const AString lower = Lowered(word);
    for (std::string_view small : kSmallWords)
        if (lower.View() == small) return true;
    return false;
}

// The argument text is the variable name, then the edit name, then the edit's own arguments, which
// are passed on with their leading blanks.
void EditVarDirective(VexoGenerationContext& context, const AString& args) {
    const char* rest = nullptr;
    const AString name = NextWord(args.Text(), &rest);
    if (name.IsEmpty()) return;
    VariableText variable = ReadVariable(context, name);
    if (!variable.found) {
        // Storing the edit of "" would shadow the variable a later $$SETVAR sets.
        WarnEditOfUnset(context, name);
        return;
    }
    const AString edit = NextWord(rest, &rest);
    // An unknown edit leaves the text unchanged, but it is still written back below.
    ApplyEdit(context, variable.text, edit, rest);
    // The result goes back to wherever it was read from: the symbol if the text came from one,
    // otherwise the named value.
    if (variable.symbol != nullptr)
        variable.symbol->SetValue(variable.text);
    else
        context.SetValue(name, variable.text);
}

void SearchVarDirective(VexoGenerationContext& context, const AString& args) {
    const char* rest = nullptr;
    const AString name = NextWord(args.Text(), &rest);
    if (name.IsEmpty()) return;
    // An unset variable is searched as empty text, without any warning.
    const AString text = ReadVariable(context, name).text;
    AString pattern = TrimWhite(AString(rest));
    DropOuterQuotes(pattern);

    AString found = FalseString();
    AString pos("0");
    AString len("0");
    AString after("0");
    AString match;
    if (!pattern.IsEmpty()) {
        const ARegex regex(pattern);
        const StrRange m =
            UsablePattern(context, regex, pattern) ? regex.Match(text, 0) : StrRange{};
        // A zero-length match counts as not found. For example, "abc123" with pattern "[0-9]+"
        // gives pos 3, len 3, rest 6 and match "123".
        if (m.len > 0) {
            found = TrueString();
            match = AString(text, m);
            pos = AString::FromInt(m.pos);
            len = AString::FromInt(m.len);
            after = AString::FromInt(m.pos + m.len);
        }
    }
    // The return value is set even when there is no symbol table to receive the search symbols.
    context.returnValue = found;
    ASymTable* table = context.symTable;
    if (table == nullptr) return;
    table->DefineSymbol(AString("search.found"), found, 0);
    table->DefineSymbol(AString("search.pos"), pos, 0);
    table->DefineSymbol(AString("search.len"), len, 0);
    table->DefineSymbol(AString("search.rest"), after, 0);
    if (!match.IsEmpty()) {
        table->DefineSymbol(AString("search.match"), match, 0);
    } else if (ANamedSym* old = table->FindLocalText("search.match")) {
        table->InnermostScope()->Remove(old);
    }
}
