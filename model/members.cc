/*
 * Implements the member elements of objects: attributes, function parameters, return types,
 * instances and functions. Each constructor enters the element in the current engine's live list
 * for its class, and each destructor leaves it, so All() yields only live elements. Property reads
 * switch on the parsed key and fall back to kind tests, type tests and named strings, in an order
 * that differs per class. A function owns its parameters and return type and forwards "rtype."
 * keys to the return type, creating one on first write. Renames and kind changes keep the current
 * model's maps and usage links in step.
 */
#include "model/members.h"

#include <cstring>

#include "model/classes.h"
#include "model/live_lists.h"
#include "model/object_model.h"
#include "model/values.h"

namespace {

// Matches the five known return-type keys, and also any unparsed key containing "rtype." anywhere,
// not only at its start: "x.rtype.y" counts too.
bool IsReturnTypeKey(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::rtype_is_foreign:
    case DsmKey::rtype_is_local:
    case DsmKey::rtype_kind:
    case DsmKey::rtype_type:
    case DsmKey::rtype_refd_obj: return true;
    case DsmKey::None: return std::strstr(key.Text(), "rtype.") != nullptr;
    default: return false;
    }
}

}  // namespace

// DsmClassAttr

TPtrList<DsmClassAttr>& DsmClassAttr::All() { return LiveElements<DsmClassAttr>(); }

// Registers with the engine current at construction; the element must be destroyed while that
// engine is current, since LeaveLiveList uses whichever engine is current then.
DsmClassAttr::DsmClassAttr() { EnterLiveList(this); }

DsmClassAttr::~DsmClassAttr() { LeaveLiveList(this); }

// The old entry is cleared before the name changes, because QualifiedName is computed from the
// name; the new entry is set afterwards. Without a current model only the name changes.
void DsmClassAttr::Rename(const char* text) {
    DsmObjectModel* model = CurrentDsmModel();
    if (model) model->attributeMap.Set(QualifiedName().Text(), nullptr);
    name = IStr(text);
    if (model) model->attributeMap.Set(QualifiedName().Text(), this);
}

const char* DsmClassAttr::GetProperty(const IStr& key) {
    const DsmKey k = KeyOf(key);
    switch (k) {
    case DsmKey::name: return name.Text();
    case DsmKey::is_local: return IsLocalText();
    case DsmKey::is_foreign: return IsForeignText();
    default: break;
    }
    // From here on a characteristic of the key's name wins over the attribute's own keys.
    if (const char* c = NamedString(key)) return c;
    // Any named string under one of these keys, including those SetKind copies from the kind's
    // class, is returned instead of the field.
    switch (k) {
    case DsmKey::kind: return kind.Text();
    case DsmKey::has_init: return BoolText(!initValue.IsEmpty());
    case DsmKey::has_refd_obj: return BoolText(refdClass != nullptr);
    case DsmKey::has_refd_attr: return BoolText(refdAttr != nullptr);
    case DsmKey::type: return type.Text();
    case DsmKey::qname: return CachedQualifiedName();
    // Null rather than an empty text when there is no initializer.
    case DsmKey::init_val: return initValue.IsEmpty() ? nullptr : initValue.Text();
    case DsmKey::is_attribute: return "true";
    default: break;
    }
    // KindTest answers with its own text, while TypeTest only ever yields "true", so a failed type
    // test ends in null.
    if (const char* t = KindTest(key)) return t;
    if (TypeTest(key)) return "true";
    return nullptr;
}

// Name and kind go through Rename and SetKind so the attribute map and usage links follow; the
// type is stored as text only.
void DsmClassAttr::SetProperty(const IStr& key, const char* text) {
    switch (KeyOf(key)) {
    case DsmKey::name: Rename(text); break;
    case DsmKey::type: type = IStr(text); break;
    case DsmKey::kind: SetKind(text); break;
    default: SetNamedString(key, text); break;
    }
}

// The name argument is ignored; refd_attr is returned as stored, and SetKind does not set it.
DsmModelObj* DsmClassAttr::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::refd_obj: return refdClass;
    case DsmKey::refd_attr: return refdAttr;
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

