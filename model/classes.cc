/*
 * Implements the model's object nodes, their parent links and namespaces. Objects and namespaces
 * enter a live list when made, leave it when destroyed, and delete the lists they own. Adding or
 * renaming a node keeps the current model's name maps in step: a node is registered when added,
 * and it is unregistered before a rename and registered again after it. The property, object and
 * collection accessors map a key to a field, a relation list or a new child, falling back to the
 * base class; a resolved parent link hands every such call to its parent.
 */
#include "model/classes.h"

#include "model/dynamics.h"
#include "model/live_lists.h"
#include "model/members.h"
#include "model/object_model.h"
#include "model/registration.h"
#include "model/values.h"

namespace {

template <class T>
void DeleteAndClear(TPtrList<T>& list) {
    DeleteAll(list);
    list.Clear();
}

}  // namespace

// DsmClass

TPtrList<DsmClass>& DsmClass::All() { return LiveElements<DsmClass>(); }

DsmClass::DsmClass() { EnterLiveList(this); }

DsmClass::DsmClass(const IStr& n) : DsmObjWithName(n) { EnterLiveList(this); }

DsmClass::~DsmClass() {
    DeleteAndClear(objects);
    DeleteAndClear(parents);
    DeleteAndClear(attributes);
    DeleteAndClear(states);
    DeleteAndClear(functions);
    if (links_) {
        DeleteAndClear(links_->processes);
        DeleteAndClear(links_->pragmas);
        DeleteAndClear(links_->events);
        DeleteAndClear(links_->literals);
    }
    LeaveLiveList(this);
}

void DsmClass::AddObject(DsmClass* obj) {
    // The depth follows the new owner, so an object nested in an object is one level deeper, while
    // DsmNamespace::AddObject leaves the depth as it is.
    obj->depth = depth + 1;
    objects.Append(obj);
    obj->owner = this;
    // An object still being built (its outermost owner is an object outside the model) has
    // no final qualified name yet; the registration of the outermost one covers it once.
    DsmObjectModel* model = CurrentDsmModel();
    // Without a current model, only the nesting is set. When the outermost owner is a namespace,
    // the object is always registered.
    if (!model) return;
    DsmModelObj* root = this;
    while (root->owner) root = root->owner;
    if (root->IsClass() && model->FindClass(static_cast<DsmClass*>(root)->name.Text()) != root)
        return;
    model->RegisterClass(obj);
}

void DsmClass::AddAttribute(DsmClassAttr* attr) {
    attr->owner = this;
    attributes.Append(attr);
}

void DsmClass::Rename(const char* text) {
    DsmObjectModel* model = CurrentDsmModel();
    if (!model) {
        name = IStr(text);
        return;
    }
    // The entries made under the old name are removed before the name changes, and the visit
    // afterwards enters this node and everything nested in it under the new name; renaming first
    // would leave the old entries in the maps.
    UnregistrationAgent out(model);
    out.Visit(this);
    name = IStr(text);
    RegistrationAgent in(model);
    in.Visit(this);
}

bool DsmClass::ConsumesEvent(const char* eventName) const {
    TIterator<DsmState> it(states);
    // The answer is true at the first state that consumes the event, and false for an object
    // without states.
    for (DsmState* s = it.First(); s; s = it.Next())
        if (s->ConsumesEvent(eventName)) return true;
    return false;
}

bool DsmClass::IsClass() const { return true; }

AString DsmClass::QualifiedName() const { return DsmObjWithName::QualifiedName(); }

void DsmClass::SetNamedString(const IStr& n, const char* text) {
    DsmObjWithName::SetNamedString(n, text);
    // CopyToReferrers runs only while a model is current.
    if (CurrentDsmModel()) CopyToReferrers();
}

