/*
 * Splits one line of model or template text into styled runs that together cover the line's bytes,
 * for the editors to colour. Model lines carry state between calls: StyleDsmLine reads the
 * DsmLineState bits the previous line left and returns those this line leaves open, so lines must
 * be styled in order from the start of the text. StyleTemLine styles each template line alone,
 * choosing its form by the first non-blank character.
 */
#include "workbench/syntax_styles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/reserved_words.h"
#include "template/directives.h"
#include "template/tem_keywords.h"
#include "template/tem_strings.h"

namespace workbench {

namespace {

// Appends runs, joining neighbours of one style.
class Runs {
public:
    explicit Runs(std::vector<StyleRun>& out) : out_(out) {}

    // Zero lengths add nothing, so callers can pass empty gaps freely. Add(2, kTemDefault) then
    // Add(1, kTemDefault) gives one run of 3, but a run already in the vector before this Runs was
    // made is never extended.
    void Add(size_t length, int style) {
        if (length == 0) return;
        auto n = static_cast<int>(length);
        if (!out_.empty() && out_.back().style == style && added_)
            out_.back().length += n;
        else
            out_.push_back({n, style});
        added_ = true;
    }

private:
    std::vector<StyleRun>& out_;
    bool added_ = false;  // runs of earlier lines stay apart
};

// Strips a final LF and then a CR before it, so "ab" followed by CR LF gives 2; a lone CR at the
// end is dropped too.
size_t ContentLength(std::string_view line) {
    size_t n = line.size();
    if (n > 0 && line[n - 1] == '\n') --n;
    if (n > 0 && line[n - 1] == '\r') --n;
    return n;
}

// Where an opening quote at `open` (or, with open < 0, a string carried in
// from the line before) closes: the first quote after it with an even run of
// backslashes before it, as the model scanner reads strings.
size_t StringClose(std::string_view line, size_t from, long open) {
    for (size_t q = from; q < line.size(); ++q) {
        if (line[q] != '"') continue;
        size_t backslashes = 0;
        // Only backslashes after `open` are counted. For the text "a\"b" with open 0, the quote at
        // 3 has one backslash before it and is skipped; the quote at 5 has none and closes the
        // string.
        for (size_t b = q; b > 0 && static_cast<long>(b - 1) > open && line[b - 1] == '\\'; --b)
            ++backslashes;
        if ((backslashes & 1) == 0) return q;
    }
    return std::string_view::npos;
}

size_t BracedClose(std::string_view line, size_t from) {
    for (size_t p = from; p + 1 < line.size(); ++p)
        if (line[p] == '}' && line[p + 1] == '}') return p;
    return std::string_view::npos;
}

// A text with its references in their own style.
void AddWithReferences(Runs& runs, std::string_view text, int style) {
    if (text.find('<') == std::string_view::npos) {
        runs.Add(text.size(), style);
        return;
    }
    // ReferenceSpans takes a NUL-terminated string, hence the copy; the text between spans keeps
    // `style` and the tail after the last span is added at the end.
    const std::string copy(text);
    size_t at = 0;
    for (const TextSpan& span : ReferenceSpans(copy.c_str())) {
        runs.Add(static_cast<size_t>(span.start) - at, style);
        runs.Add(static_cast<size_t>(span.end - span.start), kTemReference);
        at = static_cast<size_t>(span.end);
    }
    runs.Add(text.size() - at, style);
}

// The text of a text line runs a directive when it begins with a directive
// word, or with "$$" (a module call).
bool RunsDirective(std::string_view text) {
    if (text.empty() || (text[0] != '$' && text[0] != '*')) return false;
    // Only text starting with '$' or '*' can qualify; "$$" needs no word check, otherwise the word
    // up to the first whitespace must be a directive word.
    if (text.starts_with("$$")) return true;
    size_t end = 0;
    while (end < text.size() && !WhiteSpaceSet().Contains(text[end])) ++end;
    return IsDirectiveWord(text.substr(0, end));
}

// "condition:text", from the start of a line (before its first ':').
void AddTextLine(Runs& runs, std::string_view line, size_t colon) {
    AddWithReferences(runs, line.substr(0, colon), kTemDefault);
    runs.Add(1, kTemDefault);
    std::string_view text = line.substr(colon + 1);
    AddWithReferences(runs, text, RunsDirective(text) ? kTemDirective : kTemText);
}

}  // namespace

int LineLength(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR ends the line together with a following LF, or alone: "ab", CR, LF, "cd" gives 4;
        // text with no line end gives its whole size.
        if (text[i] == '\n') return static_cast<int>(i + 1);
        if (text[i] == '\r')
            return static_cast<int>(i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1);
    }
    return static_cast<int>(text.size());
}

