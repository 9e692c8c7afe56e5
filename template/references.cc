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
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_reach.h"
#include "template/template_state.h"

namespace {

const IStr& ValueKey() {
    static const IStr* key = new IStr("value");
    return *key;
}

constexpr CharSet kAlphanumChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The interned handle of a text, or null when no name of that text was ever
// interned: then nothing can be bound or defined under it, and the lookup
// needs no new pool entry.
const AString* ExistingName(const char* text) {
    return static_cast<const AString*>(theIStrPool().Get(text));
}

DsmStringValue* NamedValue(VexoGenerationContext& context, const IStr& name) {
    return static_cast<DsmStringValue*>(context.namedValues.Get(name));
}

// The object bound under the text before `dot` and the key after it.
DsmModelObj* ObjectBefore(VexoGenerationContext& context, const AString& name, StrRange dot) {
    const AString prefix = name.Before(dot);
    if (ExistingName(prefix.Text()) == nullptr) return nullptr;
    return context.boundObjects.Get(IStr(prefix));
}

// False for the default IStr a transient reference keeps for a name never interned.
const IStr kAbsentName;

bool IsKnown(const IStr& name) { return !(name == kAbsentName); }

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

// Property words elements publish that no key of the property table spells,
// and the leads of the words made from a kind, a use role or an event.
constexpr std::string_view kPublishedWords[] = {"is_only", "is_1st",  "is_nth",       "l_pos",
                                                "rtype",   "is_self", "is_own_parent"};
constexpr std::string_view kPublishedLeads[] = {"kind", "in_", "consumes_"};

template <class T>
void GatherNames(std::unordered_set<std::string>& names,
                 std::unordered_set<std::string>& characteristics) {
    TIterator<T> it(T::All());
    for (T* e = it.First(); e; e = it.Next()) {
        ANamedSymIterator cit = e->NamedStrings();
        for (ANamedSym* c = cit.First(); c; c = cit.Next()) {
            names.emplace(c->GetName().Text());
            characteristics.emplace(c->GetName().Text());
        }
        if constexpr (std::is_base_of_v<DsmObjWithType, T>) names.emplace(e->type.Text());
        if constexpr (std::is_same_v<T, DsmLiteralText>) names.emplace(e->name.Text());
        if constexpr (std::is_same_v<T, DsmPragma>) {
            names.emplace(e->name.Text());
            TIterator<DsmStringValue> vit = e->Values();
            for (DsmStringValue* v = vit.First(); v; v = vit.Next()) names.emplace(v->value.Text());
        }
    }
}

// Every characteristic, pragma, pragma value, literal and type name of the
// models in memory: once per run.
const std::unordered_set<std::string>& ModelNames(VexoGenerationContext& context) {
    GenerationRun& run = *context.run;
    if (run.modelNamesGathered) return run.modelNames;
    run.modelNamesGathered = true;
    std::unordered_set<std::string>& names = run.modelNames;
    std::unordered_set<std::string>& characteristics = run.characteristicNames;
    GatherNames<DsmNamespace>(names, characteristics);
    GatherNames<DsmClass>(names, characteristics);
    GatherNames<DsmClassAttr>(names, characteristics);
    GatherNames<DsmFunction>(names, characteristics);
    GatherNames<DsmFunctionParam>(names, characteristics);
    GatherNames<DsmFunctionReturnType>(names, characteristics);
    GatherNames<DsmClassInstance>(names, characteristics);
    GatherNames<DsmState>(names, characteristics);
    GatherNames<DsmStateTx>(names, characteristics);
    GatherNames<DsmStateAction>(names, characteristics);
    GatherNames<DsmProcess>(names, characteristics);
    GatherNames<DsmProcessFlow>(names, characteristics);
    GatherNames<DsmPragma>(names, characteristics);
    GatherNames<DsmLiteralText>(names, characteristics);
    GatherNames<DsmForeignDef>(names, characteristics);
    if (context.model != nullptr) {
        ANamedSymIterator cit = context.model->NamedStrings();
        for (ANamedSym* c = cit.First(); c; c = cit.Next()) {
            names.emplace(c->GetName().Text());
            characteristics.emplace(c->GetName().Text());
        }
    }
    return names;
}

// The element a reference's first part names: one bound under it, or the
// element an enclosing iterator publishes under that prefix.
DsmModelObj* ElementNamed(VexoGenerationContext& context, const TemStringPartVariable& ref) {
    if (IsKnown(ref.objectName))
        if (DsmModelObj* bound = context.boundObjects.Get(ref.objectName)) return bound;
    DsmModelObj* const slots[] = {
        context.currentAttribute,  context.currentObject,    context.currentState,
        context.currentTransition, context.currentLiteral,   context.currentProcess,
        context.currentFlow,       context.currentFunction,  context.currentParameter,
        context.currentInstance,   context.currentNamespace, context.currentSubstitution,
        context.currentElement};
    for (DsmModelObj* e : slots)
        if (e != nullptr && e->variablesPrefix.Str().View() == ref.objectText.View()) return e;
    return nullptr;
}

// Prefixes under which elements publish variables that no loop is named after, with the
// loop that publishes them and whether one of its elements is being visited.
struct PublishedFamily {
    std::string_view prefix;
    const char* loop;
    bool (*visiting)(const VexoGenerationContext& context);
};
constexpr PublishedFamily kPublishedFamilies[] = {
    {"state_action", ".each_state",
     [](const VexoGenerationContext& c) { return c.currentState != nullptr; }},
    {"subs", ".each_foreign_type",
     [](const VexoGenerationContext& c) { return c.currentSubstitution != nullptr; }},
    {"rtype", ".each_function",
     [](const VexoGenerationContext& c) { return c.currentFunction != nullptr; }},
};

const PublishedFamily* FamilyOf(std::string_view prefix) {
    for (const PublishedFamily& family : kPublishedFamilies)
        if (prefix == family.prefix) return &family;
    return nullptr;
}

bool IsPublishedFamily(std::string_view prefix) { return FamilyOf(prefix) != nullptr; }

// A name that elements publish (a loop's name or a family, a dot, the rest): it is in the
// symbol table only when the template reaches it or every variable is built, so it cannot
// tell what a reference means without making the warnings differ between the two.
bool IsPublishedShape(const TemplateReach* reach, std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view first = name.substr(0, dot);
    return IsPublishedFamily(first) || (reach != nullptr && reach->IsElementLoopName(first));
}

bool IsKnownWord(VexoGenerationContext& context, std::string_view word) {
    for (std::string_view w : kPublishedWords)
        if (word == w) return true;
    for (std::string_view lead : kPublishedLeads)
        if (word.starts_with(lead)) return true;
    const AString text(std::string(word).c_str());
    if (ExistingName(text.Text()) != nullptr) {
        const IStr name(text);
        if (KeyOf(name) != DsmKey::None) return true;
        if (context.symTable != nullptr && !IsPublishedShape(context.run->reach, word) &&
            context.symTable->Find(name) != nullptr)
            return true;
        if (NamedValue(context, name) != nullptr) return true;
    }
    return ModelNames(context).count(std::string(word)) != 0;
}

// "Template line N.  '<REF>' WHAT; it is ..." with what the run does with the reference:
// a negated one reads, and is written, as true.
void WarnMissing(VexoGenerationContext& context, const TemStringPartVariable& ref,
                 const AString& what, bool inCondition) {
    const char* used = context.unresolvedOutcome;
    const char* outcome = ref.negate        ? (inCondition || used != nullptr ? "it is read as true"
                                                                              : "it is written as true")
                          : inCondition     ? "it is read as false"
                          : used != nullptr ? used
                                            : "it is written as it stands";
    AString text = FormatMessage("Template line %s.  '<%s>' %s",
                                 AString::FromInt(context.currentLine), ref.text, what);
    text.AppendText("; ");
    text.AppendText(outcome);
    text.AppendChar('.');
    text += FormatMessage("\n   in template file '%s'", AString(evar::TemplatePath()));
    // The same reference twice on a line is named once.
    if (context.run->warnedOnce.insert(std::string(text.View())).second) ReportWarning(text);
}

// Some symbol in scope is named "prefix." and more: the prefix names a family of the run's
// symbols ("dsm.", "date.", a dotted /setvar name).
bool IsSymbolPrefix(const VexoGenerationContext& context, std::string_view prefix) {
    if (context.symTable == nullptr) return false;
    for (int32_t i = context.symTable->Top(); i >= 0; --i) {
        ANamedSymIterator it(context.symTable->Scope(i));
        for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
            const std::string_view name = sym->GetName().Str().View();
            if (name.size() > prefix.size() && name[prefix.size()] == '.' &&
                name.starts_with(prefix))
                return true;
        }
    }
    return false;
}

