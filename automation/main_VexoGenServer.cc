// The four entry points of libVexoGenServer.so; everything else in the
// library stays hidden from the process that loads it.

#include <dlfcn.h>

#include <string>

#include "automation/class_table.h"
#include "automation/registration.h"
#include "platform/com/dll_exports.h"
#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_path.h"

namespace {

// The library's own file, as absolute path.
std::string ModulePath() {
    Dl_info info;
    if (!::dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname)
        return std::string();
    return os::LexicalAbsolute(info.dli_fname, os::GetCwd());
}

}  // namespace

#define VEXO_EXPORT extern "C" __attribute__((visibility("default")))

VEXO_EXPORT com::HRESULT DllCanUnloadNow() { return vexo::automation::CanUnloadNow(); }

VEXO_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid,
                                           void** out) {
    return vexo::automation::GetClassFactory(clsid, iid, out);
}

VEXO_EXPORT com::HRESULT DllRegisterServer() {
    std::string error;
    std::string path = ModulePath();
    if (path.empty()) return com::SELFREG_E_CLASS;
    return vexo::automation::RegisterServerFile(path, os::CurrentFileSystem(), error);
}

VEXO_EXPORT com::HRESULT DllUnregisterServer() {
    std::string error;
    return vexo::automation::UnregisterServerFile(os::CurrentFileSystem(), error);
}
