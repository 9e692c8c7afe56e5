#include "foundation/symtab.h"

#include <cstring>

namespace {

// Lists up to this length are scanned; longer ones get a name index.
constexpr int32_t kIndexThreshold = 16;

constexpr const char* kUnassigned = "-unassigned-";

std::string_view NameView(const ASym* sym) {
    return static_cast<const ANamedSym*>(sym)->GetName().Str().View();
}

bool IsNamed(const ASym* sym) { return sym->IsKindOf(ASym::kNamedSym); }

}  // namespace

bool ASym::IsKindOf(int32_t kind) const { return kind == kSym; }

AString ASym::ToText() const { return AString(); }

ASym* ASymbol::Clone() const { return new ASymbol(*this); }

bool ASymbol::IsKindOf(int32_t kind) const { return kind == kSymbol || ASym::IsKindOf(kind); }

AString ASymbol::ToText() const { return value_.ConcatText("\r\n"); }

ANamedSym::ANamedSym() : ASymbol(kNamedSym, AString(kUnassigned)), name_(kUnassigned) {}

ANamedSym::ANamedSym(const IStr& name, const AString& value)
    : ASymbol(kNamedSym, value), name_(name) {}

ANamedSym::ANamedSym(const IStr& name, const char* value)
    : ASymbol(kNamedSym, AString(value)), name_(name) {}

ANamedSym::ANamedSym(const char* name, const char* value)
    : ASymbol(kNamedSym, AString(value)), name_(name) {}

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

ASymList::ASymList() : sentinel_{&sentinel_, &sentinel_, nullptr, nullptr, nullptr} {}

ASymList::ASymList(const ASymList& other) : ASymList() {
    for (Node* n = other.Head(); n != &other.sentinel_; n = n->next) Append(n->sym, true);
}

ASymList& ASymList::operator=(const ASymList& other) {
    if (this != &other) {
        Clear();
        for (Node* n = other.Head(); n != &other.sentinel_; n = n->next) Append(n->sym, true);
    }
    return *this;
}

ASymList::~ASymList() {
    Clear();
    while (iterators_ != nullptr) iterators_->Detach();
}

void ASymList::Append(ASym* sym, bool clone) {
    if (sym == nullptr) return;
    if (clone) sym = sym->Clone();
    Node* tail = sentinel_.prev;
    Node* node = new Node{tail, &sentinel_, sym, nullptr, nullptr};
    tail->next = node;
    sentinel_.prev = node;
    ++count_;
    if (index_ != nullptr) {
        IndexAppend(node);
    } else if (count_ > kIndexThreshold) {
        BuildIndex();
    }
}

void ASymList::BuildIndex() {
    index_ = std::make_unique<Index>();
    index_->reserve(static_cast<size_t>(count_) * 2);
    for (Node* n = Head(); n != &sentinel_; n = n->next) IndexAppend(n);
}

void ASymList::IndexAppend(Node* node) {
    if (!IsNamed(node->sym)) return;
    auto [it, added] = index_->try_emplace(NameView(node->sym), Chain{node, node});
    if (!added) {
        Chain& chain = it->second;
        node->prevSame = chain.last;
        chain.last->nextSame = node;
        chain.last = node;
    }
}

void ASymList::IndexUnlink(Node* node) {
    if (!IsNamed(node->sym)) return;
    auto it = index_->find(NameView(node->sym));
    if (it == index_->end()) return;
    Chain& chain = it->second;
    if (node->prevSame != nullptr) node->prevSame->nextSame = node->nextSame;
    if (node->nextSame != nullptr) node->nextSame->prevSame = node->prevSame;
    if (chain.first == node) chain.first = node->nextSame;
    if (chain.last == node) chain.last = node->prevSame;
    if (chain.first == nullptr) index_->erase(it);
}

ASymList::Node* ASymList::NodeOf(ASym* sym) const {
    if (cursor_ != nullptr && cursor_ != &sentinel_ && cursor_->sym == sym) return cursor_;
    if (index_ != nullptr && IsNamed(sym)) {
        auto it = index_->find(NameView(sym));
        if (it == index_->end()) return nullptr;
        for (Node* n = it->second.first; n != nullptr; n = n->nextSame) {
            if (n->sym == sym) return n;
        }
        return nullptr;
    }
    for (Node* n = Head(); n != &sentinel_; n = n->next) {
        if (n->sym == sym) return n;
    }
    return nullptr;
}

void ASymList::Unlink(Node* node) {
    if (index_ != nullptr) IndexUnlink(node);
    for (ASymIterator* it = iterators_; it != nullptr; it = it->nextIt_) {
        if (it->current_ == node) it->current_ = node->prev;
    }
    if (cursor_ == node) cursor_ = nullptr;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --count_;
    delete node;
}

