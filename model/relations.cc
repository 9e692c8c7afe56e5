#include <deque>
#include <unordered_set>

#include "model/dsm_model.h"

namespace {

using ClassSet = std::unordered_set<const DsmClass*>;

/// The next object of a walk step: a parent link's resolved object, or a child.
DsmClass* Target(DsmClassParent* link) { return link->parentClass; }
DsmClass* Target(DsmClass* child) { return child; }

/// Depth-first walk over parents (or children): each object once, every object appended
/// after the objects reached from it. Iterative, so a long chain cannot exhaust the stack.
template <class Edge, class EdgesOf>
void CollectPostOrder(DsmClass* start, TPtrList<DsmClass>& result, ClassSet& visited,
                      TPtrList<DsmClass>* visitedList, EdgesOf edgesOf) {
    if (!start || !visited.insert(start).second) return;
    if (visitedList) visitedList->Append(start);
    struct Frame {
        Frame(DsmClass* c, const APtrList& edges) : obj(c), it(edges) {}
        DsmClass* obj;
        TIterator<Edge> it;
        bool started = false;
    };
    std::deque<Frame> stack;
    stack.emplace_back(start, edgesOf(start));
    while (!stack.empty()) {
        Frame& top = stack.back();
        Edge* edge = top.started ? top.it.Next() : top.it.First();
        top.started = true;
        if (!edge) {
            result.Append(top.obj);
            stack.pop_back();
            continue;
        }
        DsmClass* next = Target(edge);
        if (next && visited.insert(next).second) {
            if (visitedList) visitedList->Append(next);
            stack.emplace_back(next, edgesOf(next));
        }
    }
}

const APtrList& ParentLinks(DsmClass* c) { return c->parents; }
const APtrList& ChildList(DsmClass* c) { return c->Linked(&DsmClass::Relations::children); }

ClassSet SetOf(const TPtrList<DsmClass>& list) {
    ClassSet set;
    TIterator<DsmClass> it(list);
    for (DsmClass* c = it.First(); c; c = it.Next()) set.insert(c);
    return set;
}

/// The object an attribute leads to under a reference name, or null.
DsmClass* RefTarget(DsmClassAttr* attr, const char* refName) {
    if (attr->type.Str().EqualsText(refName)) return attr->refdClass;
    const char* qname = attr->NamedString(IStr(refName));
    if (!qname) return nullptr;
    DsmObjectModel* model = CurrentDsmModel();
    return model ? model->FindClass(qname) : nullptr;
}

/// Depth first in discovery order: a newly reached object is appended, then its own
/// attributes are followed before the next attribute of the object that led to it.
void CollectClosure(DsmClass* from, TPtrList<DsmClass>& result, ClassSet& seen,
                    const char* refName) {
    std::deque<TIterator<DsmClassAttr>> stack;
    stack.emplace_back(from->attributes);
    std::deque<bool> started{false};
    while (!stack.empty()) {
        DsmClassAttr* attr = started.back() ? stack.back().Next() : stack.back().First();
        started.back() = true;
        if (!attr) {
            stack.pop_back();
            started.pop_back();
            continue;
        }
        DsmClass* target = RefTarget(attr, refName);
        if (target && seen.insert(target).second) {
            result.Append(target);
            stack.emplace_back(target->attributes);
            started.push_back(false);
        }
    }
}

}  // namespace

TIterator<DsmClass> DsmClass::Ancestors() {
    if (Links().ancestorsCache.IsEmpty()) {
        ClassSet visited;
        TIterator<DsmClassParent> links = Parents();
        for (DsmClassParent* l = links.First(); l; l = links.Next())
            CollectPostOrder<DsmClassParent>(l->parentClass, Links().ancestorsCache, visited,
                                             nullptr, ParentLinks);
    }
    return TIterator<DsmClass>(Links().ancestorsCache);
}

TIterator<DsmClass> DsmClass::Descendents() {
    if (Links().descendentsCache.IsEmpty()) {
        ClassSet visited;
        TIterator<DsmClass> kids = Children();
        for (DsmClass* c = kids.First(); c; c = kids.Next())
            CollectPostOrder<DsmClass>(c, Links().descendentsCache, visited, nullptr, ChildList);
    }
    return TIterator<DsmClass>(Links().descendentsCache);
}

void DsmClass::CollectAncestors(DsmClass* c, TPtrList<DsmClass>& result,
                                TPtrList<DsmClass>& visited) {
    ClassSet seen = SetOf(visited);
    CollectPostOrder<DsmClassParent>(c, result, seen, &visited, ParentLinks);
}

void DsmClass::CollectDescendents(DsmClass* c, TPtrList<DsmClass>& result,
                                  TPtrList<DsmClass>& visited) {
    ClassSet seen = SetOf(visited);
    CollectPostOrder<DsmClass>(c, result, seen, &visited, ChildList);
}

bool DsmClass::HasParent(const DsmClass* other) const {
    if (!other) return false;
    TIterator<DsmClassParent> links = Parents();
    for (DsmClassParent* l = links.First(); l; l = links.Next()) {
        const IStr& parentName = l->parentClass ? l->parentClass->name : l->name;
        if (parentName == other->name) return true;
    }
    return false;
}

void DsmClass::AddUser(DsmClass* user, const char*, const char* role) {
    Relations& links = Links();
    links.useRoles.AddText(role);
    if (!user) return;
    // Others only move members to the end (count unchanged) or add new ones (count grows).
    if (!links.usersIndex ||
        static_cast<int>(links.usersIndex->size()) != links.usedByObjects.Count()) {
        TIterator<DsmClass> users(links.usedByObjects);
        links.usersIndex = std::make_unique<std::unordered_set<const DsmClass*>>();
        for (DsmClass* u = users.First(); u; u = users.Next()) links.usersIndex->insert(u);
    }
    if (!links.usersIndex->insert(user).second) {
        // Listed once, so a user already at the end stays put; the common case, as one
        // object's uses are resolved together, and it spares a scan of a long list.
        if (links.usedByObjects.Last() == user) return;
        links.usedByObjects.Remove(user);
    }
    links.usedByObjects.Append(user);
}

void DsmClass::CollectRefClosure(TPtrList<DsmClass>& result, const char* refName) {
    if (!refName) refName = "";
    ClassSet seen = SetOf(result);
    CollectClosure(this, result, seen, refName);
}

void DsmClass::FollowRefAttribute(DsmClassAttr* attr, TPtrList<DsmClass>& result,
                                  const char* refName) {
    if (!attr) return;
    if (!refName) refName = "";
    DsmClass* target = RefTarget(attr, refName);
    if (!target || Contains(result, target)) return;
    result.Append(target);
    target->CollectRefClosure(result, refName);
}

void DsmObjWithType::SetKind(const char* text) {
    kind = IStr(text);
    DsmObjectModel* model = CurrentDsmModel();
    DsmClass* found = model ? model->FindClass(kind.Text()) : nullptr;
    if (!found) return;
    refdClass = found;
    isLocal = 1;
    CopyNamedStrings(*found);
    found->Referrers().Remove(this);
    found->Referrers().Append(this);
    RefreshVariables();
}
