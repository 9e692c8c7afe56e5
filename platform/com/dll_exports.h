#pragma once
// The four entry points of an in-process server library, as activation
// finds them with dlsym.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace com {

using DllCanUnloadNowFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";

}  // namespace com

extern "C" {
com::HRESULT DllCanUnloadNow();
com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out);
com::HRESULT DllRegisterServer();
com::HRESULT DllUnregisterServer();
}
