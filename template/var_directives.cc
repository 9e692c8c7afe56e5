// "$$SET", "$$SETVAR" (with "$$SETGVAR" and "$$SETLVAR"), "$$CLEARVAR",
// "$$SET_RETURN_VALUE", and the arithmetic and set expressions of "$$SETVAR".

#include <string>

#include "foundation/charset.h"
#include "foundation/expr_eval.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/variant.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/references.h"

namespace {

const CharSet& White() { return WhiteSpaceSet(); }
const CharSet& NameChars() { return NameCharSet(); }

// The text from the first non-white character at or after `from` to the last
// non-white character of the text; "" when there is none.
AString RestTrimmed(const char* from) {
    // SkipLast gives the offset of the last non-white character, which the inclusive end of the
    // constructor keeps. So "  a b  " gives "a b".
    const char* start = White().Skip(from);
    if (*start == '\0') return AString();
    const int last = White().SkipLast(start);
    return AString(start, start + last);
}

// A value written in double quotes: the quotes dropped, escaped quotes plain.
void UnquoteValue(AString& value) {
    // Quotes are removed only when they stand at both ends: "x" loses them, while a value that
    // only starts with a quote keeps it.
    if (value.Length() >= 2 && value.StartsWith("\"") && value.EndsWith("\"")) {
        value.DropFirst();
        value.DropLast();
        UnescapeQuotes(value);
    }
}

// The old value in arithmetic: a number written with an optional sign, digits
// and '.'; anything else counts as 0.
bool IsPlainNumber(const AString& text) {
    // "-3.5" and "+2" count as numbers; "", "+" and "abc" do not.
    const char* p = text.Text();
    if (*p == '-' || *p == '+') ++p;
    return *p != '\0' && *NumberSet().Skip(p) == '\0';
}

// Only integer, real and boolean results become text. Any other kind, or a failed evaluation,
// returns false so the caller keeps its text.
bool Evaluate(const AString& expression, AString& result) {
    variant::Variant value;
    if (cexev::theSetvarEvaluator().Evaluate(expression.Text(), value) != cexev::CExEv::kOk)
        return false;
    switch (value.GetKind()) {
    case variant::Variant::kInt: result = AString::FromInt(value.GetInt()); return true;
    case variant::Variant::kReal: result = AString::FromReal(value.GetReal()); return true;
    case variant::Variant::kBool: result = AString::FromInt(value.GetBool(), true); return true;
    default: return false;
    }
}

template <class T>
T* MapGet(NamePtrMap* map, const AString& name) {
    return map ? static_cast<T*>(map->Get(name.Text())) : nullptr;
}

// Objects in these maps are made with new by MapGetOrCreate and freed here. The entry is cleared
// before the object is freed.
template <class T>
void MapDelete(NamePtrMap* map, const AString& name) {
    if (T* item = MapGet<T>(map, name)) {
        map->Set(name.Text(), nullptr);
        delete item;
    }
}

// The map must not be null; both callers return earlier when it is.
template <class T>
T* MapGetOrCreate(NamePtrMap* map, const AString& name) {
    if (T* item = MapGet<T>(map, name)) return item;
    auto* item = new T;
    map->Set(name.Text(), item);
    return item;
}

// A whole text that is a name of letters, digits and '_' followed by "[]".
bool IsArrayReference(const AString& text) {
    // "list[]" and "a_1[]" match; "[]" (no name) and "list[] x" (text after it) do not.
    static constexpr CharSet kWord(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    const char* end = kWord.Skip(text.Text());
    return end != text.Text() && end[0] == '[' && end[1] == ']' && end[2] == '\0';
}

// Set expressions: expression := term { '|' term }; term := primary
// { ('&' | '-') primary }; primary := list | name[] | '(' expression ')'.
class SetExpression {
public:
    SetExpression(VexoGenerationContext& context, const char* text) : context_(context), p_(text) {}

    // The whole text must be consumed. "[a] x" fails at x even though "[a]" parsed.
    bool Parse(StrSet& out) {
        if (!Expression(out)) return false;
        p_ = White().Skip(p_);
        return *p_ == '\0';
    }

private:
    void SkipWhite() { p_ = White().Skip(p_); }

    // '|' binds loosest: "[a,b,c] - [b] | [d]" gives {a, c} and then {a, c, d}.
    bool Expression(StrSet& out) {
        if (!Term(out)) return false;
        for (SkipWhite(); *p_ == '|'; SkipWhite()) {
            ++p_;
            StrSet right;
            if (!Term(right)) return false;
            out.AddAll(right);
        }
        return true;
    }

    // '&' and '-' apply left to right: "[a,b] & [b,c] - [b]" gives {b} and then the empty set.
    bool Term(StrSet& out) {
        if (!Primary(out)) return false;
        for (SkipWhite(); *p_ == '&' || *p_ == '-'; SkipWhite()) {
            const char op = *p_++;
            StrSet right;
            if (!Primary(right)) return false;
            if (op == '&')
                out.Intersect(right);
            else
                out.RemoveAll(right);
        }
        return true;
    }

    bool Primary(StrSet& out) {
        SkipWhite();
        if (*p_ == '[') return List(out);
        if (*p_ == '(') {
            ++p_;
            if (!Expression(out)) return false;
            SkipWhite();
            if (*p_ != ')') return false;
            ++p_;
            return true;
        }
        if (NameChars().Contains(*p_)) return ArrayReference(out);
        // Nothing is consumed here, so an empty text parses as the empty set. A stray character is
        // left for Parse to reject.
        return true;  // the empty set
    }

    bool ArrayReference(StrSet& out) {
        const char* start = p_;
        const char* end = NameChars().Skip(p_);
        // The name must be followed at once by "[]". An array that does not exist fails the whole
        // expression, which ArrayForm reports as an unset variable.
        if (end[0] != '[' || end[1] != ']') return false;
        auto* array = MapGet<StrSet>(context_.strArrays, AString(start, end - 1));
        if (array == nullptr) return false;
        out.AddAll(*array);
        p_ = end + 2;
        return true;
    }

    // Items are separated by commas or white space. A quoted item runs to the first quote not
    // preceded by a backslash and is kept as written, backslashes included. An unquoted item must
    // start with a letter or digit.
    bool List(StrSet& out) {
        static constexpr CharSet kItemSeparators(", \t\n\r\v\f\b");
        static constexpr CharSet kAlnum(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        ++p_;
        for (;;) {
            p_ = kItemSeparators.Skip(p_);
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ == '"') {
                const char* start = ++p_;
                while (*p_ && !(*p_ == '"' && p_[-1] != '\\')) ++p_;
                if (*p_ == '\0') return false;
                // Copied by length, so "" adds an empty text.
                out.Add(AString(std::string(start, static_cast<size_t>(p_ - start)).c_str()));
                ++p_;
                continue;
            }
            if (!kAlnum.Contains(*p_)) return false;
            const char* start = p_;
            p_ = NameChars().Skip(p_);
            // Reaching the end of the text before ']' fails, so "[a" is an error.
            if (*p_ == '\0') return false;
            out.Add(AString(start, p_ - 1));
        }
    }

    VexoGenerationContext& context_;
    const char* p_;
};

void ArrayForm(VexoGenerationContext& context, const AString& args, const char* nameStart,
               const char* nameEnd) {
    const AString name(nameStart, nameEnd - 1);
    const char* close = nameEnd;
    while (*close && *close != ']') ++close;
    if (*close == '\0') {
        ReportError(FormatMessage("$$SETVAR syntax error (array?): %s", args));
        return;
    }
    const char* p = White().Skip(close + 1);
    // "$$SETVAR list[]" with nothing after the brackets deletes the array.
    if (*p == '\0') {
        MapDelete<StrSet>(context.strArrays, name);
        return;
    }
    if (*p != '+' && *p != '-' && *p != '=') {
        AString text("Expecting operator '+=', '-=' or '=' or EOL after $$SETVAR ");
        text += name;
        text += "[] ... :%s";
        ReportWarning(FormatMessage(text.Text(), args));
        return;
    }
    const char op = *p;
    // Skips the operator and the character after it. For "list[] += x", p moves past "+=" and the
    // value is "x".
    p += (op != '=' && p[1] != '\0') ? 2 : 1;
    AString value = RestTrimmed(p);
    if (value.IsEmpty()) {
        ReportError(FormatMessage("Value missing after $$SETVAR:%s", args));
        return;
    }
    DropOuterQuotes(value);
    UnescapeQuotes(value);
    // The checks and their messages come first; without an array map nothing is changed.
    if (context.strArrays == nullptr) return;

    // The array is made before the expression is parsed. A failed '=' on a new name leaves an
    // empty array under it.
    StrSet* array = MapGetOrCreate<StrSet>(context.strArrays, name);
    if (op == '=') {
        StrSet result;
        // The result is built apart and copied in. A failing expression therefore leaves the array
        // unchanged, and "a[] = a[] | [x]" can read the array it sets.
        if (SetExpression(context, value.Text()).Parse(result)) {
            array->Clear();
            array->AddAll(result);
            return;
        }
        AString text("$$SETVAR of ");
        text += name;
        text += " - expression found with syntax\nerror or unset variable in right hand side:%s";
        ReportError(FormatMessage(text.Text(), args));
        return;
    }
    if (IsArrayReference(value)) {
        value.DropLast();
        value.DropLast();
        const StrSet* other = MapGet<StrSet>(context.strArrays, value);
        // A '+=' or '-=' naming an array that does not exist changes nothing and reports nothing.
        if (other == nullptr) return;
        const StrSet copy(*other);  // the other array may be this one
        if (op == '+')
            array->AddAll(copy);
        else
            array->RemoveAll(copy);
        return;
    }
    if (op == '+')
        array->Add(value);
    else
        array->Remove(value);
}

void AssocForm(VexoGenerationContext& context, const AString& args, const char* nameStart,
               const char* nameEnd) {
    const AString name(nameStart, nameEnd - 1);
    const char* open = White().Skip(nameEnd);  // the '{'
    const char* p = White().Skip(open + 1);
    if (*p == '\0') {
        AString text("Malformed $$SETVAR ");
        text += name;
        text += "{... :%s";
        ReportWarning(FormatMessage(text.Text(), args));
        return;
    }
    // "m{}" with nothing after it deletes the whole associative array.
    if (*p == '}' && *White().Skip(p + 1) == '\0') {
        MapDelete<StrAssocArray>(context.assocArrays, name);
        return;
    }
    const char* close = p;
    while (*close && *close != '}') ++close;
    if (*close == '\0') {
        ReportError(AString("Malformed $$setvar: ") + args);
        return;
    }
    // The key is the text between the braces, with leading white space skipped and trailing white
    // space kept. "m{} v" sets the empty key.
    const AString key = close > p ? AString(p, close - 1) : AString();
    AString value = RestTrimmed(close + 1);
    DropOuterQuotes(value);
    UnescapeQuotes(value);
    value.Unquote();
    if (context.assocArrays == nullptr) return;
    StrAssocArray* array = MapGetOrCreate<StrAssocArray>(context.assocArrays, name);
    // An empty value removes the key: "$$SETVAR m{k}" deletes k from m.
    if (value.IsEmpty())
        array->Remove(key);
    else
        array->At(key) = value;
}

void PlainForm(VexoGenerationContext& context, const AString& args, SetvarScope scope) {
    ASymTable* table = context.symTable;
    // When the table reports Top() of 1, an unscoped $$SETVAR is treated as Global.
    if (scope == SetvarScope::Any && table && table->Top() == 1) scope = SetvarScope::Global;
    const char* start = White().Skip(args.Text());
    const char* end = AssignSeparatorSet().Find(start);
    // A missing name or nothing after the separator is an error that names the template line.
    if (end == start || *White().Skip(end) == '\0') {
        ReportError(FormatMessage("$$SETVAR directive requires a variable and a value, line %s: %s",
                                  AString::FromInt(context.currentLine), args));
        return;
    }
    if (table == nullptr) return;
    const AString name(start, end - 1);
    // The value starts at the separator itself, so a separator that is not white space stays at
    // the front of the value for the arithmetic.
    AString value = RestTrimmed(end);
    // A leading quote is dropped, and the trailing one only if present.
    if (value.StartsWith("\"")) {
        value.DropFirst();
        if (value.EndsWith("\"")) value.DropLast();
    }
    UnescapeQuotes(value);

    ANamedSym* sym = nullptr;
    switch (scope) {
    case SetvarScope::Global: sym = table->FindGlobal(name); break;
    case SetvarScope::Local: sym = table->FindLocal(name); break;
    case SetvarScope::Any: sym = table->Find(IStr(name)); break;
    }
    if (sym != nullptr) {
        sym->SetValue(ApplySetvarArithmetic(sym->GetValue(), value));
        return;
    }
    // A new symbol starts from "0": "$$SETVAR n += 3" on an unset n gives 0+3, which is 3. It is
    // defined with 1 for Global and 0 otherwise.
    table->DefineSymbol(name, ApplySetvarArithmetic(AString("0"), value),
                        scope == SetvarScope::Global ? 1 : 0);
}

}  // namespace

AString ApplySetvarArithmetic(const AString& oldValue, const AString& value) {
    AString e(value);
    e.RemoveChars(White());
    // White space is removed first. A value shorter than two characters, such as "5", is returned
    // as given.
    if (e.Length() < 2) return value;
    AString expression;
    const char first = e.Text()[0];
    if (first == '=') {
        // "= 2*3" evaluates "2*3" to 6.
        expression = e.SubstringFrom(1);
    } else if (first == '+' || first == '-') {
        const int k = e.Text()[1] == '=' ? 2 : 1;
        // With an old value of 5, "+= 2" evaluates "5+2" to 7; with an old value of "abc" it
        // evaluates "0+2". The '=' after the sign is optional.
        expression = IsPlainNumber(oldValue) ? oldValue : AString("0");
        expression.AppendChar(first);
        expression.AppendText(e.PtrAt(k));
    } else {
        return value;
    }
    AString result;
    if (Evaluate(expression, result)) return result;
    // On failure the words true and false become 1 and 0 for a second try. If that also fails, the
    // original value is returned, white space and all.
    expression.ReplaceAll("true", "1");
    expression.ReplaceAll("false", "0");
    if (Evaluate(expression, result)) return result;
    return value;
}

void SetDirective(VexoGenerationContext& context, const AString& args) {
    const char* rest = nullptr;
    const AString name = NextWord(args.Text(), &rest);
    // A directive without a name does nothing.
    if (name.IsEmpty()) return;
    AString value = RestTrimmed(rest);
    UnquoteValue(value);
    context.SetValue(name, value);
}

void SetVarDirective(VexoGenerationContext& context, const AString& args, SetvarScope scope) {
    const char* p = White().Skip(args.Text());
    // The name is the first run of name characters. '[' directly after it selects the array form,
    // as in "list[] += a"; '{' after optional white space selects the associative form, as in "m
    // {k} v"; anything else, as in "n = 1", is a plain variable.
    const char* nameStart = NameChars().Find(p);
    const char* nameEnd = NameChars().Skip(nameStart);
    if (nameEnd > nameStart && *nameEnd == '[') {
        ArrayForm(context, args, nameStart, nameEnd);
        return;
    }
    if (nameEnd > nameStart && *White().Skip(nameEnd) == '{') {
        AssocForm(context, args, nameStart, nameEnd);
        return;
    }
    PlainForm(context, args, scope);
}

void ClearVarDirective(VexoGenerationContext& context, const AString& args) {
    const char* start = White().Skip(args.Text());
    const char* end = NameChars().Skip(start);
    if (end == start) return;
    const AString name(start, end - 1);
    if (*end == '[') {
        MapDelete<StrSet>(context.strArrays, name);
        return;
    }
    if (*White().Skip(end) == '{') {
        MapDelete<StrAssocArray>(context.assocArrays, name);
        return;
    }
    // A name not in theIStrPool returns before an IStr is built from it. Otherwise the symbol that
    // Find returns is removed.
    if (context.symTable == nullptr || theIStrPool().Get(name.Text()) == nullptr) return;
    if (ANamedSym* sym = context.symTable->Find(IStr(name))) context.symTable->Remove(sym);
}

void SetReturnValueDirective(VexoGenerationContext& context, const AString& args) {
    context.returnValue = TrimUnquote(args);
}
