#include "importers/xmi_import.h"

#include <initializer_list>
#include <iostream>
#include <string_view>
#include <utility>

#include "importers/xmi_readers.h"
#include "importers/xmi_writer.h"

namespace imp {

namespace {

constexpr std::string_view kFixedOmittedTags[] = {
    "ea_ntype",  "ea_stype",     "gentype",       "style",        "tagged",     "version",
    "complexity", "phase",       "status",        "date_created", "date_modified", "ea_type",
    "position",  "ordered",      "lowerBound",    "upperBound",   "style",      "styleex",
    "containment", "derived",    "is_final",      "headStyle",    "lineStyle",  "linemode",
    "privatedata5", "rt",        "seqno",         "virtualInheritance"};

constexpr std::string_view kModelTags[] = {"Model_Management.Model", "UML:Model",
                                           "Model_Management.Package", "UML:Package"};

const char kBadHeader[] =
    "*** Unexpected header structure - please use XMI 1.0/1.1 for UML 1.3 schema, without an "
    "in-line DTD";
const char kNoModel[] =
    "*** Model / TopLevel package not found please use XMI 1.0/1.1 for UML 1.3 schema, without "
    "an in-line DTD";

/// Empties records and tables however the import ends.
struct ImportResetGuard {
  ImportResetGuard() { ResetXmiImport(); }
  ~ImportResetGuard() { ResetXmiImport(); }
  ImportResetGuard(const ImportResetGuard&) = delete;
  ImportResetGuard& operator=(const ImportResetGuard&) = delete;
};

const TiXmlElement* ChildElement(const TiXmlNode* node, std::string_view name) {
  const TiXmlNode* child = FindChildNode(node, name);
  return child ? child->ToElement() : nullptr;
}

/// Every element of the given tags below `node`, one tag after the other.
XmiElementList Collect(const TiXmlNode* node, std::initializer_list<std::string_view> tags) {
  XmiElementList list;
  for (std::string_view tag : tags) CollectXmiElements(node, tag, list, true);
  return list;
}

void WriteLine(std::ostream& out, const std::string& text) {
  out << text << kXmiLineEnd << std::flush;
}

}  // namespace

bool& XmiKeepFalse() { return keepFalseValues(); }
bool& XmiSourceOnlyRelations() { return sourceOnlyRelations(); }

void ImportXmiFile(const std::string& path, std::ostream& out, std::string excludedTags) {
  ConvertXmiFile(path, out, std::move(excludedTags));
}

void BuildOmittedTagSet(const std::string& excludedTags) {
  auto& tags = omittedTags();
  if (excludedTags.empty()) {
    for (std::string_view tag : kFixedOmittedTags) tags.emplace(tag);
    return;
  }
  std::string::size_type start = 0;
  while (start <= excludedTags.size()) {
    auto comma = excludedTags.find(',', start);
    if (comma == std::string::npos) comma = excludedTags.size();
    if (comma > start) tags.insert(excludedTags.substr(start, comma - start));
    start = comma + 1;
  }
}

void ConvertXmiFile(const std::string& path, std::ostream& out, std::string excludedTags) {
  BuildOmittedTagSet(excludedTags);
  importError().clear();
  ImportResetGuard reset;
  TiXmlDocument doc;
  if (!LoadImportDocument(doc, path, out)) return;
  const TiXmlElement* root = doc.RootElement();
  if (!root)
    importError() = "Error: The file " + path + " does not contain correct XML syntax";
  else
    ReadXmiDocument(root);
  if (!importError().empty()) {
    WriteLine(out, "-- " + CommentText(importError()));
    return;
  }
  WriteImportedModel(out);
}

void ReadXmiDocument(const TiXmlElement* root) {
  if (!FindChildNode(root, "XMI.header")) {
    importError() = kBadHeader;
    return;
  }
  const std::string version = AttrText(root, "xmi.version");
  isXmi10() = version == "1.0";
  isXmi11() = version == "1.1";
  isXmi12() = version == "1.2";

  const TiXmlElement* content = ChildElement(root, "XMI.content");
  ReadTagDefinitions(Collect(content, {"UML:TagDefinition"}));

  const TiXmlElement* model = nullptr;
  for (std::string_view tag : kModelTags)
    if ((model = ChildElement(content, tag))) break;
  if (!model) {
    importError() = kNoModel;
    return;
  }
  importedModelName() = ChildText(model, "Foundation.Core.ModelElement.name");
  if (importedModelName().empty()) importedModelName() = AttrText(model, "name");

  if (isXmi10()) {
    std::cerr << "-- Converting an XMI v1.0 file..." << kXmiLineEnd << std::flush;
    ReadXmi10Content(content, model);
  } else if (isXmi11() || isXmi12()) {
    std::cerr << (isXmi11() ? "-- Converting an XMI v1.1 file..." : "-- Converting an XMI v1.2 file...")
              << kXmiLineEnd << std::flush;
    ReadXmi11Content(content, model);
  }
}

void ReadXmi10Content(const TiXmlElement* content, const TiXmlElement* model) {
  ReadXmi10Names(Collect(model, {"Foundation.Core.ModelElement.name"}));
  ReadXmiInterfaces(Collect(model, {"Foundation.Core.Interface"}));
  ReadXmiClasses(Collect(model, {"Foundation.Core.Class"}));
  ReadXmi10Multiplicities(Collect(model, {"Foundation.Data_Types.Multiplicity"}));
  ReadXmiAssociations(Collect(model, {"Foundation.Core.Association"}));
  ReadStereotypes(Collect(model, {"Foundation.Extension_Mechanisms.Stereotype"}));
  ReadGeneralizations(Collect(model, {"Foundation.Core.Generalization"}));
  ReadXmi10Abstractions(Collect(model, {"Foundation.Core.Abstraction"}));
  ReadTaggedValues(Collect(content, {"Foundation.Extension_Mechanisms.TaggedValue"}));
  FinishImportedModel();
}

void ReadXmi11Content(const TiXmlElement* content, const TiXmlElement* model) {
  const TiXmlNode* root = content->Parent();
  XmiElementList typeNames = Collect(model, {"UML:Class", "UML:Interface", "UML:DataType"});
  CollectXmiElements(root, "EAStub", typeNames, true);
  ReadXmi11TypeNames(typeNames);
  ReadXmi11Stereotypes(Collect(model, {"UML:Stereotype"}));
  ReadXmiInterfaces(Collect(model, {"UML:Interface"}));
  XmiElementList classes = Collect(model, {"UML:Class"});
  CollectXmiElements(root, "EAStub", classes, true);
  ReadXmiClasses(classes);
  ReadXmiAssociations(Collect(model, {"UML:Association"}));
  ReadGeneralizations(Collect(model, {"UML:Abstraction", "UML:Generalization", "UML:Dependency"}));
  ReadStereotypes(Collect(model, {"UML:Stereotype"}));
  ReadTaggedValues(Collect(content, {"UML:TaggedValue"}));
  FinishImportedModel();
}

}  // namespace imp
