#pragma once
// VexoDsmObjCollection: an ordered list of VARIANT values, the one
// collection class of the automation model.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/object.h"

namespace vexo::automation {

class CVexoDsmObjCollection final : public com::DispatchObject {
public:
    explicit CVexoDsmObjCollection(com::IUnknown* outer) : DispatchObject(outer) {}
    ~CVexoDsmObjCollection() override;

    const com::TypeDesc& Type() const override;
    const com::IID* PrivateIid() const override;

    com::HRESULT Count(std::int32_t* out) const;
    /// A copy of item `index`, counted from 1.
    com::HRESULT Item(std::int32_t index, com::VARIANT* out) const;
    com::HRESULT AddItem(const com::VARIANT& item);
    /// Removes every item equal to `item`.
    com::HRESULT RemoveItem(const com::VARIANT& item);
    /// A new enumerator over a snapshot of the items.
    com::HRESULT NewEnum(com::IUnknown** out) const;

    const std::vector<com::VARIANT>& Items() const { return items_; }

    /// The server's own collection behind an IDispatch, or null when the
    /// object is some other implementation.
    static CVexoDsmObjCollection* Own(com::IDispatch* object);

private:
    std::vector<com::VARIANT> items_;
};

com::DispatchObject* CreateCollection(com::IUnknown* outer);

/// AddItem and RemoveItem on any collection object: directly on the
/// server's own, by DISPID through IDispatch on others. Each holds a
/// reference to the collection for the length of the call. `why`, when
/// given, gets the reason of a failure as the collection put it in
/// EXCEPINFO ("" when it gave none).
com::HRESULT CollectionAdd(com::IDispatch* collection, const com::VARIANT& item,
                           std::string* why = nullptr);
com::HRESULT CollectionRemove(com::IDispatch* collection, const com::VARIANT& item,
                              std::string* why = nullptr);
/// The reason of a failed `call` ("AddItem", "RemoveItem") of the collection
/// `field` of `owner` ("the model"): "AddItem of the model's Objects
/// collection failed (0x80004005): REASON." with the collection's own reason.
std::string CollectionFailure(const char* call, const std::string& owner, const char* field,
                              com::HRESULT hr, std::string why);
/// Count and Item on any collection object, the same way.
com::HRESULT CollectionCount(com::IDispatch* collection, std::int32_t& count);
com::HRESULT CollectionItem(com::IDispatch* collection, std::int32_t index, com::VARIANT* out);

}  // namespace vexo::automation
