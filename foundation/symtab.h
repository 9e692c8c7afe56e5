#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/astring.h"
#include "foundation/chunk_pool.h"
#include "foundation/istr.h"

class ASymIterator;
class ASymList;

/// The links of a list position: every symbol carries them, so a list costs no node
/// allocation of its own; a list's sentinel is a bare pair.
struct ASymLinks {
    ASymLinks* prev = nullptr;
    ASymLinks* next = nullptr;
};

/// Base of the symbol classes. Kind: 0 ASym, 1 ASymbol, 2 ANamedSym, 3 ASymTable.
/// A symbol is in at most one list at a time (the list that owns it).
class ASym : private ASymLinks {
public:
    enum : int32_t { kSym = 0, kSymbol = 1, kNamedSym = 2, kSymTable = 3 };

    virtual ~ASym() = default;
    /// A new heap copy.
    virtual ASym* Clone() const = 0;
    /// True for the object's own kind and its bases' kinds.
    virtual bool IsKindOf(int32_t kind) const;
    virtual AString ToText() const;

    int32_t Kind() const { return kind_; }
    /// True once the value was set after construction.
    bool Changed() const { return changed_; }

protected:
    explicit ASym(int32_t kind) : kind_(static_cast<int8_t>(kind)) {}
    // A copy is a new symbol: it is in no list and unchanged.
    ASym(const ASym& other) : ASymLinks(), kind_(other.kind_) {}
    ASym& operator=(const ASym& other) {
        kind_ = other.kind_;
        return *this;
    }
    void MarkChanged() { changed_ = true; }

private:
    friend class ASymList;
    friend class ASymIterator;
    ASym* prevSame_ = nullptr;  // neighbours of the same name, kept while the index exists
    ASym* nextSame_ = nullptr;
    int8_t kind_;
    bool changed_ = false;

protected:
    /// Bytes of text kept behind the symbol in its own block (a block's size on freeing).
    uint32_t inlineBytes_ = 0;
};

/// A string value.
class ASymbol : public ASym {
public:
    ASymbol() : ASym(kSymbol) {}
    explicit ASymbol(const AString& value) : ASym(kSymbol), value_(value) {}

    ASym* Clone() const override;
    bool IsKindOf(int32_t kind) const override;
    /// The value followed by "\r\n".
    AString ToText() const override;

    const AString& GetValue() const { return value_; }
    void SetValue(const AString& value);
    void SetValueText(const char* value);

protected:
    explicit ASymbol(int32_t kind) : ASym(kind) {}
    ASymbol(int32_t kind, const AString& value) : ASym(kind), value_(value) {}
    ASymbol(int32_t kind, AString&& value) : ASym(kind), value_(std::move(value)) {}

private:
    AString value_;
};

/// A string value under an interned name.
class ANamedSym : public ASymbol {
public:
    /// Name and value "-unassigned-".
    ANamedSym();
    ANamedSym(const IStr& name, const AString& value);
    ANamedSym(const IStr& name, const char* value);
    /// The name is interned on the spot.
    ANamedSym(const char* name, const char* value);

    /// One allocation: the value's text is stored behind the symbol.
    static ANamedSym* MakeInline(const IStr& name, std::string_view value);
    /// The value reads text that outlives the symbol (interned or static text); setting
    /// a value later makes the symbol own a copy.
    static ANamedSym* MakeBorrowing(const IStr& name, const char* stableText);
    /// The value reads the interned text in place; the symbol holds that name meanwhile.
    static ANamedSym* MakeHolding(const IStr& name, const IStr& value);

    static void* operator new(size_t size) { return PoolNew(size); }
    static void operator delete(void* p, size_t size) { PoolDelete(p, size); }

    ASym* Clone() const override;
    bool IsKindOf(int32_t kind) const override;
    /// name + " = " + value + "  \r\n".
    AString ToText() const override;

    const IStr& GetName() const { return name_; }

protected:
    ANamedSym(const IStr& name, AString&& value)
        : ASymbol(kNamedSym, std::move(value)), name_(name) {}

private:
    IStr name_;
};

/// Owning ordered list of symbols; deleting the list deletes its symbols. Null is never
/// stored. Long lists keep a hash index of their named symbols, so name lookups stay
/// constant-time while the first symbol of a name is still the one found.
class ASymList {
public:
    ASymList();
    /// Every symbol cloned, order kept.
    ASymList(const ASymList& other);
    ASymList& operator=(const ASymList& other);
    virtual ~ASymList();

