/*
 * Defines HRESULT as a signed 32-bit value whose sign alone tells success from failure, and names
 * the standard codes used across the library.
 */
#pragma once
// Result codes of the COM-like layer: the values COM clients and servers
// already agree on, so that results compare equal across the boundary.

#include <cstdint>

namespace com {

using HRESULT = std::int32_t;

// Reinterprets the 32-bit pattern as signed, so a code with the top bit set, such as 0x80004005,
// becomes negative and counts as a failure.
constexpr HRESULT MakeHr(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

// Only the sign decides: S_FALSE (1) counts as a success, so a caller that needs exactly S_OK must
// compare against it.
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
// S_FALSE is a success with less than the full result; the snapshot enumerator's Next returns it
// when fewer items than asked remain.
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHr(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057);

// Codes of activation, registration and self-registration, reported across the library boundary.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHr(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHr(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = MakeHr(0x80040152);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154);
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeHr(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHr(0x80040201);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHr(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHr(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHr(0x800401F9);
inline constexpr HRESULT CO_E_BAD_PATH = MakeHr(0x80080004);

// The DISP_E_ codes are the errors of a dispatch call itself, as opposed to the member's own
// result.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHr(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHr(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHr(0x80020008);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHr(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000E);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHr(0x8002802B);

}  // namespace com
