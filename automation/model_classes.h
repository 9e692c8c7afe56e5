#pragma once
// The element classes of the automation model: plain holders of texts,
// numbers, collections and child objects, each class described by one
// table of members from which its fields and its dispatch follow.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/class_table.h"
#include "platform/com/object.h"

namespace vexo::automation {

enum class FieldKind : std::uint8_t { kText, kLong, kCollection, kObject };

struct FieldInfo {
    const char* name;
    FieldKind kind;
    const char* initial;  // texts: the initial value, null for empty
    ClassId objectClass;  // objects: the class made for the initial value
};

struct ModelClass;

/// One instance of an element class (every class of the model but the
/// collection and the engine).
class ModelObject final : public com::DispatchObject {
public:
    ModelObject(const ModelClass& cls, com::IUnknown* outer);
    ~ModelObject() override;

    const com::TypeDesc& Type() const override;
    const com::IID* PrivateIid() const override;
    ClassId Class() const;

    /// The field of that name (exact spelling), or -1.
    int FindField(std::string_view name) const;
    /// The field of that name, which the class must have: a caller that asks
    /// for one it lacks is a fault of the server, which ends the process
    /// with a message rather than touch memory that is no field.
    int RequireField(std::string_view name) const;
    const std::vector<FieldInfo>& Fields() const;

    const std::string& Text(int field) const { return At(field).text; }
    void SetText(int field, std::string text) { At(field).text = std::move(text); }
    std::int32_t Long(int field) const { return At(field).number; }
    void SetLong(int field, std::int32_t n) { At(field).number = n; }
    /// The collection or object held (no reference added); null only when
    /// its creation failed.
    com::IDispatch* Ref(int field) const { return At(field).ref; }
    /// Holds `object` (a reference added) in place of what was held.
    void SetRef(int field, com::IDispatch* object);

    /// The server's own element behind an IDispatch, or null.
    static ModelObject* Own(com::IDispatch* object);

private:
    struct Value {
        std::string text;
        std::int32_t number = 0;
        com::IDispatch* ref = nullptr;
    };
    Value& At(int field) {
        if (field < 0 || static_cast<std::size_t>(field) >= values_.size()) NoSuchField(field);
        return values_[static_cast<std::size_t>(field)];
    }
    const Value& At(int field) const { return const_cast<ModelObject*>(this)->At(field); }
    [[noreturn]] void NoSuchField(int field) const;

    const ModelClass& cls_;
    std::vector<Value> values_;
};

/// The dispatch description of an element class: its members and DISPIDs.
const com::TypeDesc& ModelTypeOf(ClassId id);

/// The creator of an element class; null for the engine and the collection.
com::CreateFunction ModelCreator(ClassId id);

}  // namespace vexo::automation
