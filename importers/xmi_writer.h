// Writer of the imported XMI model as DSM text.
#pragma once

#include <ostream>
#include <string>

#include "importers/xmi_records.h"

namespace imp {

/// Writes the header, every top-level non-primitive object and the trailer
/// of `importedObjects` to `out` in one write.
void WriteImportedModel(std::ostream& out);
void WriteImportedObject(const DsmObject& object, std::string& text, int level);
std::string ParentClause(const DsmObject& object);
bool IsPrimitiveTypeName(const std::string& name);
std::string StripJavaPackage(const std::string& type);

/// The characteristic list of a record (without brackets), followed by the
/// idref of the object its `type` names when that object has a "uid". Notes
/// on values changed to fit between "{{" and "}}" go to `notes`.
std::string WriteCharacteristicList(const Characteristics& characteristics, const std::string& type,
                                    std::string* notes = nullptr);
template <XmiRecord R>
std::string WriteCharacteristicList(const R& record, std::string* notes = nullptr) {
    return WriteCharacteristicList(record.characteristics, record.type, notes);
}

}  // namespace imp
