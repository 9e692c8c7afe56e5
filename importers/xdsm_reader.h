// XDSM reader: the XML form of a DSM model back to DSM text.
#pragma once

#include <ostream>
#include <string>

#include <tinyxml.h>

namespace imp {

/// Writes the DSM text of the .xdsm file `path` to `out`; failures show as
/// lines in that text. Keeps no state between calls.
void ImportXdsmFile(const std::string& path, std::ostream& out);

void ConvertXdsmFile(const std::string& path, std::ostream& out);
void WriteXdsmObjects(const TiXmlElement* root, std::ostream& out);
void WriteXdsmObject(const TiXmlElement* object, std::ostream& out);
void WriteXdsmParents(const TiXmlElement* object, std::ostream& out);
void WriteXdsmAttributes(const TiXmlElement* object, std::ostream& out);
void WriteXdsmFunctions(const TiXmlElement* object, std::ostream& out);
void WriteXdsmParameters(const TiXmlElement* function, std::ostream& out);
void WriteXdsmCharacteristics(const TiXmlElement* element, std::ostream& out);

}  // namespace imp
