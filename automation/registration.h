#pragma once
// The registry entries of the server: for every class its two ProgIDs and
// its class key, and the type library with the interfaces that point to it.

#include <string>

#include "platform/com/registry.h"

namespace vexo::automation {

/// Writes every class's entries, in table order, and the type library's,
/// with `modulePath` (absolute) as the library to load.
com::HRESULT RegisterServer(com::Registry& reg, const std::string& modulePath);
/// Removes what RegisterServer wrote; the keys "CLSID", "Interface" and
/// "TypeLib" themselves stay.
com::HRESULT UnregisterServer(com::Registry& reg);

/// Both on the registry file at Registry::DefaultPath(), updated atomically.
com::HRESULT RegisterServerFile(const std::string& modulePath, os::FileSystem& fs,
                                std::string& error);
com::HRESULT UnregisterServerFile(os::FileSystem& fs, std::string& error);

}  // namespace vexo::automation
