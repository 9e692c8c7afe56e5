#include "model/model_obj.h"

#include "model/preserved_sections.h"
#include "model/values.h"

DsmModelObj::DsmModelObj() { DsmPropertyKeys::Init(); }

DsmModelObj::~DsmModelObj() {
    if (NamedString(Key(DsmKey::uid))) NoteUidChange();
    if (Extras* x = extras_.get()) {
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

TPtrList<DsmModelObj>* DsmModelObj::Owners() {
    TPtrList<DsmModelObj>& chain = More().ownerChain;
    chain.Clear();
    for (DsmModelObj* o = owner; o; o = o->owner) chain.Append(o);
    return &chain;
}

void DsmModelObj::SetNamedString(const IStr& name, const char* text) {
    PinEmbedders();
    PutNamedString(name, text);
    RefreshVariables();
}

const char* DsmModelObj::GetProperty(const IStr&) { return nullptr; }

void DsmModelObj::SetProperty(const IStr&, const char*) {}

DsmModelObj* DsmModelObj::GetObject(const IStr&, const char*) { return nullptr; }

APtrList* DsmModelObj::GetCollection(const IStr& key) { return BaseCollection(key); }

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

void DsmModelObj::AddToCollection(const IStr& key, DsmModelObj* element) {
    if (!element) return;
    NamedCollection* c = FindCollectionRecord(key);
    if (!c) {
        c = new NamedCollection(key);
        More().collections.Append(c);
    }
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
        extras_->retiredCharacteristicObjects.Append(surplus);
    }
    return &characteristicObjects;
}

ANamedSymIterator DsmModelObj::NamedStrings() const {
    return ANamedSymIterator(namedStrings_.get());
}

ANamedSymList& DsmModelObj::NamedStringList() {
    if (!namedStrings_) namedStrings_ = std::make_unique<ANamedSymList>();
    return *namedStrings_;
}

const char* DsmModelObj::NamedString(const IStr& name) const {
    const ANamedSym* sym = namedStrings_ ? namedStrings_->Find(name) : nullptr;
    return sym ? sym->GetValue().Text() : nullptr;
}

const char* DsmModelObj::NamedStringText(const char* name) const {
    const ANamedSym* sym = namedStrings_ ? namedStrings_->FindText(name) : nullptr;
    return sym ? sym->GetValue().Text() : nullptr;
}

void DsmModelObj::PutNamedString(const IStr& name, const char* value) {
    if (name == Key(DsmKey::uid)) NoteUidChange();
    if (ANamedSym* sym = NamedStringList().Find(name))
        sym->SetValueText(value);
    else
        namedStrings_->Append(new ANamedSym(name, value ? value : ""));
}

void DsmModelObj::PutNamedString(const IStr& name, const AString& value) {
    if (name == Key(DsmKey::uid)) NoteUidChange();
    if (ANamedSym* sym = NamedStringList().Find(name))
        sym->SetValue(value);
    else
        namedStrings_->Append(new ANamedSym(name, value));
}

void DsmModelObj::PutNamedString(const IStr& name, const IStr& value) {
    if (name == Key(DsmKey::uid)) NoteUidChange();
    if (ANamedSym* sym = NamedStringList().Find(name))
        sym->SetValue(value.Str());
    else
        namedStrings_->Append(ANamedSym::MakeBorrowing(name, value.Text()));
}

void DsmModelObj::CopyNamedStrings(const DsmModelObj& other) {
    if (&other == this) return;
    ANamedSymIterator it = other.NamedStrings();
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

AString DsmObjWithName::QualifiedName() const {
    if (!owner) return name.Str();
    AString q = owner->QualifiedName();
    q.AppendChar('.');
    q.Append(name.Str());
    return q;
}

const char* DsmObjWithName::DeclaredName() const {
    const char* decl = NamedString(Key(DsmKey::type_decl));
    return decl ? decl : name.Text();
}

const char* DsmObjWithName::CachedQualifiedName() {
    AString& cache = More().qnameCache;
    cache = QualifiedName();
    return cache.Text();
}

bool DsmObjWithName::SetNameKey(const IStr& key, const char* text) {
    if (KeyOf(key) != DsmKey::name) return false;
    name = IStr(text);
    return true;
}

DsmObjWithType::~DsmObjWithType() = default;

const char* DsmObjWithType::KindTest(const IStr& key) const {
    const AString& k = key.Str();
    if (!k.StartsWith("kind")) return nullptr;
    return BoolText(kind.Str().EqualsText(k.PtrAt(4)));
}

bool DsmObjWithType::TypeTest(const IStr& key) const { return key.Str().Equals(type); }
