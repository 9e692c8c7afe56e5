/*
 * Checks how NormaliseTagName rewrites an imported tagged value in place: names are mapped to DSM
 * characteristic names, some values are rewritten, and an emptied name means the tag is dropped.
 */
#include <gtest/gtest.h>

#include "importers/xmi_import.h"

namespace imp {
namespace {

// Client and supplier become src and dest, empty values and flag spellings become "true", "0" and
// "1" become booleans only for known flags (plain keeps "1"), backslashes in genfile become
// slashes and '$' leaves the name.
TEST(NormaliseTagName, Cases) {
    struct Case {
        const char* name;
        const char* value;
        const char* newName;
        const char* newValue;
    };
    const Case cases[] = {
        {"clientCardinality", "1", "src_cardinality", "1"},
        {"supplierCardinality", "*", "dest_cardinality", "*"},
        {"clientRole", "r", "src_role", "r"},
        {"supplierRole", "r", "dest_role", "r"},
        {"link", "x", "rel_type", "x"},
        {"directed", "", "is_directed", "true"},
        {"undirected", "", "", "true"},
        {"kind", "in", "mode", "in"},
        {"persistence", "transient", "is_transient_attr", "true"},
        {"persistence", "persistent", "", "true"},
        {"persistence", "volatile", "persistence", "volatile"},
        {"genfile", "a\\b\\c.h", "genfile", "a/b/c.h"},
        {"obj_is_abstract", "true", "is_abstract", "true"},
        {"obj_is_abstract", "", "", "true"},  // dropped before the empty value becomes true
        {"obj_is_abstract", "false", "", "false"},
        {"obj_is_final", "frozen", "is_final", "true"},
        {"obj_is_final", "true", "", "true"},
        {"$const", "1", "const", "true"},
        {"isAbstract", "0", "isAbstract", "false"},
        {"isAbstract", "yes", "isAbstract", "yes"},
        {"synchronised", "1", "synchronised", "true"},
        {"plain", "1", "plain", "1"},
        {"$$", "v", "", "v"},
        {"ea_guid", "{G}", "uid", "{G}"},
        {"uuid", "u", "uid", "u"},
        {"version", "1.0", "", "1.0"},
        {"obj_ea_oprparamsclassified", "x", "", "x"},
        {"e$a$_type", "x", "ea_type", "x"},
    };
    for (const Case& c : cases) {
        std::string name = c.name, value = c.value;
        NormaliseTagName(name, value);
        EXPECT_EQ(name, c.newName) << c.name << "=" << c.value;
        // A dropped tag's value is not checked.
        if (*c.newName) {
            EXPECT_EQ(value, c.newValue) << c.name << "=" << c.value;
        }
    }
}

// Every occurrence of each listed character goes, however many stand in a row.
TEST(RemoveChars, RemovesEveryListedCharacter) {
    std::string text = "$a$$b-c$";
    RemoveChars(text, "$-");
    EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace imp
