/*
 * Implements symbols and the lists and scopes that own them. A named symbol couples an interned
 * name with a text value. An ASymList links symbols into a ring, closed by a sentinel, through
 * links embedded in each symbol, and deletes its symbols on Remove and Clear. Past 16 symbols it
 * keeps a name index chaining same-named symbols in list order. It also keeps a cursor on the last
 * symbol found or visited and a register of live iterators, which unlinking and clearing keep on
 * valid nodes. ASymTable stacks such lists as scopes, with scope 0 the global one.
 */
#include "foundation/symtab.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Lists up to this length are scanned; longer ones get a name index.
constexpr int32_t kIndexThreshold = 16;

constexpr const char* kUnassigned = "-unassigned-";

std::string_view NameView(const ASym* sym) {
    return static_cast<const ANamedSym*>(sym)->GetName().Str().View();
}

// Only ANamedSym and its subclasses carry the named kind: no virtual call per symbol scanned.
bool IsNamed(const ASym* sym) { return sym->Kind() == ASym::kNamedSym; }

}  // namespace

// Each IsKindOf tests its own kind and then asks its base, so an ANamedSym answers true for
// kNamedSym, kSymbol and kSym.
bool ASym::IsKindOf(int32_t kind) const { return kind == kSym; }

AString ASym::ToText() const { return AString(); }

ASym* ASymbol::Clone() const { return new ASymbol(*this); }

bool ASymbol::IsKindOf(int32_t kind) const { return kind == kSymbol || ASym::IsKindOf(kind); }

AString ASymbol::ToText() const { return value_.ConcatText("\r\n"); }

void ASymbol::SetValue(const AString& value) {
    // The mark shows through Changed(), which ASymList::AnyChanged reads when a filled list is
    // checked.
    value_ = value;
    MarkChanged();
}

void ASymbol::SetValueText(const char* value) {
    value_.AssignText(value);
    MarkChanged();
}

ANamedSym::ANamedSym() : ASymbol(kNamedSym, AString(kUnassigned)), name_(kUnassigned) {}

ANamedSym::ANamedSym(const IStr& name, const AString& value)
    : ASymbol(kNamedSym, value), name_(name) {}

ANamedSym::ANamedSym(const IStr& name, const char* value)
    : ASymbol(kNamedSym, AString(value)), name_(name) {}

ANamedSym::ANamedSym(const char* name, const char* value)
    : ASymbol(kNamedSym, AString(value)), name_(name) {}

namespace {

/// A symbol whose value's text follows it in the same block; freed with the block's size.
class InlineNamedSym final : public ANamedSym {
public:
    InlineNamedSym(const IStr& name, AString&& value, uint32_t textBytes)
        : ANamedSym(name, std::move(value)) {
        // Records the text size so the destroying delete can return the whole block to the pool.
        inlineBytes_ = textBytes;
    }
    static void operator delete(InlineNamedSym* sym, std::destroying_delete_t) {
        // A destroying delete runs instead of the usual destructor call, so it reads the size
        // first, destroys the object itself, then frees the size MakeInline requested.
        const size_t bytes = sizeof(InlineNamedSym) + sym->inlineBytes_;
        sym->~InlineNamedSym();
        PoolDelete(sym, bytes);
    }
};

/// A symbol whose value reads an interned text and holds the name of that text.
class HoldingNamedSym final : public ANamedSym {
public:
    HoldingNamedSym(const IStr& name, const IStr& value)
        : ANamedSym(name,
                    AString::Borrowing(value.Text(), static_cast<size_t>(value.Str().Length()))),
          held_(value) {}

private:
    IStr held_;
};

}  // namespace

ANamedSym* ANamedSym::MakeHolding(const IStr& name, const IStr& value) {
    return new HoldingNamedSym(name, value);
}

// One pool block carries the object and, right after it, a terminated copy of the value, which the
// value borrows, so text and symbol are freed together. For "abc" the block is
// sizeof(InlineNamedSym) + 4, and 4 is recorded.
ANamedSym* ANamedSym::MakeInline(const IStr& name, std::string_view value) {
    const size_t n = value.size();
    void* block = PoolNew(sizeof(InlineNamedSym) + n + 1);
    char* text = static_cast<char*>(block) + sizeof(InlineNamedSym);
    if (n > 0) std::memcpy(text, value.data(), n);
    text[n] = '\0';
    return ::new (block)
        InlineNamedSym(name, AString::Borrowing(text, n), static_cast<uint32_t>(n + 1));
}

