#include "platform/com/activation.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/com/dll_exports.h"
#include "platform/com/registry.h"
#include "platform/file_system.h"
#include "platform/os_path.h"
#include "platform/os_process.h"

namespace com {

namespace {

thread_local std::string lastError;

// Guards the registry cache and the list of loaded libraries, which every
// thread of the client shares. Recursive, since a library's
// DllGetClassObject may activate further classes.
std::recursive_mutex& ActivationLock() {
    static std::recursive_mutex lock;
    return lock;
}

struct LoadedLibrary {
    std::string path;
    void* handle;
    // Asked for a class object once: from then on the last release of one of
    // its objects counts it down to 0 and only then returns through its
    // code, so no answer of DllCanUnloadNow means that no thread is in it.
    // Such a library stays until the process ends (which also spares the
    // memory that each unload and load again would keep).
    bool served = false;
};

std::vector<LoadedLibrary>& Libraries() {
    static std::vector<LoadedLibrary> libs;
    return libs;
}

// The registry, re-read only when its file changed.
struct CachedRegistry {
    std::string path;
    struct stat st {};
    bool valid = false;
    Registry reg;
};

HRESULT Fail(HRESULT hr, std::string message) {
    lastError = std::move(message);
    return hr;
}

HRESULT OpenRegistry(const Registry*& out) {
    static CachedRegistry cache;
    std::string path = Registry::DefaultPath();
    if (path.empty()) return Fail(REGDB_E_READREGDB, "no registry file: set VEXO_REGISTRY or HOME");
    std::string native = os::NativePath(path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        cache.valid = false;
        static const Registry empty;
        out = &empty;
        return S_OK;
    }
    // Reading a FIFO or a device would wait for ever.
    if (!S_ISREG(st.st_mode))
        return Fail(REGDB_E_READREGDB, path + ": refused: the registry is not a regular file");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fail(E_ACCESSDENIED,
                    path + ": refused: the registry is writable by group or others");
    bool same = cache.valid && cache.path == path && cache.st.st_ino == st.st_ino &&
                cache.st.st_dev == st.st_dev && cache.st.st_size == st.st_size &&
                cache.st.st_mtim.tv_sec == st.st_mtim.tv_sec &&
                cache.st.st_mtim.tv_nsec == st.st_mtim.tv_nsec &&
                cache.st.st_ctim.tv_sec == st.st_ctim.tv_sec &&
                cache.st.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
    if (!same) {
        cache.valid = false;
        std::string error;
        if (Failed(cache.reg.Load(path, os::RealFileSystem(), error)))
            return Fail(REGDB_E_READREGDB, error);
        cache.path = path;
        cache.st = st;
        cache.valid = true;
    }
    out = &cache.reg;
    return S_OK;
}

HRESULT LoadLibraryOf(const std::string& path, void*& handle) {
    for (const LoadedLibrary& lib : Libraries())
        if (lib.path == path) return handle = lib.handle, S_OK;
    if (path.empty() || path.front() != '/')
        return Fail(CO_E_BAD_PATH, "refused library path \"" + path + "\": it is not absolute");
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail(CO_E_DLLNOTFOUND, path + ": no such library");
    if (!S_ISREG(st.st_mode))
        return Fail(CO_E_DLLNOTFOUND, path + ": refused: the library is not a regular file");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fail(E_ACCESSDENIED, path + ": refused: the library is writable by group or others");
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return Fail(CO_E_DLLNOTFOUND, path + ": " + (why ? why : "cannot be loaded"));
    }
    Libraries().push_back({path, handle});
    return S_OK;
}

}  // namespace

