/*
 * Writes and removes the registry entries through which the server's classes are found by ProgID
 * or class id. For each class, a versioned and a version-independent ProgID lead to the class key.
 * That key names the module as an apartment-threaded in-process server and points to the type
 * library. RegisterServer writes every class first, then the library and one interface key per
 * class. UnregisterServer deletes the same keys, and the File variants run either pass through
 * UpdateRegistry on the default registry file.
 */
#include "automation/registration.h"

#include "automation/class_table.h"
#include "platform/file_system.h"
#include "platform/os_path.h"

namespace vexo::automation {

using namespace com;

namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";
const std::string kLibVersion = "1.0";
// The standard marshaller of dual interfaces.
const char* const kDualProxy = "{00020424-0000-0000-C000-000000000046}";

std::string ClassKey(const ServerClass& c) { return kRoot + "CLSID\\" + FormatGuid(c.clsid); }
std::string ProgId(const ServerClass& c) { return std::string(kProgIdPrefix) + c.name; }
std::string InterfaceKey(const ServerClass& c) { return kRoot + "Interface\\" + FormatGuid(c.iid); }
std::string TypeLibKey() { return kRoot + "TypeLib\\" + FormatGuid(kLibId); }

bool RegisterClass(Registry& reg, const ServerClass& c, const std::string& modulePath) {
    std::string title = std::string(c.name) + " Class";
    std::string clsid = FormatGuid(c.clsid);
    std::string progId = ProgId(c);
    // CurVer under the plain ProgID names this ".1" form, so a lookup by the plain name reaches
    // the current version.
    std::string versioned = progId + ".1";
    std::string key = ClassKey(c);
    // The class key is rewritten whole, so nothing of an older registration stays.
    reg.DeleteTree(key);
    // The chain stops at the first failed write, so the writes before it stay in the registry.
    return reg.SetValue(kRoot + versioned, "", title) &&
           reg.SetValue(kRoot + versioned + "\\CLSID", "", clsid) &&
           reg.SetValue(kRoot + progId, "", title) &&
           reg.SetValue(kRoot + progId + "\\CLSID", "", clsid) &&
           reg.SetValue(kRoot + progId + "\\CurVer", "", versioned) &&
           reg.SetValue(key, "", title) && reg.SetValue(key + "\\ProgID", "", versioned) &&
           reg.SetValue(key + "\\VersionIndependentProgID", "", progId) &&
           reg.CreateKey(key + "\\Programmable") &&
           reg.SetValue(key + "\\InprocServer32", "", modulePath) &&
           reg.SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
           reg.SetValue(key + "\\TypeLib", "", FormatGuid(kLibId));
}

bool RegisterTypeLib(Registry& reg, const std::string& modulePath) {
    std::string lib = TypeLibKey() + "\\" + kLibVersion;
    // The help folder keeps its trailing '/': "/a/b/x.so" gives "/a/b/". Without a '/', npos + 1
    // wraps to 0 and the folder is empty.
    std::string dir = modulePath.substr(0, modulePath.rfind('/') + 1);
    bool ok = reg.SetValue(lib, "", "VexoGenServer 1.0 Type Library") &&
              reg.SetValue(lib + "\\0\\win32", "", modulePath) &&
              reg.SetValue(lib + "\\FLAGS", "", "0") && reg.SetValue(lib + "\\HELPDIR", "", dir);
    // Testing `ok` here ends the loop at the first class whose interface key fails.
    for (std::size_t i = 0; ok && i < kClassCount; ++i) {
        const ServerClass& c = Class(static_cast<ClassId>(i));
        std::string key = InterfaceKey(c);
        ok = reg.SetValue(key, "", c.interface) &&
             reg.SetValue(key + "\\ProxyStubClsid", "", kDualProxy) &&
             reg.SetValue(key + "\\ProxyStubClsid32", "", kDualProxy) &&
             reg.SetValue(key + "\\TypeLib", "", FormatGuid(kLibId)) &&
             reg.SetValue(key + "\\TypeLib", "Version", kLibVersion);
    }
    return ok;
}

}  // namespace

HRESULT RegisterServer(Registry& reg, const std::string& modulePath) {
    // A relative module path is refused before anything is written.
    if (!os::IsAbsolute(modulePath)) return SELFREG_E_CLASS;
    for (std::size_t i = 0; i < kClassCount; ++i)
        if (!RegisterClass(reg, Class(static_cast<ClassId>(i)), modulePath)) return SELFREG_E_CLASS;
    // The type library is written only after every class has succeeded.
    return RegisterTypeLib(reg, modulePath) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterServer(Registry& reg) {
    for (std::size_t i = 0; i < kClassCount; ++i) {
        const ServerClass& c = Class(static_cast<ClassId>(i));
        reg.DeleteTree(ClassKey(c));
        reg.DeleteTree(kRoot + ProgId(c) + ".1");
        reg.DeleteTree(kRoot + ProgId(c));
    }
    reg.DeleteTree(TypeLibKey() + "\\" + kLibVersion);
    // The library's own key goes only when no other version is left under it.
    if (reg.SubKeys(TypeLibKey()).empty()) reg.DeleteTree(TypeLibKey());
    for (std::size_t i = 0; i < kClassCount; ++i)
        reg.DeleteTree(InterfaceKey(Class(static_cast<ClassId>(i))));
    // Results of DeleteTree are not checked, so this returns S_OK whatever was actually removed.
    return S_OK;
}

HRESULT RegisterServerFile(const std::string& modulePath, os::FileSystem& fs, std::string& error) {
    std::string path = Registry::DefaultPath();
    // An empty path ends the call with an error text, and no registry file is touched.
    if (path.empty()) {
        error = "no registry file: set VEXO_REGISTRY or HOME";
        return REGDB_E_WRITEREGDB;
    }
    return UpdateRegistry(path, fs, error,
                          [&](Registry& reg) { return RegisterServer(reg, modulePath); });
}

HRESULT UnregisterServerFile(os::FileSystem& fs, std::string& error) {
    std::string path = Registry::DefaultPath();
    if (path.empty()) {
        error = "no registry file: set VEXO_REGISTRY or HOME";
        return REGDB_E_WRITEREGDB;
    }
    return UpdateRegistry(path, fs, error, [](Registry& reg) { return UnregisterServer(reg); });
}

}  // namespace vexo::automation