// Worked order: with type "ref" and a kind "Car" that names a class, "ref" joins Car's use roles,
// the owning class and Car are linked both ways, and the attribute becomes Car's user and referrer
// with Car's named strings copied in. Variables are refreshed last so they see the new refdClass.
void DsmClassAttr::SetKind(const char* text) {
    kind = IStr(text);
    DsmObjectModel* model = CurrentDsmModel();
    DsmClass* c = model ? model->FindClass(kind.Text()) : nullptr;
    if (!c) return;  // an earlier resolution stays as it was
    // Uses the type as it is now, so a type set after the kind is not recorded as a role.
    c->Links().useRoles.Add(type.Str());
    // An attribute built before it has an owner (the automation bridge does so) records
    // the owner's use later, in the reference pass.
    if (owner && owner->IsClass()) {
        DsmClass* user = static_cast<DsmClass*>(owner);
        MoveToEnd(c->Links().usedByObjects, user);
        MoveToEnd(user->Links().usedObjects, c);
    }
    MoveToEnd(c->Links().usedByAttributes, this);
    refdClass = c;
    isLocal = 1;
    CopyNamedStrings(*c);
    MoveToEnd(c->Referrers(), static_cast<DsmModelObj*>(this));
    RefreshVariables();
}

// DsmFunctionParam

TPtrList<DsmFunctionParam>& DsmFunctionParam::All() { return LiveElements<DsmFunctionParam>(); }

DsmFunctionParam::DsmFunctionParam() { EnterLiveList(this); }

DsmFunctionParam::~DsmFunctionParam() { LeaveLiveList(this); }

// Unlike an attribute, own keys and the kind and type tests are all checked before named strings.
const char* DsmFunctionParam::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::kind: return kind.Text();
    case DsmKey::type: return type.Text();
    case DsmKey::is_local: return IsLocalText();
    case DsmKey::is_foreign: return IsForeignText();
    case DsmKey::has_default_val: return BoolText(!defaultValue.IsEmpty());
    // Returns the text even when it is empty, where an attribute's init_val gives null.
    case DsmKey::default_val: return defaultValue.Text();
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::is_param: return "true";
    default: break;
    }
    if (const char* t = KindTest(key)) return t;
    if (TypeTest(key)) return "true";
    return NamedString(key);
}

// The name is assigned directly, with none of the map re-keying an attribute or function does.
void DsmFunctionParam::SetProperty(const IStr& key, const char* text) {
    switch (KeyOf(key)) {
    case DsmKey::name: name = IStr(text); break;
    case DsmKey::type: type = IStr(text); break;
    case DsmKey::kind: SetKind(text); break;
    case DsmKey::default_val: defaultValue.AssignText(text); break;
    default: SetNamedString(key, text); break;
    }
}

DsmModelObj* DsmFunctionParam::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::refd_obj: return refdClass;
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

// DsmFunctionReturnType

TPtrList<DsmFunctionReturnType>& DsmFunctionReturnType::All() {
    return LiveElements<DsmFunctionReturnType>();
}

DsmFunctionReturnType::DsmFunctionReturnType() { EnterLiveList(this); }

DsmFunctionReturnType::~DsmFunctionReturnType() { LeaveLiveList(this); }

// Prefers the function set by SetReturnType; a return type not installed through it falls back to
// its owner.
DsmModelObj* DsmFunctionReturnType::Embedder() {
    return function ? static_cast<DsmModelObj*>(function) : owner;
}

const char* DsmFunctionReturnType::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::rtype_kind: return kind.Text();
    case DsmKey::rtype_type: return type.Text();
    case DsmKey::rtype_is_local: return IsLocalText();
    case DsmKey::rtype_is_foreign: return IsForeignText();
    case DsmKey::is_rtype: return "true";
    default: break;
    }
    const AString& k = key.Str();
    // Any key starting "rtype.kind" is answered here and never reaches named strings:
    // "rtype.kindFoo" gives "true" only when kind is "Foo".
    if (k.StartsWith("rtype.kind")) return BoolText(kind.Str().EqualsText(k.PtrAt(10)));
    if (!k.StartsWith("rtype.")) return nullptr;
    // With type "int", the key "rtype.int" answers "true"; a mismatch goes on to the named
    // strings.
    if (type.Str().EqualsText(k.PtrAt(6))) return "true";
    // Read under the part after "rtype.", although a write stores the whole key.
    return NamedStringText(k.PtrAt(6));
}

void DsmFunctionReturnType::SetProperty(const IStr& key, const char* text) {
    switch (KeyOf(key)) {
    case DsmKey::rtype_type: type = IStr(text); break;
    case DsmKey::rtype_kind: SetKind(text); break;
    default: SetNamedString(key, text); break;
    }
}

DsmModelObj* DsmFunctionReturnType::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::rtype_refd_obj: return refdClass;
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

// DsmClassInstance

TPtrList<DsmClassInstance>& DsmClassInstance::All() { return LiveElements<DsmClassInstance>(); }

DsmClassInstance::DsmClassInstance() { EnterLiveList(this); }