// The symbol borrows the caller's text rather than copying it; null is read as "".
ANamedSym* ANamedSym::MakeBorrowing(const IStr& name, const char* stableText) {
    const char* text = stableText != nullptr ? stableText : "";
    return new ANamedSym(name, AString::Borrowing(text, std::strlen(text)));
}

ASym* ANamedSym::Clone() const { return new ANamedSym(*this); }

bool ANamedSym::IsKindOf(int32_t kind) const {
    return kind == kNamedSym || ASymbol::IsKindOf(kind);
}

AString ANamedSym::ToText() const {
    AString text(name_.Str());
    text.AppendText(" = ");
    text.Append(GetValue());
    text.AppendText("  \r\n");
    return text;
}

// An empty list is the sentinel linked to itself, so Head() equals End() and linking needs no null
// checks.
ASymList::ASymList() : sentinel_{&sentinel_, &sentinel_} {}

ASymList::ASymList(const ASymList& other) : ASymList() {
    // Each symbol is cloned, so the copy owns separate symbols and indexes them as Append crosses
    // the threshold.
    for (ASymLinks* n = other.Head(); n != other.End(); n = n->next) Append(SymOf(n), true);
}

ASymList& ASymList::operator=(const ASymList& other) {
    if (this != &other) {
        Clear();
        for (ASymLinks* n = other.Head(); n != other.End(); n = n->next) Append(SymOf(n), true);
    }
    return *this;
}

ASymList::~ASymList() {
    // After the symbols are deleted, each Detach unhooks the head iterator, so the loop ends once
    // no iterator refers to this list.
    Clear();
    while (iterators_ != nullptr) iterators_->Detach();
}

void ASymList::Append(ASym* sym, bool clone) {
    if (sym == nullptr) return;
    // The list owns whatever it links: the clone when clone is set, otherwise the caller's symbol
    // itself.
    if (clone) sym = sym->Clone();
    ASymLinks* node = LinkOf(sym);
    ASymLinks* tail = sentinel_.prev;
    node->prev = tail;
    node->next = &sentinel_;
    // Clears same-name links left from an earlier list, since IndexUnlink leaves them in place.
    sym->prevSame_ = sym->nextSame_ = nullptr;
    tail->next = node;
    sentinel_.prev = node;
    ++count_;
    // edits_ counts every append and unlink; ANamedSymList compares it with the count recorded
    // when filled.
    ++edits_;
    // The index is built at the seventeenth append, and each later append extends it.
    if (index_ != nullptr) {
        IndexAppend(sym);
    } else if (count_ > kIndexThreshold) {
        BuildIndex();
    }
}

void ASymList::BuildIndex() {
    index_ = std::make_unique<Index>();
    // Walking in list order makes every chain run in list order, so chain.first is the earliest
    // symbol of its name.
    index_->reserve(static_cast<size_t>(count_) * 2);
    for (ASymLinks* n = Head(); n != End(); n = n->next) IndexAppend(SymOf(n));
}

void ASymList::IndexAppend(ASym* sym) {
    // Unnamed symbols are never indexed; a symbol whose name is already present goes to the end of
    // that name's chain.
    if (!IsNamed(sym)) return;
    auto [it, added] = index_->try_emplace(NameView(sym), Chain{sym, sym});
    if (!added) {
        Chain& chain = it->second;
        sym->prevSame_ = chain.last;
        chain.last->nextSame_ = sym;
        chain.last = sym;
    }
}

void ASymList::IndexUnlink(ASym* sym) {
    if (!IsNamed(sym)) return;
    auto it = index_->find(NameView(sym));
    if (it == index_->end()) return;
    Chain& chain = it->second;
    // Splices the symbol out of its chain and fixes the chain's ends; the entry goes once no
    // symbol of that name remains.
    if (sym->prevSame_ != nullptr) sym->prevSame_->nextSame_ = sym->nextSame_;
    if (sym->nextSame_ != nullptr) sym->nextSame_->prevSame_ = sym->prevSame_;
    if (chain.first == sym) chain.first = sym->nextSame_;
    if (chain.last == sym) chain.last = sym->prevSame_;
    if (chain.first == nullptr) index_->erase(it);
}

// A symbol is linked into at most one list: this one holds it when the walk from its
// position reaches this list's sentinel. The cursor and the index make the usual cases
// immediate.
bool ASymList::Holds(ASym* sym) const {
    if (cursor_ == sym) return true;
    // With an index only the chain of the symbol's name is walked; an unnamed symbol, or a list
    // without an index, costs a scan of the whole list.
    if (index_ != nullptr && IsNamed(sym)) {
        auto it = index_->find(NameView(sym));
        if (it == index_->end()) return false;
        for (ASym* n = it->second.first; n != nullptr; n = n->nextSame_) {
            if (n == sym) return true;
        }
        return false;
    }
    for (ASymLinks* n = Head(); n != End(); n = n->next) {
        if (SymOf(n) == sym) return true;
    }
    return false;
}

