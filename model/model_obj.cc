/*
 * Keeps the strings and characteristics of model elements in shared, reference-counted form and
 * answers the element queries built on them. CompactIStr stores a small index into a per-type
 * table of strings in use, falling back to a per-object map once the indexes run out. DsmModelObj
 * keeps its characteristics in a list that several elements may share until one of them writes,
 * when it takes its own copy; its named collections, owner chain and characteristic objects live
 * in extras that are made on first need. DsmObjWithName builds dotted qualified names by walking
 * the owners that nest by name.
 */
#include "model/model_obj.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/classes.h"
#include "model/preserved_sections.h"
#include "model/values.h"

namespace {

// The strings of one use: index 0 stands for none. An index no reference uses any more is
// free for the next string, so that its name can go and the table stays as small as the
// strings in use.
template <class Ref, class Index>
struct CompactStrings {
    // Slot 0 is the empty string, so a reference with index 0 needs no table entry and is never
    // counted.
    std::vector<IStr> values{IStr()};
    // Use counts, parallel to values; an index goes back to freeIndexes when its count drops to
    // zero.
    std::vector<uint32_t> uses{0};
    std::vector<Index> freeIndexes;
    // Keyed by the string's handle, and kept filled even while the table is small, so that it is
    // complete once the table grows past the size where the linear scan is used.
    std::unordered_map<const AString*, Index> indexes;
    // Strings of references that got no index because the table already reached kAside entries.
    std::unordered_map<const Ref*, IStr> aside;

    void Use(Index i) { ++uses[i]; }
    void Unuse(Index i) {
        if (i == 0 || --uses[i] != 0) return;
        indexes.erase(values[i].Handle());
        values[i] = IStr();
        freeIndexes.push_back(i);
    }
};

// One table per instantiation, so source files and variable prefixes number their strings apart.
template <class Ref, class Index>
CompactStrings<Ref, Index>& TableOf() {
    // Never destroyed: elements may outlive exit.
    static auto* table = new CompactStrings<Ref, Index>;
    return *table;
}

}  // namespace

template <class Index, class Tag>
CompactIStr<Index, Tag>::~CompactIStr() {
    auto& table = TableOf<CompactIStr, Index>();
    if (index_ == kAside)
        table.aside.erase(this);
    else
        table.Unuse(index_);
}

template <class Index, class Tag>
CompactIStr<Index, Tag>& CompactIStr<Index, Tag>::operator=(const IStr& text) {
    auto& table = TableOf<CompactIStr, Index>();
    // Assigning the value already held changes no counts.
    if (index_ != kAside && table.values[index_] == text) return *this;
    if (index_ == kAside)
        table.aside.erase(this);
    else
        table.Unuse(index_);
    // The old index is released before the new one is looked up, so a string whose last use was
    // this reference may be dropped and then placed again, possibly at another index.
    index_ = 0;
    if (text == IStr()) return *this;
    // Mostly a handful of strings: a scan beats the map.
    const size_t count = table.values.size();
    // Example: with values {none, "a.c"}, assigning "a.c" finds index 1 here and raises its count
    // to 2.
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i)
            if (table.values[i] == text) {
                index_ = static_cast<Index>(i);
                table.Use(index_);
                return *this;
            }
    }
    // At 16 entries or fewer the scan has already failed, so the map is not consulted.
    auto found = count <= 16 ? table.indexes.end() : table.indexes.find(text.Handle());
    if (found != table.indexes.end()) {
        index_ = found->second;
    } else if (!table.freeIndexes.empty()) {
        index_ = table.freeIndexes.back();
        table.freeIndexes.pop_back();
        table.values[index_] = text;
        table.indexes.emplace(text.Handle(), index_);
    } else if (table.values.size() < kAside) {
        index_ = static_cast<Index>(table.values.size());
        table.values.push_back(text);
        table.uses.push_back(0);
        table.indexes.emplace(text.Handle(), index_);
    } else {
        // The string is kept under this reference's address; the destructor and the next
        // assignment remove it.
        index_ = kAside;
        table.aside[this] = text;
        return *this;
    }
    // Every path that reaches here holds a non-zero index, whether found, reused or appended.
    table.Use(index_);
    return *this;
}