// Owned assignments are freed and the list emptied before the element leaves the live list.
DsmClassInstance::~DsmClassInstance() {
    DeleteAll(assignments);
    assignments.Clear();
    LeaveLiveList(this);
}

const char* DsmClassInstance::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::type: return type.Text();
    case DsmKey::kind: return kind.Text();
    case DsmKey::is_local: return IsLocalText();
    case DsmKey::is_foreign: return IsForeignText();
    case DsmKey::is_instance: return "true";
    default: break;
    }
    if (const char* t = KindTest(key)) return t;
    if (TypeTest(key)) return "true";
    return NamedString(key);
}

void DsmClassInstance::SetProperty(const IStr& key, const char* text) {
    switch (KeyOf(key)) {
    case DsmKey::name: name = IStr(text); break;
    case DsmKey::type: type = IStr(text); break;
    case DsmKey::kind: SetKind(text); break;
    default: SetNamedString(key, text); break;
    }
}

DsmModelObj* DsmClassInstance::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::refd_obj: return refdClass;
    case DsmKey::owner: return owner;
    case DsmKey::None:
        // This key has no parsed form, so it is matched as text. Each call appends a fresh
        // placeholder assignment that the instance then owns and frees.
        if (key.Str().EqualsText("new_assignment")) {
            auto* a = new DsmNamedString("NewSym", "NewValue");
            assignments.Append(a);
            return a;
        }
        return nullptr;
    default: return nullptr;
    }
}

// Returns the owned list itself, so changes made through it change the instance.
APtrList* DsmClassInstance::GetCollection(const IStr& key) {
    if (KeyOf(key) == DsmKey::assignments) return &assignments;
    return BaseCollection(key);
}

// DsmFunction

TPtrList<DsmFunction>& DsmFunction::All() { return LiveElements<DsmFunction>(); }

DsmFunction::DsmFunction() { EnterLiveList(this); }

DsmFunction::~DsmFunction() {
    delete returnType;
    returnType = nullptr;
    DeleteAll(params);
    params.Clear();
    LeaveLiveList(this);
}

void DsmFunction::SetReturnType(DsmFunctionReturnType* rtype) {
    // Installing the present return type again must not delete it, or the field would point to
    // freed memory.
    if (rtype == returnType) return;
    delete returnType;
    returnType = rtype;
    // The back link lets Embedder reach the function.
    if (rtype) rtype->function = this;
}

void DsmFunction::Rename(const char* text) {
    DsmObjectModel* model = CurrentDsmModel();
    if (model) model->functionMap.Set(QualifiedName().Text(), nullptr);
    name = IStr(text);
    if (model) model->functionMap.Set(QualifiedName().Text(), this);
}

const char* DsmFunction::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::has_params: return BoolText(!params.IsEmpty());
    case DsmKey::has_return: return BoolText(returnType != nullptr);
    case DsmKey::has_body: return BoolText(!body.IsEmpty());
    case DsmKey::body_text: return body.Text();
    case DsmKey::is_function: return "true";
    default: break;
    }
    // Without a return type, rtype keys fall through to the function's own named strings.
    if (returnType && IsReturnTypeKey(key)) return returnType->GetProperty(key);
    return NamedString(key);
}

void DsmFunction::SetProperty(const IStr& key, const char* text) {
    if (KeyOf(key) == DsmKey::name) {
        Rename(text);
    } else if (IsReturnTypeKey(key)) {
        // The first write of an rtype key creates the return type with type "simple". For example,
        // writing the kind "Foo" to a function without a return type yields type "simple" and kind
        // "Foo".
        if (!returnType) {
            auto* rtype = new DsmFunctionReturnType;
            rtype->type = IStr("simple");
            SetReturnType(rtype);
        }
        returnType->SetProperty(key, text);
    } else {
        // "body_text" included: the body is set only by the parser and preserved sections.
        SetNamedString(key, text);
    }
}

DsmModelObj* DsmFunction::GetObject(const IStr& key, const char*) {
    // Return-type keys are tried first, with an empty name.
    if (returnType && IsReturnTypeKey(key)) return returnType->GetObject(key, "");
    switch (KeyOf(key)) {
    case DsmKey::owner: return owner;
    case DsmKey::new_parameter: {
        // Each call adds a new parameter named "NewParam", owned by the function and freed in its
        // destructor.
        auto* p = new DsmFunctionParam;
        p->name = IStr("NewParam");
        params.Append(p);
        p->owner = this;
        return p;
    }
    default: return nullptr;
    }
}

APtrList* DsmFunction::GetCollection(const IStr& key) {
    if (KeyOf(key) == DsmKey::params) return &params;
    return BaseCollection(key);
}
