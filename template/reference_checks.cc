#include "template/reference_checks.h"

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
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/published_names.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_reach.h"
#include "template/template_state.h"

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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
