#include "template/references.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/regex.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/published_names.h"
#include "platform/os_env.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/reference_checks.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_state.h"

namespace {

const IStr& ValueKey() {
    static const IStr* key = new IStr("value");
    return *key;
}

constexpr CharSet kAlphanumChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The object bound under the text before `dot` and the key after it.
DsmModelObj* ObjectBefore(VexoGenerationContext& context, const AString& name, StrRange dot) {
    const AString prefix = name.Before(dot);
    if (ExistingName(prefix.Text()) == nullptr) return nullptr;
    return context.boundObjects.Get(IStr(prefix));
}

bool EveryCharIn(const char* value, const CharSet& set) { return *set.Skip(value) == '\0'; }

bool AnyCharIn(const char* value, const CharSet& set) { return *set.Find(value) != '\0'; }

struct ClassTest {
    const char* name;
    bool (*holds)(const char* value);
};

constexpr ClassTest kClassTests[] = {
    {"is_empty", [](const char* v) { return *v == '\0'; }},
    {"is_undefined_or_empty", [](const char* v) { return *v == '\0'; }},
    {"only_whitespace", [](const char* v) { return EveryCharIn(v, WhiteSpaceSet()); }},
    {"only_alphas", [](const char* v) { return EveryCharIn(v, NameStartSet()); }},
    {"only_numbers", [](const char* v) { return EveryCharIn(v, NumberSet()); }},
    {"only_digits", [](const char* v) { return EveryCharIn(v, DigitSet()); }},
    {"only_alphanums", [](const char* v) { return EveryCharIn(v, kAlphanumChars); }},
    {"only_lowercase", [](const char* v) { return EveryCharIn(v, LowerCaseSet()); }},
    {"only_uppercase", [](const char* v) { return EveryCharIn(v, UpperCaseSet()); }},
    {"has_punctuation", [](const char* v) { return AnyCharIn(v, PunctuationSet()); }},
    {"has_newline", [](const char* v) { return std::strchr(v, '\n') != nullptr; }},
};

bool ClassTestHolds(const AString& test, const char* value) {
    for (const ClassTest& row : kClassTests)
        if (test.EqualsText(row.name)) return row.holds(value);
    return false;  // "is_undefined" and unknown names
}

bool IsUndefinedTest(const AString& test) {
    return test.EqualsText("is_undefined") || test.EqualsText("is_undefined_or_empty");
}

// One pair of enclosing double quotes removed; a lone quote reads as "".
void StripTestQuotes(AString& test) {
    const int n = test.Length();
    if (n == 0 || test.Text()[0] != '"' || test.Text()[n - 1] != '"') return;
    if (n == 1) {
        test.AssignText("");
        return;
    }
    test = AString(test, StrRange{1, n - 2});
}

void TrimBlanks(AString& text) {
    static constexpr CharSet kBlank(" ");
    text.TrimLeft(kBlank);
    text.TrimRight(kBlank);
}

bool Contains(const AString& text, const char* needle) { return text.Find(needle).len != 0; }

// The '|' that begins a reference's default: the first one without a backslash before it,
// so that a pattern test can match a '|' as "\|".
StrRange DefaultBar(const AString& text) {
    const char* t = text.Text();
    for (int i = 0; t[i] != '\0'; ++i)
        if (t[i] == '|' && (i == 0 || t[i - 1] != '\\')) return StrRange{i, 1};
    return StrRange{};
}

}  // namespace

AString ReferenceFullName(const AString& written) {
    // The steps of ParseReference, keeping only the name.
    AString t(written);
    if (t.StartsWith("!")) t.DropFirst();
    if (t.StartsWith("@")) t.DropFirst();
    if (const StrRange bar = DefaultBar(t); bar.len) t = t.Before(bar);
    if (const StrRange eq = t.FindChar('='); eq.len) t = t.Before(eq);
    if (Contains(t, "#is_") || Contains(t, "#only_") || Contains(t, "#has_"))
        t = t.Before(t.FindChar('#'));
    return t;
}

