#include "automation/model_bridge.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "automation/class_table.h"
#include "automation/collection.h"
#include "automation/model_classes.h"
#include "foundation/messages.h"
#include "model/classes.h"
#include "model/dynamics.h"
#include "model/members.h"
#include "model/object_model.h"
#include "model/values.h"
#include "platform/com/client.h"

namespace vexo::automation {

using namespace com;

namespace {

// ---------------------------------------------------------------------------
// Reading the client's model

// A getter's DISPID in the interface of an element class.
DISPID GetterId(ClassId cls, const char* name) {
    const TypeDesc& type = ModelTypeOf(cls);
    for (std::size_t i = 0; i < type.memberCount; ++i) {
        const MemberDesc& m = type.members[i];
        if (m.kind == DISPATCH_PROPERTYGET && std::strcmp(m.name, name) == 0) return m.id;
    }
    return DISPID_UNKNOWN;
}

// The object a value holds, with a reference of its own; empty when none.
Dispatch ObjectOf(const VARIANT& v) {
    VARIANT object;
    if (Failed(VariantChangeType(&object, &v, 0, VT_DISPATCH))) return Dispatch();
    Dispatch d(object.pdispVal);
    VariantClear(&object);
    return d;
}

// The elements being converted, by their IUnknown identity. A model is a
// graph the client wires up at will: an element met again inside itself
// would be converted for ever.
using OpenElements = std::unordered_set<const void*>;

// One element of the client's model, read as an element of its class: the
// server's own field by field, any other implementation through IDispatch by
// the DISPIDs of the class's interface. An empty element reads as empty.
class Elem {
public:
    Elem() = default;

    // `object` as an element of class `cls`; false when it is none (null, an
    // element of another class, an object without the class's interface).
    // The elements it leads to are converted under `open`.
    static bool From(IDispatch* object, ClassId cls, Elem& out, OpenElements* open) {
        if (!object) return false;
        if (ModelObject* own = ModelObject::Own(object)) {
            if (own->Class() != cls) return false;
            out = Elem(cls, own, Dispatch(object), open);
            return true;
        }
        void* p = nullptr;
        if (Failed(object->QueryInterface(Class(cls).iid, &p)) || !p) return false;
        Dispatch other(static_cast<IDispatch*>(p));
        static_cast<IDispatch*>(p)->Release();
        out = Elem(cls, nullptr, std::move(other), open);
        return true;
    }

    OpenElements* Open() const { return open_; }
    // The object's identity, the same through any of its interfaces.
    const void* Identity() const {
        void* p = nullptr;
        if (!object_ || Failed(object_.get()->QueryInterface(IID_IUnknown, &p)) || !p)
            return object_.get();
        static_cast<IUnknown*>(p)->Release();
        return p;
    }

    // The property get `field` through dispatch, also on the server's own.
    bool Get(const char* field, Variant& out) const {
        DISPID id = GetterId(cls_, field);
        if (!object_ || id == DISPID_UNKNOWN) return false;
        DISPPARAMS none;
        return Succeeded(object_.get()->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                               &out.raw(), nullptr, nullptr));
    }

    std::string Text(const char* field) const {
        if (own_) {
            int f = own_->FindField(field);
            return f < 0 ? std::string() : own_->Text(f);
        }
        Variant v;
        VARIANT text;
        if (!Get(field, v) || Failed(VariantChangeType(&text, &v.raw(), 0, VT_BSTR)))
            return std::string();
        std::string s = NarrowFromBstr(text.bstrVal);
        VariantClear(&text);
        return s;
    }
    std::int32_t Long(const char* field) const {
        if (own_) {
            int f = own_->FindField(field);
            return f < 0 ? 0 : own_->Long(f);
        }
        Variant v;
        return Get(field, v) ? v.Long() : 0;
    }
    // A collection or object property; empty when it holds nothing.
    Dispatch Ref(const char* field) const {
        if (own_) {
            int f = own_->FindField(field);
            return Dispatch(f < 0 ? nullptr : own_->Ref(f));
        }
        Variant v;
        return Get(field, v) ? ObjectOf(v.raw()) : Dispatch();
    }
    // An object property read as an element of class `cls`; empty when it is none.
    Elem Child(const char* field, ClassId cls) const {
        Elem child;
        From(Ref(field).get(), cls, child, open_);
        return child;
    }

private:
    Elem(ClassId cls, ModelObject* own, Dispatch object, OpenElements* open)
        : cls_(cls), own_(own), object_(std::move(object)), open_(open) {}

