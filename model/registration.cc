#include "model/registration.h"

#include "model/dsm_model.h"

namespace {

/// The member's qualified name, built from its object's name when it is the owner.
template <class Member>
AString MemberKey(const AString& objectQName, const DsmClass* obj, const Member* m) {
    if (m->owner != obj) return m->QualifiedName();
    AString key = objectQName;
    key.AppendChar('.');
    key.Append(m->name.Str());
    return key;
}

/// Removes the entry when it is present; an absent name stays absent.
void Drop(NamePtrMap& map, const AString& key) {
    if (map.Get(key.Text())) map.Set(key.Text(), nullptr);
}

/// Enters (or, with enter false, removes) an object, its attributes, its functions and,
/// recursively, its nested objects.
void MapClass(DsmObjectModel& model, DsmClass* obj, bool enter, const AString& qname) {
    if (enter)
        model.classMap.Set(qname.Text(), obj);
    else
        Drop(model.classMap, qname);
    TIterator<DsmClassAttr> attrs = obj->Attributes();
    for (DsmClassAttr* a = attrs.First(); a; a = attrs.Next()) {
        AString key = MemberKey(qname, obj, a);
        if (enter)
            model.attributeMap.Set(key.Text(), a);
        else
            Drop(model.attributeMap, key);
    }
    TIterator<DsmFunction> ftns = obj->Functions();
    for (DsmFunction* f = ftns.First(); f; f = ftns.Next()) {
        AString key = MemberKey(qname, obj, f);
        if (enter)
            model.functionMap.Set(key.Text(), f);
        else
            Drop(model.functionMap, key);
    }
    TIterator<DsmClass> nested = obj->Objects();
    for (DsmClass* n = nested.First(); n; n = nested.Next()) {
        // Objects built inside out learn their depth once their outermost owner is placed.
        if (enter) n->depth = obj->depth + 1;
        AString nestedName = qname;
        nestedName.AppendChar('.');
        nestedName.Append(n->name.Str());
        MapClass(model, n, enter, nestedName);
    }
}

}  // namespace

void DsmObjectModel::RegisterClass(DsmClass* obj) {
    if (obj) MapClass(*this, obj, true, obj->QualifiedName());
}

void DsmObjectModel::UnregisterClass(DsmClass* obj) {
    if (obj) MapClass(*this, obj, false, obj->QualifiedName());
}

NameMapAgent::NameMapAgent(DsmObjectModel* m, bool enter)
    : model(m ? m : CurrentDsmModel()), enter_(enter) {}

// A namespace, then its objects, then its nested namespaces.
void NameMapAgent::Visit(DsmNamespace* ns) {
    if (!model || !ns) return;
    if (enter_)
        model->RegisterNamespace(ns);
    else
        Drop(model->namespaceMap, ns->QualifiedName());
    TIterator<DsmClass> objs = ns->Objects();
    AcceptAll(objs, *this);
    TIterator<DsmNamespace> nested = ns->Namespaces();
    AcceptAll(nested, *this);
}

// The map walk of an object covers its nested objects; visiting them again would only repeat it.
void NameMapAgent::Visit(DsmClass* obj) {
    if (model && obj) MapClass(*model, obj, enter_, obj->QualifiedName());
}

void NameMapAgent::Visit(DsmObjectModel* root) {
    if (!model || !root) return;
    TIterator<DsmNamespace> spaces = root->Namespaces();
    AcceptAll(spaces, *this);
    TIterator<DsmClass> objs = root->Objects();
    AcceptAll(objs, *this);
}