void ASymList::Unlink(ASym* sym) {
    if (index_ != nullptr) IndexUnlink(sym);
    ASymLinks* node = LinkOf(sym);
    // An iterator standing on the node steps back to the previous node, so its next Next() still
    // yields the symbol that followed the removed one.
    for (ASymIterator* it = iterators_; it != nullptr; it = it->nextIt_) {
        if (it->current_ == node) it->current_ = node->prev;
    }
    if (cursor_ == sym) cursor_ = nullptr;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // The symbol is not deleted here; its links are nulled so it no longer points into this list.
    node->prev = node->next = nullptr;
    --count_;
    ++edits_;
}

void ASymList::Remove(ASym* sym) {
    if (sym == nullptr) return;
    const bool held = Holds(sym);
    // The cursor is dropped even for a foreign symbol, and a symbol this list does not hold is
    // left undeleted.
    cursor_ = nullptr;
    if (!held) return;
    Unlink(sym);
    delete sym;
}

void ASymList::Clear() {
    // Dropping the index first spares per-symbol index work. Iterators in progress move to the
    // sentinel, which the reset below links to itself, so their next Next() returns null.
    index_.reset();
    cursor_ = nullptr;
    for (ASymIterator* it = iterators_; it != nullptr; it = it->nextIt_) {
        if (it->current_ != nullptr) it->current_ = &sentinel_;
    }
    ASymLinks* n = Head();
    sentinel_.next = sentinel_.prev = &sentinel_;
    count_ = 0;
    while (n != &sentinel_) {
        // The links live inside the symbol, so the next node is read before the symbol is deleted.
        ASymLinks* next = n->next;
        delete SymOf(n);
        n = next;
    }
}

// Only the first limit symbols are examined; a limit of zero or less finds nothing changed.
bool ASymList::AnyChanged(int32_t limit) const {
    for (ASymLinks* n = Head(); n != End() && limit > 0; n = n->next, --limit)
        if (SymOf(n)->Changed()) return true;
    return false;
}

ANamedSym* ASymList::FindIndexed(const IStr& name) const {
    // Requires a built index; each chained symbol's IStr is compared with the name.
    auto it = index_->find(name.Str().View());
    if (it == index_->end()) return nullptr;
    for (ASym* n = it->second.first; n != nullptr; n = n->nextSame_) {
        auto* sym = static_cast<ANamedSym*>(n);
        if (sym->GetName() == name) {
            cursor_ = n;
            return sym;
        }
    }
    return nullptr;
}

ANamedSym* ASymList::FindNamedText(std::string_view name) const {
    // Both paths give the first symbol of that name in list order, since a chain's first is the
    // earliest. Both leave it in the cursor, so a following Holds or Remove of it is immediate.
    if (index_ != nullptr) {
        auto it = index_->find(name);
        if (it == index_->end()) return nullptr;
        cursor_ = it->second.first;
        return static_cast<ANamedSym*>(cursor_);
    }
    for (ASymLinks* n = Head(); n != End(); n = n->next) {
        ASym* sym = SymOf(n);
        if (IsNamed(sym) && NameView(sym) == name) {
            cursor_ = sym;
            return static_cast<ANamedSym*>(sym);
        }
    }
    return nullptr;
}

ANamedSymList& ANamedSymList::operator=(const ANamedSymList& other) {
    ASymList::operator=(other);
    return *this;
}

void ANamedSymList::MarkFilled(bool releasable) {
    // With AsFilledBut, a list filled when edits_ stood at 40 and then given two appends stands at
    // 42. AsFilledBut(2) then holds if the list is releasable and none of its symbols before the
    // last two is changed.
    filledAt_ = Edits();
    releasable_ = releasable;
    released_ = false;
}

void ANamedSymList::Release() {
    Clear();
    released_ = true;
}

bool ANamedSymList::AsFilledBut(int32_t appended) const {
    return releasable_ && Count() >= appended && Edits() == filledAt_ + uint32_t(appended) &&
           !AnyChanged(Count() - appended);
}

ANamedSym* ANamedSymList::FindText(const char* text) const {
    return FindNamedText(text != nullptr ? std::string_view(text) : std::string_view());
}