namespace {

// The test always matches the whole value; anchors written at its ends, as the
// other pattern forms take them, add nothing (an escaped '^' stays).
AString WholeValuePattern(const AString& test) {
    AString pattern(test);
    if (pattern.StartsWith("^")) pattern.DropFirst();
    const int n = pattern.Length();
    if (n > 0 && pattern.Text()[n - 1] == '^') {
        int backslashes = 0;
        while (backslashes < n - 1 && pattern.Text()[n - 2 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) pattern.DropLast();
    }
    return AString("^") + pattern + "^";
}

void ParseReference(TemStringPartVariable& ref, VexoGenerationContext& context) {
    ref.parsed = 1;
    AString t(ref.text);
    if (t.StartsWith("!")) {
        ref.negate = 1;
        t.DropFirst();
    }
    if (t.StartsWith("@")) {
        ref.exists = 1;
        t.DropFirst();
    }
    if (t.StartsWith("$$")) ref.moduleCall = 1;

    const StrRange bar = DefaultBar(t);
    if (bar.len) {
        ref.hasDefault = 1;
        ref.defaultText = t.After(bar);
        t = t.Before(bar);
    }
    const StrRange eq = t.FindChar('=');
    if (eq.len) {
        ref.hasTest = 1;
        ref.testText = t.After(eq);
        TrimBlanks(ref.testText);
        StripTestQuotes(ref.testText);
        t = t.Before(eq);
        if (ref.testText.StartsWith("~")) {
            ref.patternTest = 1;
            ref.testText.DropFirst();
            ref.pattern = new ARegex(WholeValuePattern(ref.testText));
        }
    }
    if (Contains(t, "#is_") || Contains(t, "#only_") || Contains(t, "#has_")) {
        const StrRange hash = t.FindChar('#');
        ref.hasClassTest = 1;
        ref.testText = t.After(hash);
        t = t.Before(hash);
        // A class test replaces an equality or pattern test.
        ref.hasTest = 0;
        ref.patternTest = 0;
        delete ref.pattern;
        ref.pattern = nullptr;
    }
    const StrRange brace = t.FindChar('{');
    const StrRange bracket = t.FindChar('[');
    ref.hasBraces = brace.len != 0;
    ref.hasBrackets = bracket.len != 0;

    // A name nothing was ever interned under can find nothing: a transient reference
    // leaves it out of the pool.
    auto name = [&ref](const AString& text) {
        return ref.transient && ExistingName(text.Text()) == nullptr ? IStr() : IStr(text);
    };
    if (!ref.hasBraces && !ref.hasBrackets) {
        ref.fullName = name(t);
        ref.fullText = t;
        const StrRange dot = t.FindChar('.');
        if (dot.len) {
            ref.objectText = t.Before(dot);
            ref.propertyText = t.After(dot);
        } else if (IsKnown(ref.fullName) && context.boundObjects.Get(ref.fullName) != nullptr) {
            ref.objectText = t;
            ref.propertyText = ValueKey().Str();
        }
    }
    if (ref.hasBrackets) {
        ref.objectText = t.Before(bracket);
        ref.propertyText = t.After(bracket);
        ref.propertyText.DropLast();
    }
    ref.objectName = name(ref.objectText);
    ref.propertyKey = name(ref.propertyText);
    if (ref.fullText.IsEmpty()) {
        ref.fullName = name(t);
        ref.fullText = t;
    }
    ref.namesSection = !ref.hasBraces && !ref.hasBrackets && !ref.propertyText.IsEmpty() &&
                       ref.objectText.EqualsText("literal");
    ref.plainSymbol = !ref.negate && !ref.exists && !ref.moduleCall && !ref.hasDefault &&
                      !ref.hasTest && !ref.hasClassTest && !ref.hasBraces && !ref.hasBrackets &&
                      !ref.objectText.IsEmpty() && IsKnown(ref.fullName);
}

// name{key}: the value of key in the associative array name; null when the
// array, the key or the closing brace is missing.
const char* AssocLookup(VexoGenerationContext& context, const AString& fullName) {
    if (context.assocArrays == nullptr) return nullptr;
    const StrRange open = fullName.FindChar('{');
    const AString rest = fullName.After(open);
    const StrRange close = rest.FindChar('}');
    if (!close.len) return nullptr;
    const AString name = fullName.Before(open);
    auto* array = static_cast<StrAssocArray*>(context.assocArrays->Get(name.Text()));
    if (array == nullptr) return nullptr;
    const AString key = rest.Before(close);
    if (!array->Contains(key)) return nullptr;
    return array->At(key).Text();
}

bool HasArrayNamed(VexoGenerationContext& context, const char* name) {
    return (context.strArrays != nullptr && context.strArrays->Get(name) != nullptr) ||
           (context.assocArrays != nullptr && context.assocArrays->Get(name) != nullptr);
}

bool ExistsAnywhere(VexoGenerationContext& context, const TemStringPartVariable& ref, bool found) {
    if (found) return true;
    const char* name = ref.fullText.Text();
    if (os::GetEnvFolded(name) != nullptr) return true;
    if (HasArrayNamed(context, name)) return true;
    return name[0] == '$' && FindModule(context, ModuleNameOfCall(name)) != nullptr;
}

// The module call of a reference: its return value, when it set one.
bool CallReferenceModule(VexoGenerationContext& context, const TemStringPartVariable& ref,
                         AString& value) {
    static const AString kUnset("\x01");
    AString saved(std::move(context.returnValue));
    context.returnValue = kUnset;
    CallModule(context, ref.fullText, 1);
    const bool set = context.returnValue.NotEquals(kUnset);
    if (set) value = std::move(context.returnValue);
    context.returnValue = std::move(saved);
    return set;
}

// The tab stop's blanks: up to the column, counted from where the result's
// last line will stand in the output.
void AppendTabstop(AString& result, const GenerationRun& run, int32_t column) {
    const char* text = result.Text();
    const char* lineStart = std::strrchr(text, '\n');
    const int64_t count = lineStart ? result.Length() - (lineStart - text) - 1 : result.Length();
    const int64_t landing = static_cast<int64_t>(run.outputFile.NextColumn()) + count;
    const int32_t limit = run.limits.tabstops;
    if (limit > 0 && column > limit) column = limit;
    for (int64_t pad = column - landing; pad > 0; --pad) result.AppendChar(' ');
}

// The name of a computed reference, part by part; when it names a section ("literal." and
// the uid, then the template's own default or test), `uid` is set to all that stands
// between the two, values whole: what a default holds is no part of the uid.
void ComputedName(TemComputedString& inner, VexoGenerationContext& context, AString& name,
                  std::string& uid) {
    constexpr std::string_view kPrefix = "literal.";
    name.AssignText("");
    size_t uidEnd = std::string_view::npos;
    for (TemStringPart* part : inner.sequence) {
        const size_t before = static_cast<size_t>(name.Length());
        AppendPartValue(*part, name, context, 0);
        if (!part->IsConstant() || uidEnd != std::string_view::npos) continue;
        // The template's own default or test; a '|' after a '\' begins no default.
        const std::string_view sofar = name.View();
        size_t own = sofar.find_first_of("|=#{[", before);
        while (own != std::string_view::npos && sofar[own] == '|' && own > 0 &&
               sofar[own - 1] == '\\')
            own = sofar.find_first_of("|=#{[", own + 1);
        uidEnd = own;
    }
    const std::string_view whole = name.View();
    if (!whole.starts_with(kPrefix)) return;
    const std::string_view rest = whole.substr(0, std::min(uidEnd, whole.size()));
    uid.assign(rest.substr(kPrefix.size()));
}

}  // namespace

std::string_view ModuleNameOfCall(const char* text) {
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return {};
    const char* start = text + 2;
    const char* end = ArgSeparatorSet().Find(start);
    return std::string_view(start, static_cast<size_t>(end - start));
}

const char* VexoGenerationContext::FindValue(const AString& name) {
    const StrRange dot = name.FindChar('.');
    if (dot.len) {
        DsmModelObj* object = ObjectBefore(*this, name, dot);
        return object ? object->GetProperty(IStr(name.After(dot))) : nullptr;
    }
    if (ExistingName(name.Text()) == nullptr) return nullptr;
    DsmStringValue* value = NamedValue(*this, IStr(name));
    return value ? value->value.Text() : nullptr;
}

void VexoGenerationContext::SetValue(const AString& name, const AString& value) {
    const StrRange dot = name.FindChar('.');
    if (dot.len) {
        DsmModelObj* object = ObjectBefore(*this, name, dot);
        if (object) object->SetProperty(IStr(name.After(dot)), value.Text());
        // A property set here may be a new characteristic: a name of the run.
        if (object && run->modelNamesGathered) {
            const std::string key(name.After(dot).View());
            run->modelNames.emplace(key.substr(key.rfind('.') + 1));
            run->characteristicNames.emplace(key.substr(key.rfind('.') + 1));
        }
        return;
    }
    const IStr key(name);
    if (DsmStringValue* existing = NamedValue(*this, key)) {
        existing->value = value;
        return;
    }
    namedValues.Set(key, new DsmStringValue(value.Text()));
}

// Most references name a published variable of an element in scope: the steps of Value
// come to this symbol when nothing is bound under the element's name. Null: take those steps,
// as every reference does on the slow paths.
const ANamedSym* TemStringPartVariable::PlainSymbol(VexoGenerationContext& context) const {
    if (!plainSymbol || context.symTable == nullptr || context.run->slowPaths) return nullptr;
    if (IsKnown(objectName) && context.boundObjects.Get(objectName) != nullptr) return nullptr;
    return context.symTable->Find(fullName);
}

void TemStringPartVariable::AppendValue(AString& result, VexoGenerationContext& context,
                                        int conditionMode) {
    if (const ANamedSym* sym = PlainSymbol(context)) {
        if (namesSection) NoteSectionLookup(context, *this);
        result.Append(sym->GetValue());
        return;
    }
    AString built;
    const AString* known = nullptr;
    const char* piece = Value(context, conditionMode, built, known);
    if (known != nullptr)
        result.Append(*known);  // its length is known
    else
        result.AppendText(piece);
}

const char* TemStringPartVariable::Value(VexoGenerationContext& context, int conditionMode,
                                         AString& built, const AString*& known) {
    if (!parsed) ParseReference(*this, context);
    if (namesSection) NoteSectionLookup(context, *this);
    if (const ANamedSym* sym = PlainSymbol(context)) {
        known = &sym->GetValue();
        return known->Text();
    }

    // Lookup. `value` points into the element, symbol or value that holds it,
    // or into `held` when the text had to be kept. `held` is `built`: a value kept there is
    // never built on.
    const char* value = nullptr;
    const AString* valueString = nullptr;  // the string `value` is the text of, when known
    AString& held = built;
    if (!objectText.IsEmpty()) {
        if (hasBrackets) {
            auto* set = context.strArrays
                            ? static_cast<StrSet*>(context.strArrays->Get(objectText.Text()))
                            : nullptr;
            if (set != nullptr && set->Find(propertyText) >= 0) value = TrueString().Text();
        } else if (DsmModelObj* object =
                       IsKnown(objectName) ? context.boundObjects.Get(objectName) : nullptr) {
            // Some keys are read by their text: the key is interned once an object is bound.
            if (!IsKnown(propertyKey)) propertyKey = IStr(propertyText);
            value = object->GetProperty(propertyKey);
        }
    } else if (fullText.FindChar('.').len) {
        value = context.FindValue(fullText);
    } else if (DsmStringValue* named =
                   IsKnown(fullName) ? NamedValue(context, fullName) : nullptr) {
        value = named->value.Text();
    }
    if (moduleCall && !exists) {
        // The module may change or free what the lookup found.
        if (value) held.AssignText(value);
        if (CallReferenceModule(context, *this, held) || value) value = held.Text();
    }
    if (value == nullptr) {
        if (hasBraces) {
            value = AssocLookup(context, fullText);
        } else if (context.symTable != nullptr && IsKnown(fullName)) {
            if (ANamedSym* sym = context.symTable->Find(fullName)) {
                valueString = &sym->GetValue();
                value = valueString->Text();
            }
        }
    }

    // Result.
    const char* piece;
    if (exists) {
        piece = ExistsAnywhere(context, *this, value != nullptr) ? TrueString().Text()
                                                                 : FalseString().Text();
    } else if (value != nullptr) {
        if (hasTest && patternTest) {
            // A pattern that does not compile as written matches nothing.
            const bool match =
                UsablePattern(context, *pattern, testText, hasDefault ? &defaultText : nullptr) &&
                pattern->Match(AString(value)).len;
            piece = match ? TrueString().Text() : FalseString().Text();
        } else if (hasTest) {
            piece = testText.EqualsText(value) ? TrueString().Text() : FalseString().Text();
        } else if (hasClassTest) {
            piece = ClassTestHolds(testText, value) ? TrueString().Text() : FalseString().Text();
        } else {
            piece = value;
        }
    } else if (hasClassTest && IsUndefinedTest(testText)) {
        piece = TrueString().Text();
    } else if (hasDefault) {
        piece = defaultText.Text();
    } else if (conditionMode == 1) {
        JudgeMissingProperty(context, *this, true);
        if (!negate) {
            context.run->unsetInCondition = true;
            context.run->unsetText = text;
        }
        piece = FalseString().Text();
    } else if (fullText.EqualsText("NEWLINE")) {
        piece = "\r\n";
    } else if (fullText.EqualsText("INDENT")) {
        for (int32_t i = context.run->indentLevel; i > 0; --i) built.AppendChar(' ');
        piece = built.Text();
    } else if (const char* env = os::GetEnvFolded(fullText.Text())) {
        piece = env;
    } else {
        JudgeMissingProperty(context, *this, false);
        built.AppendChar('<');
        built.Append(text);
        built.AppendChar('>');
        piece = built.Text();
    }
    if (negate) piece = TrueString().EqualsText(piece) ? FalseString().Text() : TrueString().Text();
    known = valueString != nullptr && piece == valueString->Text() ? valueString : nullptr;
    return piece;
}

void TemStringPartTabstop::AppendValue(AString& result, VexoGenerationContext& context, int) {
    AppendTabstop(result, *context.run, column);
}

void TemStringPartComputedVariable::AppendValue(AString& result, VexoGenerationContext& context,
                                                int conditionMode) {
    AString name;
    std::string uid;
    ComputedName(inner, context, name, uid);
    if (!uid.empty()) WarnUnreadableUid(context, uid);
    if (IsTabstopName(name.Text())) {
        AppendTabstop(result, *context.run, TabstopColumn(name.Text()));
        return;
    }
    TemStringPartVariable reference(name);
    reference.transient = 1;
    reference.AppendValue(result, context, conditionMode);
}
