/*
 * Implements the name-to-element list. Pairs are kept in insertion order in pairs and found
 * through index_ by the pooled string handle of the name. An owning list deletes the elements it
 * binds.
 */
#include "model/named_ptr_list.h"

#include "model/model_obj.h"

NamedPtrList::~NamedPtrList() {
    TIterator<NPPair> it(pairs);
    if (owns) {
        // An element bound twice must be deleted once.
        std::unordered_map<DsmModelObj*, bool> seen;
        for (NPPair* p = it.First(); p; p = it.Next())
            if (p->value && seen.emplace(p->value, true).second) delete p->value;
    }
    // The pairs themselves are deleted whether or not the list owns the elements.
    for (NPPair* p = it.First(); p; p = it.Next()) delete p;
    pairs.Clear();
}

void NamedPtrList::Set(const IStr& name, DsmModelObj* value) {
    auto found = index_.find(name.Handle());
    if (found != index_.end()) {
        DsmModelObj* old = found->second->value;
        found->second->value = value;
        // Holds runs after the pair has been rebound, so old survives only if another name still
        // binds it: with X bound to "a" and "b", Set("a", Y) keeps X.
        if (owns && old && old != value && !Holds(old)) delete old;  // the list owned it
        return;
    }
    auto* pair = new NPPair(name, value);
    pairs.Append(pair);
    index_.emplace(name.Handle(), pair);
}

DsmModelObj* NamedPtrList::Get(const IStr& name) const {
    auto found = index_.find(name.Handle());
    return found == index_.end() ? nullptr : found->second->value;
}

bool NamedPtrList::Holds(const DsmModelObj* value) const {
    TIterator<NPPair> it(pairs);
    for (NPPair* p = it.First(); p; p = it.Next())
        if (p->value == value) return true;
    return false;
}