    ClassId cls_ = ClassId::kVexoEngine;
    ModelObject* own_ = nullptr;
    Dispatch object_;
    OpenElements* open_ = nullptr;
};

// The element class that each collection of the client's model is meant to hold.
struct HeldClass {
    const char* collection;
    ClassId cls;
};
constexpr HeldClass kHeldClasses[] = {
    {"Attributes", ClassId::kVexoDsmAttribute},
    {"Characteristics", ClassId::kVexoDsmCharacteristic},
    {"Events", ClassId::kVexoDsmEvent},
    {"Flows", ClassId::kVexoDsmFlow},
    {"ForeignTypedefs", ClassId::kVexoDsmForeignTypedef},
    {"Functions", ClassId::kVexoDsmFunction},
    {"Instances", ClassId::kVexoDsmInstance},
    {"Literals", ClassId::kVexoDsmLiteral},
    {"Namespaces", ClassId::kVexoDsmNamespace},
    {"Objects", ClassId::kVexoDsmObject},
    {"Parameters", ClassId::kVexoDsmParameter},
    {"Parents", ClassId::kVexoDsmParent},
    {"Pragmas", ClassId::kVexoDsmPragma},
    {"Processes", ClassId::kVexoDsmProcess},
    {"StateTransitions", ClassId::kVexoDsmStateTx},
    {"States", ClassId::kVexoDsmState},
    {"Values", ClassId::kVexoDsmPragmaValue},
};

ClassId HeldClassOf(const char* collection) {
    for (const HeldClass& row : kHeldClasses)
        if (std::strcmp(row.collection, collection) == 0) return row.cls;
    return ClassId::kVexoEngine;  // not reached: every collection has its row
}

// Calls `visit` with each item of the collection `name`, in order; an item
// that is not an element of the class the collection is meant to hold, or
// one that is being converted already (it contains itself), is reported as
// missing data, naming the collection and the position, and visited as null.
template <class F>
void EachItem(const Dispatch& collection, const char* name, OpenElements* open, F&& visit) {
    const ClassId cls = HeldClassOf(name);
    auto one = [&](const VARIANT& v, std::size_t position) {
        Elem item;
        const std::string where = "Item " + std::to_string(position) + " of " + name;
        if (!Elem::From(ObjectOf(v).get(), cls, item, open)) {
            ReportError(AString((where + " is not a " + Class(cls).name).c_str()));
            return visit(nullptr);
        }
        const void* identity = item.Identity();
        if (open && !open->insert(identity).second) {
            ReportError(AString((where + " contains itself").c_str()));
            return visit(nullptr);
        }
        visit(&item);
        if (open) open->erase(identity);
    };
    if (!collection) return;
    if (CVexoDsmObjCollection* own = CVexoDsmObjCollection::Own(collection.get())) {
        // By index: a client's element read meanwhile may change the list.
        for (std::size_t i = 0; i < own->Items().size(); ++i) one(own->Items()[i], i + 1);
        return;
    }
    std::int32_t count = 0;
    if (Failed(CollectionCount(collection.get(), count))) return;
    for (std::int32_t i = 1; i <= count; ++i) {
        Variant item;
        CollectionItem(collection.get(), i, &item.raw());
        one(item.raw(), static_cast<std::size_t>(i));
    }
}

// The items of an element's collection that need no result.
template <class F>
void EachItem(const Elem& e, const char* field, F&& fn) {
    EachItem(e.Ref(field), field, e.Open(), [&](const Elem* item) {
        if (item) fn(*item);
    });
}

// The result of a list is that of its last element; an item of the wrong
// kind counts as one that reported.
template <class F>
void EachItem(const Elem& e, const char* field, int& result, F&& fn) {
    EachItem(e.Ref(field), field, e.Open(),
             [&](const Elem* item) { result = item ? fn(*item) : 1; });
}

int Report(const char* text) {
    ReportError(AString(text));
    return 1;
}

// A required text: reported when missing, used all the same.
std::string Required(const Elem& e, const char* field, const char* message, int& result) {
    std::string text = e.Text(field);
    if (text.empty()) result = Report(message);
    return text;
}

std::string MappingOf(const Elem& e) {
    std::string mapping = e.Text("Mapping");
    return mapping.empty() ? std::string("simple") : mapping;
}

void ConvertCharacteristics(const Elem& e, DsmModelObj* target) {
    EachItem(e, "Characteristics", [&](const Elem& c) {
        // The getter answers "true" for an empty value, and stores it.
        Variant value;
        c.Get("Value", value);
        target->DsmModelObj::SetNamedString(IStr(c.Text("Name").c_str()), value.Text().c_str());
    });
}

template <class T>
void AppendOwned(TPtrList<T>& list, T* element, DsmModelObj* owner) {
    element->owner = owner;
    list.Append(element);
}

int ConvertAttribute(const Elem& e, DsmClassAttr* attr) {
    ConvertCharacteristics(e, attr);
    int result = 0;
    attr->name = IStr(Required(e, "Name", "VexoDsmAttribute found without a name", result).c_str());
    attr->kind = IStr(Required(e, "Kind", "VexoDsmAttribute found without a kind", result).c_str());
    attr->type = IStr(MappingOf(e).c_str());
    attr->initValue.AssignText(e.Text("InitialValue").c_str());
    return result;
}

int ConvertReturnType(const Elem& e, DsmFunctionReturnType* rtype) {
    ConvertCharacteristics(e, rtype);
    int result = 0;
    rtype->kind =
        IStr(Required(e, "Kind", "VexoDsmFunctionRType found without a kind", result).c_str());
    rtype->type = IStr(MappingOf(e).c_str());
    return result;
}

int ConvertParameter(const Elem& e, DsmFunctionParam* param) {
    ConvertCharacteristics(e, param);
    int result = 0;
    param->name =
        IStr(Required(e, "Name", "VexoDsmParameter found without a name", result).c_str());
    param->kind =
        IStr(Required(e, "Kind", "VexoDsmParameter found without a kind", result).c_str());
    param->type = IStr(MappingOf(e).c_str());
    param->defaultValue.AssignText(e.Text("DefaultValue").c_str());
    return result;
}

int ConvertFunction(const Elem& e, DsmFunction* fn) {
    ConvertCharacteristics(e, fn);
    std::string name = e.Text("Name");
    if (name.empty()) return Report("VexoDsmFunction found without a name");
    fn->name = IStr(name.c_str());
    fn->body.AssignText(e.Text("Body").c_str());
    fn->ClearVariables();
    auto* rtype = new DsmFunctionReturnType;
    ConvertReturnType(e.Child("ReturnType", ClassId::kVexoDsmFunctionRType), rtype);
    if (!rtype->kind.Str().IsEmpty())
        fn->SetReturnType(rtype);
    else
        delete rtype;
    int result = 0;
    EachItem(e, "Parameters", result, [&](const Elem& p) {
        auto* param = new DsmFunctionParam;
        int r = ConvertParameter(p, param);
        AppendOwned(fn->params, param, fn);
        return r;
    });
    return result;
}

int ConvertLiteral(const Elem& e, DsmLiteralText* literal) {
    ConvertCharacteristics(e, literal);
    int result = 0;
    literal->name =
        IStr(Required(e, "Name", "VexoDsmLiteral found without a name", result).c_str());
    literal->SetText(e.Text("Body").c_str());
    return result;
}

int ConvertEvent(const Elem& e, DsmEvent* event) {
    ConvertCharacteristics(e, event);
    int result = 0;
    event->name = IStr(Required(e, "Name", "VexoDsmEvent found without a name", result).c_str());
    return result;
}

int ConvertParent(const Elem& e, DsmClassParent* parent) {
    ConvertCharacteristics(e, parent);
    int result = 0;
    parent->name = IStr(Required(e, "Name", "VexoDsmParent found without a name", result).c_str());
    return result;
}

int ConvertForeignTypedef(const Elem& e, DsmForeignDef* def) {
    ConvertCharacteristics(e, def);
    int result = 0;
    def->name =
        IStr(Required(e, "Name", "VexoDsmForeignTypedef found without a name", result).c_str());
    std::string decl =
        Required(e, "TypeDecl", "VexoDsmForeignTypedef found without a type decl", result);
    def->PutNamedString(IStr("type_decl"), decl.c_str());
    return result;
}

int ConvertInstance(const Elem& e, DsmClassInstance* inst) {
    ConvertCharacteristics(e, inst);
    int result = 0;
    inst->name = IStr(Required(e, "Name", "VexoDsmInstance found without a name", result).c_str());
    inst->kind = IStr(Required(e, "Kind", "VexoDsmInstance found without a kind", result).c_str());
    EachItem(e.Ref("Parameters"), "Parameters", e.Open(), [&](const Elem* p) {
        if (!p) {
            result = 1;
            return;
        }
        std::string name = Required(*p, "Name", "VexoDsmParameter found without a name", result);
        std::string value = Required(*p, "Kind", "VexoDsmParameter found without a kind", result);
        inst->assignments.Append(new DsmNamedString(name.c_str(), value.c_str()));
    });
    return result;
}

int ConvertPragma(const Elem& e, DsmPragma* pragma) {
    ConvertCharacteristics(e, pragma);
    int result = 0;
    pragma->name = IStr(Required(e, "Name", "VexoDsmPragma found without a name", result).c_str());
    EachItem(e.Ref("Values"), "Values", e.Open(), [&](const Elem* v) {
        if (v)
            pragma->AddValue(v->Text("Value").c_str());
        else
            result = 1;
    });
    return result;
}

int ConvertFlow(const Elem& e, DsmProcessFlow* flow) {
    ConvertCharacteristics(e, flow);
    int result = 0;
    flow->name = IStr(Required(e, "Name", "VexoDsmFlow found without a name", result).c_str());
    flow->SetSrcDestName(Required(e, "SrcOrDestProcessName",
                                  "VexoDsmFlow found without a source/dest process name", result)
                             .c_str());
    flow->SetDirection(e.Long("TypeOfFlow"));
    return result;
}

int ConvertProcess(const Elem& e, DsmProcess* process) {
    ConvertCharacteristics(e, process);
    std::string name = e.Text("Name");
    if (name.empty()) return Report("VexoDsmProcess found without a name");
    process->name = IStr(name.c_str());
    int result = 0;
    EachItem(e, "Flows", result, [&](const Elem& f) {
        auto* flow = new DsmProcessFlow;
        int r = ConvertFlow(f, flow);
        process->flows.Append(flow);
        return r;
    });
    return result;
}

int ConvertStateAction(const Elem& e, DsmStateAction* action) {
    ConvertCharacteristics(e, action);
    action->body.AssignText(e.Text("Body").c_str());
    action->ClearVariables();
    return 0;
}

int ConvertStateTx(const Elem& e, DsmStateTx* tx) {
    ConvertCharacteristics(e, tx);
    int result = 0;
    tx->SetEvent(
        Required(e, "event", "VexoDsmStateTx found without an event name", result).c_str());
    tx->SetTargetState(
        Required(e, "TargetState", "VexoDsmStateTx found without a target state name", result)
            .c_str());
    return result;
}

int ConvertState(const Elem& e, DsmState* state) {
    ConvertCharacteristics(e, state);
    std::string name = e.Text("Name");
    if (name.empty()) return Report("VexoDsmState found without a name");
    state->name = IStr(name.c_str());
    // Every client state holds an action object; one left empty stands for
    // no action, as in a model file, so that it does not hide the state's
    // own variables in the templates.
    auto* action = new DsmStateAction;
    ConvertStateAction(e.Child("StateAction", ClassId::kVexoDsmStateAction), action);
    if (!action->body.IsEmpty() || action->NamedStringCount() > 0)
        state->SetAction(action);
    else
        delete action;
    int result = 0;
    EachItem(e, "StateTransitions", result, [&](const Elem& t) {
        auto* tx = new DsmStateTx;
        int r = ConvertStateTx(t, tx);
        AppendOwned(state->transitions, tx, state);
        return r;
    });
    return result;
}

// Converts a new element of type T with `convert`, then hands it to `place`.
template <class T, class Convert, class Place>
auto Each(Convert convert, Place place) {
    return [convert, place](const Elem& item) {
        T* element = new T;
        int r = convert(item, element);
        place(element);
        return r;
    };
}

int ConvertObject(const Elem& e, DsmClass* obj) {
    ConvertCharacteristics(e, obj);
    std::string name = e.Text("Name");
    if (name.empty()) return Report("VexoDsmObject found without a name");
    obj->name = IStr(name.c_str());
    int result = 0;
    EachItem(e, "Attributes", result, Each<DsmClassAttr>(ConvertAttribute, [obj](DsmClassAttr* a) {
                 obj->AddAttribute(a);
             }));
    EachItem(e, "Functions", result, Each<DsmFunction>(ConvertFunction, [obj](DsmFunction* f) {
                 AppendOwned(obj->functions, f, obj);
             }));
    EachItem(e, "Literals", result, Each<DsmLiteralText>(ConvertLiteral, [obj](DsmLiteralText* l) {
                 AppendOwned(obj->Links().literals, l, obj);
             }));
    EachItem(e, "Objects", result,
             Each<DsmClass>(ConvertObject, [obj](DsmClass* c) { obj->AddObject(c); }));
    EachItem(e, "Parents", result, Each<DsmClassParent>(ConvertParent, [obj](DsmClassParent* p) {
                 obj->parents.Append(p);
             }));
    EachItem(e, "Pragmas", result, Each<DsmPragma>(ConvertPragma, [obj](DsmPragma* p) {
                 AppendOwned(obj->Links().pragmas, p, obj);
             }));
    EachItem(e, "Processes", result, Each<DsmProcess>(ConvertProcess, [obj](DsmProcess* p) {
                 AppendOwned(obj->Links().processes, p, obj);
             }));
    EachItem(e, "States", result, Each<DsmState>(ConvertState, [obj](DsmState* s) {
                 AppendOwned(obj->states, s, obj);
             }));
    return result;
}

// A nested namespace joins its parent as soon as it has its name, so that
// what it holds is entered under the full qualified name.
int ConvertNamespace(const Elem& e, DsmNamespace* ns, DsmNamespace* parent) {
    ConvertCharacteristics(e, ns);
    std::string name = e.Text("Name");
    if (!name.empty()) ns->name = IStr(name.c_str());
    if (parent) parent->AddNamespace(ns);
    if (name.empty()) return Report("VexoDsmNamespace found without a name");
    int result = 0;
    EachItem(e, "Namespaces", result,
             [ns](const Elem& item) { return ConvertNamespace(item, new DsmNamespace, ns); });
    EachItem(e, "Objects", result,
             Each<DsmClass>(ConvertObject, [ns](DsmClass* c) { ns->AddObject(c); }));
    return result;
}

// ---------------------------------------------------------------------------
// Writing the client's model

// An element the copy makes: filled first, then handed to its collection,
// with the copy's own reference until then.
struct NewElement {
    Dispatch object;
    ModelObject* own = nullptr;  // its fields; null when it could not be made
};

NewElement MakeNew(ClassId cls) {
    NewElement e;
    void* p = nullptr;
    if (Failed(CreateServerObject(cls, IID_IDispatch, &p))) return e;
    auto* item = static_cast<IDispatch*>(p);
    e.object = Dispatch(item);
    item->Release();
    e.own = ModelObject::Own(item);
    return e;
}

VARIANT AsItem(const NewElement& e) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = e.object.get();
    return v;
}

