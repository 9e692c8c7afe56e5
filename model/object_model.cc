/*
 * Implements the model root. The destructor deletes each owned top-level list, the Find methods
 * look up the qualified-name maps, and the property, object and collection hooks map keys to
 * flags, new elements and lists. A namespace's key is built from the key of the namespace around
 * it, so outer namespaces must be keyed first; KeyNamespace does that on demand. GetObject places
 * a new object or namespace by the dotted prefix of its name.
 */
#include "model/object_model.h"

#include <vector>

#include "model/classes.h"
#include "model/dsm_parser.h"
#include "model/dynamics.h"
#include "model/members.h"
#include "model/values.h"

DsmObjectModel* CurrentDsmModel() { return theDsmParser().model; }

DsmObjectModel::DsmObjectModel() = default;

template <class T>
static void DeleteAndClear(TPtrList<T>& list) {
    DeleteAll(list);
    list.Clear();
}

DsmObjectModel::~DsmObjectModel() {
    DeleteAndClear(namespaces);
    DeleteAndClear(objects);
    DeleteAndClear(functions);
    DeleteAndClear(states);
    DeleteAndClear(instances);
    DeleteAndClear(events);
    DeleteAndClear(foreignDefs);
    DeleteAndClear(pragmas);
    DeleteAndClear(literals);
    DeleteAndClear(processes);
    DeleteAndClear(orphanLiterals);
}

DsmClass* DsmObjectModel::FindClass(const char* qualifiedName) const {
    // The static_cast relies on classMap holding only classes; each map below is relied on in the
    // same way for its own kind.
    return static_cast<DsmClass*>(classMap.Get(qualifiedName));
}

DsmClassAttr* DsmObjectModel::FindAttribute(const char* qualifiedName) const {
    return static_cast<DsmClassAttr*>(attributeMap.Get(qualifiedName));
}

DsmFunction* DsmObjectModel::FindFunction(const char* qualifiedName) const {
    return static_cast<DsmFunction*>(functionMap.Get(qualifiedName));
}

DsmNamespace* DsmObjectModel::FindNamespace(const char* qualifiedName) const {
    return static_cast<DsmNamespace*>(namespaceMap.Get(qualifiedName));
}

void DsmObjectModel::RegisterNamespace(DsmNamespace* ns) { namespaceMap.Set(KeyNamespace(ns), ns); }

const QNameMap::KeyRef& DsmObjectModel::KeyNamespace(DsmNamespace* ns) {
    auto outerOf = [](const DsmNamespace* n) { return dynamic_cast<DsmNamespace*>(n->owner); };
    auto keyOne = [&](DsmNamespace* n) {
        const DsmNamespace* outer = outerOf(n);
        // Inside a namespace, the key extends the outer one with the simple name. An owner that is
        // not a namespace gives a root key from the full qualified name. With no owner, the name
        // alone is the key.
        n->mapKey = outer      ? namespaceMap.MakeKey(outer->mapKey.get(), n->name.Str().View())
                    : n->owner ? namespaceMap.MakeKey(nullptr, n->QualifiedName().View())
                               : namespaceMap.MakeKey(nullptr, n->name.Str().View());
    };
    DsmNamespace* outer = outerOf(ns);
    // For a.b.c with a and b unkeyed, the loop collects b then a, and the reverse pass keys a,
    // then b, then c after them, since each key reads its outer one's.
    if (outer && !outer->mapKey.get()) {
        // Outer namespaces not keyed yet (one still being read): the outermost first.
        std::vector<DsmNamespace*> unkeyed;
        for (; outer && !outer->mapKey.get(); outer = outerOf(outer)) unkeyed.push_back(outer);
        for (auto it = unkeyed.rbegin(); it != unkeyed.rend(); ++it) keyOne(*it);
    }
    keyOne(ns);
    return ns->mapKey;
}

void DsmObjectModel::AddNamespace(DsmNamespace* ns) {
    namespaces.Append(ns);
    RegisterNamespace(ns);
}

const char* DsmObjectModel::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::has_objects: return BoolText(!objects.IsEmpty());
    case DsmKey::has_namespaces: return BoolText(!namespaces.IsEmpty());
    case DsmKey::has_states: return BoolText(!states.IsEmpty());
    case DsmKey::has_functions: return BoolText(!functions.IsEmpty());
    case DsmKey::has_processes: return BoolText(!processes.IsEmpty());
    case DsmKey::has_pragmas: return BoolText(!pragmas.IsEmpty());
    case DsmKey::has_literals: return BoolText(!literals.IsEmpty());
    case DsmKey::has_foreign_defs: return BoolText(!foreignDefs.IsEmpty());
    case DsmKey::has_instances: return BoolText(!instances.IsEmpty());
    case DsmKey::is_model: return "true";
    // Any other key falls back to the model's named strings.
    default: return NamedString(key);
    }
}

void DsmObjectModel::SetProperty(const IStr& key, const char* text) { SetNamedString(key, text); }

DsmModelObj* DsmObjectModel::GetObject(const IStr& key, const char* nameText) {
    const DsmKey k = KeyOf(key);
    // Only the two creation keys make anything; the caller gets null otherwise.
    if (k != DsmKey::new_object && k != DsmKey::new_namespace) return nullptr;

    // A null or empty name takes the key's text. For "a.b.X", the parser finds or makes namespace
    // a.b and the element is named X; a name without a dot goes to the top level.
    AString elementName(nameText && *nameText ? nameText : key.Text());
    DsmNamespace* ns = nullptr;
    const StrRange dot = elementName.FindLastChar('.');
    if (dot.len) {
        ns = theDsmParser().FindOrCreateNamespace(elementName.Before(dot).Text());
        elementName = elementName.After(dot);
    }

    if (k == DsmKey::new_object) {
        auto* obj = new DsmClass(IStr(elementName));
        if (ns) {
            ns->AddObject(obj);
        } else {
            objects.Append(obj);
            RegisterClass(obj);
        }
        return obj;
    }
    auto* created = new DsmNamespace(IStr(elementName));
    if (ns)
        ns->AddNamespace(created);
    else
        AddNamespace(created);
    return created;
}

APtrList* DsmObjectModel::GetCollection(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::objects: return &objects;
    case DsmKey::namespaces: return &namespaces;
    case DsmKey::functions: return &functions;
    case DsmKey::states: return &states;
    case DsmKey::instances: return &instances;
    case DsmKey::events: return &events;
    case DsmKey::foreign_defs: return &foreignDefs;
    case DsmKey::pragmas: return &pragmas;
    case DsmKey::literals: return &literals;
    case DsmKey::processes: return &processes;
    // Keys not listed here go to the base class's collections.
    default: return BaseCollection(key);
    }
}
