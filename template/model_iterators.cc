// The iterators over model elements (".each_object" and its kin), and the
// loop machinery that every iterator shares.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "foundation/astring.h"
#include "foundation/compact_string.h"
#include "foundation/istr.h"
#include "foundation/ptrlist.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/publish_filter.h"
#include "model/published_names.h"
#include "model/published_vars.h"
#include "template/conditions.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/iterators.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"

namespace {

// DefineSymbol in the innermost scope, by interned name: the loop sets the same
// four symbols on every element.
void DefineLoopSymbol(ANamedSymList& scope, const IStr& name, const char* value) {
    // An existing symbol is changed in place, so its position in the scope stays the same. Only a
    // new name is appended.
    if (ANamedSym* sym = scope.Find(name)) {
        // Mostly the value of the element before: nothing to copy.
        if (!sym->GetValue().EqualsText(value)) sym->SetValueText(value);
        return;
    }
    scope.Append(ANamedSym::MakeInline(name, value));
}

}  // namespace

void DefineLoopSymbols(ASymTable* table, const LoopSymbolNames& names, bool first, bool last,
                       int32_t position) {
    // Without a symbol table, no loop symbols are defined.
    if (table == nullptr) return;
    ANamedSymList& scope = *table->InnermostScope();
    // Example: a single element gives is_only, is_1st and is_nth all true. The middle element of
    // three gives all three false, with l_pos 1.
    DefineLoopSymbol(scope, names.isOnly, BoolText(first && last));
    DefineLoopSymbol(scope, names.isFirst, BoolText(first));
    DefineLoopSymbol(scope, names.isNth, BoolText(last));
    // Sixteen bytes hold any int32 with its sign. One byte is held back for the terminator, so
    // to_chars writes at most 15.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits - 1, position).ptr;
    *end = '\0';
    DefineLoopSymbol(scope, names.lpos, digits);
}

// The interned keys are cached on the statement and interned again only when a name's text changed
// or is empty. The order is is_only, is_1st, is_nth, l_pos, as LoopSymbolNames takes them.
LoopSymbolNames NamesOf(TemIterStmt& stmt) {
    const AString* names[4] = {&stmt.isOnlyName, &stmt.isFirstName, &stmt.isNthName,
                               &stmt.lposName};
    for (int i = 0; i < 4; ++i) {
        IStr& key = stmt.loopKeys[i];
        if (names[i]->IsEmpty() || !key.Str().Equals(*names[i])) key = IStr(*names[i]);
    }
    return {stmt.loopKeys[0], stmt.loopKeys[1], stmt.loopKeys[2], stmt.loopKeys[3]};
}

// A null table or list pushes nothing and is not counted, so PopAll pops exactly the scopes this
// stack pushed.
void ScopeStack::Push(ANamedSymList* list) {
    if (table_ == nullptr || list == nullptr) return;
    table_->PushScope(list);
    ++pushed_;
}

void ScopeStack::PopAll() {
    // Ends with pushed_ at 0, so a second call pops nothing.
    for (; pushed_ > 0; --pushed_) table_->PopScope();
}

// A filtered-out element runs nothing and leaves pending as it was, so the separator goes only
// between elements that pass. For A (passes), B (filtered), C (passes), it runs once, before C.
void RunIteration(TemIterStmt& stmt, VexoGenerationContext& context, int32_t& pending) {
    if (!IsFilterTrue(stmt, context)) return;
    if (pending == 1 && stmt.separator != nullptr) stmt.separator->Execute(context);
    pending = 1;
    stmt.separatorPending = 1;
    stmt.ExecuteBody(context);
}

// Remembers what the name was bound to outside the loop, or null when nothing was.
ScopedBinding::ScopedBinding(VexoGenerationContext& context, const IStr& name)
    : context_(context), name_(name), outer_(context.boundObjects.Get(name)) {}