template <class Index, class Tag>
void CompactIStr<Index, Tag>::AddUse(Index i) {
    TableOf<CompactIStr, Index>().Use(i);
}

template <class Index, class Tag>
CompactIStr<Index, Tag>& CompactIStr<Index, Tag>::Assign(const CompactIStr& other) {
    // A string stored aside has no index to share, so it is copied by value and may then get an
    // index of its own.
    if (other.index_ == kAside) return *this = other.Get();
    if (index_ == other.index_) return *this;
    auto& table = TableOf<CompactIStr, Index>();
    if (index_ == kAside)
        table.aside.erase(this);
    else if (index_ != 0)
        table.Unuse(index_);
    index_ = other.index_;
    // The shared index is counted once more, so each of the two references releases it on its own.
    if (index_ != 0) table.Use(index_);
    return *this;
}

template <class Index, class Tag>
IStr CompactIStr<Index, Tag>::Get() const {
    auto& table = TableOf<CompactIStr, Index>();
    // An aside reference reads its own entry, which every aside assignment has stored.
    return index_ == kAside ? table.aside.at(this) : table.values[index_];
}

template class CompactIStr<uint16_t, SourceFilesTag>;
template class CompactIStr<uint8_t, VariablePrefixesTag>;

// Both the list held before any extras existed and the extras themselves are owned here.
DsmModelObj::ExtrasHolder::~ExtrasHolder() {
    delete TakeList();
    delete get();
}

DsmModelObj::Extras& DsmModelObj::ExtrasHolder::MakeNew() {
    auto* x = new Extras;
    // A list held before the extras existed moves into them, so making extras loses nothing.
    x->homeList.reset(TakeList());
    bits_ = reinterpret_cast<uintptr_t>(x);
    return *x;
}

DsmModelObj::DsmModelObj() { DsmPropertyKeys::Init(); }

DsmModelObj::~DsmModelObj() {
    // An element that goes with a uid reports it, as any change of its uid does.
    if (NamedString(Key(DsmKey::uid))) NoteUidChange();
    TakeHomeVariables();
    if (Extras* x = extras_.get()) {
        // Every collection record, characteristic object and retired characteristic object belongs
        // to the element and goes with it.
        DeleteAll(x->collections);
        x->collections.Clear();
        DeleteAll(x->characteristicObjects);
        x->characteristicObjects.Clear();
        DeleteAll(x->retiredCharacteristicObjects);
        x->retiredCharacteristicObjects.Clear();
    }
}

bool DsmModelObj::IsClass() const { return false; }

AString DsmModelObj::QualifiedName() const { return AString(); }

// The same list is cleared and refilled on each call, nearest owner first, so an earlier answer
// changes with a later call.
TPtrList<DsmModelObj>* DsmModelObj::Owners() {
    TPtrList<DsmModelObj>& chain = More().ownerChain;
    chain.Clear();
    for (DsmModelObj* o = owner; o; o = o->owner) chain.Append(o);
    return &chain;
}

// The embedders are pinned before the write and the variables refreshed after it; CopyToReferrers
// keeps the same order.
void DsmModelObj::SetNamedString(const IStr& name, const char* text) {
    PinEmbedders();
    PutNamedString(name, text);
    RefreshVariables();
}

const char* DsmModelObj::GetProperty(const IStr&) { return nullptr; }

void DsmModelObj::SetProperty(const IStr&, const char*) {}

DsmModelObj* DsmModelObj::GetObject(const IStr&, const char*) { return nullptr; }

APtrList* DsmModelObj::GetCollection(const IStr& key) { return BaseCollection(key); }

// Characteristics and owners are computed on request; every other key names a collection stored by
// AddToCollection.
APtrList* DsmModelObj::BaseCollection(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::characteristics: return CharacteristicObjects();
    case DsmKey::owners: return Owners();
    default: return FindCollection(key);
    }
}