// Appends a filled element to a collection of an element the copy made,
// which is the server's own and keeps what it is given.
void Append(ModelObject* parent, const char* field, const NewElement& e) {
    if (e.own) CollectionAdd(parent->Ref(parent->RequireField(field)), AsItem(e));
}

void Put(ModelObject* obj, const char* name, const char* text) {
    obj->SetText(obj->RequireField(name), text);
}

std::vector<NewElement> CopyCharacteristics(const DsmModelObj& source) {
    std::vector<NewElement> out;
    ANamedSymIterator it = source.NamedStrings();
    for (ANamedSym* s = it.First(); s; s = it.Next()) {
        NewElement c = MakeNew(ClassId::kVexoDsmCharacteristic);
        if (!c.own) continue;
        Put(c.own, "Name", s->GetName().Text());
        Put(c.own, "Value", s->GetValue().Text());
        out.push_back(std::move(c));
    }
    return out;
}

void CopyCharacteristics(const DsmModelObj& source, ModelObject* target) {
    for (const NewElement& c : CopyCharacteristics(source)) Append(target, "Characteristics", c);
}

NewElement CopyObject(DsmClass* source) {
    NewElement obj = MakeNew(ClassId::kVexoDsmObject);
    if (!obj.own) return obj;
    Put(obj.own, "Name", source->name.Text());
    CopyCharacteristics(*source, obj.own);
    TIterator<DsmClassParent> parents = source->Parents();
    for (DsmClassParent* p = parents.First(); p; p = parents.Next()) {
        NewElement parent = MakeNew(ClassId::kVexoDsmParent);
        if (!parent.own) continue;
        Put(parent.own, "Name", p->QualifiedName().Text());
        CopyCharacteristics(*p, parent.own);
        Append(obj.own, "Parents", parent);
    }
    TIterator<DsmClassAttr> attrs = source->Attributes();
    for (DsmClassAttr* a = attrs.First(); a; a = attrs.Next()) {
        NewElement attr = MakeNew(ClassId::kVexoDsmAttribute);
        if (!attr.own) continue;
        Put(attr.own, "Name", a->name.Text());
        Put(attr.own, "Kind", a->kind.Text());
        Put(attr.own, "Mapping", a->type.Text());
        Put(attr.own, "InitialValue", a->initValue.Text());
        CopyCharacteristics(*a, attr.own);
        Append(obj.own, "Attributes", attr);
    }
    return obj;
}

