/*
 * Turns template text into parts: constant text, plain variable references, nested computed
 * references, and tabstops. Whether a bracket opens a reference is settled once for the whole text
 * by ReferenceStarts, working right to left. ReferenceEnd then finds the matching close, counting
 * nested brackets and skipping quoted text and backslash escapes. BuildNested uses both to build
 * the parts and recurses for references that contain brackets. ReferenceSpans and
 * FindUnclosedReference use the same two steps, so what they report matches what BuildNested
 * parses. NoteFolderValue records the first reference whose value reads as a relative path with
 * folders.
 */
#include "template/tem_strings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/charset.h"
#include "foundation/regex.h"
#include "template/generation.h"

namespace {

// Characters a reference name may hold before the character that decides
// whether an opening bracket starts a reference.
constexpr CharSet kRefNameChars(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._{}!@[]$ ");

// Decides, for every bracket of one text, whether it starts a reference.
// Each decision depends only on brackets further right, so one pass from
// the end settles them all in linear time (and without recursion).
class ReferenceStarts {
public:
    // nextClose_[i] is the index of the first '>' at or after i, or -1 when there is none; its
    // extra slot nextClose_[n] = -1 stops the scan. For "a<b>c" it is [3,3,3,3,-1,-1].
    ReferenceStarts(const char* text, int n) : text_(text), starts_(n, 0), nextClose_(n + 1, -1) {
        for (int i = n - 1; i >= 0; --i) nextClose_[i] = text[i] == '>' ? i : nextClose_[i + 1];
        // Decide at p reads starts_ only at later indices, so filling from the end makes every
        // value it needs ready; closing brackets are decided too, for the nesting rule.
        for (int i = n - 1; i >= 0; --i)
            if (text[i] == '<' || text[i] == '>') starts_[i] = Decide(i);
    }

    /// An opening bracket at p starts a reference.
    bool At(int p) const { return starts_[p] != 0; }

private:
    // At the terminator q equals n, and nextClose_[q + 1] would be past the vector, so the
    // terminator check comes first.
    bool CloseAfter(int q) const { return text_[q] != '\0' && nextClose_[q + 1] >= 0; }

    // The test at p; at a closing bracket (the far side of a nested reference)
    // the "<>" rule does not apply.
    bool Decide(int p) const {
        // "<>" never opens a reference.
        if (text_[p] == '<' && text_[p + 1] == '>') return false;
        int q = p + 1;
        while (kRefNameChars.Contains(text_[q])) ++q;
        const char c = text_[q];
        // The text ends inside the name, so no close can follow.
        if (c == '\0') return false;
        // For example, "<attr.name>" reaches '>' directly after the name.
        if (c == '>') return true;
        // These separators count only when some '>' follows them somewhere in the text.
        if ((c == '|' || c == '=' || c == '#') && CloseAfter(q)) return true;
        // Covers a '$' directly after the bracket or one character later. For example, in
        // "<$f(x)>" the name stops at '(', and the later '>' makes it a start.
        const bool dollar = text_[p + 1] == '$' || (text_[p + 1] != '\0' && text_[p + 2] == '$');
        if (dollar && CloseAfter(q)) return true;
        // Nesting: the inner bracket must open a reference, and so must the first '>' after it.
        // For "<a<b>>", Decide(2) is true, r is 4, and Decide(4) sees '>' next, so the bracket at
        // 0 starts a reference.
        if (c == '<' && starts_[q]) {
            const int r = nextClose_[q + 1];
            return r >= 0 && starts_[r];
        }
        return false;
    }

    const char* text_;
    std::vector<uint8_t> starts_;
    std::vector<int> nextClose_;
};

// Index of the bracket that closes the reference opened at p, or -1 when the
// text ends first.
int ReferenceEnd(const char* text, int p) {
    // depth counts the brackets still open, starting with the one at p.
    int depth = 1;
    int i = p + 1;
    while (text[i] != '\0') {
        const char c = text[i];
        if (c == '"') {
            const char* close = FindClosingQuote(text + i + 1);
            // The scan jumps one past the pointer FindClosingQuote returns when it moved, or when
            // it stopped on a quote. Otherwise it steps over the quote and the next character.
            // Either way, brackets inside the jumped text do not change depth.
            if (close != text + i + 1 || *close == '"') {
                i = static_cast<int>(close - text) + 1;
            } else {
                i += text[i + 1] != '\0' ? 2 : 1;
            }
        } else if (c == '<') {
            ++depth;
            ++i;
        } else if (c == '>') {
            if (--depth == 0) return i;
            ++i;
        } else if (c == '\\') {
            // An escaped character never opens or closes a bracket; the guard keeps a trailing
            // backslash from stepping past the terminator.
            i += text[i + 1] != '\0' ? 2 : 1;
        } else {
            ++i;
        }
    }
    // The text ended with brackets still open.
    return -1;
}

// Any other escaped character stands for itself; for example, "\<" gives a constant '<'.
char Unescape(char c) {
    switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    default: return c;
    }
}

}  // namespace

