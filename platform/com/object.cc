/*
 * Keeps one library-wide count of live objects and server locks behind a mutex, and serialises
 * every member call through one process-wide recursive lock. A member's refusal travels from
 * SetMemberError, through thread-local state, to the caller's EXCEPINFO and puArgErr.
 * DispatchObject routes IUnknown calls to an outer object when it is aggregated and to its own
 * non-delegating implementation otherwise, and it answers IDispatch from the TypeDesc its subclass
 * returns. New instances come from CreateInstanceOf, which ClassFactory wraps.
 */
#include "platform/com/object.h"

#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "platform/com/bstr.h"

namespace com {

namespace {
// Objects alive plus LockServer locks. Guarded by the unload lock, under
// which objects count in and out and the library is asked whether it may
// go: a release that brings the count to 0 has finished with the count by
// the time the answer is S_OK.
std::int32_t lockCount = 0;

// A function-local static exists from first use, so it is ready even when an object is built from
// another file's static initialiser.
std::mutex& UnloadLock() {
    static std::mutex unload;
    return unload;
}

// The refusal of the member that runs on this thread; a member may call
// into another object's, so each Invoke keeps the one around it.
struct MemberError {
    bool set = false;
    std::string text;
    std::uint32_t param = 0;
};
// thread_local, so calls on different threads never see each other's refusal.
thread_local MemberError memberError;

std::recursive_mutex& CallLock() {
    static std::recursive_mutex lock;
    return lock;
}
}  // namespace

CallScope::CallScope() { CallLock().lock(); }
CallScope::~CallScope() { CallLock().unlock(); }

HRESULT InvokeMember(const TypeDesc& type, void* self, DISPID id, std::uint16_t flags,
                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr) {
    const CallScope call;
    // Saves a refusal already recorded by an outer call on this thread and starts this call clean.
    // The later exchange takes this call's refusal and puts the outer one back, so nested Invokes
    // never mix their errors.
    MemberError outer = std::exchange(memberError, MemberError());
    HRESULT hr = DispatchInvoke(type, self, id, flags, params, result, argErr);
    MemberError mine = std::exchange(memberError, std::move(outer));
    if (mine.set) {
        // SetMemberError counts parameters first-first, while rgvarg holds them last-first: with 3
        // arguments, param 0 becomes index 2. The whole-call form stores UINT32 max, which fails
        // this check and leaves argErr unchanged.
        if (argErr && params && mine.param < params->cArgs)
            *argErr = params->cArgs - 1 - mine.param;
        if (excep) {
            *excep = EXCEPINFO();
            excep->bstrSource = BstrFromNarrow(type.name);
            excep->bstrDescription = BstrFromNarrow(mine.text);
            // scode repeats the member's HRESULT, and the source is the type's name.
            excep->scode = hr;
        }
    }
    return hr;
}

void SetMemberError(std::string text, std::uint32_t param) {
    memberError = {true, std::move(text), param};
}

void SetMemberError(std::string text) {
    memberError = {true, std::move(text), std::numeric_limits<std::uint32_t>::max()};
}

void ModuleLock() {
    const std::lock_guard<std::mutex> hold(UnloadLock());
    ++lockCount;
}
void ModuleUnlock() {
    const std::lock_guard<std::mutex> hold(UnloadLock());
    // The guard stops an unmatched unlock from driving the count negative.
    if (lockCount > 0) --lockCount;
}
std::int32_t ModuleLockCount() {
    const std::lock_guard<std::mutex> hold(UnloadLock());
    return lockCount;
}

// inner_ gets this, so its non-delegating calls reach this object's own count even when the
// IUnknown calls go to outer_.
DispatchObject::DispatchObject(IUnknown* outer) : outer_(outer), inner_(this) { ModuleLock(); }

DispatchObject::~DispatchObject() { ModuleUnlock(); }

HRESULT DispatchObject::QueryInterface(const IID& iid, void** out) {
    return outer_ ? outer_->QueryInterface(iid, out) : InnerQueryInterface(iid, out);
}
std::uint32_t DispatchObject::AddRef() { return outer_ ? outer_->AddRef() : InnerAddRef(); }
std::uint32_t DispatchObject::Release() { return outer_ ? outer_->Release() : InnerRelease(); }

HRESULT DispatchObject::InnerQueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown yields Inner(), so an aggregated object hands out its non-delegating identity,
    // while IDispatch delegates.
    if (iid == IID_IUnknown)
        *out = Inner();
    else if (iid == IID_IDispatch || iid == Type().iid || (PrivateIid() && iid == *PrivateIid()))
        *out = static_cast<IDispatch*>(this);
    else
        return E_NOINTERFACE;
    // The reference is taken through the interface handed out, which for IDispatch goes to outer_
    // when the object is aggregated.
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

std::uint32_t DispatchObject::InnerAddRef() { return refs_.Add(); }

std::uint32_t DispatchObject::InnerRelease() {
    bool last;
    std::uint32_t n = refs_.Drop(last);
    // Drop reports last only once, so the object is deleted once, and its destructor then gives up
    // its share of the lock count.
    if (last) delete this;
    return n;
}

HRESULT DispatchObject::NonDelegating::QueryInterface(const IID& iid, void** out) {
    return owner_->InnerQueryInterface(iid, out);
}
std::uint32_t DispatchObject::NonDelegating::AddRef() { return owner_->InnerAddRef(); }
std::uint32_t DispatchObject::NonDelegating::Release() { return owner_->InnerRelease(); }

HRESULT DispatchObject::GetTypeInfoCount(std::uint32_t* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** out) {
    const CallScope call;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return CreateTypeInfo(Type(), out);
}

HRESULT DispatchObject::GetIDsOfNames(const IID& riid, char16_t** names, std::uint32_t count, LCID,
                                      DISPID* ids) {
    // riid must be IID_NULL; anything else is refused before the call lock is taken.
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const CallScope call;
    return DispatchGetIDsOfNames(Type(), names, count, ids);
}

HRESULT DispatchObject::Invoke(DISPID id, const IID& riid, LCID, std::uint16_t flags,
                               DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                               std::uint32_t* argErr) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const CallScope call;
    // Keep the object alive while a member releases the last outside reference.
    AddRef();
    HRESULT hr = InvokeMember(Type(), this, id, flags, params, result, excep, argErr);
    Release();
    return hr;
}

HRESULT CreateInstanceOf(CreateFunction create, IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // When aggregated, only the inner IUnknown may be asked for, since the outer object must hold
    // the non-delegating identity.
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    DispatchObject* object = create(outer);
    if (!object) return E_OUTOFMEMORY;
    IUnknown* inner = object->Inner();
    // Holds the new object while QueryInterface runs; the Release balances it, leaving only the
    // reference that QueryInterface added, if any.
    inner->AddRef();
    HRESULT hr = inner->QueryInterface(iid, out);
    inner->Release();
    return hr;
}

HRESULT ClassFactory::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

std::uint32_t ClassFactory::Release() {
    bool last;
    std::uint32_t n = refs_.Drop(last);
    if (last) delete this;
    return n;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    return CreateInstanceOf(create_, outer, iid, out);
}

// Server locks count in the same total as live objects, so ModuleLockCount stays above zero until
// a matching unlock.
HRESULT ClassFactory::LockServer(bool lock) {
    if (lock)
        ModuleLock();
    else
        ModuleUnlock();
    return S_OK;
}

}  // namespace com
