#include "template/conditions.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/charset.h"
#include "foundation/expr_eval.h"
#include "foundation/variant.h"
#include "template/directives.h"
#include "template/references.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_state.h"

namespace {

constexpr CharSet kTrueChars("true \t()&|");
constexpr CharSet kBooleanChars("falsetrue \t()&");

bool IsRunChar(char c) { return c == 'T' || c == 'F'; }

// Every run of T and F holding an F becomes "0", every run of T alone "1".
// One pass gives what repeated leftmost-longest replacement of "T*F(T|F)*"
// and then "T+" gives: each maximal run is replaced whole.
void CollapseRuns(const AString& text, std::string& out) {
    out.clear();
    for (const char* p = text.Text(); *p;) {
        if (!IsRunChar(*p)) {
            out.push_back(*p++);
            continue;
        }
        bool anyFalse = false;
        while (IsRunChar(*p)) anyFalse |= *p++ == 'F';
        out.push_back(anyFalse ? '0' : '1');
    }
}

// Whether the text is exactly the word; the word is not empty and holds no NUL.
bool ReadsExactly(const char* text, std::string_view word) {
    for (char c : word)
        if (*text++ != c) return false;
    return *text == '\0';
}

// The first '&' or '|' that stands alone (not in "&&" or "||"), or 0.
char LoneBitOperator(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '&' && c != '|') continue;
        if (i + 1 < text.size() && text[i + 1] == c) {
            ++i;
            continue;
        }
        return c;
    }
    return 0;
}

// '&' and '|' join integers: a condition that joins truth values with them fails, and
// reads false, whatever the values.
void WarnMisusedOperator(VexoGenerationContext& context, char op) {
    const std::string joined(1, op);
    const std::string logical(2, op);
    ReportTemplateLine(
        context,
        FormatMessage("'%s' joins integers, and an operand of it in the condition is none (a "
                      "comparison, a negation or a text); the condition is read as false. Join "
                      "conditions with '%s'.",
                      AString(joined.c_str()), AString(logical.c_str())),
        false);
}

// The lone '&' or '|' (not in "&&" or "||") that stands beside the text from `from` to
// `to` and joins it with a number, blanks between them; 0 when none does. Beside truth
// values both read as "&&" and "||" do, and an unset operand is false as anywhere else.
char LoneOperatorBeside(std::string_view text, size_t from, size_t to) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto lone = [&text](size_t at) {
        const char c = text[at];
        if (c != '&' && c != '|') return '\0';
        if ((at > 0 && text[at - 1] == c) || (at + 1 < text.size() && text[at + 1] == c))
            return '\0';
        return c;
    };
    size_t before = from;
    while (before > 0 && isBlank(text[before - 1])) --before;
    if (before > 0) {
        if (const char c = lone(before - 1)) {
            size_t end = before - 1;
            while (end > 0 && isBlank(text[end - 1])) --end;
            if (end > 0 && isDigit(text[end - 1])) return c;
        }
    }
    size_t after = to;
    while (after < text.size() && isBlank(text[after])) ++after;
    if (after >= text.size()) return '\0';
    const char c = lone(after);
    if (c == '\0') return '\0';
    size_t start = after + 1;
    while (start < text.size() && isBlank(text[start])) ++start;
    if (start < text.size() && text[start] == '-') ++start;
    return start < text.size() && isDigit(text[start]) ? c : '\0';
}

// An unset reference reads "false" in a condition, which '&' and '|' take as the integer 0:
// the number is joined with 0, whatever was meant.
void WarnUnsetOperand(VexoGenerationContext& context, char op, const AString& reference) {
    const std::string joined(1, op);
    AString what = FormatMessage("'%s' joins integers, and an operand of it in the condition, '<",
                                 AString(joined.c_str()));
    what += reference;
    what += FormatMessage(
        ">', is not set; it is read as false, which '%s' takes as 0. Give it a "
        "default (<",
        AString(joined.c_str()));
    what += ReferenceFullName(reference);
    what += "|0>) where 0 is meant.";
    ReportTemplateLine(context, what, false);
}

}  // namespace

