/*
 * Turns an .xdsm document back into DSM text. ConvertXdsmFile loads the file, writes two header
 * comment lines and a blank line, and checks that the root is `xdsm`. WriteXdsmObjects then writes
 * each `object` element as an "object ... end [...];" block. Inside that block, every attribute
 * and every function becomes one line. Each line is built whole in a string first, and the "--"
 * notes gathered while building it are written just above it.
 */
#include "importers/xdsm_reader.h"

#include <string_view>
#include <vector>

#include "importers/import_common.h"

namespace imp {

namespace {

using ElementList = std::vector<const TiXmlElement*>;

// Ends the text with a line feed and flushes, so each finished line reaches the stream as soon as
// it is written.
void WriteLine(std::ostream& out, std::string_view text) { out << text << '\n' << std::flush; }

/// Every element named `name` in the subtree below `node`, each before its
/// descendants.
void CollectElements(const TiXmlNode* node, std::string_view name, ElementList& list) {
    // A null node gives nothing; this is how Group yields an empty list when FindChildNode finds
    // no container.
    if (!node) return;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        const TiXmlElement* element = child->ToElement();
        if (element && element->ValueStr() == name) list.push_back(element);
        // The search goes on below a matching element too, so nested items of the same name are
        // listed, each before its own descendants.
        CollectElements(child, name, list);
    }
}

/// The items below the first container child of `element`; empty without one.
ElementList Group(const TiXmlElement* element, std::string_view container, std::string_view item) {
    ElementList list;
    CollectElements(FindChildNode(element, container), item, list);
    return list;
}

/// A value as a string, or as a braced text when it holds a line break, which
/// no string can hold.
std::string ValueText(const std::string& value, std::string_view what, std::string& notes) {
    // A value without CR or LF is quoted. For example, "a\nb" becomes {{a\nb}}, with any "{{" or
    // "}}" inside it split by BraceBlockText.
    if (value.find_first_of("\r\n") == std::string::npos) return QuoteDsmString(value);
    return "{{" + BraceBlockText(value, what, notes) + "}}";
}

/// The items of `element`'s characteristics, each preceded by ", " but the
/// first. One without a name cannot be written: a "--" line in `notes` says
/// that it is left out.
void AppendCharacteristicItems(const TiXmlElement* element, std::string& text, bool first,
                               std::string& notes) {
    for (const TiXmlElement* c : Group(element, "characteristics", "characteristic")) {
        const std::string name = AttrText(c, "name");
        const std::string value = AttrText(c, "value");
        if (name.empty()) {
            notes += "-- A characteristic without a name is left out (value \"" +
                     CommentText(value) + "\").\n";
            // Skipping here leaves `first` unchanged, so the next named item gets no leading ", ".
            continue;
        }
        if (!first) text += ", ";
        first = false;
        text += DsmIdentifier(name);
        // An empty value writes the name alone; for example, name "x" with value "" gives just x.
        if (!value.empty()) text += "=" + ValueText(value, name, notes);
    }
}

std::string CharacteristicsPart(const TiXmlElement* element, std::string& notes) {
    // The brackets are always written, so an element without characteristics still gives " []".
    std::string text = " [";
    AppendCharacteristicItems(element, text, true, notes);
    text += "]";
    return text;
}

/// The stereotype word with its blank, or nothing for the writer's default.
std::string StereotypePart(const TiXmlElement* element, std::string_view defaultStereotype) {
    std::string stereotype = AttrText(element, "stereotype");
    // For example, an attribute whose stereotype is "property" gets no stereotype word, since that
    // is the default passed by WriteXdsmAttributes.
    if (stereotype.empty() || stereotype == defaultStereotype) return std::string();
    return DsmWord(stereotype) + " ";
}

std::string QualifiedName(const TiXmlElement* object) {
    std::string qname = AttrText(object, "qname");
    // A `qname` attribute wins over the name built from the enclosing namespaces.
    if (!qname.empty()) return qname;
    std::string prefix;
    for (const TiXmlNode* node = object->Parent(); node; node = node->Parent()) {
        const TiXmlElement* e = node->ToElement();
        // Walking outward, each enclosing namespace name is put in front. For example, object b
        // inside namespace a inside namespace m gives "m.a.b".
        if (e && e->ValueStr() == "namespace") prefix = AttrText(e, "name") + "." + prefix;
    }
    return prefix + AttrText(object, "name");
}

std::string ParametersText(const TiXmlElement* function, std::string& notes) {
    std::string text;
    bool first = true;
    for (const TiXmlElement* p : Group(function, "parameters", "parameter")) {
        if (!first) text += ", ";
        first = false;
        text += QuoteDsmString(AttrText(p, "name"));
        text += " : ";
        text += StereotypePart(p, "value");
        text += QuoteDsmString(AttrText(p, "kind"));
        std::string defaultValue = AttrText(p, "default");
        // A default reads back as an identifier or a string, never as a number.
        if (!defaultValue.empty())
            text += " = " + (defaultValue.find_first_of("\r\n") == std::string::npos
                                 ? DsmWord(defaultValue)
                                 : ValueText(defaultValue, "default", notes));
        text += CharacteristicsPart(p, notes);
    }
    return text;
}

}  // namespace

