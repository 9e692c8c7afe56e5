#pragma once
// Reference-counted objects of a server library: the lock count that tells
// whether the library may be unloaded, a base for small single-interface
// objects, and the base of every automation class, which supports
// aggregation and answers IDispatch from a static type table.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace com {

/// Called by a member that refuses an argument: the caller's EXCEPINFO, when
/// it passes one, receives `text` with the member's result, and puArgErr the
/// position of the argument (`param`, counted first-first from 0) as the
/// caller numbers them. Good for the current call of this thread only.
void SetMemberError(std::string text, std::uint32_t param);
/// The same for a call refused as a whole, not for one of its arguments:
/// puArgErr is left as the caller set it.
void SetMemberError(std::string text);

/// Held for the length of every call into this library's objects, so that
/// calls from several threads take turns, as calls into one apartment do.
/// Recursive: a call may come back into the library on its own thread (a
/// client's object that the call reads, an object released inside it).
/// Creation, AddRef, Release and QueryInterface take no part in it: they
/// touch nothing that a call reads.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

/// DispatchInvoke under the call lock, with the refusal of an argument that
/// the member or dispatch made handed to the caller's EXCEPINFO and puArgErr.
HRESULT InvokeMember(const TypeDesc& type, void* self, DISPID id, std::uint16_t flags,
                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr);

/// Live objects plus LockServer locks of this library.
void ModuleLock();
void ModuleUnlock();
std::int32_t ModuleLockCount();

/// Counts references for one object: never below zero, and the last
/// release reports true exactly once. Atomic, since class factories are
/// shared by every thread of the process.
class RefCount {
public:
    std::uint32_t Add() {
        if (dying_.load(std::memory_order_acquire)) return 1;
        return count_.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    /// Returns the new count; `last` is set when the object must go now.
    std::uint32_t Drop(bool& last) {
        last = false;
        std::uint32_t n = count_.load(std::memory_order_relaxed);
        do {
            if (n == 0 || dying_.load(std::memory_order_acquire)) return 0;
        } while (!count_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed));
        if (n == 1) {
            dying_.store(true, std::memory_order_release);
            last = true;
        }
        return n - 1;
    }

private:
    std::atomic<std::uint32_t> count_{0};
    std::atomic<bool> dying_{false};
};

/// An object with one interface `I` besides IUnknown; counts in the lock.
template <class I>
class SimpleObject : public I {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != InterfaceId()) return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override {
        bool last;
        std::uint32_t n = refs_.Drop(last);
        if (last) delete this;
        return n;
    }

protected:
    SimpleObject() { ModuleLock(); }
    virtual ~SimpleObject() { ModuleUnlock(); }
    virtual const IID& InterfaceId() const = 0;

private:
    RefCount refs_;
};

/// Base of the automation classes. Its IDispatch is driven by `Type()`;
/// QueryInterface answers IUnknown, IDispatch and the type's own IID. When
/// made with an outer object, every IUnknown call of the IDispatch goes to
/// the outer object and `Inner()` is the non-delegating IUnknown.
class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID& riid, char16_t** names, std::uint32_t count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr) override;

    /// The identity IUnknown to hand to the creator: the inner one when
    /// aggregated, else the object itself.
    IUnknown* Inner() { return outer_ ? static_cast<IUnknown*>(&inner_) : this; }
    virtual const TypeDesc& Type() const = 0;

    /// An identifier known only to the library that implements the class:
    /// QueryInterface answers it with this object's IDispatch, so the library
    /// can tell its own objects from other implementations. None by default.
    virtual const IID* PrivateIid() const { return nullptr; }

protected:
    explicit DispatchObject(IUnknown* outer);
    virtual ~DispatchObject();

private:
    class NonDelegating : public IUnknown {
    public:
        explicit NonDelegating(DispatchObject* owner) : owner_(owner) {}
        HRESULT QueryInterface(const IID& iid, void** out) override;
        std::uint32_t AddRef() override;
        std::uint32_t Release() override;

    private:
        DispatchObject* owner_;
    };

    HRESULT InnerQueryInterface(const IID& iid, void** out);
    std::uint32_t InnerAddRef();
    std::uint32_t InnerRelease();

    IUnknown* outer_;
    NonDelegating inner_;
    RefCount refs_;
};

/// The library's own object of class T behind `object`, found through the
/// class's private IID, or null for another implementation or Nothing. It adds
/// no reference: the caller holds its own on `object`.
template <class T>
T* OwnObject(IDispatch* object, const IID& privateIid) {
    void* p = nullptr;
    if (!object || Failed(object->QueryInterface(privateIid, &p))) return nullptr;
    auto* own = static_cast<T*>(static_cast<DispatchObject*>(static_cast<IDispatch*>(p)));
    own->Release();
    return own;
}

/// Creates an instance of one class, aggregated when `outer` is given, and
/// hands out interface `iid` of it (the inner IUnknown when aggregated).
using CreateFunction = DispatchObject* (*)(IUnknown* outer);
HRESULT CreateInstanceOf(CreateFunction create, IUnknown* outer, const IID& iid, void** out);

/// A class factory over one create function; it does not count in the lock.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}
    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    CreateFunction create_;
    RefCount refs_;
};

}  // namespace com
