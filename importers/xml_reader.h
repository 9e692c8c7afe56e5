// XML reader: any XML document to DSM text, one object per element.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include <tinyxml.h>

#include "importers/import_common.h"

namespace os {
class FileSystem;
}

namespace imp {

/// Name of the attribute that names an object; "not-set" means "name".
/// Set by the callers before a conversion.
std::string& XmlNameTag();
/// Nesting level of the walk; back at its start value after a conversion.
int32_t& XmlNestingDepth();

/// What the callers warn when an XML document's root element is `XMI`
/// (`ImportResult::xmiDocument`); "%s" stands for the file.
inline constexpr char kXmiReadAsXmlWarning[] =
    "'%s' is an XMI document; it is read as generic XML. Name it .xmi to read it as a UML "
    "model.";

/// Writes the DSM text of the XML file `path` to `out`; a failure is in
/// the result only, which says whether it was converted.
ImportResult ImportXmlFile(const std::string& path, os::FileSystem& fs, std::ostream& out);

ImportResult ConvertXmlFile(const std::string& path, os::FileSystem& fs, std::ostream& out);
void WriteXmlElement(const TiXmlElement* element, std::ostream& out);
void WriteXmlObjectLine(const TiXmlElement* element, std::ostream& out);
void WriteXmlEndLine(const TiXmlElement* element, std::ostream& out);
void WriteXmlText(const TiXmlText* text, std::ostream& out);

}  // namespace imp