void ASymList::Remove(ASym* sym) {
    if (sym == nullptr) return;
    Node* node = NodeOf(sym);
    cursor_ = nullptr;
    if (node == nullptr) return;
    Unlink(node);
    delete sym;
}

void ASymList::Clear() {
    index_.reset();
    cursor_ = nullptr;
    for (ASymIterator* it = iterators_; it != nullptr; it = it->nextIt_) {
        if (it->current_ != nullptr) it->current_ = &sentinel_;
    }
    Node* n = Head();
    sentinel_.next = sentinel_.prev = &sentinel_;
    count_ = 0;
    while (n != &sentinel_) {
        Node* next = n->next;
        delete n->sym;
        delete n;
        n = next;
    }
}

ANamedSym* ASymList::FindNamed(const IStr& name) const {
    if (index_ != nullptr) {
        auto it = index_->find(name.Str().View());
        if (it == index_->end()) return nullptr;
        for (Node* n = it->second.first; n != nullptr; n = n->nextSame) {
            auto* sym = static_cast<ANamedSym*>(n->sym);
            if (sym->GetName() == name) {
                cursor_ = n;
                return sym;
            }
        }
        return nullptr;
    }
    for (Node* n = Head(); n != &sentinel_; n = n->next) {
        if (IsNamed(n->sym) && static_cast<ANamedSym*>(n->sym)->GetName() == name) {
            cursor_ = n;
            return static_cast<ANamedSym*>(n->sym);
        }
    }
    return nullptr;
}

ANamedSym* ASymList::FindNamedText(std::string_view name) const {
    if (index_ != nullptr) {
        auto it = index_->find(name);
        if (it == index_->end()) return nullptr;
        cursor_ = it->second.first;
        return static_cast<ANamedSym*>(cursor_->sym);
    }
    for (Node* n = Head(); n != &sentinel_; n = n->next) {
        if (IsNamed(n->sym) && NameView(n->sym) == name) {
            cursor_ = n;
            return static_cast<ANamedSym*>(n->sym);
        }
    }
    return nullptr;
}

ANamedSymList& ANamedSymList::operator=(const ANamedSymList& other) {
    ASymList::operator=(other);
    return *this;
}

ANamedSym* ANamedSymList::FindText(const char* text) const {
    return FindNamedText(text != nullptr ? std::string_view(text) : std::string_view());
}

ASymIterator::ASymIterator(const ASymList& list)
    : list_(&list), current_(const_cast<ASymList::Node*>(&list.sentinel_)) {
    list.cursor_ = nullptr;
    nextIt_ = list.iterators_;
    if (nextIt_ != nullptr) nextIt_->prevIt_ = this;
    list.iterators_ = this;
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
    current_ = const_cast<ASymList::Node*>(&list_->sentinel_);
    return Next();
}

ASym* ASymIterator::Next() {
    if (list_ == nullptr || current_ == nullptr) return nullptr;
    ASymList::Node* n = current_->next;
    if (n == &list_->sentinel_) {
        current_ = nullptr;
        return nullptr;
    }
    current_ = n;
    list_->cursor_ = n;
    return n->sym;
}

ANamedSym* ANamedSymIterator::Skip(ASym* sym) {
    while (sym != nullptr && !IsNamed(sym)) sym = ASymIterator::Next();
    return static_cast<ANamedSym*>(sym);
}

ANamedSym* ANamedSymIterator::First() { return Skip(ASymIterator::First()); }

ANamedSym* ANamedSymIterator::Next() { return Skip(ASymIterator::Next()); }

ASymTable::ASymTable(int32_t capacity) : ASym(kSymTable), capacity_(capacity) {
    scopes_.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 1);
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

void ASymTable::PushScope(ANamedSymList* list) {
    if (list == nullptr) return;
    scopes_.push_back(list);
    ++list->useCount_;
}

void ASymTable::PopScope() {
    if (scopes_.size() <= 1) return;
    --scopes_.back()->useCount_;
    scopes_.pop_back();
}

ANamedSymList* ASymTable::Scope(int32_t index) const {
    if (index < 0 || index > Top()) return nullptr;
    return scopes_[static_cast<size_t>(index)];
}

ANamedSym* ASymTable::Find(const IStr& name) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        if (ANamedSym* sym = (*it)->Find(name)) return sym;
    }
    return nullptr;
}

ANamedSym* ASymTable::FindLocal(const AString& name) const {
    return scopes_.back()->FindText(name.Text());
}

ANamedSym* ASymTable::FindLocalText(const char* name) const {
    return scopes_.back()->FindText(name);
}

ANamedSym* ASymTable::FindGlobal(const AString& name) const {
    return scopes_[0]->FindText(name.Text());
}

ANamedSym* ASymTable::DefineSymbol(const AString& name, const AString& value, int32_t global) {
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
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        ANamedSymList* scope = *it;
        int32_t before = scope->Count();
        scope->Remove(sym);
        if (scope->Count() != before) return;
    }
}
