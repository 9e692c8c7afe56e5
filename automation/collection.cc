/*
 * Implements the server's collection, an ordered vector of VARIANTs that it owns, behind a
 * five-member dispatch table whose thunks cast the opaque `self` back and unpack the `args` array
 * in parameter order. The free helpers Add, Remove, Count and Item work on any IDispatch
 * collection. They call the C++ methods directly when the object is the server's own, recognised
 * by its private IID, and use Invoke with the same DISPIDs otherwise. Each helper holds a
 * reference to the collection for the whole call. CollectionFailure turns a failed call into the
 * text reported to the client.
 */
#include "automation/collection.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "automation/class_table.h"
#include "platform/com/enum_variant.h"

namespace vexo::automation {

using namespace com;

namespace {

// These DISPIDs serve both the dispatch table and Invoke on foreign collections, so a foreign
// implementation must answer these same numbers.
enum : DISPID { kCount = 1, kItem = 2, kAddItem = 3, kRemoveItem = 4 };

// The void* must return to DispatchObject, the type it was made from, before the downcast.
CVexoDsmObjCollection* Self(void* self) {
    return static_cast<CVexoDsmObjCollection*>(static_cast<DispatchObject*>(self));
}

// args[0] is the retval slot, so Count writes the long straight into it.
HRESULT CallCount(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->Count(&args[0].lVal);
}
HRESULT CallItem(void* self, std::int32_t, VARIANT* args) {
    // The order follows kItemParams: args[0] is the index and args[1] the result.
    const HRESULT hr = Self(self)->Item(args[0].lVal, &args[1]);
    // Only the two range failures get a reason. With 3 items, index 0 gives "The index argument of
    // Item is 0, not a number from 1 to 3."; index 1 on an empty collection gives "...is 1, and
    // the collection is empty.". E_POINTER passes through without a reason.
    if (hr == E_INVALIDARG || hr == E_FAIL) {
        const std::size_t count = Self(self)->Items().size();
        SetMemberError("The index argument of Item is " + std::to_string(args[0].lVal) +
                           (count ? ", not a number from 1 to " + std::to_string(count) + "."
                                  : ", and the collection is empty."),
                       0);
    }
    return hr;
}
HRESULT CallAdd(void* self, std::int32_t, VARIANT* args) { return Self(self)->AddItem(args[0]); }
HRESULT CallRemove(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->RemoveItem(args[0]);
}
HRESULT CallNewEnum(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->NewEnum(&args[0].punkVal);
}

const ParamDesc kLongRet[] = {{"pVal", VT_I4, kParamOut | kParamRetval}};
const ParamDesc kItemParams[] = {{"index", VT_I4, kParamIn},
                                 {"pVal", VT_VARIANT, kParamOut | kParamRetval}};
const ParamDesc kObjectParam[] = {{"hObject", VT_VARIANT, kParamIn}};
const ParamDesc kUnknownRet[] = {{"pVal", VT_UNKNOWN, kParamOut | kParamRetval}};

// Each entry holds the DISPID, name, invoke kind, parameter table, its length and thunk; each
// length must match the size of its table.
const MemberDesc kMembers[] = {
    {kCount, "Count", DISPATCH_PROPERTYGET, kLongRet, 1, &CallCount, 0},
    {kItem, "Item", DISPATCH_PROPERTYGET, kItemParams, 2, &CallItem, 0},
    {kAddItem, "AddItem", DISPATCH_METHOD, kObjectParam, 1, &CallAdd, 0},
    {kRemoveItem, "RemoveItem", DISPATCH_METHOD, kObjectParam, 1, &CallRemove, 0},
    {DISPID_NEWENUM, "_NewEnum", DISPATCH_PROPERTYGET, kUnknownRet, 1, &CallNewEnum, 0},
};

// The private identity through which the server recognises its own collections.
constexpr IID kOwnCollection = GuidLiteral("{8C1F4E02-5B7A-4D3E-9A61-2F0C7D9B4E15}");

}  // namespace

// Built once, on the first call. The IID comes from the class table, so the interface matches the
// class's default interface.
const TypeDesc& CVexoDsmObjCollection::Type() const {
    static const TypeDesc type{"IVexoDsmObjCollection", Class(ClassId::kVexoDsmObjCollection).iid,
                               "IVexoDsmObjCollection Interface", kMembers, std::size(kMembers)};
    return type;
}

CVexoDsmObjCollection::~CVexoDsmObjCollection() {
    // Every item is a copy the collection made in AddItem, so each one is cleared.
    for (VARIANT& v : items_) VariantClear(&v);
}

HRESULT CVexoDsmObjCollection::Count(std::int32_t* out) const {
    if (!out) return E_POINTER;
    *out = static_cast<std::int32_t>(items_.size());
    return S_OK;
}

// Indexes count from 1. With 3 items, index 3 copies items_[2], index 0 gives E_INVALIDARG and
// index 4 gives E_FAIL; CallItem's message depends on these two codes.
HRESULT CVexoDsmObjCollection::Item(std::int32_t index, VARIANT* out) const {
    if (!out) return E_POINTER;
    if (index < 1) return E_INVALIDARG;
    if (static_cast<std::size_t>(index) > items_.size()) return E_FAIL;
    return VariantCopy(out, &items_[static_cast<std::size_t>(index) - 1]);
}

HRESULT CVexoDsmObjCollection::AddItem(const VARIANT& item) {
    VARIANT copy;
    // VariantCopyInd dereferences a by-reference argument, so the stored item holds the value and
    // not a pointer into the caller's storage.
    HRESULT hr = VariantCopyInd(&copy, &item);
    if (Failed(hr)) return hr;
    // When the copy fails, nothing is added.
    items_.push_back(copy);
    return S_OK;
}

HRESULT CVexoDsmObjCollection::RemoveItem(const VARIANT& item) {
    VARIANT probe;
    // The probe is dereferenced the same way, so a by-reference argument compares by value. When
    // no item matches, the call still answers S_OK.
    HRESULT hr = VariantCopyInd(&probe, &item);
    if (Failed(hr)) return hr;
    // Items are taken out before they are released: a release may run code
    // that looks at this collection again.
    std::vector<VARIANT> removed;
    // stable_partition keeps the order of the items that stay: [A, B, A, C] minus A leaves [B, C]
    // and moves both As to the tail.
    auto keep = std::stable_partition(items_.begin(), items_.end(),
                                      [&](const VARIANT& v) { return !VariantEquals(v, probe); });
    removed.assign(keep, items_.end());
    items_.erase(keep, items_.end());
    for (VARIANT& v : removed) VariantClear(&v);
    // The probe's own copy goes last.
    VariantClear(&probe);
    return S_OK;
}

HRESULT CVexoDsmObjCollection::NewEnum(IUnknown** out) const {
    if (!out) return E_POINTER;
    IEnumVARIANT* e = nullptr;
    // `e` starts null, so `out` is set to whatever the enumerator call left, whatever `hr` is.
    HRESULT hr = CreateSnapshotEnum(items_.data(), items_.size(), &e);
    *out = e;
    return hr;
}

const IID* CVexoDsmObjCollection::PrivateIid() const { return &kOwnCollection; }

CVexoDsmObjCollection* CVexoDsmObjCollection::Own(IDispatch* object) {
    return com::OwnObject<CVexoDsmObjCollection>(object, kOwnCollection);
}

// `outer` is handed to DispatchObject for aggregation.
DispatchObject* CreateCollection(IUnknown* outer) { return new CVexoDsmObjCollection(outer); }

namespace {

// Sends one positional argument. EXCEPINFO is asked for only when `why` is given, and only then
// are its strings read and freed.
HRESULT InvokeByDispid(IDispatch* target, DISPID id, const VARIANT& item,
                       std::uint16_t flags = DISPATCH_METHOD, VARIANT* result = nullptr,
                       std::string* why = nullptr) {
    VARIANT arg = item;  // shallow: the callee copies what it keeps
    DISPPARAMS params;
    params.rgvarg = &arg;
    params.cArgs = 1;
    EXCEPINFO excep;
    const HRESULT hr =
        target->Invoke(id, IID_NULL, 0, flags, &params, result, why ? &excep : nullptr, nullptr);
    // The description is kept only on failure; both strings are freed either way.
    if (why) {
        *why = Failed(hr) ? NarrowFromBstrWhole(excep.bstrDescription) : std::string();
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
    }
    return hr;
}

// A reference of the server's own while it calls into a collection: the
// collection's own code may drop the last one elsewhere (a client's AddItem
// that puts another collection in its place).
class Hold {
public:
    explicit Hold(IDispatch* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        if (object_) object_->Release();
    }

private:
    IDispatch* object_;
};

}  // namespace

// `why` is emptied first, so it stays "" on success and on a failure that gives no reason.
HRESULT CollectionAdd(IDispatch* collection, const VARIANT& item, std::string* why) {
    if (why) why->clear();
    if (!collection) return E_POINTER;
    // The hold covers the direct path as well as Invoke.
    const Hold hold(collection);
    if (CVexoDsmObjCollection* own = CVexoDsmObjCollection::Own(collection))
        return own->AddItem(item);
    return InvokeByDispid(collection, kAddItem, item, DISPATCH_METHOD, nullptr, why);
}

HRESULT CollectionRemove(IDispatch* collection, const VARIANT& item, std::string* why) {
    if (why) why->clear();
    if (!collection) return E_POINTER;
    const Hold hold(collection);
    if (CVexoDsmObjCollection* own = CVexoDsmObjCollection::Own(collection))
        return own->RemoveItem(item);
    return InvokeByDispid(collection, kRemoveItem, item, DISPATCH_METHOD, nullptr, why);
}

std::string CollectionFailure(const char* call, const std::string& owner, const char* field,
                              HRESULT hr, std::string why) {
    // The buffer holds "0x", eight hex digits and the terminator: 11 bytes.
    char code[16];  // "0x" and eight digits
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    // The period is added only when it is missing. An empty `why` gives "RemoveItem of the model's
    // Items collection failed (0x80004005)."
    if (!why.empty() && why.back() != '.') why += '.';
    return std::string(call) + " of " + owner + "'s " + field + " collection failed (" + code +
           ")" + (why.empty() ? "." : ": " + why);
}

HRESULT CollectionCount(IDispatch* collection, std::int32_t& count) {
    // `count` is zeroed first, so every failure leaves it at 0.
    count = 0;
    if (!collection) return E_POINTER;
    const Hold hold(collection);
    if (CVexoDsmObjCollection* own = CVexoDsmObjCollection::Own(collection))
        return own->Count(&count);
    VARIANT result;
    DISPPARAMS none;
    HRESULT hr = collection->Invoke(kCount, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                    nullptr, nullptr);
    // The result is converted in place to VT_I4, so a collection that answers with another numeric
    // type still gives a count; a failed conversion is returned.
    if (Succeeded(hr)) hr = VariantChangeType(&result, &result, 0, VT_I4);
    if (Succeeded(hr)) count = result.lVal;
    // The result is cleared on every path, including a failed conversion.
    VariantClear(&result);
    return hr;
}

HRESULT CollectionItem(IDispatch* collection, std::int32_t index, VARIANT* out) {
    if (!collection || !out) return E_POINTER;
    const Hold hold(collection);
    if (CVexoDsmObjCollection* own = CVexoDsmObjCollection::Own(collection))
        return own->Item(index, out);
    // The index goes out as a VT_I4 property-get argument, and the item lands directly in `out`.
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = index;
    return InvokeByDispid(collection, kItem, arg, DISPATCH_PROPERTYGET, out);
}

}  // namespace vexo::automation
