/*
 * Wraps VARIANT and IDispatch in owning C++ values and makes late-bound calls by member name.
 * Dispatch::Invoke resolves the name to a DISPID and reverses the caller's first-first arguments
 * into the last-first order of DISPPARAMS. It then calls the object and stores the outcome in a
 * per-thread record that LastError returns. Get, Put, PutRef and Call only pick the flags for
 * Invoke.
 */
#include "platform/com/client.h"

#include <utility>
#include <vector>

#include "platform/com/activation.h"

namespace com {

namespace {

// Placed in argErr before the call; if the object leaves it unchanged, Record keeps CallError's
// -1.
constexpr std::uint32_t kNoArgErr = 0xFFFFFFFFu;

// Each thread has its own record, so calls on other threads do not overwrite what LastError
// returns here.
thread_local CallError lastCall;

// Records the outcome of a call; `excep` and `argErr` as the object left them.
HRESULT Record(std::string_view member, HRESULT hr, EXCEPINFO* excep = nullptr,
               std::uint32_t argErr = kNoArgErr) {
    CallError e;
    e.result = hr;
    e.member = std::string(member);
    if (excep) {
        // Description and source are read only on failure, but both BSTRs are freed in every case.
        if (Failed(hr)) {
            e.description = NarrowFromBstrWhole(excep->bstrDescription);
            e.source = NarrowFromBstrWhole(excep->bstrSource);
        }
        SysFreeString(excep->bstrDescription);
        SysFreeString(excep->bstrSource);
    }
    if (Failed(hr) && argErr != kNoArgErr) e.argErr = static_cast<std::int32_t>(argErr);
    lastCall = std::move(e);
    return hr;
}

}  // namespace

Variant::Variant(std::int32_t value) {
    v_.vt = VT_I4;
    v_.lVal = value;
}

Variant::Variant(std::string_view text) {
    v_.vt = VT_BSTR;
    v_.bstrVal = BstrFromNarrow(text);
}

Variant::Variant(IDispatch* object) {
    v_.vt = VT_DISPATCH;
    v_.pdispVal = object;
    if (object) object->AddRef();
}

Variant::Variant(const Variant& other) { VariantCopy(&v_, &other.v_); }

// VariantInit on the source leaves its destructor's VariantClear nothing to free.
Variant::Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }

// Taking the argument by value and swapping serves both copy and move assignment; the old value is
// cleared when `other` goes.
Variant& Variant::operator=(Variant other) noexcept {
    std::swap(v_, other.v_);
    return *this;
}

Variant::~Variant() { VariantClear(&v_); }

std::string Variant::Text() const {
    VARIANT t;
    if (Failed(VariantChangeType(&t, &v_, 0, VT_BSTR))) return std::string();
    std::string s = NarrowFromBstrWhole(t.bstrVal);
    VariantClear(&t);
    return s;
}

std::int32_t Variant::Long() const {
    VARIANT t;
    if (Failed(VariantChangeType(&t, &v_, 0, VT_I4))) return 0;
    return t.lVal;
}

Dispatch::Dispatch(IDispatch* p) : p_(p) {
    if (p_) p_->AddRef();
}

Dispatch& Dispatch::operator=(Dispatch other) noexcept {
    std::swap(p_, other.p_);
    return *this;
}

Dispatch::~Dispatch() {
    if (p_) p_->Release();
}

HRESULT Dispatch::Create(std::string_view progId, Dispatch& out) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (Failed(hr)) return hr;
    void* p = nullptr;
    hr = CoCreateInstance(clsid, nullptr, IID_IDispatch, &p);
    if (Failed(hr)) return hr;
    Dispatch d;
    // This adopts the reference CoCreateInstance returned, without the extra AddRef that
    // Dispatch(IDispatch*) would add.
    d.p_ = static_cast<IDispatch*>(p);
    out = std::move(d);
    return S_OK;
}

HRESULT Dispatch::From(const Variant& value, Dispatch& out) {
    if (!value.Object()) return E_NOINTERFACE;
    // Object() adds no reference, so the Dispatch constructor adds the one this Dispatch owns.
    out = Dispatch(value.Object());
    return S_OK;
}

HRESULT Dispatch::Id(std::string_view name, DISPID& id) const {
    if (!p_) return E_POINTER;
    Bstr n(name);
    char16_t* names[] = {n.get()};
    return p_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
}

HRESULT Dispatch::Invoke(std::string_view name, std::uint16_t flags, const Variant* args,
                         std::size_t count, Variant* out) const {
    DISPID id;
    HRESULT hr = Id(name, id);
    // A failed name lookup is recorded with no EXCEPINFO, so description and source stay empty.
    if (Failed(hr)) return Record(name, hr);
    // Example: Call("F", {a, b, c}) gives rgvarg {c, b, a}. The copies are shallow, so `args`
    // keeps ownership and nothing here is cleared.
    std::vector<VARIANT> reversed(count);
    for (std::size_t i = 0; i < count; ++i)
        reversed[count - 1 - i] = args[i].raw();  // shallow: args own them
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = static_cast<std::uint32_t>(count);
    // A put passes DISPID_PROPERTYPUT as its one named argument, which DispatchInvoke requires of
    // a put member.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO excep;
    std::uint32_t argErr = kNoArgErr;
    hr =
        p_->Invoke(id, IID_NULL, 0, flags, &params, out ? &result.raw() : nullptr, &excep, &argErr);
    // `out` is assigned even when the call failed.
    if (out) *out = std::move(result);
    return Record(name, hr, &excep, argErr);
}

const CallError& Dispatch::LastError() { return lastCall; }

HRESULT Dispatch::Get(std::string_view name, Variant& out,
                      std::initializer_list<Variant> args) const {
    return Invoke(name, DISPATCH_PROPERTYGET, args.begin(), args.size(), &out);
}

HRESULT Dispatch::Put(std::string_view name, const Variant& value) const {
    return Invoke(name, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

HRESULT Dispatch::PutRef(std::string_view name, const Variant& value) const {
    return Invoke(name, DISPATCH_PROPERTYPUTREF, &value, 1, nullptr);
}

HRESULT Dispatch::Call(std::string_view name, std::initializer_list<Variant> args,
                       Variant* out) const {
    return Invoke(name, DISPATCH_METHOD, args.begin(), args.size(), out);
}

}  // namespace com