int StyleDsmLine(std::string_view line, int state, std::vector<StyleRun>& runs) {
    Runs out(runs);
    const CharSet& blank = CSpaceSet();
    const size_t n = line.size();
    // Reads `state` by reference, so plain text after a '[' on the same line is already styled as
    // a characteristic.
    auto plainStyle = [&state] {
        return state & kDsmInBrackets ? kDsmCharacteristic : kDsmDefault;
    };
    size_t i = 0;
    auto comment = [&] {
        // To the LF; past a lone CR the comment goes on.
        size_t lf = line.find('\n', i);
        out.Add(n - i, kDsmComment);
        i = n;
        if (lf == std::string_view::npos && n > 0 && line[n - 1] == '\r') state |= kDsmInComment;
    };
    if (state & kDsmInComment) {
        state &= ~kDsmInComment;
        comment();
    }
    if (state & kDsmInString) {
        // With open -1 backslashes are counted back to the line start, since the string opened on
        // an earlier line.
        size_t close = StringClose(line, i, -1);
        if (close == std::string_view::npos) {
            out.Add(n - i, kDsmString);
            return state;
        }
        out.Add(close + 1 - i, kDsmString);
        i = close + 1;
        state &= ~kDsmInString;
    }
    while (i < n) {
        if (state & kDsmInBraced) {
            size_t close = BracedClose(line, i);
            if (close == std::string_view::npos) {
                out.Add(n - i, kDsmBraced);
                return state;
            }
            out.Add(close + 2 - i, kDsmBraced);
            i = close + 2;
            state &= ~kDsmInBraced;
            continue;
        }
        const char c = line[i];
        const char next = i + 1 < n ? line[i + 1] : '\0';
        size_t start = i;
        if (blank.Contains(c)) {
            while (i < n && blank.Contains(line[i])) ++i;
            out.Add(i - start, plainStyle());
        } else if (c == '"') {
            size_t close = StringClose(line, i + 1, static_cast<long>(i));
            if (close == std::string_view::npos) {
                out.Add(n - i, kDsmString);
                return state | kDsmInString;
            }
            out.Add(close + 1 - i, kDsmString);
            i = close + 1;
        } else if (c == '{' && next == '{') {
            out.Add(2, kDsmBraced);
            i += 2;
            state |= kDsmInBraced;
        } else if (c == '-' && next == '-') {
            comment();
        } else if (c == '[' || c == ']') {
            out.Add(1, kDsmCharacteristic);
            ++i;
            // The brackets themselves always take the characteristic style; the state bit only
            // changes the style of plain text up to the closing ']'.
            state = c == '[' ? state | kDsmInBrackets : state & ~kDsmInBrackets;
        } else if (c == '}' && next == '}') {
            out.Add(2, plainStyle());
            i += 2;
        } else if (std::strchr("(),:;={}", c) != nullptr && c != '\0') {
            i += c == '=' && next == '>' ? 2 : 1;
            out.Add(i - start, plainStyle());
        } else if (NameStartSet().Contains(c)) {
            ++i;
            while (i < n && DsmWordCharSet().Contains(line[i])) ++i;
            bool keyword = DsmKeywordIndex(line.substr(start, i - start)) >= 0;
            out.Add(i - start, keyword ? kDsmKeyword : plainStyle());
        } else {
            // Anything else runs to the next blank, as one unknown token.
            ++i;
            while (i < n && !blank.Contains(line[i])) ++i;
            out.Add(i - start, plainStyle());
        }
    }
    return state;
}

void StyleTemLine(std::string_view line, std::vector<StyleRun>& runs) {
    Runs out(runs);
    const size_t content = ContentLength(line);
    // A NUL ends the line for the engine; what follows it is not read.
    size_t end = std::min(content, line.substr(0, content).find('\0'));
    std::string_view text = line.substr(0, end);
    size_t lead = 0;
    while (lead < text.size() && WhiteSpaceSet().Contains(text[lead])) ++lead;
    out.Add(lead, kTemDefault);
    std::string_view rest = text.substr(lead);
    size_t colon = rest.find(':');
    if (rest.empty()) {
    } else if (rest[0] == '#') {
        out.Add(rest.size(), kTemComment);
    } else if (rest[0] == '.') {
        size_t trimmed = rest.size();
        while (trimmed > 0 && WhiteSpaceSet().Contains(rest[trimmed - 1])) --trimmed;
        const TemKind kind = ClassifyDotLine(std::string(rest.substr(0, trimmed)).c_str());
        if (kind == TemKind::Text) {
            AddTextLine(out, rest, colon);
        } else if (kind == TemKind::Unknown) {
            out.Add(rest.size(), kTemDefault);
        } else {
            // For a keyword line, the first word is a statement, and the rest is a statement with
            // its references in their own style.
            size_t word = 0;
            while (word < rest.size() && !WhiteSpaceSet().Contains(rest[word])) ++word;
            out.Add(word, kTemStatement);
            AddWithReferences(out, rest.substr(word), kTemStatement);
        }
    } else if (rest[0] == '$') {
        AddWithReferences(out, rest, kTemDirective);
    } else if (colon != std::string_view::npos) {
        // A line with a colon that starts with none of '#', '.' or '$' is a text line. Two blanks,
        // "x:hello" and LF give one default run of 4 (blanks, condition, colon), 5 bytes of text
        // when "hello" runs no directive, and 1 default byte for the LF.
        AddTextLine(out, rest, colon);
    } else {
        out.Add(rest.size(), kTemDefault);
    }
    // Covers the line end and anything after a NUL, so the runs reach the line's full size.
    out.Add(line.size() - end, kTemDefault);
}

}  // namespace workbench
