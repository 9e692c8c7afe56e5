#include "importers/xml_reader.h"

#include <string_view>

#include "importers/import_common.h"

namespace imp {

namespace {

void WriteLine(std::ostream& out, std::string_view text) { out << text << '\n' << std::flush; }

void WriteIndent(std::ostream& out) {
  for (int32_t i = 0; i < XmlNestingDepth(); ++i) out << "  ";
}

std::string ColonsToDots(std::string text) {
  for (char& c : text)
    if (c == ':') c = '.';
  return text;
}

/// Restores the nesting depth however a conversion ends.
struct DepthGuard {
  int32_t saved = XmlNestingDepth();
  ~DepthGuard() { XmlNestingDepth() = saved; }
};

}  // namespace

std::string& XmlNameTag() {
  static std::string tag = "not-set";
  return tag;
}

int32_t& XmlNestingDepth() {
  static int32_t depth = 0;
  return depth;
}

void ImportXmlFile(const std::string& path, std::ostream& out) { ConvertXmlFile(path, out); }

void ConvertXmlFile(const std::string& path, std::ostream& out) {
  TiXmlDocument doc;
  if (!LoadImportDocument(doc, path, out)) return;
  const std::string shownPath = CommentText(path);
  WriteLine(out, "-- DSM from XML File " + shownPath);
  WriteLine(out, "-- DSM translated from XML File: " + shownPath);
  WriteLine(out, "");
  WriteLine(out, "pragma disable_rule(unique_obj_names);");
  WriteLine(out, "");
  const TiXmlElement* root = doc.RootElement();
  if (!root) {
    WriteLine(out, "-- Error: The file " + shownPath + " does not contain correct XML syntax");
    return;
  }
  DepthGuard guard;
  WriteXmlElement(root, out);
}

void WriteXmlElement(const TiXmlElement* element, std::ostream& out) {
  WriteXmlObjectLine(element, out);
  ++XmlNestingDepth();
  for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (const TiXmlElement* e = child->ToElement())
      WriteXmlElement(e, out);
    else if (const TiXmlText* t = child->ToText())
      WriteXmlText(t, out);
  }
  --XmlNestingDepth();
  WriteXmlEndLine(element, out);
}

void WriteXmlObjectLine(const TiXmlElement* element, std::ostream& out) {
  WriteIndent(out);
  const std::string& tag = XmlNameTag();
  std::string name = AttrText(element, tag == "not-set" ? "name" : tag.c_str());
  if (name.empty()) name = element->ValueStr();
  WriteLine(out, "object " + QuoteDsmString(name));
}

void WriteXmlText(const TiXmlText* text, std::ostream& out) {
  std::string value = text->ValueStr();
  ReplaceAllText(value, "{", "&#123;");
  ReplaceAllText(value, "}", "&#125;");
  ++XmlNestingDepth();
  WriteIndent(out);
  WriteLine(out, "literal value {{" + value + "}} ;");
  --XmlNestingDepth();
}

void WriteXmlEndLine(const TiXmlElement* element, std::ostream& out) {
  WriteIndent(out);
  std::string line = "end [tagname=" + QuoteDsmString(ColonsToDots(element->ValueStr()));
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    line += ",";
    line += DsmWord(ColonsToDots(a->NameTStr()));
    line += "=";
    std::string value = EscapeDsmString(a->ValueStr());
    if (value.find('\n') != std::string::npos)
      line += "{{" + value + "}}";
    else
      line += "\"" + value + "\"";
  }
  line += "];";
  WriteLine(out, line);
  WriteLine(out, "");
}

}  // namespace imp