bool IsSafeFile(const std::string& path) {
    struct stat st;
    return ::stat(os::NativePath(path).c_str(), &st) == 0 &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

const std::string& LastActivationError() { return lastError; }

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* out) {
    if (!out) return E_POINTER;
    lastError.clear();
    std::lock_guard<std::recursive_mutex> hold(ActivationLock());
    const Registry* reg = nullptr;
    HRESULT hr = OpenRegistry(reg);
    if (Failed(hr)) return hr;
    std::string text;
    if (progId.empty() || progId.find('\\') != std::string_view::npos ||
        !reg->GetValue("HKEY_CLASSES_ROOT\\" + std::string(progId) + "\\CLSID", "", text) ||
        !ParseGuid(text, *out))
        return Fail(CO_E_CLASSSTRING, "unknown ProgID \"" + std::string(progId) + "\"");
    return S_OK;
}

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* out) {
    if (!progId) return E_INVALIDARG;
    return CLSIDFromProgID(NarrowFromBstr(progId), out);
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    lastError.clear();
    std::lock_guard<std::recursive_mutex> hold(ActivationLock());
    const Registry* reg = nullptr;
    HRESULT hr = OpenRegistry(reg);
    if (Failed(hr)) return hr;
    std::string path;
    std::string key = "HKEY_CLASSES_ROOT\\CLSID\\" + FormatGuid(clsid) + "\\InprocServer32";
    if (!reg->GetValue(key, "", path))
        return Fail(REGDB_E_CLASSNOTREG, "class " + FormatGuid(clsid) + " is not registered");
    void* handle = nullptr;
    hr = LoadLibraryOf(path, handle);
    if (Failed(hr)) return hr;
    auto get = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, kDllGetClassObject));
    if (!get) return Fail(CO_E_ERRORINDLL, path + ": it has no DllGetClassObject");
    for (LoadedLibrary& lib : Libraries())
        if (lib.handle == handle) lib.served = true;
    return get(clsid, iid, out);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The factory counts in no lock of its library: CoFreeUnusedLibraries
    // must not unload it until the new object counts in one.
    std::lock_guard<std::recursive_mutex> hold(ActivationLock());
    void* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, &factory);
    if (Failed(hr)) return hr;
    auto* cf = static_cast<IClassFactory*>(factory);
    hr = cf->CreateInstance(outer, iid, out);
    cf->Release();
    return hr;
}

HRESULT FindServerLibrary(std::string_view progId, std::string_view fileName, std::string& path) {
    path.clear();
    std::string looked;
    CLSID clsid;
    const HRESULT known = CLSIDFromProgID(progId, &clsid);
    if (Succeeded(known)) {
        std::lock_guard<std::recursive_mutex> hold(ActivationLock());
        const Registry* reg = nullptr;
        std::string named;
        if (Succeeded(OpenRegistry(reg)) &&
            reg->GetValue("HKEY_CLASSES_ROOT\\CLSID\\" + FormatGuid(clsid) + "\\InprocServer32", "",
                          named)) {
            struct stat st;
            if (!named.empty() && named.front() == '/' && ::stat(named.c_str(), &st) == 0)
                return path = named, lastError.clear(), S_OK;
            looked = "the registry names " + named + ", which does not exist";
        } else {
            looked = "the registry names no library for " + std::string(progId);
        }
    } else if (known == CO_E_CLASSSTRING) {
        looked = std::string(progId) + " is not registered in " + Registry::DefaultPath();
    } else {
        looked = LastActivationError();
    }
    // This library's folder is the install's lib folder, where the server
    // is installed too; the program's is where a build puts both.
    const std::string self = os::ModulePath(reinterpret_cast<const void*>(&FindServerLibrary));
    const std::string program = os::ProgramDirectory();
    std::vector<std::string> folders;
    for (std::string folder :
         {self.substr(0, self.rfind('/') + 1), program.empty() ? program : program + "/"}) {
        if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end())
            continue;
        folders.push_back(folder);
        std::string candidate = folder + std::string(fileName);
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0) return path = candidate, lastError.clear(), S_OK;
        looked += "; it is not in " + folder;
    }
    return Fail(CO_E_DLLNOTFOUND, "cannot find " + std::string(fileName) + ": " + looked);
}

void CoFreeUnusedLibraries() {
    // Under the lock that activation takes: no library is being asked for a
    // class object while one that never was may go.
    std::lock_guard<std::recursive_mutex> hold(ActivationLock());
    std::vector<LoadedLibrary>& libs = Libraries();
    for (std::size_t i = 0; i < libs.size();) {
        auto canUnload =
            reinterpret_cast<DllCanUnloadNowFn>(::dlsym(libs[i].handle, kDllCanUnloadNow));
        if (!libs[i].served && canUnload && canUnload() == S_OK) {
            ::dlclose(libs[i].handle);
            libs.erase(libs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace com
