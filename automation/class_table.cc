/*
 * Keeps the server's class rows (coclass name, default interface, CLSID, IID), indexed by ClassId,
 * and builds every object of the server from them. A ClassId or a CLSID leads to a row, the row's
 * position leads to a creator, and the creator makes instances either directly or through a class
 * factory that is cached per row under the server state's lock. It also names the server class
 * behind an IDispatch, so that a refused argument can be described, and answers whether the module
 * may unload.
 */
#include "automation/class_table.h"

#include <array>
#include <mutex>
#include <string>

#include "automation/collection.h"
#include "automation/engine_object.h"
#include "automation/model_classes.h"
#include "automation/server_state.h"

namespace vexo::automation {

namespace {

using com::GuidLiteral;

// The rows must stay in ClassId order: Class() indexes by the enumerator's value, and
// GetClassFactory turns a row's position back into a ClassId. Sizing by kClassCount makes an extra
// row a compile error.
const ServerClass kClasses[kClassCount] = {
    {"VexoEngine", "IVexoEngine", GuidLiteral("{6DB1506F-E08F-11D2-ADA3-00105AA19B95}"),
     GuidLiteral("{6DB1506E-E08F-11D2-ADA3-00105AA19B95}")},
    {"VexoDsmObjectModel", "IVexoDsmObjectModel",
     GuidLiteral("{3FAD848E-E1D8-11D2-A57B-00C04F688AAF}"),
     GuidLiteral("{3FAD848D-E1D8-11D2-A57B-00C04F688AAF}")},
    {"VexoDsmObject", "IVexoDsmObject", GuidLiteral("{3FAD8492-E1D8-11D2-A57B-00C04F688AAF}"),
     GuidLiteral("{3FAD8491-E1D8-11D2-A57B-00C04F688AAF}")},
    {"VexoDsmObjCollection", "IVexoDsmObjCollection",
     GuidLiteral("{06F251F7-E203-11D2-ADA3-00105AA19B95}"),
     GuidLiteral("{06F251F6-E203-11D2-ADA3-00105AA19B95}")},
    {"VexoDsmCharacteristic", "IVexoDsmCharacteristic",
     GuidLiteral("{06F251F9-E203-11D2-ADA3-00105AA19B95}"),
     GuidLiteral("{06F251F8-E203-11D2-ADA3-00105AA19B95}")},
    {"VexoDsmAttribute", "IVexoDsmAttribute", GuidLiteral("{3602E784-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E783-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmFunction", "IVexoDsmFunction", GuidLiteral("{3602E786-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E785-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmLiteral", "IVexoDsmLiteral", GuidLiteral("{3602E788-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E787-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmParent", "IVexoDsmParent", GuidLiteral("{3602E78A-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E789-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmPragma", "IVexoDsmPragma", GuidLiteral("{3602E78C-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E78B-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmProcess", "IVexoDsmProcess", GuidLiteral("{3602E78E-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E78D-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmState", "IVexoDsmState", GuidLiteral("{3602E791-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E790-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmFlow", "IVexoDsmFlow", GuidLiteral("{3602E793-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E792-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmStateTx", "IVexoDsmStateTx", GuidLiteral("{3602E795-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E794-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmParameter", "IVexoDsmParameter", GuidLiteral("{3602E797-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E796-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmEvent", "IVexoDsmEvent", GuidLiteral("{3602E799-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E798-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmFunctionRType", "IVexoDsmFunctionRType",
     GuidLiteral("{3602E79B-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E79A-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmInstance", "IVexoDsmInstance", GuidLiteral("{3602E79D-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E79C-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoDsmForeignTypedef", "IVexoDsmForeignTypedef",
     GuidLiteral("{3602E79F-E3E8-11D2-BA5A-E46B1C000000}"),
     GuidLiteral("{3602E79E-E3E8-11D2-BA5A-E46B1C000000}")},
    {"VexoError", "IVexoError", GuidLiteral("{34E2D3A4-022E-11D3-ADB3-00105AA19B95}"),
     GuidLiteral("{34E2D3A3-022E-11D3-ADB3-00105AA19B95}")},
    {"VexoDsmPragmaValue", "IVexoDsmPragmaValue",
     GuidLiteral("{5CF90428-04BC-11D3-A59A-00C04F688AAF}"),
     GuidLiteral("{5CF90427-04BC-11D3-A59A-00C04F688AAF}")},
    {"VexoDsmStateAction", "IVexoDsmStateAction",
     GuidLiteral("{5CF9042A-04BC-11D3-A59A-00C04F688AAF}"),
     GuidLiteral("{5CF90429-04BC-11D3-A59A-00C04F688AAF}")},
    {"VexoGeneratedFile", "IVexoGeneratedFile",
     GuidLiteral("{9AE6B69C-11B7-11D3-A5A4-00C04F688AAF}"),
     GuidLiteral("{9AE6B69B-11B7-11D3-A5A4-00C04F688AAF}")},
    {"VexoDsmNamespace", "IVexoDsmNamespace", GuidLiteral("{FD1CEF59-4EEA-419C-B38C-00A58A3CBB91}"),
     GuidLiteral("{97705648-3082-4802-B24A-0D7D15ED8F72}")},
};

}  // namespace

// There is no bounds check, so `id` must be one of the enumerators. For example,
// kVexoDsmObjCollection is 3 and gives the fourth row.
const ServerClass& Class(ClassId id) { return kClasses[static_cast<std::size_t>(id)]; }

// A linear scan that returns the first row whose CLSID matches, or null when none does.
const ServerClass* FindClass(const com::CLSID& clsid) {
    for (const ServerClass& c : kClasses)
        if (c.clsid == clsid) return &c;
    return nullptr;
}

// Only the engine and the collection have their creators here; every other class is left to
// ModelCreator, which may answer null.
com::CreateFunction CreatorOf(ClassId id) {
    if (id == ClassId::kVexoEngine) return &CreateEngine;
    if (id == ClassId::kVexoDsmObjCollection) return &CreateCollection;
    return ModelCreator(id);
}

// Without a creator, `out` is cleared so the caller never keeps a stale pointer. Otherwise the
// instance is made unaggregated, with a null outer.
com::HRESULT CreateServerObject(ClassId id, const com::IID& iid, void** out) {
    com::CreateFunction create = CreatorOf(id);
    if (!create) {
        if (out) *out = nullptr;
        return com::CLASS_E_CLASSNOTAVAILABLE;
    }
    return com::CreateInstanceOf(create, nullptr, iid, out);
}

com::HRESULT GetClassFactory(const com::CLSID& clsid, const com::IID& iid, void** out) {
    // `out` is cleared before any other check, so every failure below leaves it null.
    if (!out) return com::E_POINTER;
    *out = nullptr;
    const ServerClass* c = FindClass(clsid);
    if (!c) return com::CLASS_E_CLASSNOTAVAILABLE;
    // The row's offset in kClasses is its ClassId, and it is also the slot in state.factories.
    std::size_t index = static_cast<std::size_t>(c - kClasses);
    com::CreateFunction create = CreatorOf(static_cast<ClassId>(index));
    // A class that is in the table but has no creator is refused the same way as an unknown CLSID.
    if (!create) return com::CLASS_E_CLASSNOTAVAILABLE;
    ServerState& state = theServerState();
    // The lock keeps two threads from each creating a factory for the same slot.
    std::lock_guard<std::mutex> hold(state.factoriesLock);
    com::ClassFactory*& slot = state.factories[index];
    // The first request creates the factory. The AddRef gives the cache a reference of its own,
    // and nothing here releases it.
    if (!slot) {
        slot = new com::ClassFactory(create);
        slot->AddRef();
    }
    // The caller gets its own reference through QueryInterface; if `iid` is unsupported, that
    // failure is returned and the cached factory stays.
    return slot->QueryInterface(iid, out);
}

// Model objects are tried first, then the collection, then the engine, each recognised through its
// private identity; anything else gives null.
const ServerClass* OwnClassOf(com::IDispatch* object) {
    if (!object) return nullptr;
    if (ModelObject* own = ModelObject::Own(object)) return &Class(own->Class());
    if (CVexoDsmObjCollection::Own(object)) return &Class(ClassId::kVexoDsmObjCollection);
    if (CVexoEngine::Own(object)) return &Class(ClassId::kVexoEngine);
    return nullptr;
}

com::HRESULT RefuseArgument(const char* member, const char* arg, std::uint32_t param,
                            com::IDispatch* given, ClassId wanted, com::HRESULT hr) {
    // A null `given` reads "Nothing". A foreign object reads, for example, "The errors argument of
    // Generate is an object the server did not create, not a VexoDsmObjCollection."
    std::string what = "Nothing";
    if (const ServerClass* own = OwnClassOf(given))
        what = std::string("a ") + own->name;
    else if (given)
        what = "an object the server did not create";
    com::SetMemberError(std::string("The ") + arg + " argument of " + member + " is " + what +
                            ", not a " + Class(wanted).name + ".",
                        param);
    // `hr` comes back unchanged, so a caller can write `return RefuseArgument(...)`.
    return hr;
}

// S_FALSE as long as the module lock count is above zero.
com::HRESULT CanUnloadNow() { return com::ModuleLockCount() == 0 ? com::S_OK : com::S_FALSE; }

}  // namespace vexo::automation
