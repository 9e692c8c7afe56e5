#pragma once

// What the model, text and collection iterators share: loop symbols, the
// scopes they push, and the per-element run of filter, separator and body.

#include <cstdint>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "foundation/ptrlist.h"

class ANamedSymList;
class ASymTable;
class DsmModelObj;
class TemIterStmt;
class VexoGenerationContext;

/// The four loop-symbol names of one walk, interned once for the whole walk.
struct LoopSymbolNames {
    LoopSymbolNames(const IStr& only, const IStr& first, const IStr& nth, const IStr& pos)
        : isOnly(only), isFirst(first), isNth(nth), lpos(pos) {}
    IStr isOnly;
    IStr isFirst;
    IStr isNth;
    IStr lpos;
};

/// The loop-symbol names of a statement, interned once and kept with it.
LoopSymbolNames NamesOf(TemIterStmt& stmt);

/// Defines is_only, is_1st, is_nth and l_pos, in this order, in the table's
/// innermost scope. A null table defines nothing.
void DefineLoopSymbols(ASymTable* table, const LoopSymbolNames& names, bool first, bool last,
                       int32_t position);

/// Pushes scopes onto the run's symbol table and pops every one of them when
/// it goes out of scope (or at PopAll), innermost first.
class ScopeStack {
public:
    explicit ScopeStack(ASymTable* table) : table_(table) {}
    ~ScopeStack() { PopAll(); }
    ScopeStack(const ScopeStack&) = delete;
    ScopeStack& operator=(const ScopeStack&) = delete;

    /// A null list pushes nothing.
    void Push(ANamedSymList* list);
    void PopAll();

private:
    ASymTable* table_;
    int32_t pushed_ = 0;
};

/// Puts a value back when it goes out of scope: a context slot, a binding.
template <class T>
class SavedValue {
public:
    explicit SavedValue(T& ref) : ref_(ref), saved_(ref) {}
    ~SavedValue() { ref_ = saved_; }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    T& ref_;
    T saved_;
};

/// One element of a walk that produced it: when the filter holds, runs the
/// separator unless this is the first element kept, then the body.
/// `pending` is the walk's separator-pending flag.
void RunIteration(TemIterStmt& stmt, VexoGenerationContext& context, int32_t& pending);

/// Binds a name for the life of the object and then gives the name back the
/// element it was bound to before (null when none).
class ScopedBinding {
public:
    ScopedBinding(VexoGenerationContext& context, const IStr& name);
    ~ScopedBinding();
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;
    void Bind(DsmModelObj* element);

private:
    VexoGenerationContext& context_;
    IStr name_;
    DsmModelObj* outer_;
};

/// The interned name of a text when one exists; false when the text was never
/// interned (nothing can be bound or keyed under it).
bool FindInterned(const AString& text, IStr& name);

/// The collection a ".for_each" walks: with the prefix "all" the live-object
/// list of the element class the key names; otherwise the collection of that
/// key of the element bound under the prefix. Null when there is none.
APtrList* FindForEachCollection(VexoGenerationContext& context, const IStr& prefix,
                                const IStr& key);

/// Appends to `result` the elements of `source` that the selector picks:
/// "first" or "last" with an optional count in parentheses ("last(2)"); every
/// element when the selector is empty or the source holds fewer than two.
/// The selector is expanded as template text first.
void SelectFirstOrLast(const APtrList& source, TPtrList<DsmModelObj>& result,
                       const AString& selector, VexoGenerationContext& context);