ASymIterator::ASymIterator(const ASymList* list)
    : list_(list), current_(list ? &list->sentinel_ : nullptr) {
    if (list == nullptr) return;
    // Registers at the head of the list's iterator chain so Unlink and Clear can reposition it; a
    // null list gives an iterator that returns only null.
    list->cursor_ = nullptr;
    nextIt_ = list->iterators_;
    if (nextIt_ != nullptr) nextIt_->prevIt_ = this;
    list->iterators_ = this;
}

ASymIterator::~ASymIterator() { Detach(); }

void ASymIterator::Detach() {
    if (list_ == nullptr) return;
    if (prevIt_ != nullptr)
        prevIt_->nextIt_ = nextIt_;
    else
        list_->iterators_ = nextIt_;
    if (nextIt_ != nullptr) nextIt_->prevIt_ = prevIt_;
    prevIt_ = nextIt_ = nullptr;
    list_ = nullptr;
    current_ = nullptr;
}

ASym* ASymIterator::First() {
    if (list_ == nullptr) return nullptr;
    current_ = &list_->sentinel_;
    return Next();
}

ASym* ASymIterator::Next() {
    if (list_ == nullptr || current_ == nullptr) return nullptr;
    const ASymLinks* n = current_->next;
    // Reaching the sentinel ends the walk and nulls current_, so further calls keep returning null
    // instead of starting over.
    if (n == &list_->sentinel_) {
        current_ = nullptr;
        return nullptr;
    }
    current_ = n;
    ASym* sym = ASymList::SymOf(const_cast<ASymLinks*>(n));
    // The cursor follows the walk, so removing the symbol just returned needs no search.
    list_->cursor_ = sym;
    return sym;
}

ANamedSym* ANamedSymIterator::Skip(ASym* sym) {
    while (sym != nullptr && !IsNamed(sym)) sym = ASymIterator::Next();
    return static_cast<ANamedSym*>(sym);
}

ANamedSym* ANamedSymIterator::First() { return Skip(ASymIterator::First()); }

ANamedSym* ANamedSymIterator::Next() { return Skip(ASymIterator::Next()); }

ASymTable::ASymTable(int32_t capacity) : ASym(kSymTable), capacity_(capacity) {
    scopes_.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 1);
    // The table always starts with one scope, the global scope at index 0; a copy takes only the
    // original's global scope.
    scopes_.push_back(new ANamedSymList);
}

ASymTable::ASymTable(const ASymTable& other) : ASym(other), capacity_(other.capacity_) {
    scopes_.reserve(capacity_ > 0 ? static_cast<size_t>(capacity_) : 1);
    scopes_.push_back(new ANamedSymList(*other.scopes_[0]));
}

ASymTable::~ASymTable() { delete scopes_[0]; }

ASym* ASymTable::Clone() const { return new ASymTable(*this); }

bool ASymTable::IsKindOf(int32_t kind) const { return kind == kSymTable || ASym::IsKindOf(kind); }

AString ASymTable::ToText() const {
    AString text;
    for (const ANamedSymList* scope : scopes_) {
        ASymIterator it(*scope);
        for (ASym* sym = it.First(); sym != nullptr; sym = it.Next()) text.Append(sym->ToText());
    }
    return text;
}

ANamedSymList* ASymTable::Scope(int32_t index) const {
    if (index < 0 || index > Top()) return nullptr;
    return scopes_[static_cast<size_t>(index)];
}

ANamedSym* ASymTable::FindLocal(const AString& name) const {
    // Local lookups see only the innermost scope; FindGlobal sees only scope 0.
    return scopes_.back()->FindText(name.Text());
}

ANamedSym* ASymTable::FindLocalText(const char* name) const {
    return scopes_.back()->FindText(name);
}

ANamedSym* ASymTable::FindGlobal(const AString& name) const {
    return scopes_[0]->FindText(name.Text());
}

ANamedSym* ASymTable::DefineSymbol(const AString& name, const AString& value, int32_t global) {
    // Only global == 1 selects scope 0, and any other value selects the innermost scope. An
    // existing symbol of that name gets the new value instead of a second symbol.
    ANamedSymList* scope = global == 1 ? scopes_[0] : scopes_.back();
    if (ANamedSym* sym = scope->FindText(name.Text())) {
        sym->SetValue(value);
        return sym;
    }
    auto* sym = new ANamedSym(IStr(name), value);
    scope->Append(sym);
    return sym;
}

void ASymTable::Remove(ASym* sym) {
    if (sym == nullptr) return;
    // Searches from the innermost scope outward and stops at the first scope whose count drops,
    // the one that held and deleted the symbol; a symbol in no scope is left alone.
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        ANamedSymList* scope = *it;
        int32_t before = scope->Count();
        scope->Remove(sym);
        if (scope->Count() != before) return;
    }
}
