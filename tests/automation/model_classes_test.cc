/*
 * Drives the server's model classes through IDispatch by name, and the fixture registers the
 * server before each test so classes can be made by ProgID. A table gives each class's text, long,
 * collection and object properties and its add/remove pairs. One test walks that table to check
 * defaults, round trips and that each add lands in its collection. The other tests cover members
 * with behaviour of their own, by-reference puts, how collections index, store, compare and
 * enumerate values, the codes of bad calls, the class factory with the unload answer and
 * aggregation, and a field an element's class lacks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "automation/class_table.h"
#include "automation/model_classes.h"
#include "platform/com/activation.h"
#include "tests/automation/support/server_fixture.h"
#include "tests/platform/support/com_outer.h"

namespace {

using namespace com;

// Splits a space-separated list from the table into words; an empty list gives none, so a class
// with "" for a kind runs no check of that kind.
std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// What each class offers by name: text, long, collection and object
// properties, and add/remove pairs as "Item:Collection".
struct ClassCase {
    // The class name as Create takes it; with "VexoGenServer." before it and ".1" after it, it is
    // also the versioned ProgID.
    const char* cls;
    const char* texts;
    const char* longs;
    const char* collections;
    const char* objects;
    // Each pair is added with "add" + Item and removed with "REMOVE" + Item; the item name need
    // not match the collection's, as in Typedef:ForeignTypedefs.
    const char* pairs;
};

// VexoError and VexoGeneratedFile have no collections, and VexoDsmStateTx's "event" is looked up
// in lowercase here, while the DISPID test below finds it as "Event".
const ClassCase kClasses[] = {
    {"VexoDsmObjectModel", "ModelName", "",
     "Objects Characteristics Literals Pragmas States Processes Instances Events Functions "
     "ForeignTypedefs Namespaces",
     "",
     "Characteristic:Characteristics Event:Events Typedef:ForeignTypedefs Function:Functions "
     "Instance:Instances "
     "Literal:Literals Object:Objects Pragma:Pragmas Process:Processes State:States "
     "Namespace:Namespaces"},
    {"VexoDsmObject", "Name", "",
     "Characteristics Parents Attributes Functions Objects Literals States Processes Pragmas", "",
     "Characteristic:Characteristics Attribute:Attributes Function:Functions Literal:Literals "
     "Object:Objects "
     "Parent:Parents Pragma:Pragmas Process:Processes State:States"},
    {"VexoDsmCharacteristic", "Name", "", "", "", ""},
    {"VexoDsmAttribute", "Name Kind InitialValue", "", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoDsmFunction", "Name Body", "", "Characteristics Parameters", "ReturnType",
     "Characteristic:Characteristics Parameter:Parameters"},
    {"VexoDsmLiteral", "Name Body", "", "Characteristics", "", "Characteristic:Characteristics"},
    {"VexoDsmParent", "Name", "", "Characteristics", "", "Characteristic:Characteristics"},
    {"VexoDsmPragma", "Name", "", "Characteristics Values", "",
     "Characteristic:Characteristics Value:Values"},
    {"VexoDsmProcess", "Name", "", "Characteristics Flows", "",
     "Characteristic:Characteristics Flow:Flows"},
    {"VexoDsmState", "Name", "", "Characteristics StateTransitions", "StateAction",
     "Characteristic:Characteristics Transition:StateTransitions"},
    {"VexoDsmFlow", "Name SrcOrDestProcessName", "TypeOfFlow", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoDsmStateTx", "event TargetState", "", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoDsmParameter", "Name Kind Mapping DefaultValue", "", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoDsmEvent", "Name", "", "Characteristics", "", "Characteristic:Characteristics"},
    {"VexoDsmFunctionRType", "Kind Mapping", "", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoDsmInstance", "Name Kind", "", "Characteristics Parameters", "",
     "Characteristic:Characteristics Parameter:Parameters"},
    {"VexoDsmForeignTypedef", "Name TypeDecl", "", "Characteristics", "",
     "Characteristic:Characteristics"},
    {"VexoError", "ErrorText ErrorSeverity", "", "", "", ""},
    {"VexoDsmStateAction", "Body", "", "Characteristics", "", "Characteristic:Characteristics"},
    {"VexoGeneratedFile", "Filename", "", "", "", ""},
    {"VexoDsmNamespace", "Name", "", "Characteristics Namespaces Objects", "",
     "Characteristic:Characteristics Namespace:Namespaces Object:Objects"},
};

// A failing Get is recorded, but the test goes on with whatever the Variant then reads as a long.
std::int32_t CountOf(const Dispatch& coll) {
    Variant n;
    EXPECT_EQ(coll.Get("Count", n), S_OK);
    return n.Long();
}

class ModelClassesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Registering here lets every test create classes by ProgID; a failed ASSERT in SetUp
        // skips the test body.
        ASSERT_EQ(Register(), S_OK);
    }
};

TEST_F(ModelClassesTest, EveryClassIsCreatedByProgIdAndDrivenByName) {
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.cls);
        Dispatch obj = Create(c.cls);
        ASSERT_TRUE(obj);
        Dispatch versioned;
        // The versioned ProgID must create the class as well.
        EXPECT_EQ(Dispatch::Create(std::string("VexoGenServer.") + c.cls + ".1", versioned), S_OK);
        for (const std::string& t : Words(c.texts)) {
            Variant v;
            ASSERT_EQ(obj.Get(t, v), S_OK) << t;
            EXPECT_EQ(v.type(), VT_BSTR);
            EXPECT_EQ(v.Text(), "") << t;
            // The \xE9 byte checks that text beyond ASCII comes back unchanged.
            EXPECT_EQ(obj.Put(t, "v-" + t + "\xE9"), S_OK) << t;
            EXPECT_EQ(obj.Get(t, v), S_OK);
            EXPECT_EQ(v.Text(), "v-" + t + "\xE9");
        }
        for (const std::string& l : Words(c.longs)) {
            Variant v;
            ASSERT_EQ(obj.Get(l, v), S_OK);
            EXPECT_EQ(v.type(), VT_I4);
            EXPECT_EQ(v.Long(), 0);
            // A negative value checks that a long keeps its sign.
            EXPECT_EQ(obj.Put(l, -5), S_OK);
            EXPECT_EQ(obj.Get(l, v), S_OK);
            EXPECT_EQ(v.Long(), -5);
        }
        std::vector<IDispatch*> seen;
        // Each collection property starts empty, is a different object from every other collection
        // of the same element, and gives back the same object when read again.
        for (const std::string& name : Words(c.collections)) {
            Dispatch coll = Child(obj, name);
            ASSERT_TRUE(coll) << name;
            EXPECT_EQ(CountOf(coll), 0) << name;
            for (IDispatch* other : seen) EXPECT_NE(other, coll.get()) << name;  // no two share one
            seen.push_back(coll.get());
            Dispatch again = Child(obj, name);
            EXPECT_EQ(again.get(), coll.get());
        }
        // An object property only has to give back an object.
        for (const std::string& name : Words(c.objects)) EXPECT_TRUE(Child(obj, name)) << name;
        for (const std::string& pair : Words(c.pairs)) {
            std::string item = pair.substr(0, pair.find(':'));
            Dispatch coll = Child(obj, pair.substr(pair.find(':') + 1));
            // A characteristic is added to every collection whatever it is meant to hold, so the
            // add methods take an element of any class.
            Dispatch element = Create("VexoDsmCharacteristic");
            EXPECT_EQ(obj.Call("add" + item, {element.get()}), S_OK) << item;
            ASSERT_EQ(CountOf(coll), 1) << item;
            Variant first;
            EXPECT_EQ(coll.Get("Item", first, {1}), S_OK);
            // The collection holds the very element that was added, compared by pointer.
            EXPECT_EQ(first.Object(), element.get());
            // "REMOVE" in capitals gets S_OK for a member spelled "remove…", so method names match
            // regardless of case.
            EXPECT_EQ(obj.Call("REMOVE" + item, {element.get()}), S_OK) << item;
            EXPECT_EQ(CountOf(coll), 0) << item;
        }
    }
}

TEST_F(ModelClassesTest, MembersWithTheirOwnBehaviour) {
    // The expression is 0 only when the attribute comes with a Characteristics collection.
    EXPECT_EQ(Child(Create("VexoDsmAttribute"), "Characteristics") ? 0 : 1, 0);
    Variant v;
    // Mapping is not among the table's texts for VexoDsmAttribute; it reads "simple" from the
    // start.
    EXPECT_EQ(Create("VexoDsmAttribute").Get("Mapping", v), S_OK);
    EXPECT_EQ(v.Text(), "simple");

    // An empty characteristic value reads, and from then on holds, "true".
    Dispatch ctic = Create("VexoDsmCharacteristic");
    EXPECT_EQ(ctic.Get("Value", v), S_OK);
    EXPECT_EQ(v.Text(), "true");
    EXPECT_EQ(ctic.Put("Value", ""), S_OK);
    // Reading "value" in lowercase finds the same member.
    EXPECT_EQ(ctic.Get("value", v), S_OK);
    EXPECT_EQ(v.Text(), "true");
    EXPECT_EQ(ctic.Put("Value", "no"), S_OK);
    EXPECT_EQ(ctic.Get("Value", v), S_OK);
    EXPECT_EQ(v.Text(), "no");

    // A pragma value's text is set by a by-reference put.
    Dispatch pv = Create("VexoDsmPragmaValue");
    EXPECT_EQ(pv.Put("Value", "x"), DISP_E_MEMBERNOTFOUND);
    // The text is three bytes with a null in the middle; only what comes before the null, "a", is
    // kept.
    EXPECT_EQ(pv.PutRef("Value", std::string_view("a\0b", 3)), S_OK);
    EXPECT_EQ(pv.Get("Value", v), S_OK);
    EXPECT_EQ(v.Text(), "a");

    // A function starts with an empty return type, a state with an empty action.
    Dispatch rtype = Child(Create("VexoDsmFunction"), "ReturnType");
    EXPECT_EQ(rtype.Get("Kind", v), S_OK);
    EXPECT_EQ(v.Text(), "");
    Dispatch action = Child(Create("VexoDsmState"), "StateAction");
    EXPECT_EQ(action.Get("Body", v), S_OK);
    EXPECT_EQ(v.Text(), "");

    // DISPIDs follow the type library, gaps included.
    struct IdCase {
        const char* cls;
        const char* member;
        DISPID id;
    };
    // The numbers skip where the type library skips; -4 is the standard DISPID of _NewEnum.
    const IdCase ids[] = {{"VexoDsmNamespace", "Characteristics", 10},
                          {"VexoDsmNamespace", "removeObject", 7},
                          {"VexoDsmState", "StateAction", 5},
                          {"VexoDsmFunctionRType", "Kind", 2},
                          {"VexoDsmObjectModel", "addNamespace", 33},
                          {"VexoDsmObjCollection", "_NewEnum", -4},
                          {"VexoDsmStateTx", "Event", 2}};
    for (const IdCase& c : ids) {
        DISPID id = 0;
        EXPECT_EQ(Create(c.cls).Id(c.member, id), S_OK) << c.member;
        EXPECT_EQ(id, c.id) << c.cls << "." << c.member;
    }
}

TEST_F(ModelClassesTest, CollectionAndObjectPropertiesAreSetByReference) {
    Dispatch attr = Create("VexoDsmAttribute");
    Dispatch literal = Create("VexoDsmLiteral");
    Dispatch shared = Create("VexoDsmObjCollection");
    // One collection put into two elements is shared: what is added through the attribute is
    // counted through the literal.
    EXPECT_EQ(attr.PutRef("Characteristics", shared.get()), S_OK);
    EXPECT_EQ(literal.PutRef("Characteristics", shared.get()), S_OK);
    EXPECT_EQ(attr.Call("addCharacteristic", {Create("VexoDsmCharacteristic").get()}), S_OK);
    EXPECT_EQ(CountOf(Child(literal, "Characteristics")), 1);
    // Putting the same collection again leaves its items alone, so the count stays 1.
    EXPECT_EQ(attr.PutRef("Characteristics", shared.get()), S_OK);  // the same one again
    EXPECT_EQ(CountOf(shared), 1);

    // A put by value is not found, a null is E_POINTER, and an element that is not a collection is
    // a type mismatch; none of these replaces the shared collection.
    EXPECT_EQ(attr.Put("Characteristics", shared.get()), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(attr.PutRef("Characteristics", static_cast<IDispatch*>(nullptr)), E_POINTER);
    EXPECT_EQ(attr.PutRef("Characteristics", Create("VexoDsmObject").get()), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Child(attr, "Characteristics").get(), shared.get());  // still usable after refusals

    Dispatch fn = Create("VexoDsmFunction");
    Dispatch rtype = Create("VexoDsmFunctionRType");
    rtype.Put("Kind", "int");
    // An object property takes another element by reference, and ReturnType then answers with the
    // Kind set on rtype.
    EXPECT_EQ(fn.PutRef("ReturnType", rtype.get()), S_OK);
    Variant v;
    EXPECT_EQ(Child(fn, "ReturnType").Get("Kind", v), S_OK);
    EXPECT_EQ(v.Text(), "int");
    // A collection is refused where an element is expected.
    EXPECT_EQ(fn.PutRef("ReturnType", shared.get()), DISP_E_TYPEMISMATCH);
}

TEST_F(ModelClassesTest, CollectionsHoldAnyValueAndCountFromOne) {
    Dispatch coll = Create("VexoDsmObjCollection");
    Variant v;
    // Indexes count from 1: an index below 1 is E_INVALIDARG and one beyond Count is E_FAIL, so on
    // an empty collection 0 and 1 fail differently.
    EXPECT_EQ(coll.Get("Item", v, {0}), E_INVALIDARG);
    EXPECT_EQ(coll.Get("Item", v, {1}), E_FAIL);
    Dispatch a = Create("VexoDsmObject");
    EXPECT_EQ(coll.Call("AddItem", {a.get()}), S_OK);
    // The same object may be added twice, and values of any type may be added besides objects.
    EXPECT_EQ(coll.Call("AddItem", {a.get()}), S_OK);
    EXPECT_EQ(coll.Call("AddItem", {"text"}), S_OK);
    EXPECT_EQ(coll.Call("AddItem", {7}), S_OK);
    EXPECT_EQ(CountOf(coll), 4);
    EXPECT_EQ(coll.Get("Item", v, {-1}), E_INVALIDARG);
    EXPECT_EQ(coll.Get("Item", v, {5}), E_FAIL);
    // The index "3" converts to 3 and gives the third item, "text".
    EXPECT_EQ(coll.Get("Item", v, {"3"}), S_OK);
    EXPECT_EQ(v.Text(), "text");

    // Every equal item goes; values of another type or case stay.
    EXPECT_EQ(coll.Call("RemoveItem", {a.get()}), S_OK);
    EXPECT_EQ(coll.Call("RemoveItem", {"TEXT"}), S_OK);
    EXPECT_EQ(coll.Call("RemoveItem", {"7"}), S_OK);
    EXPECT_EQ(coll.Call("RemoveItem", {Create("VexoDsmObject").get()}), S_OK);
    // Trace: the four removes take only both copies of a, since "TEXT" differs in case, "7" in
    // type, and the new object is another object; 4 items become 2, "text" and 7.
    EXPECT_EQ(CountOf(coll), 2);
    EXPECT_EQ(coll.Call("RemoveItem", {7}), S_OK);
    EXPECT_EQ(coll.Call("RemoveItem", {"text"}), S_OK);
    EXPECT_EQ(CountOf(coll), 0);

    // A null element is added as a VT_DISPATCH holding null.
    Dispatch obj = Create("VexoDsmObject");
    EXPECT_EQ(obj.Call("addAttribute", {static_cast<IDispatch*>(nullptr)}), S_OK);
    Dispatch attrs = Child(obj, "Attributes");
    EXPECT_EQ(attrs.Get("Item", v, {1}), S_OK);
    EXPECT_EQ(v.type(), VT_DISPATCH);
    EXPECT_EQ(v.Object(), nullptr);
}

TEST_F(ModelClassesTest, AnEnumeratorKeepsItsSnapshotAlive) {
    Dispatch coll = Create("VexoDsmObjCollection");
    for (const char* name : {"a", "b"}) {
        Dispatch o = Create("VexoDsmObject");
        o.Put("Name", name);
        coll.Call("AddItem", {o.get()});
    }
    Variant e;
    ASSERT_EQ(coll.Get("_NewEnum", e), S_OK);
    ASSERT_EQ(e.type(), VT_UNKNOWN);
    void* p = nullptr;
    // _NewEnum answers with an IUnknown, from which the enumerator is asked for.
    ASSERT_EQ(e.raw().punkVal->QueryInterface(IID_IEnumVARIANT, &p), S_OK);
    auto* walk = static_cast<IEnumVARIANT*>(p);
    // Clearing `e` leaves `walk` as the test's only hold on the enumerator.
    e = Variant();
    // Each pass removes whatever is first at that moment, a then b, so the collection the
    // enumerator came from ends empty.
    for (int i = 1; i <= 2; ++i) {
        Variant first;
        coll.Get("Item", first, {1});
        coll.Call("RemoveItem", {first});
    }
    EXPECT_EQ(CountOf(coll), 0);
    coll = Dispatch();  // the collection goes, the snapshot stays

    std::vector<std::string> names;
    VARIANT item;
    std::uint32_t n = 0;
    // Next stops answering S_OK once the snapshot is spent, with n set to 0; the items come in the
    // order they were added.
    while (walk->Next(1, &item, &n) == S_OK) {
        Variant name;
        EXPECT_EQ(Dispatch(item.pdispVal).Get("Name", name), S_OK);
        names.push_back(name.Text());
        // Each item Next hands out is the caller's to clear.
        VariantClear(&item);
    }
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    walk->Release();
}

TEST_F(ModelClassesTest, BadCallsGetTheirCodes) {
    Dispatch obj = Create("VexoDsmObject");
    Variant v;
    // addAttribute takes exactly one argument: none or two are a bad count.
    EXPECT_EQ(obj.Call("addAttribute", {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(obj.Call("addAttribute", {Create("VexoDsmAttribute").get(), 1}),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(obj.Call("addAttribute", {"not an object"}), DISP_E_TYPEMISMATCH);
    // Name takes no index, so passing one is a bad count.
    EXPECT_EQ(obj.Get("Name", v, {1}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(obj.Get("Nonsense", v), DISP_E_UNKNOWNNAME);
    // TypeOfFlow is a long: text that reads as a number converts, other text is a type mismatch.
    EXPECT_EQ(Create("VexoDsmFlow").Put("TypeOfFlow", "many"), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Create("VexoDsmFlow").Put("TypeOfFlow", "12"), S_OK);
    Dispatch coll = Create("VexoDsmObjCollection");
    // Item needs an index that converts to a number, and it needs one at all.
    EXPECT_EQ(coll.Get("Item", v, {"first"}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(coll.Get("Item", v), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(obj.get()->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

TEST_F(ModelClassesTest, NullByReferenceArgumentsAreRefused) {
    // Every by-reference kind, each with a null pointer, must get E_POINTER from every way a value
    // enters an element or a collection.
    const VARTYPE kinds[] = {VT_I1,  VT_UI1,   VT_I2,   VT_UI2,      VT_BOOL,    VT_I4,
                             VT_UI4, VT_INT,   VT_UINT, VT_I8,       VT_UI8,     VT_R4,
                             VT_R8,  VT_ERROR, VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_VARIANT};
    Dispatch obj = Create("VexoDsmObject");
    Dispatch flow = Create("VexoDsmFlow");
    Dispatch coll = Create("VexoDsmObjCollection");
    for (VARTYPE kind : kinds) {
        SCOPED_TRACE(kind);
        Variant null;
        null.raw().vt = VT_BYREF | kind;
        null.raw().byref = nullptr;
        // A text, a long, an object and any value, each converted or copied.
        EXPECT_EQ(obj.Put("Name", null), E_POINTER);
        EXPECT_EQ(flow.Put("TypeOfFlow", null), E_POINTER);
        EXPECT_EQ(obj.Call("addAttribute", {null}), E_POINTER);
        EXPECT_EQ(coll.Call("AddItem", {null}), E_POINTER);
        EXPECT_EQ(coll.Call("RemoveItem", {null}), E_POINTER);
        // Set back to VT_EMPTY so the Variant is destroyed holding no reference.
        null.raw().vt = VT_EMPTY;
    }
    // None of the refused AddItem calls left anything behind.
    EXPECT_EQ(CountOf(coll), 0);

    // The engine's GetVar takes its text by reference.
    Dispatch engine = Create("VexoEngine");
    Variant args[2] = {Variant("CGenOutdir"), Variant()};
    args[1].raw().vt = VT_BYREF | VT_BSTR;
    // A by-reference text with no place to write is E_POINTER; a by-reference long is the wrong
    // type.
    EXPECT_EQ(engine.Invoke("GetVar", DISPATCH_METHOD, args, 2, nullptr), E_POINTER);
    args[1].raw().vt = VT_BYREF | VT_I4;
    EXPECT_EQ(engine.Invoke("GetVar", DISPATCH_METHOD, args, 2, nullptr), DISP_E_TYPEMISMATCH);
    args[1].raw().vt = VT_EMPTY;
}

// A reference is followed to its value, however many VARIANTs lie between:
// the collection keeps a value of its own, never a pointer into the caller's
// memory, and finds it again by value. A chain that comes back on itself is refused.
TEST_F(ModelClassesTest, CollectionsStoreTheValuesThatReferencesLeadTo) {
    Dispatch coll = Create("VexoDsmObjCollection");
    // Two chains of two hops: arg leads to toNumber and on to number, or to toText and on to text.
    std::int32_t number = 7;
    VARIANT toNumber;
    toNumber.vt = VT_BYREF | VT_I4;
    toNumber.plVal = &number;
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = BstrFromNarrow("text");
    VARIANT toText;
    toText.vt = VT_BYREF | VT_VARIANT;
    toText.pvarVal = &text;
    struct Case {
        const char* what;
        VARIANT* target;  // what the argument refers to
        VARTYPE stored;
    };
    const Case cases[] = {
        {"a reference to a reference to a number", &toNumber, VT_I4},
        {"a reference to a reference to a text", &toText, VT_BSTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant arg;
        arg.raw().vt = VT_BYREF | VT_VARIANT;
        arg.raw().pvarVal = c.target;
        EXPECT_EQ(coll.Call("AddItem", {arg}), S_OK);
        Variant item;
        // The newest item sits at index Count and is stored as the type at the end of the chain,
        // not as a reference.
        ASSERT_EQ(coll.Get("Item", item, {CountOf(coll)}), S_OK);
        EXPECT_EQ(item.type(), c.stored);
        arg.raw().vt = VT_EMPTY;
    }
    number = 8;  // the caller's variable changes, or goes
    // Frees the text and leaves a null behind, so nothing refers to it; the stored copy must still
    // read "text".
    SysFreeString(std::exchange(text.bstrVal, nullptr));
    Variant item;
    ASSERT_EQ(coll.Get("Item", item, {1}), S_OK);
    EXPECT_EQ(item.Long(), 7);
    ASSERT_EQ(coll.Get("Item", item, {2}), S_OK);
    EXPECT_EQ(item.Text(), "text");
    // Back to 7, so the chain leads to a value equal to the first item; RemoveItem matches by
    // value, and 2 items become 1.
    number = 7;
    Variant arg;
    arg.raw().vt = VT_BYREF | VT_VARIANT;
    arg.raw().pvarVal = &toNumber;
    EXPECT_EQ(coll.Call("RemoveItem", {arg}), S_OK);
    EXPECT_EQ(CountOf(coll), 1);

    // A reference to itself, and a ring of two.
    VARIANT self, a, b;
    // self refers to itself, and a and b refer to each other, so following either never ends at a
    // value.
    self.vt = a.vt = b.vt = VT_BYREF | VT_VARIANT;
    self.pvarVal = &self;
    a.pvarVal = &b;
    b.pvarVal = &a;
    for (VARIANT* ring : {&self, &a}) {
        arg.raw().pvarVal = ring;
        // Each ring is refused as a type mismatch by adding, by removing and by a text put.
        EXPECT_EQ(coll.Call("AddItem", {arg}), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(coll.Call("RemoveItem", {arg}), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Create("VexoDsmObject").Put("Name", arg), DISP_E_TYPEMISMATCH);
    }
    arg.raw().vt = VT_EMPTY;
    // The refused rings added nothing.
    EXPECT_EQ(CountOf(coll), 1);
}

TEST_F(ModelClassesTest, ClassObjectsAndTheUnloadAnswer) {
    auto get = reinterpret_cast<DllGetClassObjectFn>(Entry(kDllGetClassObject));
    CLSID attr;
    ASSERT_TRUE(ParseGuid("{3602E784-E3E8-11D2-BA5A-E46B1C000000}", attr));
    // p starts out pointing at itself, which is not null, so the test can see a failing call set
    // it to nullptr.
    void* p = &p;
    EXPECT_EQ(get(attr, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(get(GUID{}, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(get(attr, IID_IClassFactory, &p), S_OK);
    auto* factory = static_cast<IClassFactory*>(p);
    void* again = nullptr;
    ASSERT_EQ(get(attr, IID_IUnknown, &again), S_OK);
    // Asking again for the same class gives the same factory, compared by pointer.
    EXPECT_EQ(again, p);  // one cached factory per class
    static_cast<IUnknown*>(again)->Release();
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);

    // A held factory alone keeps nothing busy: the answer is S_OK while `factory` is still held.
    EXPECT_EQ(CanUnloadNow(), S_OK);
    void* obj = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &obj), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    // A collection obtained from another object keeps the library busy too.
    Dispatch chars = Child(Dispatch(static_cast<IDispatch*>(obj)), "Characteristics");
    // With the element released, its collection alone still keeps the answer at S_FALSE.
    static_cast<IDispatch*>(obj)->Release();
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    chars = Dispatch();
    EXPECT_EQ(CanUnloadNow(), S_OK);
    // LockServer(true) keeps the library busy with no objects at all, until LockServer(false).
    EXPECT_EQ(factory->LockServer(true), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_OK);
    factory->Release();
}

TEST_F(ModelClassesTest, EveryClassCanBeAggregated) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("VexoGenServer.VexoDsmObject", &clsid), S_OK);
    AggregatingOuter outer;
    void* p = &p;
    // An aggregated object can be made only when it is asked for IUnknown; asking for IDispatch
    // with an outer is refused.
    EXPECT_EQ(CoCreateInstance(clsid, &outer, IID_IDispatch, &p), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CoCreateInstance(clsid, &outer, IID_IUnknown, &p), S_OK);
    outer.inner = static_cast<IUnknown*>(p);
    {
        void* d = nullptr;
        ASSERT_EQ(outer.QueryInterface(IID_IDispatch, &d), S_OK);
        Dispatch obj(static_cast<IDispatch*>(d));
        static_cast<IDispatch*>(d)->Release();
        // The reference that obj holds is counted on the outer: 2 while obj lives, back to 1 when
        // it goes.
        EXPECT_EQ(outer.refs, 2u);
        EXPECT_EQ(obj.Put("Name", "inner"), S_OK);
        Variant v;
        EXPECT_EQ(obj.Get("Name", v), S_OK);
        EXPECT_EQ(v.Text(), "inner");
        EXPECT_EQ(obj.Call("addObject", {Create("VexoDsmObject").get()}), S_OK);
        EXPECT_EQ(CountOf(Child(obj, "Objects")), 1);
    }
    EXPECT_EQ(outer.refs, 1u);
    // Releasing the inner's last reference destroys it, and then the library can unload.
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ModelClassesTest, TheServerMakesItsOwnObjectsWithoutTheRegistry) {
    // With the registry file gone, the factory still makes a function whose ReturnType and
    // Parameters exist.
    std::filesystem::remove(registry_);
    auto get = reinterpret_cast<DllGetClassObjectFn>(Entry(kDllGetClassObject));
    CLSID fn;
    ASSERT_TRUE(ParseGuid("{3602E786-E3E8-11D2-BA5A-E46B1C000000}", fn));
    void* p = nullptr;
    ASSERT_EQ(get(fn, IID_IClassFactory, &p), S_OK);
    auto* factory = static_cast<IClassFactory*>(p);
    void* obj = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &obj), S_OK);
    factory->Release();
    Dispatch function(static_cast<IDispatch*>(obj));
    static_cast<IDispatch*>(obj)->Release();
    EXPECT_TRUE(Child(function, "ReturnType"));
    EXPECT_EQ(CountOf(Child(function, "Parameters")), 0);
}

}  // namespace

namespace {

// Asking an element for a field its class lacks is a fault of the server: it
// ends the process with a message, never reads beyond the element's fields.
TEST(ModelObjectDeathTest, AFieldTheClassLacksEndsTheProcessLoudly) {
    using vexo::automation::ClassId;
    using vexo::automation::ModelObject;
    void* p = nullptr;
    ASSERT_EQ(
        vexo::automation::CreateServerObject(ClassId::kVexoDsmCharacteristic, IID_IDispatch, &p),
        S_OK);
    Dispatch characteristic(static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    ModelObject* own = ModelObject::Own(characteristic.get());
    ASSERT_NE(own, nullptr);
    // A field the class has reads normally: Name starts empty.
    EXPECT_EQ(own->Text(own->RequireField("Name")), "");
    EXPECT_DEATH(own->RequireField("Characteristics"),
                 "internal error: VexoDsmCharacteristic has no field 'Characteristics'");
    // FindField answers -1 for the missing field, as Ref's message shows, and Ref dies on it.
    const int missing = own->FindField("Characteristics");
    EXPECT_DEATH(own->Ref(missing), "internal error: VexoDsmCharacteristic has no field -1");
    // An index one past the last field dies too.
    EXPECT_DEATH(own->SetText(static_cast<int>(own->Fields().size()), "x"),
                 "VexoDsmCharacteristic has no field");
}

}  // namespace
