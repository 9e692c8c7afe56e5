#pragma once
// VARIANT: a tagged value as automation passes it, with the types and the
// coercions that dispatch needs.

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

namespace com {

class IUnknown;
class IDispatch;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,  // never accepted: the layer has no arrays
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    std::uint16_t reserved[3] = {};
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int64_t llVal;
        std::uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        void* byref;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        std::int32_t* plVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
    };
    VARIANT() : ullVal(0) {}
};

void VariantInit(VARIANT* v);
/// Frees what the value owns (BSTR, object reference) and makes it VT_EMPTY.
/// E_POINTER for null, DISP_E_BADVARTYPE for an unknown type.
HRESULT VariantClear(VARIANT* v);
/// Clears `dest`, then makes it a deep copy of `src` (new BSTR, reference added).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
/// As VariantCopy, but a VT_BYREF source is copied as the value it refers to,
/// following VARIANTs that refer to VARIANTs to the end: the copy never points
/// into the caller's memory. E_POINTER for a null reference on the way,
/// DISP_E_TYPEMISMATCH for a chain that comes back on itself.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
/// Converts `src` (by-reference values followed, as VariantCopyInd does) to type `vt` into `dest`:
/// numbers and booleans among themselves (DISP_E_OVERFLOW when out of range),
/// texts to numbers and booleans in the "C" form and back, empty to zero or
/// "", VT_UNKNOWN and VT_DISPATCH through QueryInterface. Anything else is
/// DISP_E_TYPEMISMATCH. `dest` may equal `src`.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt);

/// Equality of two values for collection searches: same type, then equal
/// numbers, equal texts (case-sensitive) or the same object (by its IUnknown
/// identity); two VT_NULL values are equal.
bool VariantEquals(const VARIANT& a, const VARIANT& b);

}  // namespace com
