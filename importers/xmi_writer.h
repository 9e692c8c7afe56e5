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
/// idref of the object its `type` names when that object has a "uid".
std::string WriteCharacteristicList(const Characteristics& characteristics, const std::string& type);
template <XmiRecord R>
std::string WriteCharacteristicList(const R& record) {
  return WriteCharacteristicList(record.characteristics, record.type);
}

}  // namespace imp