const char* DsmClass::GetProperty(const IStr& key) {
    const DsmKey k = KeyOf(key);
    // The name is answered before any characteristic, so a characteristic called "name" cannot
    // hide it.
    if (k == DsmKey::name) return name.Text();
    // From here on a characteristic of the key's name wins over the object's own keys.
    if (const char* c = NamedString(key)) return c;
    switch (k) {
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::has_attributes: return BoolText(!attributes.IsEmpty());
    case DsmKey::has_objects: return BoolText(!objects.IsEmpty());
    case DsmKey::has_parent:
    case DsmKey::has_parents: return BoolText(!parents.IsEmpty());
    // Linked reads an empty list while the relation lists were never made, so these queries do not
    // allocate them.
    case DsmKey::has_children: return BoolText(!Linked(&Relations::children).IsEmpty());
    case DsmKey::has_states: return BoolText(!states.IsEmpty());
    case DsmKey::has_functions: return BoolText(!functions.IsEmpty());
    case DsmKey::has_processes: return BoolText(!Linked(&Relations::processes).IsEmpty());
    case DsmKey::has_pragmas: return BoolText(!Linked(&Relations::pragmas).IsEmpty());
    case DsmKey::has_literals: return BoolText(!Linked(&Relations::literals).IsEmpty());
    case DsmKey::not_used: return BoolText(Linked(&Relations::usedByObjects).IsEmpty());
    case DsmKey::is_object:
    case DsmKey::is_class: return "true";
    default: break;
    }
    const AString& t = key.Str();
    // "in_ROLE" looks ROLE up in the roles others gave this object: after another object adds this
    // one to its "parents", "in_parent" is "true".
    if (t.StartsWith("in_"))
        return BoolText(Linked(&Relations::useRoles).FindText(t.PtrAt(3)) >= 0);
    // "consumes_EV" asks the states about event EV, since PtrAt(9) skips the nine characters of
    // "consumes_". A key that matches nothing gives null.
    if (t.StartsWith("consumes_")) return BoolText(ConsumesEvent(t.PtrAt(9)));
    return nullptr;
}

void DsmClass::SetProperty(const IStr& key, const char* text) {
    if (KeyOf(key) == DsmKey::name)
        Rename(text);
    else
        SetNamedString(key, text);
}

DsmModelObj* DsmClass::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::new_attribute: {
        auto* a = new DsmClassAttr;
        a->name = IStr("NewAttr");
        AddAttribute(a);
        return a;
    }
    case DsmKey::new_function: {
        auto* f = new DsmFunction;
        f->name = IStr("NewFunction");
        functions.Append(f);
        f->owner = this;
        return f;
    }
    case DsmKey::new_object: {
        auto* o = new DsmClass(IStr("NewObject"));
        AddObject(o);
        return o;
    }
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

APtrList* DsmClass::GetCollection(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::attributes: return &attributes;
    case DsmKey::objects: return &objects;
    case DsmKey::parents: return &parents;
    // The ancestor and descendent caches are filled first, then returned. These keys and the other
    // relation keys go through Links(), so even reading them makes the relation lists when they
    // are missing.
    case DsmKey::ancestors: Ancestors(); return &Links().ancestorsCache;
    case DsmKey::descendents: Descendents(); return &Links().descendentsCache;
    case DsmKey::states: return &states;
    case DsmKey::functions: return &functions;
    case DsmKey::processes: return &Links().processes;
    case DsmKey::pragmas: return &Links().pragmas;
    case DsmKey::literals: return &Links().literals;
    case DsmKey::children: return &Links().children;
    case DsmKey::used_objects: return &Links().usedObjects;
    case DsmKey::used_by_objects: return &Links().usedByObjects;
    case DsmKey::used_by_attributes: return &Links().usedByAttributes;
    case DsmKey::events: return &Links().events;
    default: return BaseCollection(key);
    }
}

