#pragma once
// The server's classes, in the order in which registration walks them, and
// the creation of the server's own objects, which goes through this table
// directly: results and collections never depend on the registry.

#include <cstddef>
#include <cstdint>

#include "platform/com/object.h"

namespace vexo::automation {

enum class ClassId : std::size_t {
    kVexoEngine,
    kVexoDsmObjectModel,
    kVexoDsmObject,
    kVexoDsmObjCollection,
    kVexoDsmCharacteristic,
    kVexoDsmAttribute,
    kVexoDsmFunction,
    kVexoDsmLiteral,
    kVexoDsmParent,
    kVexoDsmPragma,
    kVexoDsmProcess,
    kVexoDsmState,
    kVexoDsmFlow,
    kVexoDsmStateTx,
    kVexoDsmParameter,
    kVexoDsmEvent,
    kVexoDsmFunctionRType,
    kVexoDsmInstance,
    kVexoDsmForeignTypedef,
    kVexoError,
    kVexoDsmPragmaValue,
    kVexoDsmStateAction,
    kVexoGeneratedFile,
    kVexoDsmNamespace,
};

inline constexpr std::size_t kClassCount = 24;

struct ServerClass {
    const char* name;       // coclass name, "VexoDsmObject"
    const char* interface;  // default interface, "IVexoDsmObject"
    com::CLSID clsid;
    com::IID iid;
};

/// The 24 rows, indexed by ClassId.
const ServerClass& Class(ClassId id);
const ServerClass* FindClass(const com::CLSID& clsid);

inline constexpr com::GUID kLibId = com::GuidLiteral("{6DB15061-E08F-11D2-ADA3-00105AA19B95}");
inline constexpr const char* kProgIdPrefix = "VexoGenServer.";

/// The creator of a class's instances; null for a class this library does
/// not implement yet.
com::CreateFunction CreatorOf(ClassId id);

/// A new instance of one of the server's classes made without the
/// registry, interface `iid` handed out with one reference.
com::HRESULT CreateServerObject(ClassId id, const com::IID& iid, void** out);

/// The class factory of a CLSID, cached for the library's lifetime;
/// CLASS_E_CLASSNOTAVAILABLE for a CLSID not in the table.
com::HRESULT GetClassFactory(const com::CLSID& clsid, const com::IID& iid, void** out);

/// The class of one of the server's own objects behind an IDispatch; null
/// for Nothing and for an object of another implementation.
const ServerClass* OwnClassOf(com::IDispatch* object);

/// Refuses argument `param` (counted from 0, first first) of `member`,
/// which takes a `wanted`: the reason "The model argument of Generate is a
/// VexoEngine, not a VexoDsmObjectModel." goes to the caller; answers `hr`.
com::HRESULT RefuseArgument(const char* member, const char* arg, std::uint32_t param,
                            com::IDispatch* given, ClassId wanted,
                            com::HRESULT hr = com::DISP_E_TYPEMISMATCH);

/// S_OK when no object of this library is alive and no lock is held.
com::HRESULT CanUnloadNow();

}  // namespace vexo::automation
