/*
 * Implements the VARIANT lifecycle: initialising, clearing, copying, copying through references,
 * type conversion and equality. Clear frees an owned BSTR and releases an object, while copy
 * duplicates the string and adds a reference, so each VARIANT owns its payload. Conversions first
 * resolve by-reference chains with Deref into a scratch VARIANT, which only borrows strings and
 * objects. Scalars and strings then pass through the intermediate Number, and objects are
 * converted with QueryInterface. Results are built in a local VARIANT and moved into the
 * destination only on success, so a failure leaves the destination unchanged.
 */
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/com/unknown.h"

namespace com {

namespace {

// The value types this file can clear, copy and convert; anything else is DISP_E_BADVARTYPE.
bool IsKnownScalar(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

// By reference, VT_VARIANT and every known scalar except EMPTY and NULL are accepted, since there
// is nothing to point to for those two.
bool IsKnown(VARTYPE vt) {
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (IsKnownScalar(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return IsKnownScalar(vt);
}

// A value as a number: exactly for integers, as a double for reals.
struct Number {
    // Exactly one of i, u and d is meaningful, as chosen by kind. Readers that set only i rely on
    // the default kSigned.
    enum Kind { kSigned, kUnsigned, kReal } kind = kSigned;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsAsciiFolded(std::string_view a, const char* lower) {
    size_t n = std::strlen(lower);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != lower[i]) return false;
    }
    return true;
}

// Surrounding ASCII whitespace is trimmed first. For a VT_BOOL target, "true" and "false" in any
// case give -1 and 0.
HRESULT ParseNumber(BSTR s, VARTYPE target, Number& n) {
    std::string text = NarrowFromBstrWhole(s);
    std::string_view t(text);
    while (!t.empty() && IsAsciiSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsAsciiSpace(t.back())) t.remove_suffix(1);
    if (target == VT_BOOL) {
        if (EqualsAsciiFolded(t, "true")) return n.i = -1, S_OK;
        if (EqualsAsciiFolded(t, "false")) return n.i = 0, S_OK;
    }
    // from_chars rejects a leading '+', so one '+' is removed by hand.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return DISP_E_TYPEMISMATCH;
    const char* end = t.data() + t.size();
    // Tries int64, then uint64, then double, each of which must consume the whole text.
    // "18446744073709551615" overflows int64 and is read as unsigned. "-5" fails as unsigned but
    // was already read as signed. "1.5" stops the integer parses at '.' and becomes a real.
    auto ri = std::from_chars(t.data(), end, n.i);
    if (ri.ec == std::errc() && ri.ptr == end) return n.kind = Number::kSigned, S_OK;
    auto ru = std::from_chars(t.data(), end, n.u);
    if (ru.ec == std::errc() && ru.ptr == end) return n.kind = Number::kUnsigned, S_OK;
    auto rd = std::from_chars(t.data(), end, n.d);
    if (rd.ec == std::errc() && rd.ptr == end && std::isfinite(n.d))
        return n.kind = Number::kReal, S_OK;
    // "1e400" is out of range for a double and reports overflow rather than a type mismatch.
    if (rd.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    return DISP_E_TYPEMISMATCH;
}

// Unsigned types up to 32 bits fit in int64 and are stored as signed. Only VT_UI8 needs the
// unsigned kind. VT_EMPTY reads as 0, and a true boolean reads as -1.
HRESULT ReadNumber(const VARIANT& v, VARTYPE target, Number& n) {
    switch (v.vt) {
    case VT_EMPTY: n.i = 0; return S_OK;
    case VT_I1: n.i = v.cVal; return S_OK;
    case VT_UI1: n.i = v.bVal; return S_OK;
    case VT_I2: n.i = v.iVal; return S_OK;
    case VT_UI2: n.i = v.uiVal; return S_OK;
    case VT_I4:
    case VT_INT: n.i = v.lVal; return S_OK;
    case VT_UI4:
    case VT_UINT: n.i = v.ulVal; return S_OK;
    case VT_I8: n.i = v.llVal; return S_OK;
    case VT_UI8:
        n.kind = Number::kUnsigned;
        n.u = v.ullVal;
        return S_OK;
    case VT_BOOL: n.i = v.boolVal ? -1 : 0; return S_OK;
    case VT_R4:
        n.kind = Number::kReal;
        n.d = v.fltVal;
        return S_OK;
    case VT_R8:
        n.kind = Number::kReal;
        n.d = v.dblVal;
        return S_OK;
    case VT_BSTR: return ParseNumber(v.bstrVal, target, n);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The number as a signed 64-bit integer within [lo, hi]; reals are rounded
// half to even, as automation rounds.
HRESULT ToInteger(const Number& n, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (n.kind == Number::kUnsigned) {
        if (n.u > static_cast<std::uint64_t>(hi)) return DISP_E_OVERFLOW;
        out = static_cast<std::int64_t>(n.u);
        return S_OK;
    }
    if (n.kind == Number::kReal) {
        // nearbyint uses the current rounding mode, which is round half to even by default; 2.5
        // becomes 2 and 3.5 becomes 4.
        double r = std::nearbyint(n.d);
        // (double)INT64_MAX rounds up to 2^63, so the range test alone would let 2^63 through, and
        // its cast would overflow. The extra test rejects it. A NaN fails the negated comparison
        // and also reports overflow.
        if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi)) ||
            r >= 9.2233720368547758e18)
            return DISP_E_OVERFLOW;
        out = static_cast<std::int64_t>(r);
        return S_OK;
    }
    if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
    out = n.i;
    return S_OK;
}

HRESULT ToUnsigned64(const Number& n, std::uint64_t& out) {
    if (n.kind == Number::kUnsigned) return out = n.u, S_OK;
    if (n.kind == Number::kReal) {
        double r = std::nearbyint(n.d);
        // 2^64 is the first value that does not fit; a negative real, or one rounded up to 2^64,
        // overflows.
        if (!(r >= 0 && r < 1.8446744073709552e19)) return DISP_E_OVERFLOW;
        return out = static_cast<std::uint64_t>(r), S_OK;
    }
    // A negative signed value cannot become unsigned.
    if (n.i < 0) return DISP_E_OVERFLOW;
    return out = static_cast<std::uint64_t>(n.i), S_OK;
}

double ToDouble(const Number& n) {
    if (n.kind == Number::kReal) return n.d;
    if (n.kind == Number::kUnsigned) return static_cast<double>(n.u);
    return static_cast<double>(n.i);
}

template <typename T>
HRESULT SetInteger(const Number& n, T& slot) {
    std::int64_t v;
    // The limits of T bound the value; for example, 300 into VT_UI1 is DISP_E_OVERFLOW and leaves
    // the slot untouched.
    HRESULT hr = ToInteger(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v);
    if (Succeeded(hr)) slot = static_cast<T>(v);
    return hr;
}

HRESULT NumberTo(const Number& n, VARTYPE vt, VARIANT& out) {
    // vt is set before the conversion, so on failure the caller sees the target type with no owned
    // payload to free.
    out.vt = vt;
    switch (vt) {
    case VT_I1: return SetInteger(n, out.cVal);
    case VT_UI1: return SetInteger(n, out.bVal);
    case VT_I2: return SetInteger(n, out.iVal);
    case VT_UI2: return SetInteger(n, out.uiVal);
    case VT_I4:
    case VT_INT: return SetInteger(n, out.lVal);
    case VT_UI4:
    case VT_UINT: return SetInteger(n, out.ulVal);
    case VT_I8: return SetInteger(n, out.llVal);
    case VT_UI8: return ToUnsigned64(n, out.ullVal);
    case VT_BOOL: {
        // Any nonzero value of any kind is true, so 0.5 gives VARIANT_TRUE. No rounding happens
        // here.
        bool nonzero = n.kind == Number::kReal       ? n.d != 0
                       : n.kind == Number::kUnsigned ? n.u != 0
                                                     : n.i != 0;
        out.boolVal = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_R8: out.dblVal = ToDouble(n); return S_OK;
    case VT_R4: {
        double d = ToDouble(n);
        // Only magnitude is checked, so a real too small for float simply rounds toward zero.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT NumberToText(const Number& n, const VARIANT& src, std::uint16_t flags, BSTR& out) {
    char buf[64];
    std::to_chars_result r;
    // With bit 0x02 of flags set, a boolean source becomes the words True or False instead of the
    // digits -1 or 0.
    if (src.vt == VT_BOOL && (flags & 0x02)) {
        out = BstrFromNarrow(src.boolVal ? "True" : "False");
        return out ? S_OK : E_OUTOFMEMORY;
    }
    // The shortest round-trip form is produced; 64 bytes holds any int64, uint64 or double written
    // this way.
    if (n.kind == Number::kReal)
        r = std::to_chars(buf, buf + sizeof buf, n.d);
    else if (n.kind == Number::kUnsigned)
        r = std::to_chars(buf, buf + sizeof buf, n.u);
    else
        r = std::to_chars(buf, buf + sizeof buf, n.i);
    out = BstrFromNarrow(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    return out ? S_OK : E_OUTOFMEMORY;
}

bool IsObject(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// A null object converts to a null object of the target type with success. The pointer
// QueryInterface hands back is stored as the result, and a refused interface is a type mismatch.
HRESULT ObjectTo(const VARIANT& src, VARTYPE vt, VARIANT& out) {
    IUnknown* unk = src.punkVal;
    out.vt = vt;
    out.punkVal = nullptr;
    if (!unk) return S_OK;
    if (vt == VT_UNKNOWN) {
        void* p = nullptr;
        HRESULT hr = unk->QueryInterface(IID_IUnknown, &p);
        if (Failed(hr)) return DISP_E_TYPEMISMATCH;
        out.punkVal = static_cast<IUnknown*>(p);
        return S_OK;
    }
    void* p = nullptr;
    if (Failed(unk->QueryInterface(IID_IDispatch, &p))) return DISP_E_TYPEMISMATCH;
    out.pdispVal = static_cast<IDispatch*>(p);
    return S_OK;
}

// The value at the end of a chain of by-reference VARIANTs, then of a
// by-reference scalar (copied into `scratch`); null with `hr` E_POINTER for a
// null pointer and DISP_E_TYPEMISMATCH for a chain that comes back on itself.
// The chain is walked at two speeds, so a cycle of any length ends the walk.
const VARIANT* Deref(const VARIANT* v, VARIANT& scratch, HRESULT& hr) {
    // `slow` advances every second step, so a cycle must eventually bring `v` onto it. A
    // self-reference is caught after the first step.
    const VARIANT* slow = v;
    bool moveSlow = false;
    while (v->vt == (VT_BYREF | VT_VARIANT)) {
        if (!v->pvarVal) return hr = E_POINTER, nullptr;
        v = v->pvarVal;
        if (moveSlow) slow = slow->pvarVal;
        moveSlow = !moveSlow;
        if (v == slow) return hr = DISP_E_TYPEMISMATCH, nullptr;
    }
    if (!IsKnown(v->vt)) return hr = DISP_E_BADVARTYPE, nullptr;
    if (!(v->vt & VT_BYREF)) return v;
    if (!v->byref) return hr = E_POINTER, nullptr;
    // The scalar's bytes are copied by width into scratch. A BSTR or object is only borrowed by
    // pointer here, so scratch must never be cleared.
    VARTYPE base = v->vt & ~VT_BYREF;
    scratch.vt = base;
    switch (base) {
    case VT_I1:
    case VT_UI1: std::memcpy(&scratch.bVal, v->byref, 1); break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: std::memcpy(&scratch.iVal, v->byref, 2); break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: std::memcpy(&scratch.lVal, v->byref, 4); break;
    case VT_I8:
    case VT_UI8:
    case VT_R8: std::memcpy(&scratch.llVal, v->byref, 8); break;
    case VT_BSTR: scratch.bstrVal = *v->pbstrVal; break;
    case VT_DISPATCH:
    case VT_UNKNOWN: scratch.punkVal = *v->ppunkVal; break;
    default: break;
    }
    return &scratch;
}

}  // namespace

// Zeroes the 64-bit member as well as the type, so stale bits never look like a pointer.
void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->ullVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_POINTER;
    // A VARIANT of an unknown type is left untouched, since its payload cannot be freed safely.
    if (!IsKnown(v->vt)) return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    if (IsObject(v->vt) && v->punkVal) v->punkVal->Release();
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_POINTER;
    if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
    // Copying onto itself is a no-op; clearing first would otherwise free the payload before it
    // was copied.
    if (dest == src) return S_OK;
    VARIANT copy = *src;
    // The copy is made and the reference added before dest is cleared, so dest may hold the very
    // value being copied. If the clear fails, the copy is cleared again to undo both steps.
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    }
    if (IsObject(src->vt) && src->punkVal) src->punkVal->AddRef();
    HRESULT hr = VariantClear(dest);
    if (Failed(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_POINTER;
    if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT scratch;
    HRESULT hr = S_OK;
    // Deref borrows strings and objects, and VariantCopy then duplicates them, so dest owns its
    // own copy of the value referred to.
    const VARIANT* value = Deref(src, scratch, hr);
    if (!value) return hr;
    VARIANT copy;
    hr = VariantCopy(&copy, value);
    if (Failed(hr)) return hr;
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt) {
    if (!dest || !src) return E_POINTER;
    if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT scratch;
    HRESULT hr = S_OK;
    const VARIANT* value = Deref(src, scratch, hr);
    if (!value) return hr;
    VARIANT out;
    // The same type is a plain copy. NULL and ERROR sources, and NULL, EMPTY and ERROR targets,
    // never convert.
    if (value->vt == vt) {
        hr = VariantCopy(&out, value);
    } else if (value->vt == VT_NULL || value->vt == VT_ERROR || vt == VT_NULL || vt == VT_EMPTY ||
               vt == VT_ERROR) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (IsObject(vt) || IsObject(value->vt)) {
        hr = IsObject(vt) && IsObject(value->vt) ? ObjectTo(*value, vt, out) : DISP_E_TYPEMISMATCH;
    } else {
        Number n;
        hr = ReadNumber(*value, vt, n);
        if (Succeeded(hr) && vt == VT_BSTR) {
            out.vt = VT_BSTR;
            // EMPTY becomes the empty string rather than "0", unlike the conversion of EMPTY to a
            // number.
            hr = value->vt == VT_EMPTY ? ((out.bstrVal = BstrFromNarrow("")) ? S_OK : E_OUTOFMEMORY)
                                       : NumberToText(n, *value, flags, out.bstrVal);
        } else if (Succeeded(hr)) {
            hr = NumberTo(n, vt, out);
        }
    }
    if (Failed(hr)) {
        // Only a string or object result can own memory that needs freeing after a failed
        // conversion.
        if (out.vt == VT_BSTR || IsObject(out.vt)) VariantClear(&out);
        return hr;
    }
    VariantClear(dest);
    *dest = out;
    return S_OK;
}

bool VariantEquals(const VARIANT& a, const VARIANT& b) {
    // Types are compared before dereferencing, so a by-reference value never equals a direct value
    // of the same content.
    if (a.vt != b.vt) return false;
    VARIANT sa, sb;
    HRESULT ha = S_OK, hb = S_OK;
    const VARIANT* x = Deref(&a, sa, ha);
    const VARIANT* y = Deref(&b, sb, hb);
    if (!x || !y) return x == y;
    if (x->vt != y->vt) return false;
    switch (x->vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_ERROR: return x->scode == y->scode;
    case VT_BSTR: return BstrView(x->bstrVal) == BstrView(y->bstrVal);
    case VT_DISPATCH:
    // Different interface pointers may belong to one object, so each side is asked for IUnknown
    // and those pointers are compared. The references gained by the query are released again.
    case VT_UNKNOWN: {
        if (!x->punkVal || !y->punkVal) return x->punkVal == y->punkVal;
        if (x->punkVal == y->punkVal) return true;
        void* ix = nullptr;
        void* iy = nullptr;
        bool same = Succeeded(x->punkVal->QueryInterface(IID_IUnknown, &ix)) &&
                    Succeeded(y->punkVal->QueryInterface(IID_IUnknown, &iy)) && ix == iy;
        if (ix) static_cast<IUnknown*>(ix)->Release();
        if (iy) static_cast<IUnknown*>(iy)->Release();
        return same;
    }
    default: {
        Number nx, ny;
        if (Failed(ReadNumber(*x, x->vt, nx)) || Failed(ReadNumber(*y, y->vt, ny))) return false;
        // Both sides share one type here, so they have the same kind; a mix of kinds cannot occur.
        if (nx.kind == Number::kReal || ny.kind == Number::kReal)
            return ToDouble(nx) == ToDouble(ny);
        if (nx.kind == Number::kUnsigned || ny.kind == Number::kUnsigned)
            return nx.kind == ny.kind && nx.u == ny.u;
        return nx.i == ny.i;
    }
    }
}

}  // namespace com
