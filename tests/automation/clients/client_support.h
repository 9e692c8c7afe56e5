#pragma once
// What the test clients of the installed kit share: registering the server, the
// interface of its collections, and the IUnknown half of an object of their own.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/client.h"
#include "platform/com/dll_exports.h"

// Registers the server that the client kit finds (the registry's, else the one
// installed beside the client library), as a client of the installed kit does.
inline bool RegisterServer() {
    std::string lib;
    if (com::Failed(
            com::FindServerLibrary("VexoGenServer.VexoEngine", "libVexoGenServer.so", lib))) {
        std::fprintf(stderr, "%s\n", com::LastActivationError().c_str());
        return false;
    }
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto reg =
        handle
            ? reinterpret_cast<com::DllRegisterServerFn>(::dlsym(handle, com::kDllRegisterServer))
            : nullptr;
    if (!reg || reg() != com::S_OK) {
        std::fprintf(stderr, "%s: registering failed\n", lib.c_str());
        return false;
    }
    return true;
}

// The interface of the server's collections, from its type description.
inline com::IID CollectionIid() {
    com::Dispatch probe;
    com::ITypeInfo* info = nullptr;
    com::IID iid = com::IID_IDispatch;
    if (com::Succeeded(com::Dispatch::Create("VexoGenServer.VexoDsmObjCollection", probe)) &&
        com::Succeeded(probe.get()->GetTypeInfo(0, 0, &info)) && info) {
        info->GetGuid(&iid);
        info->Release();
    }
    return iid;
}

// An object of the client's own that answers for `iid` and has no type description;
// it goes with its last reference, calling Gone first.
class ClientDispatch : public com::IDispatch {
public:
    explicit ClientDispatch(const com::IID& iid) : iid_(iid) {}
    com::HRESULT QueryInterface(const com::IID& iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (iid != com::IID_IUnknown && iid != com::IID_IDispatch && iid != iid_)
            return com::E_NOINTERFACE;
        *out = static_cast<com::IDispatch*>(this);
        AddRef();
        return com::S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t n = --refs_;
        if (n == 0) {
            Gone();
            delete this;
        }
        return n;
    }
    com::HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        *count = 0;
        return com::S_OK;
    }
    com::HRESULT GetTypeInfo(std::uint32_t, com::LCID, com::ITypeInfo**) override {
        return com::E_NOTIMPL;
    }

protected:
    virtual ~ClientDispatch() = default;
    virtual void Gone() {}

private:
    com::IID iid_;
    std::atomic<std::uint32_t> refs_{1};
};