ImportResult ImportXdsmFile(const std::string& path, os::FileSystem& fs, std::ostream& out) {
    return ConvertXdsmFile(path, fs, out);
}

ImportResult ConvertXdsmFile(const std::string& path, os::FileSystem& fs, std::ostream& out) {
    ImportResult result;
    TiXmlDocument doc;
    // A load failure returns before any header is written; the loader may already have written
    // "--" lines about repeated attributes.
    if (!LoadImportDocument(doc, path, fs, out, result)) return result;
    const std::string shownPath = CommentText(path);
    WriteLine(out, "-- DSM from XDSM File " + shownPath);
    WriteLine(out, "-- DSM translated from XDSM File: " + shownPath);
    // The header lines are written before the root is checked, so a refused root still leaves them
    // in `out`.
    WriteLine(out, "");
    const TiXmlElement* root = doc.RootElement();
    if (!root || root->ValueStr() != "xdsm") {
        result.converted = false;
        // The reason goes into the result only, never into `out`.
        result.reason =
            !root ? "Error: The file " + shownPath + " does not contain correct XML syntax"
                  : "Error: Unexpected top level tag (" + CommentText(root->ValueStr()) + ")";
        return result;
    }
    WriteXdsmObjects(root, out);
    return result;
}

void WriteXdsmObjects(const TiXmlElement* root, std::ostream& out) {
    ElementList objects;
    // Objects nested at any depth below the root are each written as a block of their own, in
    // document order.
    CollectElements(root, "object", objects);
    for (const TiXmlElement* object : objects) WriteXdsmObject(object, out);
}

void WriteXdsmObject(const TiXmlElement* object, std::ostream& out) {
    out << "object " << DsmWord(QualifiedName(object));
    // The parents share the object's first line, and the line feed comes after them.
    WriteXdsmParents(object, out);
    out << '\n' << std::flush;
    WriteXdsmAttributes(object, out);
    WriteXdsmFunctions(object, out);
    std::string end = "end [";
    std::string stereotype = AttrText(object, "stereotype");
    bool first = true;
    if (!stereotype.empty()) {
        // The stereotype becomes a characteristic. For example, "data type" gives is_data_type,
        // and the characteristics that follow it are then preceded by ", ".
        end += DsmIdentifier("is_" + stereotype);
        first = false;
    }
    std::string notes;
    AppendCharacteristicItems(object, end, first, notes);
    end += "];";
    // The notes of the end line are written before it, so they stand above it.
    out << notes;
    WriteLine(out, end);
    WriteLine(out, "");
}

void WriteXdsmParents(const TiXmlElement* object, std::ostream& out) {
    ElementList parents = Group(object, "parents", "parent");
    if (parents.empty()) return;
    std::string text = " parent ";
    for (size_t i = 0; i < parents.size(); ++i) {
        if (i) text += ", ";
        // Each parent name goes through DsmWord, so a name that is a keyword or not a plain word
        // is quoted.
        text += DsmWord(AttrText(parents[i], "name"));
    }
    out << text;
}

void WriteXdsmAttributes(const TiXmlElement* object, std::ostream& out) {
    for (const TiXmlElement* a : Group(object, "attributes", "attribute")) {
        std::string line = "    " + QuoteDsmString(AttrText(a, "name")) + " : ";
        line += StereotypePart(a, "property");
        line += QuoteDsmString(AttrText(a, "kind"));
        std::string init = AttrText(a, "init");
        // An initial value reads back only as a string.
        std::string notes;
        if (!init.empty()) line += " = " + ValueText(init, "init", notes);
        line += CharacteristicsPart(a, notes);
        line += ";";
        // The notes go out before the line they are about.
        out << notes;
        WriteLine(out, line);
    }
}

void WriteXdsmFunctions(const TiXmlElement* object, std::ostream& out) {
    for (const TiXmlElement* f : Group(object, "functions", "function")) {
        // Notes from the parameters and from the function's own characteristics are gathered
        // together and written above the function's line.
        std::string notes;
        std::string line = "    " + QuoteDsmString(AttrText(f, "name")) + " (";
        line += ParametersText(f, notes);
        line += ")";
        std::string rtype = AttrText(f, "rtype");
        // A return type is written through DsmWord, so one that is not a plain word or that is a
        // keyword comes out quoted.
        if (!rtype.empty()) line += " : " + DsmWord(rtype) + " ";
        line += CharacteristicsPart(f, notes);
        line += ";";
        out << notes;
        WriteLine(out, line);
    }
}

// These two write within a line, where a note on what was left out has no
// place; the writers of whole lines above give it one.
void WriteXdsmParameters(const TiXmlElement* function, std::ostream& out) {
    std::string notes;
    out << ParametersText(function, notes);
}

void WriteXdsmCharacteristics(const TiXmlElement* element, std::ostream& out) {
    std::string notes;
    out << CharacteristicsPart(element, notes);
}

}  // namespace imp