// A dotted reference whose first part is no element in scope. An element loop's name that
// no running loop binds is named as such; any other first part is judged a misspelling
// when nothing of the run, the template or the model could make it.
void JudgeUnboundPrefix(VexoGenerationContext& context, const TemStringPartVariable& ref,
                        bool inCondition) {
    TemplateReach* reach = context.run->reach;
    if (reach == nullptr || ref.propertyText.IsEmpty()) return;
    const std::string_view prefix = ref.objectText.View();
    if (reach->IsElementLoopName(prefix) || IsPublishedFamily(prefix)) {
        for (const AString* loop : context.run->elementLoops)
            if (loop->View() == prefix) return;  // bound further out, hidden by an inner loop
        const PublishedFamily* family = FamilyOf(prefix);
        // One element of the kind lacks what another has: no mistake.
        if (family != nullptr && family->visiting(context)) return;
        if (family != nullptr)
            WarnMissing(context, ref,
                        FormatMessage("is published only inside %s", AString(family->loop)),
                        inCondition);
        // The model, its objects and the files being written publish their sections there.
        else if (prefix == "literal")
            WarnMissing(
                context, ref,
                FormatMessage("names no variable: no section '%s' exists yet", ref.propertyText),
                inCondition);
        else
            WarnMissing(context, ref,
                        FormatMessage("names no variable: nothing binds '%s' here", ref.objectText),
                        inCondition);
        return;
    }
    // The template may set or bind a name it writes in a directive or an iterator line; what
    // the run has made by now is looked up below, whatever the filter chose to build.
    if (reach->MentionsName(prefix)) return;
    if (ExistingName(ref.objectText.Text()) != nullptr &&
        NamedValue(context, IStr(ref.objectText)) != nullptr)
        return;
    if (IsSymbolPrefix(context, prefix) || ModelNames(context).count(std::string(prefix)) != 0)
        return;
    // Only a word a variable could end in makes it a misspelt name rather than text that
    // looks like one ("<stdio.h>").
    std::string_view word = ref.propertyText.View();
    word.remove_prefix(word.rfind('.') + 1);
    if (!IsKnownWord(context, word)) return;
    WarnMissing(context, ref, AString("names no variable"), inCondition);
}

