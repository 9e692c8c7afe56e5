// XDSM reader: the XML form of a DSM model back to DSM text.
#pragma once

#include <ostream>
#include <string>

#include <tinyxml.h>

#include "importers/import_common.h"

namespace os {
class FileSystem;
}

namespace imp {

/// Writes the DSM text of the .xdsm file `path` to `out`; a failure is in
/// the result only, which says whether it was converted. Keeps
/// no state between calls.
ImportResult ImportXdsmFile(const std::string& path, os::FileSystem& fs, std::ostream& out);

ImportResult ConvertXdsmFile(const std::string& path, os::FileSystem& fs, std::ostream& out);
void WriteXdsmObjects(const TiXmlElement* root, std::ostream& out);
void WriteXdsmObject(const TiXmlElement* object, std::ostream& out);
void WriteXdsmParents(const TiXmlElement* object, std::ostream& out);
void WriteXdsmAttributes(const TiXmlElement* object, std::ostream& out);
void WriteXdsmFunctions(const TiXmlElement* object, std::ostream& out);
void WriteXdsmParameters(const TiXmlElement* function, std::ostream& out);
void WriteXdsmCharacteristics(const TiXmlElement* element, std::ostream& out);

}  // namespace imp