DsmModelObj::NamedCollection* DsmModelObj::FindCollectionRecord(const IStr& key) const {
    if (!extras_) return nullptr;
    TIterator<NamedCollection> it(extras_->collections);
    for (NamedCollection* c = it.First(); c; c = it.Next())
        if (c->key == key) return c;
    return nullptr;
}

// A null element is ignored; the record is made on the first addition.
void DsmModelObj::AddToCollection(const IStr& key, DsmModelObj* element) {
    if (!element) return;
    NamedCollection* c = FindCollectionRecord(key);
    if (!c) {
        c = new NamedCollection(key);
        More().collections.Append(c);
    }
    // Removing first keeps each element in the list once: adding it again moves it to the end.
    c->members.Remove(element);
    c->members.Append(element);
}

void DsmModelObj::RemoveFromCollection(const IStr& key, DsmModelObj* element) {
    if (NamedCollection* c = FindCollectionRecord(key)) c->members.Remove(element);
}

void DsmModelObj::ClearCollection(const IStr& key) {
    if (NamedCollection* c = FindCollectionRecord(key)) c->members.Clear();
}

APtrList* DsmModelObj::FindCollection(const IStr& key) {
    NamedCollection* c = FindCollectionRecord(key);
    return c ? &c->members : nullptr;
}

void DsmModelObj::Accept(DsmVisitor&) {}

// The named strings handed out stay alive with the element: a second request while a
// walk over the first answer runs (a nested loop over the same characteristics) must not
// free what that walk still visits. Each request brings them in step with the
// characteristics again, in place.
TPtrList<DsmNamedString>* DsmModelObj::CharacteristicObjects() {
    // Example: five objects and three characteristics leave the first three renamed and revalued,
    // and the last two retired.
    TPtrList<DsmNamedString>& characteristicObjects = More().characteristicObjects;
    TIterator<DsmNamedString> objs(characteristicObjects);
    DsmNamedString* obj = objs.First();
    ANamedSymIterator syms = NamedStrings();
    for (ANamedSym* sym = syms.First(); sym; sym = syms.Next()) {
        if (obj) {
            obj->name = sym->GetName().Str();
            obj->value = sym->GetValue();
            obj = objs.Next();
        } else {
            characteristicObjects.Append(new DsmNamedString(*sym));
        }
    }
    // Characteristics were removed: the surplus objects leave the list but stay alive.
    while (obj) {
        DsmNamedString* surplus = obj;
        obj = objs.Next();
        characteristicObjects.Remove(surplus);
        // Retired objects are deleted only with the element.
        extras_->retiredCharacteristicObjects.Append(surplus);
    }
    return &characteristicObjects;
}

namespace {

/// Characteristics lists live as long as their element.
class PooledNamedSymList final : public ANamedSymList {
public:
    PooledNamedSymList() = default;
    explicit PooledNamedSymList(const ANamedSymList& other) : ANamedSymList(other) {}
    static void* operator new(size_t size) { return PoolNew(size); }
    static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
};

}  // namespace

class SharedNamedString::List final : public ANamedSymList {
public:
    static void* operator new(size_t size) { return PoolNew(size); }
    static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
    int32_t holders = 0;
};

SharedNamedString::SharedNamedString(const IStr& name, const IStr& value)
    : name_(name), value_(value) {}

SharedNamedString::~SharedNamedString() {
    if (list_) Release(list_);
}

// On first use the group holds one count itself and the taker another, so a freshly taken list has
// two holders; the group's own count is released in its destructor.
SharedNamedString::List* SharedNamedString::Take() {
    if (!list_) {
        list_ = new List;
        list_->holders = 1;
        list_->Append(ANamedSym::MakeHolding(name_, value_));
    }
    ++list_->holders;
    return list_;
}

void SharedNamedString::Release(List* list) {
    if (--list->holders == 0) delete list;
}

