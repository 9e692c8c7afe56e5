// The lookups by name (".get_obj" and kin), the reference lookups
// (".refd_obj", ".refd_attr"), the reference closure and ".for_each".

#include <charconv>
#include <cstdint>
#include <limits>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/ptrlist.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "template/conditions.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/iterators.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_state.h"

namespace {

// The run shared by the single-element statements: the element in its slot,
// its variables and an empty scope pushed, the body when the filter holds.
template <class Slot>
void RunSingle(TemIterStmt& stmt, VexoGenerationContext& context, Slot*& slot, Slot* element,
               ANamedSymList* variables) {
    // The slot and currentElement return to their earlier values when the run ends, so nested
    // single-element statements give back their outer element.
    SavedValue<Slot*> savedSlot(slot);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    slot = element;
    context.currentElement = element;
    // inner is declared before scopes, so the scopes are popped, innermost first, before inner is
    // destroyed.
    ANamedSymList inner;
    ScopeStack scopes(context.symTable);
    scopes.Push(variables);
    // The empty list is pushed last, so anything the body defines in the innermost scope goes into
    // this list rather than into the element's variables.
    scopes.Push(&inner);
    if (IsFilterTrue(stmt, context)) stmt.ExecuteBody(context);
}

AString Evaluated(TemComputedString& text, VexoGenerationContext& context) {
    AString result;
    text.Evaluate(result, context, 0);
    return result;
}

constexpr const char* kNothingFound = "nothing is found";
constexpr const char* kLoopDoesNotRun = "the loop does not run";

// A text the statement uses as a name rather than writing it: a reference in it that finds
// nothing is warned about with what that means for the statement.
AString EvaluatedAs(TemComputedString& text, VexoGenerationContext& context, const char* outcome) {
    // The outcome is put back on return, so a nested evaluation keeps its own wording for
    // references that find nothing.
    SavedValue<const char*> saved(context.unresolvedOutcome);
    context.unresolvedOutcome = outcome;
    return Evaluated(text, context);
}

// ".get_obj" and kin: the element of that qualified name, bound under the
// statement's name and published through a fresh list.
template <class T, class Find>
void RunNamedLookup(TemIterStmt& stmt, VexoGenerationContext& context, TemComputedString& nameText,
                    T*& slot, Find&& find) {
    // The line is set before the name is evaluated, so warnings from that evaluation point at this
    // statement.
    context.currentLine = stmt.line;
    const AString name = EvaluatedAs(nameText, context, kNothingFound);
    // The name is evaluated even without a model, so a bad reference in it is still warned about.
    if (context.model == nullptr) return;
    T* element = find(*context.model, name.Text());
    // A deleted element counts as not found: the body does not run.
    if (element == nullptr || element->deleted) return;
    ScopedBinding binding(context, IStr(stmt.varName));
    binding.Bind(element);
    // The list lives until RunSingle returns, which pushes it as the element's variable scope.
    ANamedSymList variables;
    element->AddVariables(stmt.varName.Text(), variables);
    RunSingle(stmt, context, slot, element, &variables);
}

// Pairs a collection key with the function that returns the live list of one element class.
struct LiveListRow {
    DsmKey key;
    APtrList& (*list)();
};

template <class T>
APtrList& LiveOf() {
    return T::All();
}

// objects and classes both give the class list. A key missing from the table gives no collection
// under "all".
constexpr LiveListRow kLiveLists[] = {
    {DsmKey::objects, LiveOf<DsmClass>},
    {DsmKey::classes, LiveOf<DsmClass>},
    {DsmKey::instances, LiveOf<DsmClassInstance>},
    {DsmKey::namespaces, LiveOf<DsmNamespace>},
    {DsmKey::attributes, LiveOf<DsmClassAttr>},
    {DsmKey::functions, LiveOf<DsmFunction>},
    {DsmKey::params, LiveOf<DsmFunctionParam>},
    {DsmKey::rtypes, LiveOf<DsmFunctionReturnType>},
    {DsmKey::events, LiveOf<DsmEvent>},
    {DsmKey::states, LiveOf<DsmState>},
    {DsmKey::state_txs, LiveOf<DsmStateTx>},
    {DsmKey::state_actions, LiveOf<DsmStateAction>},
    {DsmKey::processes, LiveOf<DsmProcess>},
    {DsmKey::flows, LiveOf<DsmProcessFlow>},
    {DsmKey::pragmas, LiveOf<DsmPragma>},
    {DsmKey::literals, LiveOf<DsmLiteralText>},
    {DsmKey::foreign_defs, LiveOf<DsmForeignDef>},
};

// A source name as written, or expanded as template text when it holds
// anything but name characters (a reference in angle brackets).
bool ResolveSourceName(const IStr& written, VexoGenerationContext& context, IStr& name) {
    // A plain name such as "classes" is used as it is. Any other text is expanded first, and false
    // means the expansion was never interned, so the loop does not run.
    const AString& text = written.Str();
    if (text.ConsistsOf(NameCharSet())) {
        name = written;
        return true;
    }
    TemComputedString built;
    built.Build(text.Text());
    return FindInterned(EvaluatedAs(built, context, kLoopDoesNotRun), name);
}

// A decimal integer as the C library reads one: leading blanks, a sign, the
// digits up to the first other character; 0 without digits; saturated.
int32_t ReadInteger(const AString& text) {
    // For example, "  -12ab" reads as -12, and "-" alone reads as 0. Clamping at 2^32 keeps the
    // 64-bit value from overflowing on long digit runs, and the result still saturates:
    // "99999999999" gives the largest int32 and its negative gives the smallest.
    const char* p = WhiteSpaceSet().Skip(text.Text());
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; DigitSet().Contains(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t{1} << 32) value = int64_t{1} << 32;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

// Returns true when the statement must not run: the prefix is neither "all" nor a bound name. Only
// a plain-name prefix gets a warning here.
bool WarnUnboundSource(VexoGenerationContext& context, const IStr& prefix, const IStr& key,
                       const char* what, const char* outcome) {
    if (prefix == Key(DsmKey::all) || context.boundObjects.Get(prefix) != nullptr) return false;
    // A reference there that found nothing has been warned about as such.
    if (!prefix.Str().ConsistsOf(NameCharSet())) return true;
    // The five entries fill the five %s in order: prefix, key, what, prefix again, outcome.
    const AString* args[] = {&prefix.Str(), &key.Str(), nullptr, &prefix.Str(), nullptr};
    const AString whatText(what), outcomeText(outcome);
    args[2] = &whatText;
    args[4] = &outcomeText;
    ReportTemplateLine(context,
                       FormatMessage("'%s.%s' names no %s: nothing binds '%s' here (only model, "
                                     "all and the names that .get_obj, .get_attr, .get_ftn, .for "
                                     "and .for_each bind can stand before the dot); %s.",
                                     args, 5),
                       false);
    return true;
}

APtrList* FindForEachCollection(VexoGenerationContext& context, const IStr& prefix,
                                const IStr& key) {
    if (prefix == Key(DsmKey::all)) {
        const DsmKey which = KeyOf(key);
        for (const LiveListRow& row : kLiveLists)
            if (row.key == which) return &row.list();
        return nullptr;
    }
    // An unbound prefix gives null. Callers check WarnUnboundSource first, so that case has
    // already been warned about.
    DsmModelObj* bound = context.boundObjects.Get(prefix);
    return bound ? bound->GetCollection(key) : nullptr;
}

// Example: with five elements and "last(2)", word is "last", n is 2 and from is 3, so indices 3
// and 4 are appended. "first" without parentheses appends index 0 only. Any other word appends
// nothing. The selector is expanded only when it is not empty and the source holds two or more
// elements.
void SelectFirstOrLast(const APtrList& source, TPtrList<DsmModelObj>& result,
                       const AString& selector, VexoGenerationContext& context) {
    TIterator<DsmModelObj> it(source);
    if (source.Count() < 2 || selector.IsEmpty()) {
        for (DsmModelObj* e = it.First(); e; e = it.Next()) result.Append(e);
        return;
    }
    TemComputedString built;
    built.Build(selector.Text());
    const AString text = Evaluated(built, context);

    const int count = source.Count();
    int n = 1;
    AString word(text);
    const StrRange paren = text.FindChar('(');
    if (paren.len) {
        word = text.Before(paren);
        int64_t digits = 0;
        bool any = false;
        for (const char* p = text.Text(); *p; ++p) {
            if (!DigitSet().Contains(*p)) continue;
            any = true;
            digits = digits * 10 + (*p - '0');
            if (digits > count) digits = count;  // only its reduction to the count matters
        }
        // Parentheses with no digit at all select one element.
        n = any ? static_cast<int>(digits) : 1;
        if (n > count) n = count;
    }
    int from;
    if (word.EqualsText("first"))
        from = 0;
    else if (word.EqualsText("last"))
        from = count - n;
    else
        return;
    int index = 0;
    // The walk stops once index reaches from + n, so elements after the pick are never visited.
    for (DsmModelObj* e = it.First(); e && index < from + n; e = it.Next(), ++index)
        if (index >= from) result.Append(e);
}

void TemGetObjStmt::Execute(VexoGenerationContext& context) {
    RunNamedLookup<DsmClass>(*this, context, name, context.currentObject,
                             [](DsmObjectModel& m, const char* n) { return m.FindClass(n); });
}

void TemGetAttrStmt::Execute(VexoGenerationContext& context) {
    RunNamedLookup<DsmClassAttr>(
        *this, context, name, context.currentAttribute,
        [](DsmObjectModel& m, const char* n) { return m.FindAttribute(n); });
}

void TemGetFtnStmt::Execute(VexoGenerationContext& context) {
    RunNamedLookup<DsmFunction>(*this, context, name, context.currentFunction,
                                [](DsmObjectModel& m, const char* n) { return m.FindFunction(n); });
}

void TemGetNamespaceStmt::Execute(VexoGenerationContext& context) {
    RunNamedLookup<DsmNamespace>(
        *this, context, name, context.currentNamespace,
        [](DsmObjectModel& m, const char* n) { return m.FindNamespace(n); });
}

// Runs only inside an attribute. It follows that attribute's referenced class, and the class's
// variables are taken before the run and released after it.
void TemRefdObjStmt::Execute(VexoGenerationContext& context) {
    if (context.currentAttribute == nullptr) return;
    DsmClass* target = context.currentAttribute->refdClass;
    if (target == nullptr || target->deleted) return;
    RunSingle(*this, context, context.currentObject, target, target->GetVariables(varName.Text()));
    target->ReleaseVariables();
}

// Mirrors TemRefdObjStmt, following the referenced attribute and putting it in the attribute slot.
void TemRefdAttrStmt::Execute(VexoGenerationContext& context) {
    if (context.currentAttribute == nullptr) return;
    DsmClassAttr* target = context.currentAttribute->refdAttr;
    if (target == nullptr || target->deleted) return;
    RunSingle(*this, context, context.currentAttribute, target,
              target->GetVariables(varName.Text()));
    target->ReleaseVariables();
}

// An empty start name starts at the current object. A named start must be bound to a class; a
// bound element that is not a class leaves start null, and then nothing runs.
void TemRefClosureIteratorStmt::Execute(VexoGenerationContext& context) {
    context.currentLine = line;
    const AString startName = EvaluatedAs(refName, context, kLoopDoesNotRun);
    DsmClass* start = context.currentObject;
    if (!startName.IsEmpty()) {
        IStr bound;
        DsmModelObj* object =
            FindInterned(startName, bound) ? context.boundObjects.Get(bound) : nullptr;
        start = object && object->IsClass() ? static_cast<DsmClass*>(object) : nullptr;
        // Only a plain, unbound name is warned about here; a name built from a reference was
        // warned about when it was evaluated.
        if (object == nullptr && startName.ConsistsOf(NameCharSet()))
            ReportTemplateLine(
                context,
                FormatMessage("'%s' names no object: nothing binds '%s' here (only the names "
                              "that .get_obj, .for and .for_each bind can start the closure); "
                              "the loop does not run.",
                              startName, startName),
                false);
    }
    if (start == nullptr || start->deleted) return;
    const AString reference = EvaluatedAs(name, context, kLoopDoesNotRun);

    TPtrList<DsmClass> closure;
    start->CollectRefClosure(closure, reference.Text());
    // One binding serves the whole closure, and each element is bound in turn. The name gets its
    // outer element back when the loop ends.
    ScopedBinding binding(context, IStr(varName));
    ANamedSymList variables;
    TIterator<DsmClass> it(closure);
    for (DsmClass* o = it.First(); o; o = it.Next()) {
        binding.Bind(o);
        // The list is cleared and refilled for each element, so no variables carry over from the
        // previous one.
        variables.Clear();
        o->AddVariables(varName.Text(), variables);
        RunSingle(*this, context, context.currentObject, o, &variables);
    }
}

// mode 0 counts from rangeStart to rangeEnd with the counter's text bound under loopVar. Any other
// mode walks a collection. pending starts at 0 in each run, so the first element kept gets no
// separator.
void TemForEachStmt::Execute(VexoGenerationContext& context) {
    int32_t pending = 0;
    separatorPending = 0;
    const LoopSymbolNames names{isOnlyName, isFirstName, isNthName, lposName};

    context.currentLine = line;
    if (mode == 0) {
        // A bound that is no number counts as 0.
        const int32_t start = ReadInteger(EvaluatedAs(rangeStart, context, "it is read as 0"));
        const int32_t end = ReadInteger(EvaluatedAs(rangeEnd, context, "it is read as 0"));
        ANamedSymList loopScope;
        ScopeStack scopes(context.symTable);
        scopes.Push(&loopScope);
        DsmStringValue counter;
        ScopedBinding binding(context, loopVar);
        // The range loop defines no loop symbols; only the collection walk calls
        // DefineLoopSymbols.
        binding.Bind(&counter);
        // A 64-bit counter, so that an end at the largest int still ends the loop.
        for (int64_t i = start; i <= end && SpendStep(*context.run); ++i) {
            counter.value = AString::FromInt(static_cast<int32_t>(i));
            RunIteration(*this, context, pending);
        }
        return;
    }

    IStr prefix;
    IStr key;
    if (!ResolveSourceName(sourcePrefix, context, prefix) ||
        !ResolveSourceName(sourceKey, context, key))
        return;
    if (WarnUnboundSource(context, prefix, key, "collection", kLoopDoesNotRun)) return;
    APtrList* source = FindForEachCollection(context, prefix, key);
    if (source == nullptr) return;
    // The walk runs over its own list: the body may change the collection.
    TPtrList<DsmModelObj> selection;
    SelectFirstOrLast(*source, selection, selector, context);

    ANamedSymList loopScope;
    ScopeStack scopes(context.symTable);
    scopes.Push(&loopScope);
    ScopedBinding binding(context, loopVar);
    int32_t position = 0;
    TIterator<DsmModelObj> it(selection);
    for (DsmModelObj* e = it.First(); e; e = it.Next()) {
        // first and last come from the selection's iterator, while position counts only the
        // elements that are run.
        if (e->deleted) continue;
        binding.Bind(e);
        DefineLoopSymbols(context.symTable, names, it.IsFirst(), it.IsLast(), position++);
        RunIteration(*this, context, pending);
    }
}