// True when every character is a digit, as in "12"; an empty text also passes.
bool IsTabstopName(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!DigitSet().Contains(*p)) return false;
    return true;
}

// The value is built in 64 bits and stops at INT32_MAX, so "99999999999" gives INT32_MAX. Callers
// check IsTabstopName first.
int32_t TabstopColumn(const char* text) {
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

TemComputedString::TemComputedString() = default;

TemComputedString::~TemComputedString() { DeleteParts(); }

// sequence and soleReference point into parts, so they are reset together with it.
void TemComputedString::DeleteParts() {
    DeleteAll(parts);
    parts.Clear();
    sequence.clear();
    soleReference = nullptr;
}

void TemComputedString::BuildNested(const char* text, int depth) {
    DeleteParts();
    if (text == nullptr || *text == '\0') return;
    const int n = static_cast<int>(std::strlen(text));
    // starts is filled only when a '<' exists; it is read below only at a '<', so it is never read
    // while empty.
    const bool anyBracket = std::memchr(text, '<', static_cast<size_t>(n)) != nullptr;
    // Only texts with a bracket need the reference decisions.
    std::vector<ReferenceStarts> starts;
    if (anyBracket) starts.emplace_back(text, n);

    std::string constant;
    // Only constant text loses its blanks under removeBlanks, including an escaped blank;
    // reference text keeps its blanks.
    auto addChar = [&](char ch) {
        if (!removeBlanks || !WhiteSpaceSet().Contains(ch)) constant.push_back(ch);
    };
    auto flushConstant = [&] {
        if (!constant.empty()) parts.Append(new TemStringPartConstant(AString(constant.c_str())));
        constant.clear();
    };

    int i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\\' && text[i + 1] != '\0') {
            addChar(Unescape(text[i + 1]));
            i += 2;
            continue;
        }
        // A bracket that does not open a reference stays constant text, as in "a < b".
        if (c != '<' || !starts[0].At(i)) {
            addChar(c);
            ++i;
            continue;
        }
        flushConstant();
        const int end = ReferenceEnd(text, i);
        if (end < 0) {
            // An unclosed reference swallows the rest of the text.
            parts.Append(new TemStringPartTabstop(0));
            break;
        }
        const AString reference(text + i + 1, text + end - 1);
        // Digits only make a tabstop. An inner '<' below kMaxReferenceNesting makes a computed
        // part one level deeper. Anything else, including a deeper nested reference, becomes a
        // plain variable and a candidate for soleReference.
        if (IsTabstopName(reference.Text()))
            parts.Append(new TemStringPartTabstop(TabstopColumn(reference.Text())));
        else if (reference.FindChar('<').len != 0 && depth < kMaxReferenceNesting)
            parts.Append(new TemStringPartComputedVariable(reference, depth));
        else
            parts.Append(soleReference = new TemStringPartVariable(reference));
        i = end + 1;
    }
    flushConstant();
    // soleReference survives only when the whole text is one plain reference: "<attr.name>" keeps
    // it, while "x<attr.name>" has two parts and clears it.
    if (parts.Count() != 1 || parts.Last() != soleReference) soleReference = nullptr;
    TIterator<TemStringPart> it(parts);
    for (TemStringPart* part = it.First(); part; part = it.Next()) sequence.push_back(part);
}

// Spans are half-open [start, end) over the same references BuildNested finds. For "x<a>y" the
// span is {1, 4}; an unclosed reference runs to n and ends the scan.
std::vector<TextSpan> ReferenceSpans(const char* text) {
    std::vector<TextSpan> spans;
    if (text == nullptr || *text == '\0') return spans;
    const int n = static_cast<int>(std::strlen(text));
    if (std::memchr(text, '<', static_cast<size_t>(n)) == nullptr) return spans;
    const ReferenceStarts starts(text, n);
    int i = 0;
    while (i < n) {
        if (text[i] == '\\' && text[i + 1] != '\0') {
            i += 2;
        } else if (text[i] != '<' || !starts.At(i)) {
            ++i;
        } else {
            const int end = ReferenceEnd(text, i);
            spans.push_back({i, end < 0 ? n : end + 1});
            if (end < 0) break;
            i = end + 1;
        }
    }
    return spans;
}

