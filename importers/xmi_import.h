// XMI import driver: XMI 1.0 to 1.2 documents to DSM model text.
#pragma once

#include <ostream>
#include <string>

#include <tinyxml.h>

#include "importers/xmi_records.h"

namespace os {
class FileSystem;
}

namespace imp {

/// Writes the DSM text of the XMI file `path` to `out`, with notes on what it
/// left out or changed as "--" lines; a failure is in the result only. `excludedTags` is a
/// comma-separated list of characteristic names to omit; empty means the built-in list. Progress
/// goes to stderr. The result says whether the file was loaded and converted.
ImportResult ImportXmiFile(const std::string& path, os::FileSystem& fs, std::ostream& out,
                           std::string excludedTags);

/// Keep-false switch (the same flag as `keepFalseValues`).
bool& XmiKeepFalse();
/// Source-only switch (the same flag as `sourceOnlyRelations`).
bool& XmiSourceOnlyRelations();

// Steps of the driver.
ImportResult ConvertXmiFile(const std::string& path, os::FileSystem& fs, std::ostream& out,
                            std::string excludedTags);
void BuildOmittedTagSet(const std::string& excludedTags);
void ReadXmiDocument(const TiXmlElement* root);
void ReadXmi10Content(const TiXmlElement* content, const TiXmlElement* model);
void ReadXmi11Content(const TiXmlElement* content, const TiXmlElement* model);

/// Renames tool tag names to characteristic names and converts some values;
/// an empty name on return means the tagged value is dropped.
void NormaliseTagName(std::string& name, std::string& value);
/// Removes from `text` every character that occurs in `chars`.
void RemoveChars(std::string& text, std::string_view chars);

}  // namespace imp
