#pragma once
// Late binding from static type tables: a class describes its members once
// (DISPID, name, invoke kind, parameters, a call thunk) and dispatch finds
// members by name ignoring ASCII case, takes arguments last-first as
// automation passes them, coerces them to the declared types and hands an
// [out, retval] parameter back as the result.

#include <cstddef>
#include <cstdint>

#include "platform/com/unknown.h"

namespace com {

enum ParamFlags : std::uint8_t {
    kParamIn = 1,
    kParamOut = 2,     // by reference: the caller passes VT_BYREF | vt
    kParamRetval = 4,  // with kParamOut: comes back as the call's result
};

struct ParamDesc {
    const char* name;
    VARTYPE vt;  // VT_VARIANT takes any value
    std::uint8_t flags;
    const char* cls = nullptr;  // VT_DISPATCH: the class the member takes, for its refusals
};

/// Runs one member on `self`. `args` holds the parameters in declared
/// order: in-parameters converted to their type (owned by dispatch, which
/// clears them afterwards), by-reference ones as the caller passed them, and
/// a retval slot of its type, zeroed, for the thunk to fill.
using MemberThunk = HRESULT (*)(void* self, std::int32_t data, VARIANT* args);

struct MemberDesc {
    DISPID id;
    const char* name;
    std::uint16_t kind;  // one DISPATCH_... value
    const ParamDesc* params;
    std::uint8_t paramCount;
    MemberThunk call;
    std::int32_t data;  // passed to the thunk: lets one thunk serve many members
};

struct TypeDesc {
    const char* name;
    IID iid;
    const char* help;
    const MemberDesc* members;
    std::size_t memberCount;
};

/// The DISPIDs of a member name and its parameter names (parameter DISPIDs
/// are their positions). Unknown names get DISPID_UNKNOWN and make the
/// result DISP_E_UNKNOWNNAME.
HRESULT DispatchGetIDsOfNames(const TypeDesc& type, char16_t** names, std::uint32_t count,
                              DISPID* ids);

/// Finds the member `id` of the kinds in `flags`, checks and converts the
/// arguments and calls it on `self`. The member's own result is returned
/// unchanged; errors of the call itself are the DISP_E_ codes, with
/// `argErr` (when given) naming the offending argument's index in rgvarg.
/// An argument refused for its type also gets its reason (SetMemberError):
/// "The Name argument of SetVar is an object, not a text."
HRESULT DispatchInvoke(const TypeDesc& type, void* self, DISPID id, std::uint16_t flags,
                       DISPPARAMS* params, VARIANT* result, std::uint32_t* argErr);

/// A new type description object over the table, one reference held by the caller.
HRESULT CreateTypeInfo(const TypeDesc& type, ITypeInfo** out);

/// True when the characters equal the ASCII text ignoring ASCII case.
bool NameEquals(std::u16string_view name, const char* ascii);

}  // namespace com
