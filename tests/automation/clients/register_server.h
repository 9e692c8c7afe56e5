#pragma once
// Registers the server that the client kit finds (the registry's, else the one
// installed beside the client library), as a client of the installed kit does.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/dll_exports.h"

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