ScopedBinding::~ScopedBinding() {
    // Writing null over a name never bound would only add a pair.
    if (outer_ != nullptr || context_.boundObjects.Get(name_) != nullptr)
        context_.boundObjects.Set(name_, outer_);
}

void ScopedBinding::Bind(DsmModelObj* element) { context_.boundObjects.Set(name_, element); }

// Interns only text the pool already holds, so looking up an unknown name adds nothing to the
// pool. On false, `name` is left untouched.
bool FindInterned(const AString& text, IStr& name) {
    if (theIStrPool().Get(text.Text()) == nullptr) return false;
    name = IStr(text);
    return true;
}

namespace {

const LoopSymbolNames& SubsNames() {
    // Built once and never freed, so the returned reference stays valid for the rest of the run.
    static const LoopSymbolNames* names =
        new LoopSymbolNames{AString("subs.is_only"), AString("subs.is_1st"), AString("subs.is_nth"),
                            AString("subs.l_pos")};
    return *names;
}

struct WalkOptions {
    // Elements carrying the deleted flag, as $$DELETE sets it, are not visited.
    bool skipDeleted = true;
    bool loopScope = true;   // push the walk's loop scope above the element's scopes
    bool subsNames = false;  // also define the loop symbols under the fixed "subs." names
    // The loop symbols go into the element's own list, which keeps them after the visit.
    bool loopSymbolsInList = false;
};

// Once its scopes are popped, nothing can read an element's list until it asks for it again;
// the enclosing visit, when there is one, releases it when it ends.
void ReleaseAfterVisit(VisitReleases* enclosing, DsmModelObj& element) {
    // An enclosing visit that accepts the deferral keeps the list until that visit ends. Without
    // one, or on refusal, the list is dropped at once.
    if (!element.HomeVariables() && !element.Prefixed()) return;  // holds no list
    if (enclosing == nullptr || !enclosing->Defer(element)) element.ReleaseVariables();
}

void ReleaseAfterVisit(VisitReleases* enclosing, DsmState& state) {
    ReleaseAfterVisit(enclosing, static_cast<DsmModelObj&>(state));
    // A state's action is pushed together with the state, so its list is released with it too.
    if (state.action) ReleaseAfterVisit(enclosing, *state.action);
}

// The default `define` for Walk, which adds nothing.
struct NoDefinitions {
    template <class T>
    void operator()(T&) const {}
};

// The loop symbols of a walk in a scope of its own: only those the template can read, set
// through the symbols found before while nothing else has edited the scope.
class LoopScopeSymbols {
public:
    // Works out once per walk which of the four names the template reads. If none, Define returns
    // at once on every element.
    LoopScopeSymbols(ANamedSymList& scope, const LoopSymbolNames& names)
        : scope_(scope), names_{names.isOnly, names.isFirst, names.isNth, names.lpos} {
        for (int i = 0; i < 4; ++i) {
            wanted_[i] = WantsPublished(names_[i]);
            anyWanted_ = anyWanted_ || wanted_[i];
        }
    }

