#include "importers/xml_reader.h"

#include "importers/importer_state.h"

#include <string_view>

#include "importers/import_common.h"

namespace imp {

namespace {

// Model text cannot hold a NUL byte: should one reach here (a reference to one is
// refused while loading), it is written as the reference, as braces are.
void Put(std::ostream& out, std::string_view text) {
    // Each NUL found is written as "&#0;" together with the text before it, and the search goes on
    // in the rest; for example "a\0b" is written as "a&#0;b".
    for (size_t nul = text.find('\0'); nul != std::string_view::npos; nul = text.find('\0')) {
        out << text.substr(0, nul) << "&#0;";
        text.remove_prefix(nul + 1);
    }
    out << text;
}

void WriteLine(std::ostream& out, std::string_view text) {
    Put(out, text);
    out << '\n' << std::flush;
}

void WriteIndent(std::ostream& out) {
    // Two spaces per nesting level, so at depth 0 nothing is written.
    for (int32_t i = 0; i < XmlNestingDepth(); ++i) out << "  ";
}

// Prefixed XML names such as "xs:element" become "xs.element" in the end line's tag name and
// attribute names.
std::string ColonsToDots(std::string text) {
    for (char& c : text)
        if (c == ':') c = '.';
    return text;
}

/// Restores the nesting depth however a conversion ends.
struct DepthGuard {
    // The depth is saved when the guard is made, so the guard must be constructed before the walk
    // changes the depth.
    int32_t saved = XmlNestingDepth();
    ~DepthGuard() { XmlNestingDepth() = saved; }
};

}  // namespace

// Both accessors return references into the importer state, so a value set through them stays in
// place across conversions until it is set again.
std::string& XmlNameTag() { return theImporterState().xmlNameTag; }

int32_t& XmlNestingDepth() { return theImporterState().xmlNestingDepth; }

ImportResult ImportXmlFile(const std::string& path, os::FileSystem& fs, std::ostream& out) {
    return ConvertXmlFile(path, fs, out);
}

ImportResult ConvertXmlFile(const std::string& path, os::FileSystem& fs, std::ostream& out) {
    ImportResult result;
    TiXmlDocument doc;
    // When loading fails, the result is returned as LoadImportDocument filled it, before any
    // header line is written here.
    if (!LoadImportDocument(doc, path, fs, out, result)) return result;
    const std::string shownPath = CommentText(path);
    WriteLine(out, "-- DSM from XML File " + shownPath);
    WriteLine(out, "-- DSM translated from XML File: " + shownPath);
    WriteLine(out, "");
    WriteLine(out, "pragma disable_rule(unique_obj_names);");
    WriteLine(out, "");
    const TiXmlElement* root = doc.RootElement();
    // A document without a root element is refused only after the header lines have already been
    // written to out.
    if (!root) {
        result.converted = false;
        result.reason = "Error: The file " + shownPath + " does not contain correct XML syntax";
        return result;
    }
    // Only the root's tag is compared, exactly; callers use the flag to warn with
    // kXmiReadAsXmlWarning.
    result.xmiDocument = root->ValueStr() == "XMI";
    DepthGuard guard;
    WriteXmlElement(root, out);
    return result;
}

void WriteXmlElement(const TiXmlElement* element, std::ostream& out) {
    // The depth is raised only between the object line and the end line, so children indent one
    // level deeper than their parent's lines. Child nodes that are neither elements nor text are
    // skipped.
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
    std::string notes;
    // BraceBlockText is called here only to collect the notes of multi-line attributes, which are
    // written above the object line; WriteXmlEndLine calls it again for the text and drops its
    // notes.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (a->ValueStr().find('\n') != std::string::npos)
            BraceBlockText(a->ValueStr(), a->NameTStr(), notes);
    if (!notes.empty()) {
        Put(out, notes);
        out << std::flush;
    }
    WriteIndent(out);
    const std::string& tag = XmlNameTag();
    // With the tag "not-set", the "name" attribute is read; an empty result falls back to the tag,
    // so <item id="x"/> gives object "item".
    std::string name = AttrText(element, tag == "not-set" ? "name" : tag.c_str());
    if (name.empty()) name = element->ValueStr();
    WriteLine(out, "object " + QuoteDsmString(name));
}

void WriteXmlText(const TiXmlText* text, std::ostream& out) {
    std::string value = text->ValueStr();
    // Braces become character references so the value cannot close the {{ }} block early: "a}}b"
    // becomes "a&#125;&#125;b".
    ReplaceAllText(value, "{", "&#123;");
    ReplaceAllText(value, "}", "&#125;");
    // The extra level puts a literal line one level deeper than sibling elements' object lines.
    ++XmlNestingDepth();
    WriteIndent(out);
    WriteLine(out, "literal value {{" + value + "}} ;");
    --XmlNestingDepth();
}

void WriteXmlEndLine(const TiXmlElement* element, std::ostream& out) {
    WriteIndent(out);
    std::string line = "end [tagname=" + QuoteDsmString(ColonsToDots(element->ValueStr()));
    // Each attribute adds ",name=value" after the tag name, with the name's colons turned to dots
    // and the name passed through DsmIdentifier.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        line += ",";
        line += DsmIdentifier(ColonsToDots(a->NameTStr()));
        line += "=";
        const std::string& value = a->ValueStr();
        if (value.find('\n') != std::string::npos) {
            // Nothing is escaped between the braces; the notes went above the object.
            std::string notes;
            line += "{{" + BraceBlockText(value, a->NameTStr(), notes) + "}}";
        } else {
            line += QuoteDsmString(value);
        }
    }
    line += "];";
    WriteLine(out, line);
    // The empty line separates each element's end line from whatever is written next.
    WriteLine(out, "");
}

}  // namespace imp