    /// Appends the symbol (the list takes it over), or a clone of it when clone is set.
    void Append(ASym* sym, bool clone = false);
    /// Removes and deletes that very symbol; a symbol not in the list changes nothing.
    void Remove(ASym* sym);
    /// Deletes every symbol.
    void Clear();

    int32_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    /// Counts appends and removals, so an owner can tell whether the list was edited
    /// since it filled it.
    uint32_t Edits() const { return edits_; }

    /// Calls fn(sym) for each named symbol in list order. No iterator is registered, so
    /// this costs nothing per walk; fn must not edit this list.
    template <class Fn>
    void ForEachNamed(Fn&& fn) const {
        for (const ASymLinks* n = Head(); n != End(); n = n->next) {
            const ASym* sym = SymOf(const_cast<ASymLinks*>(n));
            if (sym->Kind() == ASym::kNamedSym) fn(static_cast<const ANamedSym&>(*sym));
        }
    }

protected:
    /// First named symbol with that interned name (identity) / that name text; the
    /// cursor is left on it. Inline: a scope lookup passes several short lists.
    ANamedSym* FindNamed(const IStr& name) const {
        if (index_ != nullptr) return FindIndexed(name);
        for (const ASymLinks* n = Head(); n != End(); n = n->next) {
            ASym* sym = SymOf(const_cast<ASymLinks*>(n));
            if (sym->Kind() == ASym::kNamedSym && static_cast<ANamedSym*>(sym)->GetName() == name) {
                cursor_ = sym;
                return static_cast<ANamedSym*>(sym);
            }
        }
        return nullptr;
    }
    ANamedSym* FindNamedText(std::string_view name) const;
    /// True when one of the first `limit` symbols had its value set after it was made.
    bool AnyChanged(int32_t limit) const;

private:
    friend class ASymIterator;
    struct Chain {
        ASym* first;
        ASym* last;
    };
    using Index = std::unordered_map<std::string_view, Chain, std::hash<std::string_view>,
                                     std::equal_to<std::string_view>,
                                     PoolAllocator<std::pair<const std::string_view, Chain>>>;

    static ASym* SymOf(ASymLinks* link) { return static_cast<ASym*>(link); }
    static ASymLinks* LinkOf(ASym* sym) { return sym; }
    ANamedSym* FindIndexed(const IStr& name) const;
    void BuildIndex();
    void IndexAppend(ASym* sym);
    void IndexUnlink(ASym* sym);
    bool Holds(ASym* sym) const;
    void Unlink(ASym* sym);
    ASymLinks* Head() const { return sentinel_.next; }
    const ASymLinks* End() const { return &sentinel_; }

    ASymLinks sentinel_;
    mutable ASym* cursor_ = nullptr;
    int32_t count_ = 0;
    uint32_t edits_ = 0;
    std::unique_ptr<Index> index_;
    mutable ASymIterator* iterators_ = nullptr;  // live iterators, repaired on removal
};

/// A list of named symbols that can be pushed as a scope; the use count tells how often
/// it is on a symbol table's stack right now.
class ANamedSymList : public ASymList {
public:
    ANamedSymList() = default;
    ANamedSymList(const ANamedSymList& other) : ASymList(other) {}
    ANamedSymList& operator=(const ANamedSymList& other);

    /// First symbol whose name is that interned string; null when absent.
    ANamedSym* Find(const IStr& name) const { return FindNamed(name); }
    /// First symbol whose name text equals text; null when absent.
    ANamedSym* FindText(const char* text) const;

    int32_t UseCount() const { return useCount_; }

    /// Records that the owner has just filled the list; may it later empty the list and
    /// fill it again from the same source (releasable)?
    void MarkFilled(bool releasable);
    /// True when the list was filled releasably and nobody has appended, removed or set a
    /// symbol since: emptying it loses nothing a refill cannot bring back.
    bool AsFilled() const { return releasable_ && Edits() == filledAt_ && !AnyChanged(Count()); }
    /// The same for a list to which exactly `appended` symbols were added after the fill
    /// (their values may have been set since).
    bool AsFilledBut(int32_t appended) const;
    /// Empties the list and remembers that its owner can fill it again as it was.
    void Release();
    bool Released() const { return released_; }
    /// The emptied list no longer stands for content that was dropped to save memory.
    void ForgetRelease() { released_ = false; }

