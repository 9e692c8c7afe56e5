/*
 * Turns the imported records into DSM text: a two-line header naming the model, then each
 * top-level object with its attributes, operations and nested objects. Each object closes with an
 * "end" line that carries its characteristics. Characteristic lists are built before the line that
 * holds them, because building them can add notes, and every note goes above its line. The text
 * gathers in one reserved buffer, which is written to the stream whenever it passes half that size
 * and once more at the end.
 */
#include "importers/xmi_writer.h"

#include <string_view>

namespace imp {

namespace {

// A name listed here, or any name containing "std::", counts as primitive; WriteImportedModel
// writes no top-level object of such a name.
constexpr std::string_view kPrimitiveNames[] = {
    "void", "int",   "short",  "long",       "float",   "double", "char", "byte", "boolean",
    "Long", "Float", "Double", "BigDecimal", "Boolean", "Byte",   "Char", "Time", "EARootClass"};

constexpr size_t kReservedText = 64 * 1024;
constexpr std::string_view kLineBreakIndent = "\n                    ";  // LF + 20 blanks

// Two blanks per level; nested objects sit one level deeper than their owner.
void Indent(std::string& text, int level) { text.append(static_cast<size_t>(level) * 2, ' '); }

void AppendQuoted(std::string& text, std::string_view value) { text += QuoteDsmString(value); }

/// Blanks, tabs and single quotes removed from both ends.
std::string TrimInitValue(const std::string& value) {
    // " 'abc' " gives "abc", "'a'b'" gives "a'b", and text made only of these characters gives the
    // empty text.
    constexpr std::string_view kTrim = " \t'";
    auto first = value.find_first_not_of(kTrim);
    if (first == std::string::npos) return std::string();
    auto last = value.find_last_not_of(kTrim);
    return value.substr(first, last - first + 1);
}

// A parent that has an owner is named through it: owner "Outer" with simpleName "Inner" prints as
// "Outer.Inner".
std::string PrintedParentName(const DsmObject& parent) {
    if (parent.owner) return parent.owner->name + "." + parent.simpleName;
    return parent.name;
}

/// The "--" line above an element whose name got `suffix` to be free.
void AppendRenameNote(std::string& text, std::string_view what, const std::string& printed,
                      const std::string& suffix, std::string_view why) {
    // A nested interface prints no name of its own: nothing to say there.
    if (suffix.empty() || printed.size() < suffix.size()) return;
    // printed "Foo_2" with suffix "_2" gives: The object "Foo" is written as "Foo_2", followed by
    // the reason; the size guard above keeps the substr length from going negative.
    text += "-- The ";
    text += what;
    text += " \"";
    text += CommentText(std::string_view(printed).substr(0, printed.size() - suffix.size()));
    text += "\" is written as \"";
    text += CommentText(printed);
    text += "\": ";
    text += why;
    text += kXmiLineEnd;
}

}  // namespace

bool IsPrimitiveTypeName(const std::string& name) {
    if (name.find("std::") != std::string::npos) return true;
    for (std::string_view n : kPrimitiveNames)
        if (name == n) return true;
    return false;
}

// Any type containing one of these package names is cut after its last full stop, which the match
// guarantees exists: "java.util.List" gives "List".
std::string StripJavaPackage(const std::string& type) {
    if (type.find("java.lang.") == std::string::npos &&
        type.find("java.util.") == std::string::npos && type.find("java.sql.") == std::string::npos)
        return type;
    return type.substr(type.rfind('.') + 1);
}

// Keys come in byte order from the map. Empty keys, and "false" values unless keepFalseValues is
// set, are left out and not counted; a "true" value prints as the bare key.
std::string WriteCharacteristicList(const Characteristics& characteristics, const std::string& type,
                                    std::string* notes) {
    std::string text;
    bool written = false;
    int counter = 0;
    std::string unused;
    for (const auto& [key, rawValue] : characteristics) {
        if (key.empty()) continue;
        if (!keepFalseValues() && rawValue == "false") continue;
        if (written) text += ',';
        // counter counts written pairs: the first line holds four, then a break and 20 blanks come
        // before the 5th, 10th, 15th pair and so on, so each later line holds five.
        if (counter++ > 3) {
            text += kLineBreakIndent;
            counter = 0;
        }
        text += DsmIdentifier(key);
        if (rawValue != "true") {
            if (rawValue.find('\n') != std::string::npos) {
                // Nothing is escaped between the braces.
                text += "={{";
                // When the caller passes no notes text, the block's notes go to a scratch string
                // and are dropped.
                text += BraceBlockText(rawValue, key, notes ? *notes : unused);
                text += "}}";
            } else {
                text += '=';
                AppendQuoted(text, rawValue);
            }
        }
        written = true;
    }
    // Lookup never inserts; a class with the type's qualified name is preferred over an interface,
    // and that record's "uid" is appended as idref.
    DsmObject* target = classByQName().Lookup(type);
    if (!target) target = interfaceByQName().Lookup(type);
    if (target && HasCharacteristic(*target, "uid")) {
        if (written) text += ',';
        text += "idref=";
        AppendQuoted(text, GetCharacteristic(*target, "uid"));
    }
    return text;
}

// Empty without parents; otherwise " parent " and then each parent's quoted printed name,
// separated by ", ", each followed by [idref=...] when that parent has a "uid".
std::string ParentClause(const DsmObject& object) {
    std::string text;
    bool first = true;
    for (const DsmObject* parent : object.parents) {
        text += first ? " parent " : ", ";
        first = false;
        AppendQuoted(text, PrintedParentName(*parent));
        if (HasCharacteristic(*parent, "uid")) {
            text += " [idref=";
            AppendQuoted(text, GetCharacteristic(*parent, "uid"));
            text += ']';
        }
    }
    return text;
}

void WriteImportedObject(const DsmObject& object, std::string& text, int level) {
    // Notes on values that had to change go above the line holding them.
    std::string notes;
    // Built now, though written on the end line, so that its notes can go above the object line.
    const std::string objectList = WriteCharacteristicList(object, &notes);
    // A nested object sits inside its owner's block and prints only its simple name.
    const std::string& printedName = object.owner ? object.simpleName : object.name;
    AppendRenameNote(text, "object", printedName, object.renameSuffix,
                     "an object before it has that name.");
    text += object.notes;
    text += notes;
    Indent(text, level);
    text += "object ";
    AppendQuoted(text, printedName);
    text += ParentClause(object);
    text += kXmiLineEnd;

    std::string line;
    for (const DsmAttr* attr : object.attributes) {
        if (attr->name == "IGNORE-ME") continue;
        // Each member line is built apart from text and appended last, so the rename note, the
        // member's own notes and the notes its lists produced all land above it.
        notes.clear();
        line.clear();
        Indent(line, level);
        line += "    ";
        AppendQuoted(line, attr->name);
        line += " : ";
        AppendQuoted(line, StripJavaPackage(attr->type));
        std::string init = TrimInitValue(attr->initValue);
        if (!init.empty()) {
            line += " = ";
            if (init.find('\n') != std::string::npos) {
                line += "{{ ";
                line += BraceBlockText(init, "initial value", notes, false);
                line += " }}";
            } else {
                AppendQuoted(line, init);
            }
        }
        line += " [";
        line += WriteCharacteristicList(*attr, &notes);
        line += "] ;";
        line += kXmiLineEnd;
        AppendRenameNote(text, "role", attr->name, attr->renameSuffix,
                         "an attribute of the class has that name.");
        text += attr->notes;
        text += notes;
        text += line;
    }
    // A blank line separates attributes from operations only when both exist.
    if (!object.attributes.empty() && !object.operations.empty()) text += kXmiLineEnd;

    for (const DsmOperation* op : object.operations) {
        notes.clear();
        line.clear();
        Indent(line, level);
        line += "    ";
        AppendQuoted(line, op->name);
        line += " (";
        bool firstParam = true;
        for (const DsmParam* param : op->params) {
            if (!firstParam) line += ", ";
            firstParam = false;
            AppendQuoted(line, param->name);
            line += " : ";
            AppendQuoted(line, param->type);
            if (!param->defaultValue.empty()) {
                line += " = ";
                AppendQuoted(line, param->defaultValue);
            }
            line += " [";
            line += WriteCharacteristicList(*param, &notes);
            line += ']';
        }
        line += ')';
        if (!op->type.empty()) {
            line += " : ";
            AppendQuoted(line, op->type);
        }
        line += " [";
        line += WriteCharacteristicList(*op, &notes);
        line += "] ;";
        line += kXmiLineEnd;
        text += op->notes;
        text += notes;
        text += line;
    }

    // Nested objects follow the operations, one level deeper, each with a blank line before and
    // after.
    for (const DsmObject* nested : object.nested) {
        text += kXmiLineEnd;
        WriteImportedObject(*nested, text, level + 1);
        text += kXmiLineEnd;
    }

    Indent(text, level);
    text += "end [";
    text += objectList;
    text += "] ;";
    text += kXmiLineEnd;
    text += kXmiLineEnd;
}

void WriteImportedModel(std::ostream& out) {
    std::string text;
    text.reserve(kReservedText);
    const std::string modelName = CommentText(importedModelName());
    text += "-- UML Model DSM for ";
    text += modelName;
    text += kXmiLineEnd;
    text += "-- DSM representing the contents of XMI input source for ";
    text += modelName;
    text += kXmiLineEnd;
    text += kXmiLineEnd;
    // Objects with an owner are skipped here and are written only through their owner's nested
    // list.
    for (const DsmObject* object : importedObjects()) {
        if (!object->owner && !IsPrimitiveTypeName(object->name))
            WriteImportedObject(*object, text, 0);
        // Streamed in pieces: the whole text of a large model would be a second copy of it.
        if (text.size() >= kReservedText / 2) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    text += kXmiLineEnd;
    text += kXmiLineEnd;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace imp