NewElement CopyNamespace(DsmNamespace* source) {
    NewElement ns = MakeNew(ClassId::kVexoDsmNamespace);
    if (!ns.own) return ns;
    Put(ns.own, "Name", source->name.Text());
    CopyCharacteristics(*source, ns.own);
    TIterator<DsmClass> objects = source->Objects();
    for (DsmClass* o = objects.First(); o; o = objects.Next())
        Append(ns.own, "Objects", CopyObject(o));
    return ns;
}

}  // namespace

int ConvertComModel(IDispatch* model, DsmObjectModel* target) {
    OpenElements open;
    Elem e;
    Elem::From(model, ClassId::kVexoDsmObjectModel, e, &open);
    std::string name = e.Text("ModelName");
    if (name.empty()) return Report("The object model requires a name");
    target->name = IStr(name.c_str());
    int result = 0;
    auto step = [&](const char* field, auto&& fn) {
        if (result == 0) EachItem(e, field, result, fn);
    };
    step("Namespaces", [target](const Elem& item) {
        auto* ns = new DsmNamespace;
        int r = ConvertNamespace(item, ns, nullptr);
        target->AddNamespace(ns);
        return r;
    });
    step("Objects", Each<DsmClass>(ConvertObject, [target](DsmClass* c) {
             target->objects.Append(c);
             target->RegisterClass(c);
         }));
    step("Events",
         Each<DsmEvent>(ConvertEvent, [target](DsmEvent* ev) { target->events.Append(ev); }));
    step("ForeignTypedefs", Each<DsmForeignDef>(ConvertForeignTypedef, [target](DsmForeignDef* d) {
             target->foreignDefs.Append(d);
         }));
    step("Functions", Each<DsmFunction>(ConvertFunction, [target](DsmFunction* f) {
             target->functions.Append(f);
             target->functionMap.Set(f->QualifiedName().Text(), f);
         }));
    step("Instances", Each<DsmClassInstance>(ConvertInstance, [target](DsmClassInstance* i) {
             target->instances.Append(i);
         }));
    step("Literals", Each<DsmLiteralText>(ConvertLiteral, [target](DsmLiteralText* l) {
             target->literals.Append(l);
         }));
    step("Pragmas",
         Each<DsmPragma>(ConvertPragma, [target](DsmPragma* p) { target->pragmas.Append(p); }));
    step("Processes", Each<DsmProcess>(ConvertProcess,
                                       [target](DsmProcess* p) { target->processes.Append(p); }));
    step("States",
         Each<DsmState>(ConvertState, [target](DsmState* s) { target->states.Append(s); }));
    return result;
}