// A word that the element's kind reads, or that elements of it may have: a characteristic
// of the models or the run, or a type word of a kind that has a type.
bool IsOwnWord(VexoGenerationContext& context, ElementKind kind, std::string_view word) {
    if (WordsHold(VocabularyOf(kind).words, word) || WordsHold(kElementWordsOfAll, word))
        return true;
    ModelNames(context);
    const std::string key(word);
    if (context.run->characteristicNames.count(key) != 0) return true;
    using enum ElementKind;
    const bool typed = kind == kAttribute || kind == kParameter || kind == kInstance;
    return typed && context.run->modelNames.count(key) != 0;
}

// "'W' is a variable of K1 or K2, not of K; K has 'S'" for a word that is no word of the
// element's kind but another kind's, a collection's or an element's; else empty.
AString OtherKindsWord(ElementKind kind, std::string_view word) {
    const ElementVocabulary& own = VocabularyOf(kind);
    std::string text = "'" + std::string(word) + "' is ";
    if (WordsHold(kCollectionWords, word)) {
        text += "a collection, which .for_each walks, not a variable of ";
    } else if (WordsHold(kElementKeyWords, word)) {
        text += "an element, which .for binds, not a variable of ";
    } else {
        std::vector<const char*> others;
        for (const ElementVocabulary& v : kElementVocabularies)
            if (&v != &own && WordsHold(v.words, word)) others.push_back(v.kind);
        if (others.empty()) return AString();
        text += "a variable of ";
        // A name most kinds have is not worth their list.
        if (others.size() > 3) others.assign(1, "other kinds of element");
        for (size_t i = 0; i < others.size(); ++i) {
            if (i > 0) text += i + 1 == others.size() ? " or " : ", ";
            text += others[i];
        }
        text += ", not of ";
    }
    text += own.kind;
    // A word of its own that holds the one written: "body_text" for "body".
    std::string_view near;
    bool begins = false;
    ForEachWord(own.words, [&](std::string_view w) {
        if (begins || w.size() <= word.size() || w.ends_with('*') || w.starts_with("rtype."))
            return;
        begins = w.starts_with(word) && w[word.size()] == '_';
        const bool ends = w.ends_with(word) && w[w.size() - word.size() - 1] == '_';
        if (begins || (ends && near.empty())) near = w;
    });
    if (!near.empty()) text += "; " + std::string(own.kind) + " has '" + std::string(near) + "'";
    return AString(text.c_str());
}

