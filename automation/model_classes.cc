/*
 * Turns one table of rows per element class into that class's fields and dispatch members, and
 * implements the instances that hold them. On first use every class is built once. A first pass
 * over its rows makes the fields. A second pass makes a get and put for each text or number, a get
 * and a put-by-reference for each collection or child object, and a method for each add or remove,
 * each member carrying the index of the field it acts on. A ModelObject keeps one value per field
 * of its class and, when constructed, creates a fresh collection or child object for each such
 * field. The member thunks reach the object through the void pointer they are given and read or
 * write the field by index, while add and remove hand their argument to the field's collection and
 * turn a refusal into a member error.
 */
#include "automation/model_classes.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "automation/collection.h"
#include "automation/property_params.h"

namespace vexo::automation {

using namespace com;

namespace {

// How a row becomes members: each text, number, collection and object row yields a field plus a
// get and a put sharing the row's DISPID. Add and remove rows yield a method on the collection
// field named by the row's target, and no field of their own.
enum class RowKind : std::uint8_t {
    kText,
    kLong,
    kCollection,
    kObject,
    kAdd,
    kRemove,
    kTextTrueWhenEmpty,  // a get of an empty text stores and answers "true"
    kTextPutRef,         // a text whose setter is a by-reference put
};

struct Row {
    DISPID id;
    const char* name;
    RowKind kind;
    const char* target = nullptr;  // add and remove: the collection acted on
    const char* arg = nullptr;     // add and remove: the parameter's name
    // Read only for text rows: the text a new instance starts with, empty when null.
    const char* initial = nullptr;
    // Read only for object rows: the class created for the child when an instance is made, and the
    // class a put-by-reference must accept.
    ClassId objectClass = ClassId::kVexoEngine;
};

constexpr Row Text(DISPID id, const char* name, const char* initial = nullptr) {
    return {id, name, RowKind::kText, nullptr, nullptr, initial};
}
constexpr Row Long(DISPID id, const char* name) { return {id, name, RowKind::kLong}; }
constexpr Row Coll(DISPID id, const char* name) { return {id, name, RowKind::kCollection}; }
constexpr Row Obj(DISPID id, const char* name, ClassId cls) {
    return {id, name, RowKind::kObject, nullptr, nullptr, nullptr, cls};
}
constexpr Row Add(DISPID id, const char* name, const char* coll, const char* arg) {
    return {id, name, RowKind::kAdd, coll, arg};
}
constexpr Row Remove(DISPID id, const char* name, const char* coll, const char* arg) {
    return {id, name, RowKind::kRemove, coll, arg};
}

// Pairs an add and a remove on one collection, with consecutive DISPIDs and names built by
// stringizing: ADDREM(14, Event, Events, event) gives addEvent as 14 and removeEvent as 15, both
// acting on the Events field with a parameter named event.
#define ADDREM(id, what, coll, arg) \
    Add(id, "add" #what, #coll, #arg), Remove(id + 1, "remove" #what, #coll, #arg)
// Every class with a Characteristics collection gets its addCharacteristic and
// removeCharacteristic this way, taking ids id and id + 1.
#define CTIC(id) ADDREM(id, Characteristic, Characteristics, ctic)

// Row order gives the field indices: non-method rows are numbered from 0 in the order listed, so
// here Objects is field 0, ModelName field 10 and Namespaces field 11.
const Row kObjectModel[] = {
    Coll(1, "Objects"),
    Coll(2, "Characteristics"),
    Coll(3, "Literals"),
    Coll(4, "Pragmas"),
    Coll(5, "States"),
    Coll(6, "Processes"),
    Coll(7, "Instances"),
    Coll(8, "Events"),
    Coll(9, "Functions"),
    Coll(10, "ForeignTypedefs"),
    Text(11, "ModelName"),
    CTIC(12),
    ADDREM(14, Event, Events, event),
    ADDREM(16, Typedef, ForeignTypedefs, def),
    ADDREM(18, Function, Functions, ftn),
    ADDREM(20, Instance, Instances, inst),
    ADDREM(22, Literal, Literals, lit),
    ADDREM(24, Object, Objects, obj),
    ADDREM(26, Pragma, Pragmas, pragma),
    ADDREM(28, Process, Processes, proc),
    ADDREM(30, State, States, state),
    Coll(32, "Namespaces"),
    ADDREM(33, Namespace, Namespaces, ns),
};

const Row kObject[] = {
    Text(1, "Name"),
    Coll(2, "Characteristics"),
    Coll(3, "Parents"),
    Coll(4, "Attributes"),
    Coll(5, "Functions"),
    Coll(6, "Objects"),
    Coll(7, "Literals"),
    Coll(8, "States"),
    Coll(9, "Processes"),
    Coll(10, "Pragmas"),
    CTIC(11),
    ADDREM(13, Attribute, Attributes, attr),
    ADDREM(15, Function, Functions, ftn),
    ADDREM(17, Literal, Literals, lit),
    ADDREM(19, Object, Objects, obj),
    ADDREM(21, Parent, Parents, parent),
    ADDREM(23, Pragma, Pragmas, pragma),
    ADDREM(25, Process, Processes, proc),
    ADDREM(27, State, States, state),
};

// Value is spelled out as a full row because no helper makes the true-when-empty kind.
const Row kCharacteristic[] = {Text(1, "Name"), {2, "Value", RowKind::kTextTrueWhenEmpty}};
const Row kEvent[] = {Coll(1, "Characteristics"), Text(2, "Name"), CTIC(3)};
const Row kForeignTypedef[] = {Text(1, "Name"), Coll(2, "Characteristics"), Text(3, "TypeDecl"),
                               CTIC(4)};
const Row kFunction[] = {
    Coll(1, "Characteristics"),
    Text(2, "Name"),
    Text(3, "Body"),
    Coll(4, "Parameters"),
    Obj(5, "ReturnType", ClassId::kVexoDsmFunctionRType),
    CTIC(6),
    ADDREM(8, Parameter, Parameters, param),
};
const Row kFunctionRType[] = {Text(2, "Kind"), Text(3, "Mapping"), Coll(4, "Characteristics"),
                              CTIC(5)};
const Row kParameter[] = {
    Text(1, "Name"),
    Text(2, "Kind"),
    Text(3, "Mapping"),
    Text(4, "DefaultValue"),
    Coll(5, "Characteristics"),
    CTIC(6),
};
const Row kInstance[] = {
    Coll(1, "Characteristics"), Text(2, "Name"), Text(3, "Kind"),
    Coll(4, "Parameters"),      CTIC(5),         ADDREM(7, Parameter, Parameters, param),
};
const Row kLiteral[] = {Coll(1, "Characteristics"), Text(2, "Body"), Text(3, "Name"), CTIC(4)};
const Row kAttribute[] = {
    Text(1, "Name"),
    Text(2, "Kind"),
    Text(3, "Mapping", "simple"),
    Text(4, "InitialValue"),
    Coll(5, "Characteristics"),
    CTIC(6),
};
const Row kParent[] = {Coll(1, "Characteristics"), Text(2, "Name"), CTIC(3)};
const Row kPragma[] = {
    Coll(1, "Characteristics"),    Text(2, "Name"), Coll(3, "Values"), CTIC(4),
    ADDREM(6, Value, Values, val),
};
// The single Value is set by a put-by-reference, yet it is still stored as text.
const Row kPragmaValue[] = {{1, "Value", RowKind::kTextPutRef}};
const Row kProcess[] = {
    Coll(1, "Characteristics"),   Text(2, "Name"), Coll(3, "Flows"), CTIC(4),
    ADDREM(6, Flow, Flows, flow),
};
const Row kFlow[] = {
    Coll(1, "Characteristics"),      Text(2, "Name"), Long(3, "TypeOfFlow"),
    Text(4, "SrcOrDestProcessName"), CTIC(5),
};
const Row kState[] = {
    Coll(1, "Characteristics"),
    Text(2, "Name"),
    Coll(4, "StateTransitions"),
    Obj(5, "StateAction", ClassId::kVexoDsmStateAction),
    CTIC(6),
    ADDREM(8, Transition, StateTransitions, tx),
};
const Row kStateAction[] = {Text(1, "Body"), Coll(2, "Characteristics"), CTIC(3)};
const Row kStateTx[] = {Coll(1, "Characteristics"), Text(2, "event"), Text(3, "TargetState"),
                        CTIC(4)};
// addCharacteristic and removeCharacteristic come before the Characteristics collection they act
// on. This works because Build makes all fields before it resolves any method's target.
const Row kNamespace[] = {
    Text(1, "Name"),
    Coll(2, "Namespaces"),
    Coll(3, "Objects"),
    Add(4, "addObject", "Objects", "obj"),
    Add(5, "addNamespace", "Namespaces", "ns"),
    Remove(6, "removeNamespace", "Namespaces", "ns"),
    Remove(7, "removeObject", "Objects", "obj"),
    CTIC(8),
    Coll(10, "Characteristics"),
};
const Row kError[] = {Text(1, "ErrorText"), Text(2, "ErrorSeverity")};
const Row kGeneratedFile[] = {Text(1, "Filename")};

#undef CTIC
#undef ADDREM

// A table and its length, so RowsOf can answer with any of the differently sized arrays; an empty
// span means the class has no rows.
struct RowSpan {
    const Row* rows = nullptr;
    std::size_t count = 0;
};

// The count is deduced from the array, so it cannot disagree with the rows listed.
template <std::size_t N>
constexpr RowSpan Span(const Row (&rows)[N]) {
    return {rows, N};
}

// Classes with no table, among them the engine and the collection, get an empty span and therefore
// no fields or members.
RowSpan RowsOf(ClassId id) {
    switch (id) {
    case ClassId::kVexoDsmObjectModel: return Span(kObjectModel);
    case ClassId::kVexoDsmObject: return Span(kObject);
    case ClassId::kVexoDsmCharacteristic: return Span(kCharacteristic);
    case ClassId::kVexoDsmAttribute: return Span(kAttribute);
    case ClassId::kVexoDsmFunction: return Span(kFunction);
    case ClassId::kVexoDsmLiteral: return Span(kLiteral);
    case ClassId::kVexoDsmParent: return Span(kParent);
    case ClassId::kVexoDsmPragma: return Span(kPragma);
    case ClassId::kVexoDsmProcess: return Span(kProcess);
    case ClassId::kVexoDsmState: return Span(kState);
    case ClassId::kVexoDsmFlow: return Span(kFlow);
    case ClassId::kVexoDsmStateTx: return Span(kStateTx);
    case ClassId::kVexoDsmParameter: return Span(kParameter);
    case ClassId::kVexoDsmEvent: return Span(kEvent);
    case ClassId::kVexoDsmFunctionRType: return Span(kFunctionRType);
    case ClassId::kVexoDsmInstance: return Span(kInstance);
    case ClassId::kVexoDsmForeignTypedef: return Span(kForeignTypedef);
    case ClassId::kVexoError: return Span(kError);
    case ClassId::kVexoDsmPragmaValue: return Span(kPragmaValue);
    case ClassId::kVexoDsmStateAction: return Span(kStateAction);
    case ClassId::kVexoGeneratedFile: return Span(kGeneratedFile);
    case ClassId::kVexoDsmNamespace: return Span(kNamespace);
    default: return {};
    }
}

// The private interface id that every ModelObject reports through PrivateIid and that Own asks
// for, so the server can recognise its own elements behind an IDispatch.
constexpr IID kOwnModelObject = GuidLiteral("{3E9B7A41-6C2D-4F18-B5E0-91A4D7C36F28}");

}  // namespace

// Everything one element class needs at run time. Members point into params, and type points into
// members and help, so a ModelClass must stay where it was built.
struct ModelClass {
    ClassId id = ClassId::kVexoEngine;
    std::vector<FieldInfo> fields;
    std::deque<ParamDesc> params;  // stable addresses for the members
    std::vector<MemberDesc> members;
    std::string help;
    TypeDesc type{};
};

namespace {

// The dispatch thunks receive self as a pointer to the DispatchObject base; casting through that
// base first lets the downcast adjust the address correctly.
ModelObject* Self(void* self) {
    return static_cast<ModelObject*>(static_cast<DispatchObject*>(self));
}

// A null string from the conversion is taken as a failed allocation.
HRESULT GetText(void* self, std::int32_t f, VARIANT* args) {
    args[0].bstrVal = BstrFromNarrow(Self(self)->Text(f));
    return args[0].bstrVal ? S_OK : E_OUTOFMEMORY;
}

// The stored true persists, so later reads through Text see it as well as this getter.
HRESULT GetTextTrueWhenEmpty(void* self, std::int32_t f, VARIANT* args) {
    if (Self(self)->Text(f).empty()) Self(self)->SetText(f, "true");
    return GetText(self, f, args);
}

HRESULT PutText(void* self, std::int32_t f, VARIANT* args) {
    Self(self)->SetText(f, NarrowFromBstr(args[0].bstrVal));
    return S_OK;
}

HRESULT GetLong(void* self, std::int32_t f, VARIANT* args) {
    args[0].lVal = Self(self)->Long(f);
    return S_OK;
}

HRESULT PutLong(void* self, std::int32_t f, VARIANT* args) {
    Self(self)->SetLong(f, args[0].lVal);
    return S_OK;
}

// The caller receives its own reference, so one is added; a null slot is answered as null with
// S_OK.
HRESULT GetRef(void* self, std::int32_t f, VARIANT* args) {
    IDispatch* held = Self(self)->Ref(f);
    if (held) held->AddRef();
    args[0].pdispVal = held;
    return S_OK;
}

// A by-reference put of a collection or child object: the new one must be
// of the property's class, so the property always holds something usable.
HRESULT PutRef(void* self, std::int32_t f, VARIANT* args) {
    ModelObject* obj = Self(self);
    IDispatch* given = args[0].pdispVal;
    const FieldInfo& field = obj->Fields()[static_cast<std::size_t>(f)];
    // Collections must answer the collection class's interface; child objects must answer the
    // class their field was declared with, such as VexoDsmFunctionRType for a function's
    // ReturnType.
    ClassId want =
        field.kind == FieldKind::kCollection ? ClassId::kVexoDsmObjCollection : field.objectClass;
    if (!given) return RefuseArgument(field.name, "value", 0, given, want, E_POINTER);
    void* p = nullptr;
    if (Failed(given->QueryInterface(Class(want).iid, &p)))
        return RefuseArgument(field.name, "value", 0, given, want);
    // SetRef adds its own reference, so the one QueryInterface added is released next. The field
    // ends up holding exactly one reference, on the pointer QueryInterface returned rather than on
    // given.
    obj->SetRef(f, static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    return S_OK;
}

// Wraps the argument without adding a reference of its own.
VARIANT AsDispatchVariant(IDispatch* item) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = item;
    return v;
}

// Declared ahead because MethodOn uses it before its definition below.
int FieldIndex(const std::vector<FieldInfo>& fields, std::string_view name);

// Whose collection a message names: "the model", "the VexoDsmObject".
std::string OwnerName(ClassId cls) {
    return cls == ClassId::kVexoDsmObjectModel ? "the model"
                                               : std::string("the ") + Class(cls).name;
}

// The add or remove method of the element's class that acts on `field`.
const char* MethodOn(const ModelObject& obj, std::int32_t field, RowKind kind) {
    // Searches the class's rows for the method of this kind whose target resolves to the field.
    // For a VexoDsmObject, field 1 is Characteristics, so an add there is named addCharacteristic;
    // if no row matches, the name is empty.
    const RowSpan rows = RowsOf(obj.Class());
    for (std::size_t i = 0; i < rows.count; ++i)
        if (rows.rows[i].kind == kind && FieldIndex(obj.Fields(), rows.rows[i].target) == field)
            return rows.rows[i].name;
    return "";
}

// A collection that refuses the item is taken to have kept what it held:
// the call fails with the collection's code and reason, and the server
// changes nothing more (a RemoveItem after a refused AddItem would also take
// out an earlier copy of the same element).
HRESULT Refused(void* self, std::int32_t f, RowKind kind, HRESULT hr, std::string why) {
    const ModelObject& obj = *Self(self);
    const bool add = kind == RowKind::kAdd;
    // The message reads, for instance, "addCharacteristic adds nothing:", then the collection's
    // failure text for the owner's field, then a closing note that nothing changed.
    SetMemberError(
        std::string(MethodOn(obj, f, kind)) + (add ? " adds nothing: " : " removes nothing: ") +
        CollectionFailure(add ? "AddItem" : "RemoveItem", OwnerName(obj.Class()),
                          obj.Fields()[static_cast<std::size_t>(f)].name, hr, std::move(why)) +
        " The model is left as it was.");
    // The collection's own code goes back to the caller unchanged.
    return hr;
}

HRESULT AddTo(void* self, std::int32_t f, VARIANT* args) {
    std::string why;
    // The field's collection decides whether to accept the item; its reason, if any, arrives in
    // why.
    const HRESULT hr = CollectionAdd(Self(self)->Ref(f), AsDispatchVariant(args[0].pdispVal), &why);
    return Failed(hr) ? Refused(self, f, RowKind::kAdd, hr, std::move(why)) : S_OK;
}

HRESULT RemoveFrom(void* self, std::int32_t f, VARIANT* args) {
    std::string why;
    const HRESULT hr =
        CollectionRemove(Self(self)->Ref(f), AsDispatchVariant(args[0].pdispVal), &why);
    return Failed(hr) ? Refused(self, f, RowKind::kRemove, hr, std::move(why)) : S_OK;
}

// Linear scan in field order; the first field with that name wins.
int FieldIndex(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (name == fields[i].name) return static_cast<int>(i);
    return -1;
}

// Makes two passes over the rows. The first gives every non-method row a field, in row order; the
// second adds members, so a method can name a collection listed after it.
void Build(ModelClass& cls, RowSpan rows) {
    for (std::size_t i = 0; i < rows.count; ++i) {
        const Row& r = rows.rows[i];
        FieldKind kind;
        switch (r.kind) {
        case RowKind::kLong: kind = FieldKind::kLong; break;
        case RowKind::kCollection: kind = FieldKind::kCollection; break;
        case RowKind::kObject: kind = FieldKind::kObject; break;
        case RowKind::kAdd:
        case RowKind::kRemove: continue;
        // All three text kinds make a plain text field; they differ only in their members.
        default: kind = FieldKind::kText; break;
        }
        cls.fields.push_back({r.name, kind, r.initial, r.objectClass});
    }
    auto add = [&](DISPID id, const char* name, std::uint16_t invoke, const ParamDesc* params,
                   MemberThunk call, int field) {
        // Members keep their DISPID from the row, so a property's get and put share one id and are
        // told apart by the invoke flag.
        cls.members.push_back({id, name, invoke, params, 1, call, field});
    };
    for (std::size_t i = 0; i < rows.count; ++i) {
        const Row& r = rows.rows[i];
        // Add and remove rows act on the field named by their target; every other row acts on its
        // own field.
        int field = FieldIndex(cls.fields, r.target ? r.target : r.name);
        switch (r.kind) {
        case RowKind::kText:
        case RowKind::kTextTrueWhenEmpty:
        case RowKind::kTextPutRef:
            // The true-when-empty kind gets a getter that stores true first; the put-by-reference
            // kind still writes through PutText.
            add(r.id, r.name, DISPATCH_PROPERTYGET, kTextRet,
                r.kind == RowKind::kTextTrueWhenEmpty ? &GetTextTrueWhenEmpty : &GetText, field);
            add(r.id, r.name,
                r.kind == RowKind::kTextPutRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                kTextIn, &PutText, field);
            break;
        case RowKind::kLong:
            add(r.id, r.name, DISPATCH_PROPERTYGET, kLongRet, &GetLong, field);
            add(r.id, r.name, DISPATCH_PROPERTYPUT, kLongIn, &PutLong, field);
            break;
        case RowKind::kCollection:
        case RowKind::kObject:
            add(r.id, r.name, DISPATCH_PROPERTYGET, kDispRet, &GetRef, field);
            // The put's refusals name the class the property holds.
            cls.params.push_back({nullptr, VT_DISPATCH, kParamIn,
                                  r.kind == RowKind::kCollection
                                      ? Class(ClassId::kVexoDsmObjCollection).name
                                      : Class(r.objectClass).name});
            // The parameter was just pushed onto a deque, whose existing elements stay in place on
            // push_back, so the pointer the member keeps stays valid as more parameters are added.
            add(r.id, r.name, DISPATCH_PROPERTYPUTREF, &cls.params.back(), &PutRef, field);
            break;
        case RowKind::kAdd:
        case RowKind::kRemove:
            // The parameter takes the row's arg as its name, e.g. ctic for addCharacteristic.
            cls.params.push_back({r.arg, VT_DISPATCH, kParamIn});
            add(r.id, r.name, DISPATCH_METHOD, &cls.params.back(),
                r.kind == RowKind::kAdd ? &AddTo : &RemoveFrom, field);
            break;
        }
    }
    // The type is set last because it points at members.data() and help.c_str(), which a later
    // push_back or assignment would invalidate.
    const ServerClass& sc = Class(cls.id);
    cls.help = std::string(sc.interface) + " Interface";
    cls.type =
        TypeDesc{sc.interface, sc.iid, cls.help.c_str(), cls.members.data(), cls.members.size()};
}

// Built in place: the type tables point into their own class's storage.
struct ModelClasses {
    std::array<ModelClass, kClassCount> all;
    // Class ids are taken to run from 0 to kClassCount - 1, matching the array index; classes with
    // empty spans keep no fields and a default type.
    ModelClasses() {
        for (std::size_t i = 0; i < kClassCount; ++i) {
            all[i].id = static_cast<ClassId>(i);
            RowSpan rows = RowsOf(all[i].id);
            if (rows.count) Build(all[i], rows);
        }
    }
};

const ModelClass& ModelClassOf(ClassId id) {
    // Built on the first call and never rebuilt. A function-local static is initialised once even
    // when first calls run concurrently, and it is never moved, which the in-place pointers need.
    static const ModelClasses classes;
    return classes.all[static_cast<std::size_t>(id)];
}

// One creator per class id, with the id fixed at compile time, so each fits the plain function
// pointer CreateFunction expects.
template <std::size_t I>
DispatchObject* CreateModel(IUnknown* outer) {
    return new ModelObject(ModelClassOf(static_cast<ClassId>(I)), outer);
}

template <std::size_t... I>
constexpr std::array<CreateFunction, kClassCount> MakeCreators(std::index_sequence<I...>) {
    return {&CreateModel<I>...};
}

// Entry i creates class i; ModelCreator withholds the engine and collection entries.
constexpr std::array<CreateFunction, kClassCount> kCreators =
    MakeCreators(std::make_index_sequence<kClassCount>());

}  // namespace

ModelObject::ModelObject(const ModelClass& cls, IUnknown* outer)
    : DispatchObject(outer), cls_(cls), values_(cls.fields.size()) {
    for (std::size_t i = 0; i < cls.fields.size(); ++i) {
        const FieldInfo& f = cls.fields[i];
        // For example, an attribute starts with Mapping set to simple.
        if (f.initial) values_[i].text = f.initial;
        if (f.kind == FieldKind::kCollection || f.kind == FieldKind::kObject) {
            ClassId made =
                f.kind == FieldKind::kCollection ? ClassId::kVexoDsmObjCollection : f.objectClass;
            void* p = nullptr;
            // A failed creation leaves the slot null and the constructor still succeeds. Otherwise
            // the new object's reference belongs to this slot, and the destructor releases it.
            if (Succeeded(CreateServerObject(made, IID_IDispatch, &p)))
                values_[i].ref = static_cast<IDispatch*>(p);
        }
    }
}

ModelObject::~ModelObject() {
    for (Value& v : values_) {
        // The slot is cleared before Release, so it never holds a pointer that may already be
        // freed.
        IDispatch* ref = std::exchange(v.ref, nullptr);
        if (ref) ref->Release();
    }
}

const TypeDesc& ModelObject::Type() const { return cls_.type; }
const IID* ModelObject::PrivateIid() const { return &kOwnModelObject; }
ClassId ModelObject::Class() const { return cls_.id; }
const std::vector<FieldInfo>& ModelObject::Fields() const { return cls_.fields; }
int ModelObject::FindField(std::string_view name) const { return FieldIndex(cls_.fields, name); }

int ModelObject::RequireField(std::string_view name) const {
    const int field = FindField(name);
    if (field < 0) {
        std::fprintf(stderr, "VexoGenServer: internal error: %s has no field '%.*s'\n",
                     vexo::automation::Class(cls_.id).name, static_cast<int>(name.size()),
                     name.data());
        std::abort();
    }
    return field;
}

void ModelObject::NoSuchField(int field) const {
    std::fprintf(stderr, "VexoGenServer: internal error: %s has no field %d\n",
                 vexo::automation::Class(cls_.id).name, field);
    std::abort();
}

void ModelObject::SetRef(int field, IDispatch* object) {
    IDispatch*& slot = At(field).ref;
    // Setting the object already held changes nothing.
    if (slot == object) return;
    // The new reference is taken before the old one is dropped, so if both pointers reach one
    // object, it is not freed in between.
    if (object) object->AddRef();
    IDispatch* old = std::exchange(slot, object);
    if (old) old->Release();
}

ModelObject* ModelObject::Own(IDispatch* object) {
    // Recognition goes through the private id kOwnModelObject that PrivateIid reports.
    return com::OwnObject<ModelObject>(object, kOwnModelObject);
}

// For classes without rows, this is the default, empty type.
const TypeDesc& ModelTypeOf(ClassId id) { return ModelClassOf(id).type; }

CreateFunction ModelCreator(ClassId id) {
    // No creator is offered for these two, even though kCreators holds an entry for each.
    if (id == ClassId::kVexoEngine || id == ClassId::kVexoDsmObjCollection) return nullptr;
    return kCreators[static_cast<std::size_t>(id)];
}

}  // namespace vexo::automation