HRESULT CopyEngineModel(DsmObjectModel* source, ModelObject* model, std::string& error) {
    error.clear();
    if (!source || !model) return S_OK;
    // The whole copy is made before any of it reaches the model, and goes to
    // the collections the model holds now, whatever a client's AddItem puts
    // in their place meanwhile.
    struct Part {
        const char* field;
        std::vector<NewElement> items;
        Dispatch collection;
        std::size_t given = 0;
    };
    Part parts[] = {{"Characteristics", CopyCharacteristics(*source), Dispatch(), 0},
                    {"Objects", {}, Dispatch(), 0},
                    {"Namespaces", {}, Dispatch(), 0}};
    TIterator<DsmClass> objects = source->Objects();
    for (DsmClass* o = objects.First(); o; o = objects.Next())
        if (NewElement obj = CopyObject(o); obj.own) parts[1].items.push_back(std::move(obj));
    TIterator<DsmNamespace> namespaces = source->Namespaces();
    for (DsmNamespace* n = namespaces.First(); n; n = namespaces.Next())
        if (NewElement ns = CopyNamespace(n); ns.own) parts[2].items.push_back(std::move(ns));
    for (Part& part : parts)
        part.collection = Dispatch(model->Ref(model->RequireField(part.field)));

    for (std::size_t at = 0; at < std::size(parts); ++at) {
        Part& part = parts[at];
        if (!part.collection) continue;
        for (const NewElement& item : part.items) {
            std::string why;
            const HRESULT hr = CollectionAdd(part.collection.get(), AsItem(item), &why);
            if (Succeeded(hr)) {
                ++part.given;
                continue;
            }
            error = CollectionFailure("AddItem", "the model", part.field, hr, std::move(why));
            // What this call handed over is taken back, the last first; what a
            // client's RemoveItem keeps is named.
            std::string stayed, undoFailure;
            for (std::size_t back = at + 1; back-- > 0;) {
                Part& given = parts[back];
                while (given.given > 0) {
                    const NewElement& taken = given.items[--given.given];
                    const HRESULT undone =
                        CollectionRemove(given.collection.get(), AsItem(taken), &why);
                    if (Succeeded(undone)) continue;
                    if (undoFailure.empty())
                        undoFailure = CollectionFailure("RemoveItem", "the model", given.field,
                                                        undone, std::move(why));
                    stayed += std::string(stayed.empty() ? "" : ", ") + given.field + " '" +
                              taken.own->Text(taken.own->RequireField("Name")) + "'";
                }
            }
            error += stayed.empty()
                         ? " The model is left as it was."
                         : " " + undoFailure +
                               " What this call added stays in the model: " + stayed + ".";
            return hr;
        }
    }
    return S_OK;
}

}  // namespace vexo::automation
