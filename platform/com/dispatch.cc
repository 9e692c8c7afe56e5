/*
 * Implements IDispatch over a static TypeDesc table. DispatchGetIDsOfNames matches a member name
 * and its parameter names without regard to ASCII case. DispatchInvoke picks the entry by DISPID
 * and flags, checks named arguments and the count, then converts each argument into a local array
 * in parameter order. It calls the member's function and moves any retval into the result.
 * TypeInfo serves the same table as ITypeInfo. A refused argument is reported in words through
 * SetMemberError.
 */
#include "platform/com/dispatch.h"

#include <string>
#include <string_view>

#include "platform/com/object.h"

namespace com {

namespace {

// This sizes the stack array in DispatchInvoke; a member with more parameters gets E_NOTIMPL.
constexpr std::size_t kMaxParams = 8;

// Only A to Z fold, so letters outside ASCII must match exactly.
char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

std::u16string_view ZView(const char16_t* s) {
    return s ? std::u16string_view(s) : std::u16string_view();
}

// One DISPID may appear on several entries, such as a property's get and put. The first entry
// whose kind overlaps `flags` wins. idKnown tells whether the id matched at all.
const MemberDesc* FindMember(const TypeDesc& type, DISPID id, std::uint16_t flags, bool& idKnown) {
    idKnown = false;
    for (std::size_t i = 0; i < type.memberCount; ++i) {
        const MemberDesc& m = type.members[i];
        if (m.id != id) continue;
        idKnown = true;
        if (m.kind & flags) return &m;
    }
    return nullptr;
}

bool IsRetval(const ParamDesc& p) { return (p.flags & kParamRetval) != 0; }
// A by-reference parameter is an out parameter that is not the retval. The caller's pointer is
// passed through as is, never copied or converted.
bool IsByRef(const ParamDesc& p) { return (p.flags & kParamOut) != 0 && !IsRetval(p); }

// What a value given for a parameter is, in the words of a refusal: a
// reference is named as given, "a reference to a variant holding a text".
// `hr` is the conversion's failure, `want` the type it converted to.
std::string Describe(const VARIANT& given, HRESULT hr, VARTYPE want) {
    std::string chain;
    const VARIANT* v = &given;
    // Each VT_BYREF|VT_VARIANT link adds a phrase. More than 64 hops is taken as a loop. Example:
    // a reference to a variant holding a BSTR gives "a reference to a variant holding a text".
    for (int hops = 0; v->vt == (VT_BYREF | VT_VARIANT); ++hops) {
        if (!v->pvarVal) return chain + "a null reference";
        if (hops > 64) return "a chain of references that comes back on itself";
        chain += "a reference to a variant holding ";
        v = v->pvarVal;
    }
    if ((v->vt & VT_ARRAY) && !(v->vt & VT_BYREF)) return chain + "an array";
    const bool byRef = (v->vt & VT_BYREF) != 0;
    if (byRef && !v->byref) return chain + "a null reference";
    if (byRef) chain += "a reference to ";
    if (v->vt & VT_ARRAY) return chain + "an array";
    switch (v->vt & ~VT_BYREF) {
    case VT_EMPTY: return chain + "empty";
    case VT_NULL: return chain + "Null";
    case VT_BSTR:
        // A text is described by why it failed only when a number was wanted: overflow gives "a
        // number out of range", any other failure "a text that is no number".
        if (want != VT_I4) return chain + "a text";
        return chain +
               (hr == DISP_E_OVERFLOW ? "a number out of range" : "a text that is no number");
    case VT_BOOL: return chain + "a boolean";
    case VT_ERROR: return chain + "an error value";
    case VT_DISPATCH:
    // A by-reference object is read through its pointer; a null object reads as "Nothing".
    case VT_UNKNOWN: return chain + ((byRef ? *v->ppunkVal : v->punkVal) ? "an object" : "Nothing");
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8: return chain + (hr == DISP_E_OVERFLOW ? "a number out of range" : "a number");
    default: return chain + "a value of an unknown type";
    }
}

// What a parameter takes, in the same words.
std::string Takes(const ParamDesc& p) {
    std::string what;
    switch (p.vt) {
    case VT_BSTR: what = "a text"; break;
    case VT_I4: what = "a 32-bit number"; break;
    case VT_DISPATCH: what = p.cls ? std::string("a ") + p.cls : "an object"; break;
    case VT_UNKNOWN: what = "an object"; break;
    default: what = "a value"; break;
    }
    return (p.flags & kParamOut) ? "a reference to " + what : what;
}

// Clears the parameters that dispatch owns: the converted in-parameters
// and the retval slots not handed out.
void ClearOwned(const MemberDesc& m, VARIANT* args, std::size_t upTo) {
    // By-reference entries belong to the caller and are skipped. `upTo` lets a refusal clear only
    // the parameters already taken.
    for (std::size_t i = 0; i < upTo; ++i)
        if (!IsByRef(m.params[i])) VariantClear(&args[i]);
}

// Takes the argument `given` for parameter `d` (number `param`, counted
// first-first) of member `m` into `arg`: a by-reference one as passed, any
// other converted to its type. A refused one gets its reason.
HRESULT TakeArgument(const MemberDesc& m, const ParamDesc& d, const VARIANT& given,
                     std::uint32_t param, VARIANT& arg) {
    HRESULT hr = S_OK;
    HRESULT converted = S_OK;
    if (IsByRef(d)) {
        // No conversion for a by-reference parameter: the type must be exactly VT_BYREF plus the
        // declared type.
        if (given.vt != (VT_BYREF | d.vt))
            hr = DISP_E_TYPEMISMATCH;
        else if (!given.byref)
            hr = E_POINTER;
        else
            arg = given;
    } else if (d.vt == VT_VARIANT) {
        // A VARIANT parameter takes a copy with one level of reference resolved, whatever its
        // type.
        hr = VariantCopyInd(&arg, &given);
    } else {
        hr = converted = VariantChangeType(&arg, &given, 0, d.vt);
        // DISP_E_BADVARTYPE is reported as a type mismatch. `converted` keeps the original code so
        // Describe can still tell an overflow.
        if (hr == DISP_E_BADVARTYPE) hr = DISP_E_TYPEMISMATCH;
    }
    // The message reads, for example, "The count argument of Resize is a text that is no number,
    // not a 32-bit number.", with `param` counted first-first.
    if (Failed(hr))
        SetMemberError(std::string("The ") + (d.name ? d.name : "value") + " argument of " +
                           m.name + " is " + Describe(given, converted, d.vt) + ", not " +
                           Takes(d) + ".",
                       param);
    return hr;
}

}  // namespace

bool NameEquals(std::u16string_view name, const char* ascii) {
    std::size_t i = 0;
    // A longer ASCII name fails inside the loop; a longer `name` fails at the final size check.
    for (; ascii[i]; ++i) {
        if (i >= name.size()) return false;
        char16_t a = static_cast<unsigned char>(ascii[i]);
        if (Fold(name[i]) != Fold(a)) return false;
    }
    return i == name.size();
}

HRESULT DispatchGetIDsOfNames(const TypeDesc& type, char16_t** names, std::uint32_t count,
                              DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return E_INVALIDARG;
    const MemberDesc* found = nullptr;
    // Only names[0] names a member; the first entry in table order wins.
    for (std::size_t i = 0; i < type.memberCount && !found; ++i)
        if (NameEquals(ZView(names[0]), type.members[i].name)) found = &type.members[i];
    HRESULT hr = S_OK;
    // An unknown member still fills every id with DISPID_UNKNOWN before returning
    // DISP_E_UNKNOWNNAME.
    ids[0] = found ? found->id : DISPID_UNKNOWN;
    if (!found) hr = DISP_E_UNKNOWNNAME;
    for (std::uint32_t n = 1; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        // Any member of that name may carry the parameter (get and put share names).
        for (std::size_t i = 0; found && i < type.memberCount && ids[n] == DISPID_UNKNOWN; ++i) {
            const MemberDesc& m = type.members[i];
            if (m.id != found->id) continue;
            for (std::uint8_t p = 0; p < m.paramCount; ++p)
                if (m.params[p].name && NameEquals(ZView(names[n]), m.params[p].name)) ids[n] = p;
        }
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoke(const TypeDesc& type, void* self, DISPID id, std::uint16_t flags,
                       DISPPARAMS* params, VARIANT* result, std::uint32_t* argErr) {
    if (!params) return E_POINTER;
    bool idKnown;
    const MemberDesc* m = FindMember(type, id, flags, idKnown);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    if (m->paramCount > kMaxParams) return E_NOTIMPL;
    // A put must carry exactly one named argument, DISPID_PROPERTYPUT; every other kind refuses
    // named arguments.
    bool isPut = (m->kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (isPut) {
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The caller never supplies a retval. Parameters (in, retval) expect cArgs 1.
    std::uint32_t expected = 0;
    for (std::uint8_t p = 0; p < m->paramCount; ++p)
        if (!IsRetval(m->params[p])) ++expected;
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
    if (expected && !params->rgvarg) return E_POINTER;

    VARIANT args[kMaxParams];
    // rgvarg[0] is the last argument, so a first-first walk takes indexes from cArgs-1 down.
    // Example with cArgs 3: parameter 0 comes from rgvarg[2], and a refusal reports param 0 but
    // argErr 2.
    std::uint32_t next = params->cArgs;  // arguments come last-first
    for (std::uint8_t p = 0; p < m->paramCount; ++p) {
        const ParamDesc& d = m->params[p];
        if (IsRetval(d)) {
            // The retval slot starts with the member's type so the call can fill it; a VARIANT
            // retval starts empty.
            args[p].vt = d.vt == VT_VARIANT ? VARTYPE{VT_EMPTY} : d.vt;
            continue;
        }
        std::uint32_t index = --next;
        HRESULT hr = TakeArgument(*m, d, params->rgvarg[index], params->cArgs - 1 - index, args[p]);
        if (Failed(hr)) {
            ClearOwned(*m, args, p);
            if (argErr) *argErr = index;
            return hr;
        }
    }

    HRESULT hr = m->call(self, m->data, args);
    // The caller's result is cleared even on failure. A retval is moved out only on success and
    // when a result was asked for. VariantInit stops ClearOwned from freeing the moved value.
    if (result) VariantClear(result);
    for (std::uint8_t p = 0; p < m->paramCount; ++p) {
        if (!IsRetval(m->params[p]) || Failed(hr) || !result) continue;
        *result = args[p];
        VariantInit(&args[p]);
    }
    // This clears every slot that is not by-reference, including retvals that were not moved out.
    ClearOwned(*m, args, m->paramCount);
    return hr;
}

namespace {

// Holds a reference to the TypeDesc, not a copy, so the table must outlive the object.
class TypeInfo final : public SimpleObject<ITypeInfo> {
public:
    explicit TypeInfo(const TypeDesc& type) : type_(type) {}

    HRESULT GetGuid(GUID* out) override {
        if (!out) return E_POINTER;
        *out = type_.iid;
        return S_OK;
    }
    HRESULT GetFuncCount(std::uint32_t* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<std::uint32_t>(type_.memberCount);
        return S_OK;
    }
    HRESULT GetFuncInfo(std::uint32_t index, DISPID* id, BSTR* name,
                        std::uint16_t* kinds) override {
        if (!id || !name || !kinds) return E_POINTER;
        // The index counts table entries, so a property's get and put are separate functions.
        if (index >= type_.memberCount) return TYPE_E_ELEMENTNOTFOUND;
        const MemberDesc& m = type_.members[index];
        *id = m.id;
        *kinds = m.kind;
        *name = BstrFromNarrow(m.name);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetIDsOfNames(char16_t** names, std::uint32_t count, DISPID* ids) override {
        return DispatchGetIDsOfNames(type_, names, count, ids);
    }
    HRESULT Invoke(void* instance, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr) override {
        // Invoke needs the object instance the table's functions act on; a null one is refused.
        if (!instance) return E_INVALIDARG;
        return InvokeMember(type_, instance, id, flags, params, result, excep, argErr);
    }
    HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* doc) override {
        std::string n, h;
        // MEMBERID_NIL asks for the type itself: its name and its help text, or "" when it has
        // none.
        if (id == MEMBERID_NIL) {
            n = type_.name;
            h = type_.help ? type_.help : "";
        } else {
            const MemberDesc* m = nullptr;
            for (std::size_t i = 0; i < type_.memberCount && !m; ++i)
                if (type_.members[i].id == id) m = &type_.members[i];
            if (!m) return TYPE_E_ELEMENTNOTFOUND;
            n = m->name;
            // A member has no help text of its own, so it is built as "method X" or "property X".
            h = std::string(m->kind == DISPATCH_METHOD ? "method " : "property ") + m->name;
        }
        // A null out-pointer skips that string.
        if (name) *name = BstrFromNarrow(n);
        if (doc) *doc = BstrFromNarrow(h);
        return S_OK;
    }

private:
    const IID& InterfaceId() const override { return IID_ITypeInfo; }
    const TypeDesc& type_;
};

}  // namespace

HRESULT CreateTypeInfo(const TypeDesc& type, ITypeInfo** out) {
    if (!out) return E_POINTER;
    auto* info = new TypeInfo(type);
    // The caller receives the object with this reference added and releases it when done.
    info->AddRef();
    *out = info;
    return S_OK;
}

}  // namespace com
