#pragma once
// A small late-binding client: owned values and object references, and
// calls by member name, for tests and scripts that drive automation
// objects. Arguments are given first-first; the helper reverses them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

namespace com {

/// An owned VARIANT: copies are deep, the value is cleared when it goes.
class Variant {
public:
    Variant() = default;
    Variant(std::int32_t value);
    Variant(std::string_view text);
    Variant(const char* text) : Variant(std::string_view(text)) {}
    Variant(const std::string& text) : Variant(std::string_view(text)) {}
    /// Adds a reference; a null object gives a VT_DISPATCH holding null.
    Variant(IDispatch* object);
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant other) noexcept;
    ~Variant();

    VARIANT& raw() { return v_; }
    const VARIANT& raw() const { return v_; }
    VARTYPE type() const { return v_.vt; }
    /// The value as text, converted when it is not one ("" when it cannot be).
    std::string Text() const;
    /// The value as a long, converted when it is not one (0 when it cannot be).
    std::int32_t Long() const;
    /// The object held (no reference added); null unless VT_DISPATCH.
    IDispatch* Object() const { return v_.vt == VT_DISPATCH ? v_.pdispVal : nullptr; }

private:
    VARIANT v_;
};

/// Why a call through Dispatch failed, as the object said it in EXCEPINFO
/// and puArgErr.
struct CallError {
    HRESULT result = S_OK;
    std::string member;       // the member called
    std::string description;  // the reason, bstrDescription; "" when none came
    std::string source;       // bstrSource, the interface that refused
    /// puArgErr: the refused argument's index in rgvarg, which counts from
    /// the last argument; -1 when the call names none.
    std::int32_t argErr = -1;
};

/// An owned IDispatch reference with calls by name.
class Dispatch {
public:
    Dispatch() = default;
    /// Takes a reference of its own on `p`.
    explicit Dispatch(IDispatch* p);
    Dispatch(const Dispatch& other) : Dispatch(other.p_) {}
    Dispatch(Dispatch&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Dispatch& operator=(Dispatch other) noexcept;
    ~Dispatch();

    /// Creates an object of the ProgID through the registry.
    static HRESULT Create(std::string_view progId, Dispatch& out);
    /// The object a VARIANT holds, for chaining; E_NOINTERFACE when it holds none.
    static HRESULT From(const Variant& value, Dispatch& out);

    IDispatch* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    HRESULT Id(std::string_view name, DISPID& id) const;
    HRESULT Get(std::string_view name, Variant& out,
                std::initializer_list<Variant> args = {}) const;
    HRESULT Put(std::string_view name, const Variant& value) const;
    HRESULT PutRef(std::string_view name, const Variant& value) const;
    HRESULT Call(std::string_view name, std::initializer_list<Variant> args = {},
                 Variant* out = nullptr) const;
    /// The general form: `args` first-first, `out` may be null.
    HRESULT Invoke(std::string_view name, std::uint16_t flags, const Variant* args,
                   std::size_t count, Variant* out) const;

    /// The last call of this thread through any Dispatch: its result and,
    /// when it failed, its reason; `result` is S_OK after a success.
    static const CallError& LastError();

private:
    IDispatch* p_ = nullptr;
};

}  // namespace com