// Copy on write: a shared list is copied into one owned by this element and the shared one
// released; with no list at all an empty one is made.
ANamedSymList& DsmModelObj::NamedStringsHolder::Own() {
    ANamedSymList* list = get();
    if (!Shared() && list) return *list;
    ANamedSymList* own = list ? new PooledNamedSymList(*list) : new PooledNamedSymList;
    Reset();
    bits_ = reinterpret_cast<uintptr_t>(own);
    return *own;
}

void DsmModelObj::NamedStringsHolder::Share(SharedNamedString& group) {
    Reset();
    // The low bit marks a shared list, so Reset knows whether to release it or delete it.
    bits_ = reinterpret_cast<uintptr_t>(static_cast<ANamedSymList*>(group.Take())) | 1;
}

void DsmModelObj::NamedStringsHolder::Remove(ASym* sym) {
    if (Shared()) {
        auto* shared = static_cast<SharedNamedString::List*>(get());
        // The list holds nothing but that symbol: the element is left without characteristics.
        // Its last holder keeps the list, so that a walk over it stays valid.
        if (!sym || sym != shared->Find(static_cast<ANamedSym*>(sym)->GetName())) return;
        // With one holder left, that holder is this element: it takes the list as its own and
        // removes the symbol there, rather than dropping the list during a walk over it.
        if (shared->holders == 1) {
            bits_ &= ~uintptr_t{1};
            shared->holders = 0;
            shared->Remove(sym);
        } else {
            // Other holders still use the list, so the element only lets go of it and keeps no
            // list.
            Reset();
        }
        return;
    }
    if (ANamedSymList* list = get()) list->Remove(sym);
}

void DsmModelObj::NamedStringsHolder::Reset() {
    ANamedSymList* list = get();
    if (Shared())
        SharedNamedString::Release(static_cast<SharedNamedString::List*>(list));
    else
        delete list;
    bits_ = 0;
}

ANamedSymIterator DsmModelObj::NamedStrings() const {
    return ANamedSymIterator(namedStrings_.get());
}

// Null when the element has no list or no characteristic of that name.
const char* DsmModelObj::NamedString(const IStr& name) const {
    const ANamedSym* sym = namedStrings_ ? namedStrings_->Find(name) : nullptr;
    return sym ? sym->GetValue().Text() : nullptr;
}

const char* DsmModelObj::NamedStringText(const char* name) const {
    const ANamedSym* sym = namedStrings_ ? namedStrings_->FindText(name) : nullptr;
    return sym ? sym->GetValue().Text() : nullptr;
}

void DsmModelObj::PutNamedString(const IStr& name, const char* value) {
    // A change of uid is reported before the value is written.
    if (name == Key(DsmKey::uid)) NoteUidChange();
    ANamedSymList& list = NamedStringList();
    if (ANamedSym* sym = list.Find(name))
        sym->SetValueText(value);
    else
        list.Append(ANamedSym::MakeInline(name, value ? value : ""));
}

void DsmModelObj::PutNamedString(const IStr& name, const AString& value) {
    if (name == Key(DsmKey::uid)) NoteUidChange();
    ANamedSymList& list = NamedStringList();
    if (ANamedSym* sym = list.Find(name))
        sym->SetValue(value);
    else
        list.Append(ANamedSym::MakeInline(name, value.View()));
}

void DsmModelObj::PutNamedString(const IStr& name, const IStr& value) {
    if (name == Key(DsmKey::uid)) NoteUidChange();
    ANamedSymList& list = NamedStringList();
    if (ANamedSym* sym = list.Find(name))
        sym->SetValue(value.Str());
    else
        list.Append(ANamedSym::MakeHolding(name, value));
}

// An element with no characteristics yet shares the group's list instead of making one; with
// characteristics already present, the group's pair is written into its own list.
void DsmModelObj::PutNamedString(SharedNamedString& group) {
    if (NamedStringCount() > 0) {
        PutNamedString(group.Name(), group.Value());
        return;
    }
    if (group.Name() == Key(DsmKey::uid)) NoteUidChange();
    namedStrings_.Share(group);
}

