/*
 * Tests the dispatch-object framework through a Sample class. Sample describes its members in a
 * static TypeDesc table of MemberDesc entries with ParamDesc lists. Each entry points to a plain
 * handler that gets the object as void* and its arguments as a VARIANT array in declaration order.
 * The tests call it through the Dispatch client wrapper and through raw IDispatch::Invoke. They
 * check case-insensitive name lookup, argument order and conversion, retval results, error codes
 * and the reported argument index, type info built from the table, aggregation, module lock
 * counting and the snapshot IEnumVARIANT.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/client.h"
#include "platform/com/enum_variant.h"
#include "platform/com/object.h"
#include "tests/platform/support/com_outer.h"

namespace {

using namespace com;

// The interface id the type info must report back; GetGuid is compared against it.
constexpr IID kIIDSample = GuidLiteral("{11111111-2222-3333-4444-555555555555}");

// A class with one of each kind of member.
class Sample final : public DispatchObject {
public:
    // The outer object is passed to the base, which handles aggregation; a standalone object gets
    // nullptr.
    explicit Sample(IUnknown* outer) : DispatchObject(outer) {}
    const TypeDesc& Type() const override;
    std::string name;
};

// Reads the void* as a DispatchObject* first and only then downcasts, so the static_cast applies
// any base-to-derived pointer adjustment.
Sample* Self(void* p) { return static_cast<Sample*>(static_cast<DispatchObject*>(p)); }

// The only parameter is the out retval, so a[0] is where the result goes.
HRESULT GetName(void* self, std::int32_t, VARIANT* a) {
    a[0].bstrVal = BstrFromNarrow(Self(self)->name);
    return S_OK;
}
// The put's single argument arrives in a[0].
HRESULT PutName(void* self, std::int32_t, VARIANT* a) {
    Self(self)->name = NarrowFromBstr(a[0].bstrVal);
    return S_OK;
}
// Handler slots follow declaration order even though rgvarg runs last-first: Call("minus", {10,
// "3"}) gives a[0] = 10, a[1] = 3 and a[2] = 7.
HRESULT Minus(void*, std::int32_t, VARIANT* a) {
    a[2].lVal = a[0].lVal - a[1].lVal;
    return S_OK;
}
// Frees what the caller's by-reference text held before writing through it. For name "abc" and key
// "k" it writes "abc:k". S_FALSE is returned to check that the code passes through unchanged.
HRESULT Lookup(void* self, std::int32_t, VARIANT* a) {
    SysFreeString(*a[1].pbstrVal);
    *a[1].pbstrVal = BstrFromNarrow(Self(self)->name + ":" + NarrowFromBstr(a[0].bstrVal));
    return S_FALSE;
}

// An out retval parameter is not passed by the caller; its slot becomes the call's result.
const ParamDesc kRet[] = {{"pVal", VT_BSTR, kParamOut | kParamRetval}};
const ParamDesc kIn[] = {{nullptr, VT_BSTR, kParamIn}};
// With r as the retval, callers pass exactly two arguments; passing three gives
// DISP_E_BADPARAMCOUNT.
const ParamDesc kMinus[] = {
    {"a", VT_I4, kParamIn}, {"b", VT_I4, kParamIn}, {"r", VT_I4, kParamOut | kParamRetval}};
// pVal is out but not retval, so the caller must supply it as a by-reference text.
const ParamDesc kLookup[] = {{"Key", VT_BSTR, kParamIn}, {"pVal", VT_BSTR, kParamOut}};
// VT_VARIANT takes any value except the ones the refusal cases reject.
const ParamDesc kAny[] = {{"value", VT_VARIANT, kParamIn}};
HRESULT Keep(void*, std::int32_t, VARIANT*) { return S_OK; }
// Both Name entries share id 1 and differ only in their invoke kind. Each count equals the length
// of its ParamDesc array.
const MemberDesc kMembers[] = {
    {1, "Name", DISPATCH_PROPERTYGET, kRet, 1, &GetName, 0},
    {1, "Name", DISPATCH_PROPERTYPUT, kIn, 1, &PutName, 0},
    {2, "Minus", DISPATCH_METHOD, kMinus, 3, &Minus, 0},
    {3, "Lookup", DISPATCH_METHOD, kLookup, 2, &Lookup, 0},
    {4, "Keep", DISPATCH_METHOD, kAny, 1, &Keep, 0},
};
// The type name and description given here are what GetDocumentation returns for MEMBERID_NIL.
const TypeDesc kType{"ISample", kIIDSample, "ISample Interface", kMembers, std::size(kMembers)};
const TypeDesc& Sample::Type() const { return kType; }

DispatchObject* MakeSample(IUnknown* outer) { return new Sample(outer); }

// CreateInstanceOf hands back one reference. It is released once d has been built, which leaves d
// as its only holder.
Dispatch NewSample() {
    void* p = nullptr;
    EXPECT_EQ(CreateInstanceOf(&MakeSample, nullptr, IID_IDispatch, &p), S_OK);
    Dispatch d(static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    return d;
}

TEST(Dispatch, NamesIgnoreCaseArgumentsComeLastFirstAndRetvalIsTheResult) {
    // Each live object adds one to the module lock count; the count is back to its start once s
    // leaves the scope.
    std::int32_t before = ModuleLockCount();
    {
        Dispatch s = NewSample();
        EXPECT_EQ(ModuleLockCount(), before + 1);
        EXPECT_EQ(s.Put("nAmE", "abc"), S_OK);
        Variant v;
        EXPECT_EQ(s.Get("NAME", v), S_OK);
        EXPECT_EQ(v.type(), VT_BSTR);
        EXPECT_EQ(v.Text(), "abc");
        EXPECT_EQ(s.Call("minus", {10, "3"}, &v), S_OK);  // the text converts to the declared long
        EXPECT_EQ(v.type(), VT_I4);
        EXPECT_EQ(v.Long(), 7);

        // A by-reference parameter is written through; S_FALSE comes back unchanged.
        BSTR out = nullptr;
        VARIANT ref;
        ref.vt = VT_BYREF | VT_BSTR;
        ref.pbstrVal = &out;
        // rgvarg runs last-first: args[0] is pVal, the by-reference output, and args[1] is Key.
        VARIANT args[2];
        args[0] = ref;
        args[1].vt = VT_BSTR;
        args[1].bstrVal = BstrFromNarrow("k");
        // The fields are the argument array, the named-argument ids, the argument count and the
        // named count.
        DISPPARAMS params{args, nullptr, 2, 0};
        EXPECT_EQ(
            s.get()->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            S_FALSE);
        EXPECT_EQ(NarrowFromBstr(out), "abc:k");
        SysFreeString(out);

        // ...and a null one is refused.
        args[0].pbstrVal = nullptr;
        EXPECT_EQ(
            s.get()->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            E_POINTER);
        // Frees the key text; the by-reference slot holds only a pointer to a local.
        VariantClear(&args[1]);

        DISPID ids[3];
        Bstr m("MINUS"), b("B"), x("x");
        char16_t* names[] = {m.get(), b.get(), x.get()};
        // The first name is looked up among the members and the rest among that member's
        // parameters, without regard to case: "B" is Minus's parameter at index 1.
        EXPECT_EQ(s.get()->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
        EXPECT_EQ(ids[0], 2);
        EXPECT_EQ(ids[1], 1);
        // An unknown name fails the whole call, and its slot is set to DISPID_UNKNOWN.
        EXPECT_EQ(s.get()->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    }
    EXPECT_EQ(ModuleLockCount(), before);
}

TEST(Dispatch, BadCallsGetTheirCodes) {
    Dispatch s = NewSample();
    Variant v;
    EXPECT_EQ(s.Get("Missing", v), DISP_E_UNKNOWNNAME);
    // One argument is too few, and three are too many because the retval is never passed.
    EXPECT_EQ(s.Call("Minus", {1}, &v), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(s.Call("Minus", {1, 2, 3}, &v), DISP_E_BADPARAMCOUNT);
    // "two" cannot be converted to a long, whereas "3" in the first test could.
    EXPECT_EQ(s.Call("Minus", {1, "two"}, &v), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(s.Call("Name", {}, &v), DISP_E_MEMBERNOTFOUND);  // a property is not a method
    // Minus is a method, so a put on it finds no member.
    EXPECT_EQ(s.Put("Minus", 1), DISP_E_MEMBERNOTFOUND);

    // The offending argument is named by its index in rgvarg (last-first).
    VARIANT args[2];
    args[0].vt = VT_BSTR;
    args[0].bstrVal = BstrFromNarrow("nan");
    args[1].vt = VT_I4;
    DISPPARAMS params{args, nullptr, 2, 0};
    std::uint32_t argErr = 99;
    // rgvarg is last-first here too: args[0] is b holding "nan", so the index reported is 0.
    EXPECT_EQ(s.get()->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    VariantClear(&args[0]);

    // A put without the DISPID_PROPERTYPUT named argument, a method with one.
    VARIANT one;
    one.vt = VT_I4;
    DISPPARAMS put{&one, nullptr, 1, 0};
    // A put needs the named DISPID_PROPERTYPUT argument; without it the call fails with
    // DISP_E_PARAMNOTFOUND.
    EXPECT_EQ(
        s.get()->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTFOUND);
    DISPID named = 0;
    DISPPARAMS withNames{args, &named, 2, 1};
    // A method call that passes any named argument is refused.
    EXPECT_EQ(
        s.get()->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &withNames, nullptr, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
    // The interface id passed to Invoke must be IID_NULL.
    EXPECT_EQ(
        s.get()->Invoke(2, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(s.get()->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);

    EXPECT_EQ(s.get()->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    // p points at itself, a non-null starting value, so the test can see QueryInterface clear it
    // to nullptr when it fails.
    void* p = &p;
    EXPECT_EQ(s.get()->QueryInterface(IID_IEnumVARIANT, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // Null output pointers are refused with E_POINTER on each entry point.
    EXPECT_EQ(s.get()->GetIDsOfNames(IID_NULL, nullptr, 1, 0, nullptr), E_POINTER);
    EXPECT_EQ(s.get()->GetTypeInfoCount(nullptr), E_POINTER);
    EXPECT_EQ(s.get()->GetTypeInfo(0, 0, nullptr), E_POINTER);
}

// A refused argument is described as the caller gave it, a reference as a
// reference, in the reason the caller receives.
TEST(Dispatch, ARefusedArgumentIsNamedAsGiven) {
    Dispatch s = NewSample();
    BSTR text = BstrFromNarrow("x");
    BSTR big = BstrFromNarrow("99999999999");
    std::int32_t number = 3;
    // Builds a raw VARIANT whose union holds the given pointer; only the type tag tells how that
    // pointer is read.
    auto value = [](VARTYPE vt, void* to) {
        VARIANT v;
        v.vt = vt;
        v.byref = to;
        return v;
    };
    VARIANT holdsText = value(VT_BSTR, text);
    VARIANT holdsRef = value(VT_BYREF | VT_VARIANT, &holdsText);
    VARIANT holdsNullRef = value(VT_BYREF | VT_BSTR, nullptr);
    VARIANT holdsArray = value(VT_ARRAY | VT_I4, nullptr);
    // A by-reference variant that points back at itself, to check that a chain of references is
    // not followed forever.
    VARIANT loop = value(VT_BYREF | VT_VARIANT, nullptr);
    loop.pvarVal = &loop;
    struct Case {
        const char* member;
        std::size_t count, at;  // the arguments, and the one tried among them (first-first)
        VARIANT tried;
        HRESULT hr;
        const char* reason;
    };
    // A null by-reference text gives E_POINTER, while a null by-reference variant is a type
    // mismatch; both get the same description.
    const Case cases[] = {
        {"Lookup", 2, 1, value(VT_BYREF | VT_VARIANT, &holdsText), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a reference to a variant holding a text, not a "
         "reference to a text."},
        {"Lookup", 2, 1, value(VT_BYREF | VT_I4, &number), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a reference to a number, not a reference to a text."},
        {"Lookup", 2, 1, value(VT_BYREF | VT_VARIANT, &holdsRef), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a reference to a variant holding a reference to a "
         "variant holding a text, not a reference to a text."},
        {"Lookup", 2, 1, value(VT_BYREF | VT_VARIANT, &holdsNullRef), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a reference to a variant holding a null reference, not "
         "a reference to a text."},
        {"Lookup", 2, 1, value(VT_BYREF | VT_VARIANT, nullptr), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a null reference, not a reference to a text."},
        {"Lookup", 2, 1, value(VT_BYREF | VT_BSTR, nullptr), E_POINTER,
         "The pVal argument of Lookup is a null reference, not a reference to a text."},
        {"Lookup", 2, 1, loop, DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a chain of references that comes back on itself, not a "
         "reference to a text."},
        {"Lookup", 2, 1, value(VT_NULL, nullptr), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is Null, not a reference to a text."},
        {"Lookup", 2, 1, value(VT_BOOL, nullptr), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is a boolean, not a reference to a text."},
        {"Lookup", 2, 1, value(VT_ERROR, nullptr), DISP_E_TYPEMISMATCH,
         "The pVal argument of Lookup is an error value, not a reference to a text."},
        {"Minus", 2, 0, value(VT_BYREF | VT_BSTR, &text), DISP_E_TYPEMISMATCH,
         "The a argument of Minus is a reference to a text that is no number, not a 32-bit "
         "number."},
        {"Minus", 2, 0, value(VT_BSTR, big), DISP_E_OVERFLOW,
         "The a argument of Minus is a number out of range, not a 32-bit number."},
        {"Minus", 2, 1, value(0x48, nullptr), DISP_E_TYPEMISMATCH,
         "The b argument of Minus is a value of an unknown type, not a 32-bit number."},
        {"Minus", 2, 1, value(VT_BYREF | VT_VARIANT, &holdsArray), DISP_E_TYPEMISMATCH,
         "The b argument of Minus is a reference to a variant holding an array, not a 32-bit "
         "number."},
        {"Keep", 1, 0, holdsArray, DISP_E_BADVARTYPE,
         "The value argument of Keep is an array, not a value."},
        {"Keep", 1, 0, value(VT_BYREF | VT_VARIANT, nullptr), E_POINTER,
         "The value argument of Keep is a null reference, not a value."},
        {"Keep", 1, 0, loop, DISP_E_TYPEMISMATCH,
         "The value argument of Keep is a chain of references that comes back on itself, not a "
         "value."},
        {"Keep", 1, 0, value(VT_BYREF | VT_VARIANT, &holdsRef), S_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Every argument starts as the number 1, and Lookup's Key becomes "k", so only the tried
        // argument can be wrong.
        std::vector<Variant> args(c.count, Variant(1));
        if (c.member[0] == 'L') args[0] = Variant("k");
        args[c.at].raw() = c.tried;  // the case owns what it refers to
        Variant out;
        EXPECT_EQ(s.Invoke(c.member, DISPATCH_METHOD, args.data(), args.size(), &out), c.hr);
        // Resetting the type tag stops the Variant from freeing what the case still owns.
        args[c.at].raw().vt = VT_EMPTY;
        // After each call LastError describes it; on success the description and source are empty
        // and argErr is -1.
        const CallError& e = Dispatch::LastError();
        EXPECT_EQ(e.description, c.reason);
        // Its index in rgvarg, which counts from the last argument.
        EXPECT_EQ(e.argErr, c.hr == S_OK ? -1 : static_cast<std::int32_t>(c.count - 1 - c.at));
        EXPECT_EQ(e.source, c.hr == S_OK ? "" : "ISample");
    }
    SysFreeString(text);
    SysFreeString(big);
}

TEST(Dispatch, TypeInfoDescribesTheTable) {
    Dispatch s = NewSample();
    ITypeInfo* info = nullptr;
    ASSERT_EQ(s.get()->GetTypeInfo(0, 0, &info), S_OK);
    GUID g;
    EXPECT_EQ(info->GetGuid(&g), S_OK);
    EXPECT_EQ(g, kIIDSample);
    std::uint32_t n = 0;
    EXPECT_EQ(info->GetFuncCount(&n), S_OK);
    // Five: the table's entries are counted one by one, so the two Name accessors count as two.
    EXPECT_EQ(n, 5u);
    Bstr name, doc;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, name.out(), doc.out()), S_OK);
    EXPECT_EQ(name.narrow(), "ISample");
    EXPECT_EQ(doc.narrow(), "ISample Interface");
    EXPECT_EQ(info->GetDocumentation(2, nullptr, doc.out()), S_OK);
    // A member's documentation is its invoke kind followed by its name.
    EXPECT_EQ(doc.narrow(), "method Minus");
    EXPECT_EQ(info->GetDocumentation(1, nullptr, doc.out()), S_OK);
    EXPECT_EQ(doc.narrow(), "property Name");
    EXPECT_EQ(info->GetDocumentation(9, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
    info->Release();
    ITypeInfo* none = nullptr;
    // Only one type info exists, so index 1 is a bad index.
    EXPECT_EQ(s.get()->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
}

TEST(Dispatch, AggregatedObjectsDelegateToTheirOuterObject) {
    void* p = &p;
    // An outer object together with any interface other than IID_IUnknown is refused, and the
    // output is cleared.
    EXPECT_EQ(CreateInstanceOf(&MakeSample, reinterpret_cast<IUnknown*>(&p), IID_IDispatch, &p),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    AggregatingOuter outer;
    void* in = nullptr;
    // Asked for IID_IUnknown with an outer, the call succeeds; the outer keeps the returned inner
    // unknown.
    ASSERT_EQ(CreateInstanceOf(&MakeSample, &outer, IID_IUnknown, &in), S_OK);
    outer.inner = static_cast<IUnknown*>(in);
    void* q = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IDispatch, &q), S_OK);
    auto* disp = static_cast<IDispatch*>(q);
    EXPECT_EQ(outer.refs, 2u);  // the inner IDispatch counts on the outer object
    void* identity = nullptr;
    ASSERT_EQ(disp->QueryInterface(IID_IUnknown, &identity), S_OK);
    // The inner IDispatch answers the outer's identity when asked for IUnknown.
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    outer.Release();
    Dispatch d(disp);
    disp->Release();
    EXPECT_EQ(d.Put("Name", "inner"), S_OK);
    Variant v;
    EXPECT_EQ(d.Get("Name", v), S_OK);
    EXPECT_EQ(v.Text(), "inner");
    d = Dispatch();
    // Once d lets go, the inner object's own reference from creation is the last one, and
    // releasing it gives 0.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

TEST(EnumVariant, WalksASnapshotThatOutlivesItsSource) {
    std::vector<Variant> items;
    {
        Dispatch a = NewSample();
        a.Put("Name", "first");
        // A dispatch object, a number and a text, so that each kind of value is copied into the
        // snapshot.
        items = {Variant(a.get()), Variant(2), Variant("three")};
    }
    std::vector<VARIANT> raw;
    for (Variant& v : items) raw.push_back(v.raw());
    IEnumVARIANT* e = nullptr;
    ASSERT_EQ(CreateSnapshotEnum(raw.data(), raw.size(), &e), S_OK);
    items.clear();  // the snapshot keeps the object alive

    IEnumVARIANT* clone = nullptr;
    VARIANT got[3];
    std::uint32_t n = 0;
    // A null fetched count is allowed when only one item is asked for.
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK);
    ASSERT_EQ(got[0].vt, VT_DISPATCH);
    Variant name;
    EXPECT_EQ(Dispatch(got[0].pdispVal).Get("Name", name), S_OK);
    EXPECT_EQ(name.Text(), "first");
    VariantClear(&got[0]);
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // Three are asked for but only two remain, so the call gives S_FALSE with n set to 2.
    EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(got[0].lVal, 2);
    for (std::uint32_t i = 0; i < n; ++i) VariantClear(&got[i]);
    // Asking for more than one item with no fetched-count pointer is refused.
    EXPECT_EQ(e->Next(2, got, nullptr), E_POINTER);
    EXPECT_EQ(e->Next(1, nullptr, &n), E_POINTER);
    // Skipping past the end gives S_FALSE; after Reset, skipping exactly to the end gives S_OK.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(3), S_OK);
    e->Release();
    // The clone outlives the release of e and still gives the number and then the text.
    EXPECT_EQ(clone->Next(2, got, &n), S_OK);  // the clone goes on from where it was made
    EXPECT_EQ(got[1].vt, VT_BSTR);
    for (std::uint32_t i = 0; i < n; ++i) VariantClear(&got[i]);
    clone->Release();
}

}  // namespace
