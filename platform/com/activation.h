#pragma once
// Activation of in-process classes through the file registry: a ProgID
// names a CLSID, the CLSID's "InprocServer32" names a library, and the
// library's DllGetClassObject hands out the class factory. The registry
// file and every library it names must not be writable by group or others,
// and library paths must be absolute: the registry decides which code
// every client runs.

#include <string>
#include <string_view>

#include "platform/com/unknown.h"

namespace com {

/// The CLSID of a ProgID from "HKEY_CLASSES_ROOT\<progid>\CLSID".
/// CO_E_CLASSSTRING when the ProgID is unknown or its CLSID malformed,
/// REGDB_E_READREGDB for a damaged registry, E_ACCESSDENIED for an unsafe one.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* out);
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* out);

/// The class object of the CLSID. REGDB_E_CLASSNOTREG when the class has
/// no "InprocServer32", CO_E_BAD_PATH for a relative library path,
/// E_ACCESSDENIED for a registry file or library writable by others,
/// CO_E_DLLNOTFOUND when the library cannot be loaded, CO_E_ERRORINDLL when
/// it lacks DllGetClassObject; otherwise whatever that function returns.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out);

/// Creates an instance of the CLSID through its class factory, under the lock
/// that CoFreeUnusedLibraries takes: no unload comes between the two.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out);

/// Unloads the libraries whose DllCanUnloadNow answers S_OK and that were
/// never asked for a class object; one that handed out objects stays loaded
/// until the process ends, since a thread may still be returning through
/// its code from the last release. Safe on any thread while others create
/// and release objects.
void CoFreeUnusedLibraries();

/// A description of the last activation failure of this thread ("" when
/// there was none): the file and line of a damaged registry, the refused path.
const std::string& LastActivationError();

/// Where the server library `fileName` of `progId` is, for a client that
/// registers it: the file the registry names for the ProgID's class when it
/// exists, else `fileName` in the folder this client library was installed
/// to, else `fileName` beside the program. CO_E_DLLNOTFOUND when none is
/// there; LastActivationError() then says where it looked.
HRESULT FindServerLibrary(std::string_view progId, std::string_view fileName, std::string& path);

/// True when the file exists and no one but its owner may write it.
bool IsSafeFile(const std::string& path);

}  // namespace com
