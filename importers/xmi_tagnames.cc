// Tool tag names to the characteristic names that templates use.
#include <string_view>

#include "importers/xmi_import.h"

namespace imp {

namespace {

struct Rename {
    std::string_view from;
    std::string_view to;
};

// Applied in row order to the current name; no target is also a source, so a name is renamed at
// most once.
constexpr Rename kRenames[] = {
    {"clientCardinality", "src_cardinality"},
    {"supplierCardinality", "dest_cardinality"},
    {"clientRole", "src_role"},
    {"supplierRole", "dest_role"},
    {"link", "rel_type"},
    {"directed", "is_directed"},
    {"kind", "mode"},
};

constexpr std::string_view kBooleanNames[] = {"const", "isAbstract", "synchronised", "returnarray"};

// These names are cleared only at the end of NormaliseTagName, after the "$" removal and the uid
// rename.
constexpr std::string_view kDroppedNames[] = {"undirected",
                                              "persistent",
                                              "transient",
                                              "type",
                                              "classifier",
                                              "package",
                                              "linewidth",
                                              "linecolor",
                                              "style",
                                              "pos",
                                              "date_created",
                                              "date_modified",
                                              "eventflags",
                                              "ea_ntype",
                                              "ea_stype",
                                              "ea_attsclassified",
                                              "position",
                                              "tagged",
                                              "version",
                                              "status",
                                              "phase",
                                              "complexity",
                                              "pure",
                                              "ea_oprparamsclassified",
                                              "obj_ea_oprparamsclassified"};

template <size_t N>
bool IsOneOf(const std::string& name, const std::string_view (&names)[N]) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// Compacts in place: out never passes the read position, so each kept character overwrites one
// already read, and resize cuts off the rest; "a$b$" with "$" gives "ab".
void RemoveChars(std::string& text, std::string_view chars) {
    std::string::size_type out = 0;
    for (char c : text)
        if (chars.find(c) == std::string_view::npos) text[out++] = c;
    text.resize(out);
}

// The order of steps matters: the renames and special tags see the name before "$" is removed,
// while the uid rename and the dropped list see it after, so "$ea_guid" becomes "uid" and "$type"
// ends empty.
void NormaliseTagName(std::string& name, std::string& value) {
    for (const Rename& r : kRenames)
        if (name == r.from) name = r.to;
    // A persistent tag clears both texts, but the empty value is then set to "true" below, giving
    // ("", "true").
    if (name == "persistence") {
        if (value == "transient") {
            name = "is_transient_attr";
            value = "true";
        } else if (value == "persistent") {
            name.clear();
            value.clear();
        }
    }
    if (name == "genfile")
        for (char& c : value)
            if (c == '\\') c = '/';
    // "obj_is_abstract" with "false" ends with an empty name and "false" kept as the value.
    if (name == "obj_is_abstract") {
        if (value == "true")
            name = "is_abstract";
        else
            name.clear();
    }
    if (name == "obj_is_final") {
        if (value == "frozen") {
            name = "is_final";
            value = "true";
        } else {
            name.clear();
        }
    }
    RemoveChars(name, "$");
    // A tag without a value becomes a flag; this runs before the boolean mapping, so an empty
    // "const" ends as "true".
    if (value.empty()) value = "true";
    // Only "1" and "0" are mapped; other values of these names stay as written.
    if (IsOneOf(name, kBooleanNames)) {
        if (value == "1")
            value = "true";
        else if (value == "0")
            value = "false";
    }
    if (name == "ea_guid" || name == "uuid") name = "uid";
    if (IsOneOf(name, kDroppedNames)) name.clear();
}

}  // namespace imp
