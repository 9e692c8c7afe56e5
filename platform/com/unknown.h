#pragma once
// The object interfaces of the layer. Their member order follows the one
// automation clients already expect, so a table of function pointers means
// the same on both sides of a library boundary.

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/variant.h"

namespace com {

using DISPID = std::int32_t;
using LCID = std::uint32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID MEMBERID_NIL = -1;

enum : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};

inline constexpr IID IID_IUnknown = GuidLiteral("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = GuidLiteral("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = GuidLiteral("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeInfo = GuidLiteral("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_IEnumVARIANT = GuidLiteral("{00020404-0000-0000-C000-000000000046}");
inline constexpr IID IID_NULL = GUID{};

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;  // arguments, last one first
    DISPID* rgdispidNamedArgs = nullptr;
    std::uint32_t cArgs = 0;
    std::uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
    std::uint16_t wCode = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    HRESULT scode = 0;
};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class ITypeInfo;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** out) = 0;
    virtual HRESULT GetIDsOfNames(const IID& riid, char16_t** names, std::uint32_t count, LCID lcid,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, std::uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                           std::uint32_t* argErr) = 0;

protected:
    ~IDispatch() = default;
};

/// What a type description tells: its identifier, name and members.
class ITypeInfo : public IUnknown {
public:
    virtual HRESULT GetGuid(GUID* out) = 0;
    virtual HRESULT GetFuncCount(std::uint32_t* count) = 0;
    /// The DISPID, name and invoke kind (DISPATCH_...) of member number `index`.
    virtual HRESULT GetFuncInfo(std::uint32_t index, DISPID* id, BSTR* name,
                                std::uint16_t* kinds) = 0;
    virtual HRESULT GetIDsOfNames(char16_t** names, std::uint32_t count, DISPID* ids) = 0;
    /// Calls member `id` of `instance`, an object this description belongs to.
    virtual HRESULT Invoke(void* instance, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr) = 0;
    /// Name and help string of a member, or of the type itself for MEMBERID_NIL.
    /// Either out-pointer may be null.
    virtual HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* doc) = 0;

protected:
    ~ITypeInfo() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

class IEnumVARIANT : public IUnknown {
public:
    virtual HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** out) = 0;

protected:
    ~IEnumVARIANT() = default;
};

}  // namespace com
