#include "model/registration.h"

#include "model/dsm_model.h"

namespace {

/// Enters (or, with enter false, removes) the member under its qualified name,
/// which extends its object's key when the object is its owner.
template <class Member>
void MapMember(QNameMap& map, const QNameMap::Key* objectKey, const DsmClass* obj, Member* m,
               bool enter) {
    if (m->owner == obj) {
        const std::string_view name = m->name.Str().View();
        if (enter)
            map.Add(objectKey, name, m);
        else
            map.Drop(map.MakeKey(objectKey, name));
        return;
    }
    const AString name = m->QualifiedName();
    if (enter)
        map.Add(nullptr, name.View(), m);
    else
        map.Drop(map.MakeKey(nullptr, name.View()));
}

/// Enters (or removes) the attributes and functions of an object. Out of line, so that
/// the frame of MapClass, repeated for every level of a nesting up to thousands deep,
/// holds none of their temporaries.
[[gnu::noinline]] void MapMembers(DsmObjectModel& model, DsmClass* obj, bool enter,
                                  const QNameMap::Key* key) {
    TIterator<DsmClassAttr> attrs = obj->Attributes();
    for (DsmClassAttr* a = attrs.First(); a; a = attrs.Next())
        MapMember(model.attributeMap, key, obj, a, enter);
    TIterator<DsmFunction> ftns = obj->Functions();
    for (DsmFunction* f = ftns.First(); f; f = ftns.Next())
        MapMember(model.functionMap, key, obj, f, enter);
}

/// Enters (or, with enter false, removes) an object, its attributes, its functions and,
/// recursively, its nested objects. Each name extends the key of its object's name,
/// so a deep nesting is not spelled out once per level.
void MapClass(DsmObjectModel& model, DsmClass* obj, bool enter, const QNameMap::Key* prefix,
              std::string_view part) {
    const QNameMap::KeyRef key =
        enter ? model.classMap.Enter(prefix, part, obj) : model.classMap.MakeKey(prefix, part);
    if (!enter) model.classMap.Drop(key);
    MapMembers(model, obj, enter, key.get());
    TIterator<DsmClass> nested = obj->Objects();
    for (DsmClass* n = nested.First(); n; n = nested.Next()) {
        // Objects built inside out learn their depth once their outermost owner is placed.
        if (enter) n->depth = obj->depth + 1;
        MapClass(model, n, enter, key.get(), n->name.Str().View());
    }
}

// An object in a namespace extends the namespace's key.
void MapClass(DsmObjectModel& model, DsmClass* obj, bool enter) {
    const auto* ns = dynamic_cast<const DsmNamespace*>(obj->owner);
    if (ns && ns->mapKey.get())
        MapClass(model, obj, enter, ns->mapKey.get(), obj->name.Str().View());
    else
        MapClass(model, obj, enter, nullptr, obj->QualifiedName().View());
}

}  // namespace

void DsmObjectModel::RegisterClass(DsmClass* obj) {
    if (obj) MapClass(*this, obj, true);
}

void DsmObjectModel::UnregisterClass(DsmClass* obj) {
    if (obj) MapClass(*this, obj, false);
}

NameMapAgent::NameMapAgent(DsmObjectModel* m, bool enter)
    : model(m ? m : CurrentDsmModel()), enter_(enter) {}

// A namespace, then its objects, then its nested namespaces.
void NameMapAgent::Visit(DsmNamespace* ns) {
    if (!model || !ns) return;
    if (enter_)
        model->RegisterNamespace(ns);
    else
        model->namespaceMap.Drop(
            ns->mapKey.get() ? ns->mapKey
                             : model->namespaceMap.MakeKey(nullptr, ns->QualifiedName().View()));
    TIterator<DsmClass> objs = ns->Objects();
    AcceptAll(objs, *this);
    TIterator<DsmNamespace> nested = ns->Namespaces();
    AcceptAll(nested, *this);
}

// The map walk of an object covers its nested objects; visiting them again would only repeat it.
void NameMapAgent::Visit(DsmClass* obj) {
    if (model && obj) MapClass(*model, obj, enter_);
}

void NameMapAgent::Visit(DsmObjectModel* root) {
    if (!model || !root) return;
    TIterator<DsmNamespace> spaces = root->Namespaces();
    AcceptAll(spaces, *this);
    TIterator<DsmClass> objs = root->Objects();
    AcceptAll(objs, *this);
}