    void Define(bool first, bool last, int32_t position) {
        if (!anyWanted_) return;
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, position).ptr;
        *end = '\0';
        const char* texts[4] = {BoolText(first && last), BoolText(first), BoolText(last), digits};
        // Any other edit may have removed or moved a cached symbol, so all four pointers are
        // dropped and found again.
        if (scope_.Edits() != edits_) std::fill(std::begin(syms_), std::end(syms_), nullptr);
        for (int i = 0; i < 4; ++i) {
            if (!wanted_[i]) continue;
            // The first element, or the first after an outside edit, defines and caches the
            // symbol. Later elements change only text that differs: is_1st goes from true to false
            // once, at the second element.
            if (syms_[i] == nullptr) {
                DefineLoopSymbol(scope_, names_[i], texts[i]);
                syms_[i] = scope_.Find(names_[i]);
            } else if (!syms_[i]->GetValue().EqualsText(texts[i])) {
                syms_[i]->SetValueText(texts[i]);
            }
        }
        // Taken after this call's own edits, so they are not seen as outside edits next time.
        edits_ = scope_.Edits();
    }

private:
    ANamedSymList& scope_;
    IStr names_[4];
    bool wanted_[4];
    bool anyWanted_ = false;
    ANamedSym* syms_[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t edits_ = 0;
};

// Names the loop's variable as bound while the loop runs, also when an output error
// unwinds it.
class ElementLoopMark {
public:
    // Stores the name's address, so the AString must outlive the loop. The destructor pops it,
    // which keeps the vector in nesting order.
    ElementLoopMark(GenerationRun& run, const AString& name) : loops_(run.elementLoops) {
        loops_.push_back(&name);
    }
    ~ElementLoopMark() { loops_.pop_back(); }
    ElementLoopMark(const ElementLoopMark&) = delete;
    ElementLoopMark& operator=(const ElementLoopMark&) = delete;

private:
    std::vector<const AString*>& loops_;
};

// The common loop. `enter` sets the slots and pushes the element's scopes;
// `define` adds symbols to the innermost scope before the loop symbols.
template <class T, class Enter, class Define = NoDefinitions>
void Walk(TemIterStmt& stmt, VexoGenerationContext& context, const APtrList& source,
          const LoopSymbolNames& names, const WalkOptions& options, Enter&& enter,
          Define&& define = Define()) {
    const ElementLoopMark mark(*context.run, stmt.varName);
    // Stays 0 until a body runs in this walk, so the first element that passes gets no separator.
    int32_t pending = 0;
    stmt.separatorPending = 0;
    // One loop scope serves the whole walk. It is pushed again for each element, and
    // LoopScopeSymbols keeps its symbols there between elements.
    ANamedSymList loopScope;
    LoopScopeSymbols loopSymbols(loopScope, names);
    // Deleted elements skipped below do not advance the position, but filtered-out ones do. With a
    // deleted first element, the next one has l_pos 0 but is_1st false, because first and last
    // come from the iterator.
    int32_t position = 0;
    // Read before the loop, so elements defer their release to the visit around the whole walk,
    // not to an iteration's own `inner`.
    VisitReleases* const enclosing = VisitReleases::Innermost();
    TIterator<T> it(source);
    for (T* element = it.First(); element; element = it.Next()) {
        if (options.skipDeleted && element->deleted) continue;
        const bool first = it.IsFirst();
        const bool last = it.IsLast();
        {
            // Each iteration has its own deferral point and scope stack. Both are destroyed at the
            // closing brace, before the element is released below.
            VisitReleases inner;
            ScopeStack scopes(context.symTable);
            enter(*element, scopes);
            // Pushed after the element's scopes, so the loop symbols are innermost and shadow
            // same-named variables of the element.
            if (options.loopScope) scopes.Push(&loopScope);
            define(*element);
            if (options.subsNames)
                DefineLoopSymbols(context.symTable, SubsNames(), first, last, position);
            // Without a loop scope or a table, the symbols go through DefineLoopSymbols into the
            // innermost scope, which is the one `enter` pushed last.
            if (options.loopScope && context.symTable != nullptr)
                loopSymbols.Define(first, last, position);
            else
                DefineLoopSymbols(context.symTable, names, first, last, position);
            RunIteration(stmt, context, pending);
        }
        // When the options ask for it, the loop symbols are kept in the element's list after the
        // visit; otherwise the element is released.
        if (options.loopSymbolsInList) {
            const LoopSymbolKeys keys{{names.isOnly, names.isFirst, names.isNth, names.lpos}};
            ReleaseKeepingLoopSymbols(*element, keys, first, last, position);
        } else {
            ReleaseAfterVisit(enclosing, *element);
        }
        ++position;
    }
}

void Define(VexoGenerationContext& context, const AString& name, const char* suffix,
            const AString& value) {
    // Defines name plus suffix, e.g. "a" and ".name" give "a.name". Nothing happens without a
    // symbol table.
    if (context.symTable) context.symTable->DefineSymbol(name + suffix, value, 0);
}

void Define(VexoGenerationContext& context, const AString& name, const char* suffix,
            const char* value) {
    Define(context, name, suffix, AString(value));
}

void Define(VexoGenerationContext& context, const AString& name, const char* suffix,
            const CompactString& value) {
    Define(context, name, suffix, value.Borrowed());
}

// The walks that publish an element's own list under the statement's name.
template <class T, class Slot>
void WalkPublished(TemIterStmt& stmt, VexoGenerationContext& context, const APtrList& source,
                   Slot*& slot, const WalkOptions& options = WalkOptions()) {
    // The slot and currentElement are restored when the walk returns, whatever the body set them
    // to.
    SavedValue<Slot*> savedSlot(slot);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    // Interned once: each element then tells its prefix by the text's address.
    const IStr prefix = RecentName(stmt.varName.Text());
    Walk<T>(stmt, context, source, NamesOf(stmt), options, [&](T& e, ScopeStack& scopes) {
        slot = &e;
        context.currentElement = &e;
        // A null variable list pushes nothing (see ScopeStack::Push).
        scopes.Push(e.GetVariables(prefix.Text()));
    });
}

// The relation walks over objects: a fresh scope with the name, the
// qualified name and the characteristics of each object.
void WalkRelatedObjects(TemIterStmt& stmt, VexoGenerationContext& context, const APtrList& source) {
    SavedValue<DsmClass*> savedSlot(context.currentObject);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    ANamedSymList fresh;
    const AString charPrefix = stmt.varName + ".";
    WalkOptions options;
    // There is no loop scope here, so the loop symbols land in `fresh`, the innermost scope, next
    // to the name symbols.
    options.loopScope = false;
    Walk<DsmClass>(stmt, context, source, NamesOf(stmt), options,
                   [&](DsmClass& o, ScopeStack& scopes) {
                       context.currentObject = &o;
                       context.currentElement = &o;
                       // One list is reused for every object. Clearing it before the push leaves
                       // no symbol of the previous object behind.
                       fresh.Clear();
                       scopes.Push(&fresh);
                       Define(context, stmt.varName, ".name", o.name.Str());
                       Define(context, stmt.varName, ".qname", o.QualifiedName());
                       if (context.symTable)
                           o.DefineCharacteristics(*context.symTable, charPrefix.Text());
                   });
}

DsmPragma* FindPragma(const APtrList& pragmas, const AString& name) {
    TIterator<DsmPragma> it(pragmas);
    for (DsmPragma* p = it.First(); p; p = it.Next())
        if (p->name.Str().Equals(name)) return p;
    return nullptr;
}

}  // namespace

void TemObjIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    // The objects of the current object, else of the current namespace, else of the whole model.
    const APtrList& source = context.currentObject      ? context.currentObject->objects
                             : context.currentNamespace ? context.currentNamespace->objects
                                                        : context.model->objects;
    // Nested objects publish under "obj." per level; so do their loop symbols.
    AString prefix;
    {
        // The first element's depth sets the prefix for the whole walk. For example, depth 2 with
        // varName "o" gives "obj.obj.o.is_only". An empty source adds no "obj." part.
        TIterator<DsmClass> peek(source);
        if (DsmClass* firstObject = peek.First())
            for (int i = 0; i < firstObject->depth; ++i) prefix.AppendText("obj.");
    }
    prefix.Append(varName);
    isOnlyName = prefix + ".is_only";
    isFirstName = prefix + ".is_1st";
    isNthName = prefix + ".is_nth";
    lposName = prefix + ".l_pos";
    // Kept apart from the fields: a module run from the body may execute this
    // statement again at another depth.
    const LoopSymbolNames names{isOnlyName, isFirstName, isNthName, lposName};

    SavedValue<DsmClass*> savedSlot(context.currentObject);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    const IStr objectPrefix = RecentName(varName.Text());
    Walk<DsmClass>(*this, context, source, names, WalkOptions(),
                   [&](DsmClass& o, ScopeStack& scopes) {
                       context.currentObject = &o;
                       context.currentElement = &o;
                       scopes.Push(o.GetVariables(objectPrefix.Text()));
                   });
}