// A misspelt property of an element in scope is written as it stands (or read
// as false), which passes unseen in generated code. Judged once per reference
// of the template, so a loop over many elements pays for it once.
void JudgeMissingProperty(VexoGenerationContext& context, TemStringPartVariable& ref,
                          bool inCondition) {
    if (ref.unknownJudged) return;
    ref.unknownJudged = 1;
    if (ref.transient || ref.hasBrackets || ref.hasBraces || ref.moduleCall || ref.exists ||
        ref.hasDefault || ref.objectText.IsEmpty() || ref.propertyText.IsEmpty())
        return;
    DsmModelObj* element = ElementNamed(context, ref);
    if (element == nullptr) {
        JudgeUnboundPrefix(context, ref, inCondition);
        return;
    }
    // All that follows the prefix is the name, dots and all: a characteristic "a.b".
    const std::string_view word = ref.propertyText.View();
    ElementKind kind;
    if (ElementKindOf(*element, kind)) {
        if (IsOwnWord(context, kind, word)) return;
        const AString why = OtherKindsWord(kind, word);
        if (!why.IsEmpty()) {
            WarnMissing(context, ref,
                        FormatMessage("names no variable of '%s': %s", ref.objectText, why),
                        inCondition);
            return;
        }
    }
    if (IsKnownWord(context, word)) return;
    WarnMissing(context, ref, FormatMessage("names no variable of '%s'", ref.objectText),
                inCondition);
}

// What ends a uid before its end when a template looks its section up by name: the
// section's marker ends the uid at a blank, the reference ends its name at the rest.
struct UidStopper {
    std::string_view text;  // "" stands for any white-space character
    const char* holds;      // how the message names it
    const char* ends;       // why the section cannot be found again
};

constexpr UidStopper kUidStoppers[] = {
    {"", "white space", "a uid ends at the first blank"},
    {"|", "'|'", "a reference's name ends at '|', where its default begins"},
    {"=", "'='", "a reference's name ends at '=', where its test begins"},
    {"#is_", "'#is_'", "a reference's name ends at '#is_', where its test begins"},
    {"#only_", "'#only_'", "a reference's name ends at '#only_', where its test begins"},
    {"#has_", "'#has_'", "a reference's name ends at '#has_', where its test begins"},
    {"{", "'{'", "a reference with '{' names an associative array"},
};

// The first stopper the uid holds, or null.
const UidStopper* FirstUidStopper(std::string_view uid) {
    const UidStopper* first = nullptr;
    size_t at = std::string_view::npos;
    const CharSet& ws = WhiteSpaceSet();
    for (const UidStopper& row : kUidStoppers) {
        size_t pos = std::string_view::npos;
        if (row.text.empty()) {
            for (size_t i = 0; i < uid.size() && pos == std::string_view::npos; ++i)
                if (ws.Contains(uid[i])) pos = i;
        } else {
            pos = uid.find(row.text);
        }
        if (pos < at) {
            at = pos;
            first = &row;
        }
    }
    return first;
}

void WarnUnreadableUid(VexoGenerationContext& context, std::string_view uid) {
    const UidStopper* stopper = FirstUidStopper(uid);
    if (stopper == nullptr) return;
    const std::string written(uid);
    AString text = FormatMessage("Template line %s.  ", AString::FromInt(context.currentLine));
    text += FormatMessage(
        "'<literal.%s>' names a section by a uid that holds %s; %s, so the section cannot be "
        "read back.",
        AString(written.c_str()), AString(stopper->holds), AString(stopper->ends));
    text += FormatMessage("\n   in template file '%s'", AString(evar::TemplatePath()));
    if (context.run->warnedOnce.insert(std::string(text.View())).second) ReportWarning(text);
}

// A lookup of a preserved section by its uid. A uid that holds a blank can never find its
// section again, which the run would rewrite with the default. A lookup that takes the text
// tells the file being written that its section was read back. A computed name was judged
// whole before it was cut into a reference.
void NoteSectionLookup(VexoGenerationContext& context, const TemStringPartVariable& ref) {
    const std::string_view uid = ref.propertyText.View();
    if (!ref.transient) WarnUnreadableUid(context, uid);
    if (!ref.exists && !ref.hasTest && !ref.hasClassTest && !ref.negate)
        context.run->outputFile.NoteSectionRead(uid);
}

// The name of a computed reference, part by part; when it names a section ("literal." and
// the uid, then the template's own default or test), `uid` is set to all that stands
// between the two, values whole.
void ComputedName(TemComputedString& inner, VexoGenerationContext& context, AString& name,
                  std::string& uid) {
    constexpr std::string_view kPrefix = "literal.";
    name.AssignText("");
    size_t uidEnd = std::string_view::npos;
    bool valueSeen = false;
    for (TemStringPart* part : inner.sequence) {
        const int before = name.Length();
        AppendPartValue(*part, name, context, 0);
        if (!part->IsConstant()) {
            valueSeen = true;
            continue;
        }
        if (!valueSeen || uidEnd != std::string_view::npos) continue;
        // The template's own default or test, written after the uid.
        const size_t own = name.View().find_first_of("|=#{[", static_cast<size_t>(before));
        if (own != std::string_view::npos) uidEnd = own;
    }
    const std::string_view whole = name.View();
    if (!valueSeen || !whole.starts_with(kPrefix)) return;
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
        if (!negate) context.run->unsetInCondition = this;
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