namespace {

bool IsNameByte(char c) { return LetterSet().Contains(c) || DigitSet().Contains(c) || c == '_'; }

// The reference-like opening of an unclosed bracket at p, as FindUnclosedReference takes it.
bool LooksLikeReference(const char* text, int p, UnclosedReference& found) {
    int q = p + 1;
    while (text[q] == '!' || text[q] == '@') ++q;
    const int nameStart = q;
    if (text[q] == '$' && text[q + 1] == '$' && IsNameByte(text[q + 2])) {
        q += 2;
        while (IsNameByte(text[q])) ++q;
        found.firstPart = {};
    } else {
        if (!LetterSet().Contains(text[q]) && text[q] != '_') return false;
        while (IsNameByte(text[q])) ++q;
        if (text[q] != '.' || !IsNameByte(text[q + 1])) return false;
        found.firstPart = std::string_view(text + nameStart, static_cast<size_t>(q - nameStart));
        while (IsNameByte(text[q]) || text[q] == '.') ++q;
    }
    found.at = p;
    found.opening = std::string_view(text + p, static_cast<size_t>(q - p));
    return true;
}

}  // namespace

// Two cases are reported. A bracket that opens a reference but never closes swallows the rest of
// the text. A bracket that is not judged a start, has no '>' after it and looks like a reference
// is reported without swallowing. Otherwise found is returned as constructed.
UnclosedReference FindUnclosedReference(const char* text) {
    UnclosedReference found;
    if (text == nullptr) return found;
    if (std::strchr(text, '<') == nullptr) return found;
    const int n = static_cast<int>(std::strlen(text));
    const ReferenceStarts starts(text, n);
    // Index of the last closing bracket: one after p closes a bracket at p.
    const char* lastClose = std::strrchr(text, '>');
    const int closeAt = lastClose ? static_cast<int>(lastClose - text) : -1;
    int i = 0;
    while (i < n) {
        if (text[i] == '\\' && text[i + 1] != '\0') {
            i += 2;
        } else if (text[i] != '<') {
            ++i;
        } else if (starts.At(i)) {
            const int end = ReferenceEnd(text, i);
            if (end < 0) {
                found.at = i;
                found.opening = std::string_view(text + i, static_cast<size_t>(n - i));
                found.swallows = true;
                return found;
            }
            i = end + 1;
        } else {
            // closeAt < i means no '>' exists anywhere after this bracket.
            if (closeAt < i && LooksLikeReference(text, i, found)) return found;
            ++i;
        }
    }
    return found;
}

TemStringPart::~TemStringPart() = default;

// The base part appends nothing.
void TemStringPart::AppendValue(AString&, VexoGenerationContext&, int) {}

void TemStringPartConstant::AppendValue(AString& result, VexoGenerationContext&, int) {
    result.Append(text);
}

TemStringPartVariable::~TemStringPartVariable() { delete pattern; }

TemStringPartComputedVariable::TemStringPartComputedVariable(const AString& reference, int depth) {
    // Building one level deeper lets the depth check in BuildNested stop the recursion at
    // kMaxReferenceNesting.
    inner.BuildNested(reference.Text(), depth + 1);
}

// Only the first qualifying reference is kept, since a recorded folderReference ends every later
// call. before is the length of result before this part appended, so value is exactly what the
// part added. Constants, parts that are not TemStringPartVariable, and empty values are skipped.
void NoteFolderValue(const TemStringPart& part, const AString& result, int before,
                     VexoGenerationContext& context) {
    if (part.IsConstant() || !context.folderReference.IsEmpty()) return;
    const auto* reference = dynamic_cast<const TemStringPartVariable*>(&part);
    if (reference == nullptr || result.Length() <= before) return;
    const std::string_view value = result.View().substr(static_cast<size_t>(before));
    // An absolute path, or a value that ends in a separator, is a folder on purpose
    // (`<dsm.outdir>` is both).
    if (value[0] == '/' || value.back() == '/' || value.back() == '\\' ||
        value.find('/') == std::string_view::npos)
        return;
    // The reference is stored with its brackets, as in "<name>", next to the value it produced.
    context.folderReference = AString("<") + reference->text + ">";
    context.folderValue = AString(std::string(value).c_str());
}