void DsmClass::AddToCollection(const IStr& key, DsmModelObj* element) {
    if (KeyOf(key) != DsmKey::parents) {
        DsmObjWithName::AddToCollection(key, element);
        return;
    }
    // A null element or one that is not an object adds nothing.
    if (!element || !element->IsClass()) return;
    auto* p = static_cast<DsmClass*>(element);
    // Both objects' lists are not refreshed by the new link: keep what they showed.
    PinReleasedVariables();
    p->PinReleasedVariables();
    // Adding parent B to object A names the link after B's qualified name, records the role
    // "parent" on B, moves A to the end of B's users and B to the end of A's used objects, and
    // appends A to B's children. The link then takes B's named strings, joins B's referrers and
    // refreshes its variables.
    auto* link = new DsmClassParent(IStr(p->QualifiedName()));
    parents.Append(link);
    p->Links().useRoles.AddText("parent");
    MoveToEnd(p->Links().usedByObjects, this);
    MoveToEnd(Links().usedObjects, p);
    link->parentClass = p;
    p->Links().children.Append(this);
    link->CopyNamedStrings(*p);
    MoveToEnd(p->Referrers(), static_cast<DsmModelObj*>(link));
    link->RefreshVariables();
}

// DsmClassParent

DsmClassParent::~DsmClassParent() = default;

AString DsmClassParent::QualifiedName() const {
    // An unresolved link answers with its own name and through its own collections, gives null for
    // every property and ignores every property it is given.
    return parentClass ? parentClass->QualifiedName() : DsmObjWithName::QualifiedName();
}

const char* DsmClassParent::GetProperty(const IStr& key) {
    return parentClass ? parentClass->GetProperty(key) : nullptr;
}

void DsmClassParent::SetProperty(const IStr& key, const char* text) {
    if (parentClass) parentClass->SetProperty(key, text);
}

APtrList* DsmClassParent::GetCollection(const IStr& key) {
    return parentClass ? parentClass->GetCollection(key) : FindCollection(key);
}

// DsmNamespace

TPtrList<DsmNamespace>& DsmNamespace::All() { return LiveElements<DsmNamespace>(); }

DsmNamespace::DsmNamespace() { EnterLiveList(this); }

DsmNamespace::DsmNamespace(const IStr& n) : DsmObjWithName(n) { EnterLiveList(this); }

DsmNamespace::~DsmNamespace() {
    DeleteAndClear(namespaces);
    DeleteAndClear(objects);
    LeaveLiveList(this);
}

void DsmNamespace::AddNamespace(DsmNamespace* ns) {
    namespaces.Append(ns);
    ns->owner = this;
    // Only the namespace itself is entered in the map here; the objects it holds are not visited.
    if (DsmObjectModel* model = CurrentDsmModel()) model->RegisterNamespace(ns);
}

void DsmNamespace::AddObject(DsmClass* obj) {
    objects.Append(obj);
    obj->owner = this;
    // The object is registered directly, without the outermost-owner check that
    // DsmClass::AddObject makes.
    if (DsmObjectModel* model = CurrentDsmModel()) model->RegisterClass(obj);
}

void DsmNamespace::Rename(const char* text) {
    DsmObjectModel* model = CurrentDsmModel();
    if (!model) {
        name = IStr(text);
        return;
    }
    UnregistrationAgent out(model);
    out.Visit(this);
    name = IStr(text);
    RegistrationAgent in(model);
    in.Visit(this);
}

// Here the namespace's own keys win: a characteristic answers only the keys this switch does not
// handle.
const char* DsmNamespace::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::has_objects: return BoolText(!objects.IsEmpty());
    case DsmKey::has_namespaces: return BoolText(!namespaces.IsEmpty());
    case DsmKey::is_namespace: return "true";
    default: return NamedString(key);
    }
}

void DsmNamespace::SetProperty(const IStr& key, const char* text) {
    if (KeyOf(key) == DsmKey::name)
        Rename(text);
    else
        SetNamedString(key, text);
}

DsmModelObj* DsmNamespace::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    // New children get fixed names, "NewObject" or "NewNamespace", and are registered at once when
    // a model is current.
    case DsmKey::new_object: {
        auto* o = new DsmClass(IStr("NewObject"));
        AddObject(o);
        return o;
    }
    case DsmKey::new_namespace: {
        auto* ns = new DsmNamespace(IStr("NewNamespace"));
        AddNamespace(ns);
        return ns;
    }
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

APtrList* DsmNamespace::GetCollection(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::namespaces: return &namespaces;
    case DsmKey::objects: return &objects;
    default: return BaseCollection(key);
    }
}