void DsmModelObj::CopyNamedStrings(const DsmModelObj& other) {
    // Copying an element onto itself would walk the list it writes to.
    if (&other == this) return;
    ANamedSymIterator it = other.NamedStrings();
    // Names already present are overwritten and others added; characteristics of this element that
    // the other lacks are kept.
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        PutNamedString(sym->GetName(), sym->GetValue());
}

void DsmModelObj::CopyToReferrers() {
    if (!extras_) return;
    TIterator<DsmModelObj> it(extras_->referrers);
    for (DsmModelObj* r = it.First(); r; r = it.Next()) {
        r->PinEmbedders();
        r->CopyNamedStrings(*this);
        r->RefreshVariables();
    }
}

DsmObjWithName::~DsmObjWithName() = default;

namespace {

/// The owner when it nests by name (an object or a namespace), else null.
const DsmObjWithName* NestingOwner(const DsmModelObj* owner) {
    if (const auto* obj = dynamic_cast<const DsmClass*>(owner)) return obj;
    return dynamic_cast<const DsmNamespace*>(owner);
}

}  // namespace

// Deep nestings are spelled out in one pass, not one copy per level.
AString DsmObjWithName::QualifiedName() const {
    // An element without an owner is named by its own name alone.
    if (!owner) return name.Str();
    size_t length = 0;
    const DsmModelObj* outer = nullptr;  // an owner of another kind answers for itself
    // The first pass sums the names, one dot per step to a nesting owner and one more before the
    // prefix of a non-nesting outer owner.
    for (const DsmObjWithName* n = this;; ++length) {
        length += n->name.Str().View().size();
        if (!n->owner) break;
        const DsmObjWithName* next = NestingOwner(n->owner);
        if (!next) {
            outer = n->owner;
            ++length;
            break;
        }
        n = next;
    }
    const AString prefix = outer ? outer->QualifiedName() : AString();
    const size_t start = static_cast<size_t>(prefix.Length());
    // The text starts full of dots, so only the names are copied, from the right end inwards.
    // Example: B in A in a package named "P" gives length 4 and a 5-byte "P....", filled to
    // "P...B" and then "P.A.B".
    std::string text(start + length, '.');
    if (start) std::memcpy(text.data(), prefix.Text(), start);
    size_t end = text.size();
    for (const DsmObjWithName* n = this;; n = NestingOwner(n->owner)) {
        const std::string_view part = n->name.Str().View();
        end -= part.size();
        if (!part.empty()) std::memcpy(text.data() + end, part.data(), part.size());
        // The walk stops at the outer owner, whose name is already in the prefix.
        if (!n->owner || n->owner == outer) break;
        --end;
    }
    return AString(text.data(), text.data() + text.size());
}

const char* DsmObjWithName::DeclaredName() const {
    // A type_decl characteristic, when present, is preferred to the element's name.
    const char* decl = NamedString(Key(DsmKey::type_decl));
    return decl ? decl : name.Text();
}

const char* DsmObjWithName::CachedQualifiedName() {
    CompactString& cache = More().qnameCache;
    const AString qname = QualifiedName();
    // An unchanged name keeps its block, so a text answered before stays valid.
    if (cache.View() != qname.View()) cache = qname;
    return cache.Text();
}

bool DsmObjWithName::SetNameKey(const IStr& key, const char* text) {
    // Any key other than the name is left for the caller to handle, shown by the false result.
    if (KeyOf(key) != DsmKey::name) return false;
    name = IStr(text);
    return true;
}

DsmObjWithType::~DsmObjWithType() = default;

const char* DsmObjWithType::KindTest(const IStr& key) const {
    const AString& k = key.Str();
    // Keys not starting with "kind" give null; otherwise the rest of the key is compared with the
    // kind, so "kindclass" tests whether the kind is "class".
    if (!k.StartsWith("kind")) return nullptr;
    return BoolText(kind.Str().EqualsText(k.PtrAt(4)));
}

// The whole key must equal the type's text.
bool DsmObjWithType::TypeTest(const IStr& key) const { return key.Str().Equals(type.Str()); }