    /// What the owner filled the list for, when it fills only part of it (0: all of it).
    uint32_t FilledFor() const { return filledFor_; }
    void SetFilledFor(uint32_t id) { filledFor_ = id; }

private:
    friend class ASymTable;
    int32_t useCount_ = 0;
    uint32_t filledAt_ = 0;
    uint32_t filledFor_ = 0;
    bool releasable_ = false;
    bool released_ = false;
};

/// Walk: First(), then Next() until null. Each symbol returned becomes the list's
/// cursor. Removing the symbol just returned is safe: Next() goes on with the one
/// that followed it.
class ASymIterator {
public:
    explicit ASymIterator(const ASymList& list) : ASymIterator(&list) {}
    /// A null list walks nothing.
    explicit ASymIterator(const ASymList* list);
    ASymIterator(const ASymIterator&) = delete;
    ASymIterator& operator=(const ASymIterator&) = delete;
    virtual ~ASymIterator();

    ASym* First();
    ASym* Next();

private:
    friend class ASymList;
    void Detach();

    const ASymList* list_;
    const ASymLinks* current_;  // last returned; the sentinel before the first; null at the end
    ASymIterator* prevIt_ = nullptr;
    ASymIterator* nextIt_ = nullptr;
};

/// Walk over the named symbols of a list.
class ANamedSymIterator : public ASymIterator {
public:
    explicit ANamedSymIterator(const ASymList& list) : ASymIterator(list) {}
    explicit ANamedSymIterator(const ASymList* list) : ASymIterator(list) {}
    ANamedSym* First();
    ANamedSym* Next();

private:
    ANamedSym* Skip(ASym* sym);
};

/// A stack of scopes: scope 0 (global) belongs to the table; pushed scopes belong to
/// whoever pushed them. Lookups search from the innermost scope outwards.
class ASymTable : public ASym {
public:
    explicit ASymTable(int32_t capacity);
    /// Same capacity; only scope 0 is copied (its symbols cloned).
    ASymTable(const ASymTable& other);
    ASymTable& operator=(const ASymTable&) = delete;
    ~ASymTable() override;

    ASym* Clone() const override;
    bool IsKindOf(int32_t kind) const override;
    /// The texts of all symbols, scope 0 first, each scope in list order.
    AString ToText() const override;

    /// The list becomes the innermost scope. The stack grows past the capacity when it
    /// must, so every push is matched by its pop.
    void PushScope(ANamedSymList* list) {
        if (list == nullptr) return;
        scopes_.push_back(list);
        ++list->useCount_;
    }
    /// Drops the innermost scope; scope 0 is never popped.
    void PopScope() {
        if (scopes_.size() <= 1) return;
        --scopes_.back()->useCount_;
        scopes_.pop_back();
    }

    /// Innermost first, each scope in list order; null when absent. Inline: every
    /// reference of a generated line comes here.
    ANamedSym* Find(const IStr& name) const {
        for (size_t i = scopes_.size(); i-- > 0;)
            if (ANamedSym* sym = scopes_[i]->Find(name)) return sym;
        return nullptr;
    }
    ANamedSym* FindLocal(const AString& name) const;
    ANamedSym* FindLocalText(const char* name) const;
    ANamedSym* FindGlobal(const AString& name) const;
    /// Sets or adds the symbol in scope 0 when global is exactly 1, else in the innermost
    /// scope; outer scopes are not consulted. Returns the symbol.
    ANamedSym* DefineSymbol(const AString& name, const AString& value, int32_t global);
    /// Removes and deletes that very symbol from the innermost scope that holds it.
    void Remove(ASym* sym);

    int32_t Capacity() const { return capacity_; }
    /// Index of the innermost scope; 0 when only the global scope is open.
    int32_t Top() const { return static_cast<int32_t>(scopes_.size()) - 1; }
    ANamedSymList* Scope(int32_t index) const;
    ANamedSymList* GlobalScope() const { return scopes_[0]; }
    ANamedSymList* InnermostScope() const { return scopes_.back(); }

private:
    int32_t capacity_;
    std::vector<ANamedSymList*> scopes_;
};