bool EvaluateInlineCondition(const AString& text, GenerationRun& run, char* misused) {
    AString& scratch = run.conditionScratch;
    scratch.Assign(text);
    scratch.ReplaceAll("true", "T");
    scratch.ReplaceAll("false", "F");
    std::string* collapsed = &run.collapsedCondition;
    CollapseRuns(scratch, *collapsed);
    variant::Variant value;
    cexev::CExEv& evaluator = cexev::theConditionEvaluator();
    if (evaluator.Evaluate(collapsed->c_str(), value) != cexev::CExEv::kOk) {
        if (misused != nullptr) {
            const char* failed = evaluator.FailedOperator();
            const char lone = LoneBitOperator(*collapsed);
            if (failed == nullptr || (failed[0] == lone && failed[1] == '\0')) *misused = lone;
        }
        return false;
    }
    switch (value.GetKind()) {
    case variant::Variant::kBool: return value.GetBool() != 0;
    case variant::Variant::kInt: return value.GetInt() == 1;
    default: return false;
    }
}

void ReduceCondition(AString& result, GenerationRun& run, char* misused) {
    bool verdict;
    if (result.ConsistsOf(kTrueChars))
        verdict = true;
    else if (result.ConsistsOf(kBooleanChars))
        verdict = false;
    else
        verdict = EvaluateInlineCondition(result, run, misused);
    result.Assign(verdict ? TrueString() : FalseString());
}

void TemComputedString::Evaluate(AString& result, VexoGenerationContext& context,
                                 int conditionMode) {
    result.AssignText("");
    if (conditionMode != 1) {
        for (TemStringPart* part : sequence) AppendPartValue(*part, result, context, conditionMode);
        return;
    }
    // The text is the run's copy: a computed reference's part lives for its evaluation only.
    struct Unset {
        AString text;
        size_t from, to;
    };
    std::vector<Unset> unset;
    for (TemStringPart* part : sequence) {
        const size_t before = static_cast<size_t>(result.Length());
        context.run->unsetInCondition = false;
        AppendPartValue(*part, result, context, conditionMode);
        if (context.run->unsetInCondition)
            unset.push_back({context.run->unsetText, before, static_cast<size_t>(result.Length())});
    }
    for (const Unset& u : unset)
        if (const char op = LoneOperatorBeside(result.View(), u.from, u.to))
            WarnUnsetOperand(context, op, u.text);
    char misused = 0;
    ReduceCondition(result, *context.run, &misused);
    if (misused != 0) WarnMisusedOperator(context, misused);
}

bool IsTemplateConditionTrue(TemComputedString& condition, VexoGenerationContext& context) {
    if (condition.IsEmpty()) return true;
    // A lone reference that reads "true" or "false", as tests do, is its own verdict:
    // the reduction would only copy it.
    if (TemStringPartVariable* reference = condition.soleReference) {
        AString built;
        const AString* known = nullptr;
        const char* piece = reference->Value(context, 1, built, known);
        // The texts of TrueString() and FalseString(), compared in place.
        if (ReadsExactly(piece, "true")) return true;
        if (ReadsExactly(piece, "false")) return false;
        AString result(piece);
        char misused = 0;
        ReduceCondition(result, *context.run, &misused);
        if (misused != 0) WarnMisusedOperator(context, misused);
        return result.Equals(TrueString());
    }
    // The run lends its buffer to one evaluation at a time; a nested evaluation (a
    // module call inside a condition) finds the slot empty and uses a buffer of its own.
    AString& slot = context.run->conditionBufferSlot;
    AString buffer(std::move(slot));
    condition.Evaluate(buffer, context, 1);
    const bool verdict = buffer.Equals(TrueString());
    context.run->conditionBufferSlot = std::move(buffer);
    return verdict;
}

// A condition's messages name the line it stands on.
bool IsFilterTrue(TemIterStmt& stmt, VexoGenerationContext& context) {
    if (stmt.iterArgs.IsEmpty()) return true;
    context.currentLine = stmt.line;
    return IsTemplateConditionTrue(stmt.iterArgs, context);
}

bool TemStmt::IsConditionTrue(VexoGenerationContext& context) {
    if (!condition.IsEmpty()) context.currentLine = line;
    return IsTemplateConditionTrue(condition, context);
}