// Walks every object of the model, whatever object or namespace is current. Each object publishes
// into a fresh list through AddVariables, not through its own list.
void TemModelObjIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    SavedValue<DsmClass*> savedSlot(context.currentObject);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    ANamedSymList fresh;
    Walk<DsmClass>(*this, context, context.model->objects, NamesOf(*this), WalkOptions(),
                   [&](DsmClass& o, ScopeStack& scopes) {
                       context.currentObject = &o;
                       context.currentElement = &o;
                       fresh.Clear();
                       o.AddVariables(varName.Text(), fresh);
                       scopes.Push(&fresh);
                   });
}

void TemNamespaceIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    const APtrList& source =
        context.currentNamespace ? context.currentNamespace->namespaces : context.model->namespaces;
    // The current namespace is the slot, so inside the body it is the element, and a nested
    // namespace loop goes one level deeper.
    WalkPublished<DsmNamespace>(*this, context, source, context.currentNamespace);
}

void TemParentIteratorStmt::Execute(VexoGenerationContext& context) {
    DsmClass* object = context.currentObject;
    if (object == nullptr) return;
    SavedValue<DsmClass*> savedSlot(context.currentObject);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    Walk<DsmClassParent>(*this, context, object->parents, NamesOf(*this), WalkOptions(),
                         [&](DsmClassParent& link, ScopeStack& scopes) {
                             // The slot becomes the parent class itself, while currentElement is
                             // the link, so a characteristics loop in the body reads the link's
                             // characteristics.
                             context.currentObject = link.parentClass;
                             context.currentElement = &link;
                             scopes.Push(link.GetVariables(varName.Text()));
                         });
}

void TemAncestorIteratorStmt::Execute(VexoGenerationContext& context) {
    DsmClass* object = context.currentObject;
    if (object == nullptr) return;
    // Called before the cache is read. Its result is unused, and the walk goes over
    // Links().ancestorsCache.
    object->Ancestors();
    WalkRelatedObjects(*this, context, object->Links().ancestorsCache);
}

void TemChildIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentObject == nullptr) return;
    WalkRelatedObjects(*this, context,
                       context.currentObject->Linked(&DsmClass::Relations::children));
}

void TemDescendentIteratorStmt::Execute(VexoGenerationContext& context) {
    DsmClass* object = context.currentObject;
    if (object == nullptr) return;
    object->Descendents();
    WalkRelatedObjects(*this, context, object->Links().descendentsCache);
}

void TemUsedObjIteratorStmt::Execute(VexoGenerationContext& context) {
    DsmClass* user = context.currentObject;
    if (user == nullptr) return;
    SavedValue<DsmClass*> savedSlot(context.currentObject);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    ANamedSymList fresh;
    const AString charPrefix = varName + ".";
    Walk<DsmClass>(*this, context, user->Linked(&DsmClass::Relations::usedObjects), NamesOf(*this),
                   WalkOptions(), [&](DsmClass& used, ScopeStack& scopes) {
                       context.currentObject = &used;
                       context.currentElement = &used;
                       fresh.Clear();
                       scopes.Push(&fresh);
                       Define(context, varName, ".name", used.name.Str());
                       Define(context, varName, ".qname", used.QualifiedName());
                       // Compares addresses: true when the object lists itself among the objects
                       // it uses.
                       Define(context, varName, ".is_self", BoolText(&used == user));
                       Define(context, varName, ".is_own_parent", BoolText(user->HasParent(&used)));
                       Define(context, varName, ".has_parents", BoolText(!used.parents.IsEmpty()));
                       if (context.symTable)
                           used.DefineCharacteristics(*context.symTable, charPrefix.Text());
                   });
}

void TemAttrIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentObject == nullptr) return;
    WalkPublished<DsmClassAttr>(*this, context, context.currentObject->attributes,
                                context.currentAttribute);
}

void TemUsingAttrIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentObject == nullptr) return;
    WalkPublished<DsmClassAttr>(
        *this, context, context.currentObject->Linked(&DsmClass::Relations::usedByAttributes),
        context.currentAttribute);
}

void TemFtnIteratorStmt::Execute(VexoGenerationContext& context) {
    const APtrList* source = context.currentObject ? &context.currentObject->functions
                             : context.model       ? &context.model->functions
                                                   : nullptr;
    if (source) WalkPublished<DsmFunction>(*this, context, *source, context.currentFunction);
}

void TemParamIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentFunction == nullptr) return;
    WalkPublished<DsmFunctionParam>(*this, context, context.currentFunction->params,
                                    context.currentParameter);
}

void TemStateIteratorStmt::Execute(VexoGenerationContext& context) {
    const APtrList* source = context.currentObject ? &context.currentObject->states
                             : context.model       ? &context.model->states
                                                   : nullptr;
    if (source == nullptr) return;
    SavedValue<DsmState*> savedSlot(context.currentState);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    Walk<DsmState>(*this, context, *source, NamesOf(*this), WalkOptions(),
                   [&](DsmState& s, ScopeStack& scopes) {
                       context.currentState = &s;
                       context.currentElement = &s;
                       scopes.Push(s.GetVariables(varName.Text()));
                       // The action's variables, under the same prefix, shadow the state's.
                       if (s.action) scopes.Push(s.action->GetVariables(varName.Text()));
                   });
}

void TemStateTXIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentState == nullptr) return;
    WalkOptions options;
    options.loopScope = false;
    // With no loop scope, the loop symbols go into the innermost scope, the transition's own list,
    // and they are kept there after the visit.
    options.loopSymbolsInList = true;
    WalkPublished<DsmStateTx>(*this, context, context.currentState->transitions,
                              context.currentTransition, options);
}

void TemEventIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    // The object and state that the consume flags test are the ones current when the loop starts.
    // The events always come from the whole model.
    DsmClass* object = context.currentObject;
    DsmState* state = context.currentState;
    SavedValue<DsmEvent*> savedSlot(context.currentEvent);
    SavedValue<DsmModelObj*> savedElement(context.currentElement);
    ANamedSymList fresh;
    const AString charPrefix = varName + ".";
    WalkOptions options;
    options.loopScope = false;
    Walk<DsmEvent>(
        *this, context, context.model->events, NamesOf(*this), options,
        [&](DsmEvent& event, ScopeStack& scopes) {
            context.currentEvent = &event;
            context.currentElement = &event;
            fresh.Clear();
            scopes.Push(&fresh);
            const char* name = event.name.Text();
            Define(context, varName, ".name", event.name.Str());
            if (object)
                Define(context, varName, ".obj_consumes", BoolText(object->ConsumesEvent(name)));
            if (state)
                Define(context, varName, ".state_consumes", BoolText(state->ConsumesEvent(name)));
            if (context.symTable) event.DefineCharacteristics(*context.symTable, charPrefix.Text());
        });
}

void TemProcessIteratorStmt::Execute(VexoGenerationContext& context) {
    const APtrList* source = context.currentObject
                                 ? &context.currentObject->Linked(&DsmClass::Relations::processes)
                             : context.model ? &context.model->processes
                                             : nullptr;
    if (source) WalkPublished<DsmProcess>(*this, context, *source, context.currentProcess);
}

void TemFlowIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentProcess == nullptr) return;
    WalkPublished<DsmProcessFlow>(*this, context, context.currentProcess->flows,
                                  context.currentFlow);
}

void TemInstIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    WalkPublished<DsmClassInstance>(*this, context, context.model->instances,
                                    context.currentInstance);
}

void TemAssignIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.currentInstance == nullptr) return;
    ANamedSymList fresh;
    WalkOptions options;
    // Assignments are walked even when they carry the deleted flag.
    options.skipDeleted = false;
    Walk<DsmNamedString>(*this, context, context.currentInstance->assignments, NamesOf(*this),
                         options, [&](DsmNamedString& a, ScopeStack& scopes) {
                             fresh.Clear();
                             scopes.Push(&fresh);
                             Define(context, varName, ".name", a.name.Str());
                             Define(context, varName, ".value", a.value);
                         });
}

void TemLitIteratorStmt::Execute(VexoGenerationContext& context) {
    const APtrList* source = context.currentObject
                                 ? &context.currentObject->Linked(&DsmClass::Relations::literals)
                             : context.model ? &context.model->literals
                                             : nullptr;
    if (source) WalkPublished<DsmLiteralText>(*this, context, *source, context.currentLiteral);
}

void TemSubsIteratorStmt::Execute(VexoGenerationContext& context) {
    if (context.model == nullptr) return;
    WalkOptions options;
    options.loopScope = false;
    // Also defines subs.is_only, subs.is_1st, subs.is_nth and subs.l_pos before the statement's
    // own names. Both sets go into the innermost scope, since there is no loop scope.
    options.subsNames = true;
    WalkPublished<DsmForeignDef>(*this, context, context.model->foreignDefs,
                                 context.currentSubstitution, options);
}

void TemCticIteratorStmt::Execute(VexoGenerationContext& context) {
    // The element of the nearest enclosing walk that sets currentElement. The assignment and
    // characteristic walks do not set it.
    DsmModelObj* element = context.currentElement;
    if (element == nullptr) return;
    APtrList* characteristics = element->GetCollection(Key(DsmKey::characteristics));
    if (characteristics == nullptr) return;
    // The body may set characteristics of the element, which rebuilds its list.
    TPtrList<DsmNamedString> snapshot;
    {
        TIterator<DsmNamedString> it(*characteristics);
        for (DsmNamedString* c = it.First(); c; c = it.Next()) snapshot.Append(c);
    }
    WalkOptions options;
    options.skipDeleted = false;
    Walk<DsmNamedString>(
        *this, context, snapshot, NamesOf(*this), options,
        [&](DsmNamedString& c, ScopeStack&) { context.currentCharacteristic = &c; },
        [&](DsmNamedString& c) {
            Define(context, varName, ".name", c.name.Str());
            Define(context, varName, ".value", c.value);
        });
}

void TemPragmaIteratorStmt::Execute(VexoGenerationContext& context) {
    // Set before the name is evaluated, so messages raised during evaluation point at this
    // statement's line.
    context.currentLine = line;
    AString name;
    {
        SavedValue<const char*> saved(context.unresolvedOutcome);
        context.unresolvedOutcome = "the loop does not run";
        TemComputedString built;
        built.Build(pragmaName.Text());
        built.Evaluate(name, context, 0);
    }
    DsmPragma* pragma = nullptr;
    if (context.currentObject)
        pragma = FindPragma(context.currentObject->Linked(&DsmClass::Relations::pragmas), name);
    if (pragma == nullptr && context.model) pragma = FindPragma(context.model->pragmas, name);
    if (pragma == nullptr) return;

    const AString only = name + ".is_only", first = name + ".is_1st", nth = name + ".is_nth",
                  lpos = name + ".l_pos";
    const LoopSymbolNames names{only, first, nth, lpos};
    // No element scopes and no slot: each value is visible only through the loop scope's symbols.
    Walk<DsmStringValue>(
        *this, context, pragma->values, names, WalkOptions(), [](DsmStringValue&, ScopeStack&) {},
        [&](DsmStringValue& v) { Define(context, name, ".value", v.value); });
}
