// The Java template of the guide (docs/java.md) on the models converted from
// real UML exports (tests/converters/tools/*/expected.dsm): every class that
// no other class holds gets a file in its package's folder below the output
// folder (whose own path holds dots, which are no packages), no kind is
// written as the tool names its primitives, and where javac is installed the
// exports whose models hold no fault of their own compile.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExports = fs::path(VEXO_SOURCE_DIR) / "tests" / "converters" / "tools";
const fs::path kTemplate =
    fs::path(VEXO_SOURCE_DIR) / "tests" / "e2e" / "cases" / "sections_guide_templates" / "java.tem";

// Exports whose models name only classes they declare, in packages or in none.
const std::set<std::string> kCompiles = {
    "ea_unnamed_datatype",      "magicdraw_uml14",      "umbrello_self_generalization",
    "umbrello_type_attributes", "uml11_generalization", "uml14_profile_self_parent",
    "xml_line_breaks",
};

// The qualified names of the objects at a model's top level or in a namespace,
// from the lines that open them (a nested object's line is indented).
std::vector<std::string> OuterObjects(const std::string& dsm) {
    std::vector<std::string> names;
    std::istringstream in(dsm);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("object \"", 0) != 0) continue;
        const size_t end = line.find('"', 8);
        names.push_back(line.substr(8, end - 8));
    }
    return names;
}

// "a.b.C" is written as a/b/C.java.
std::string JavaFileOf(std::string qname) {
    std::replace(qname.begin(), qname.end(), '.', '/');
    return qname + ".java";
}

std::vector<std::string> ExportNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kExports))
        if (fs::exists(entry.path() / "expected.dsm")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool JavacInstalled() {
    TempDir dir;
    return batchtest::RunCommand("command -v javac >/dev/null", dir.path()).exitCode == 0;
}

TEST(JavaGuideTemplate, WritesEveryClassOfARealExportInItsPackage) {
    const bool javac = JavacInstalled();
    const std::vector<std::string> exports = ExportNames();
    ASSERT_GE(exports.size(), 10u);
    for (const std::string& name : exports) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string dsm = batchtest::ReadBytes((kExports / name / "expected.dsm").string());
        std::ofstream(fs::path(dir.path()) / "m.dsm", std::ios::binary) << dsm;
        const batchtest::CommandResult run =
            batchtest::RunCommand("vexob m.dsm '" + kTemplate.string() +
                                      "' proj.v1/gen/ /rstrip /showsummary false /showfiles false",
                                  dir.path());
        EXPECT_EQ(0, run.exitCode) << run.output;
        EXPECT_EQ("", run.output);

        std::set<std::string> written;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file() && entry.path().filename() != "m.dsm")
                written.insert(fs::relative(entry.path(), dir.path()).string());
        const fs::path out = fs::path(dir.path()) / "proj.v1" / "gen";
        std::set<std::string> wanted;
        for (const std::string& qname : OuterObjects(dsm))
            wanted.insert("proj.v1/gen/" + JavaFileOf(qname));
        EXPECT_EQ(wanted, written);

        for (const std::string& file : written) {
            std::istringstream in(batchtest::ReadBytes((fs::path(dir.path()) / file).string()));
            for (std::string line; std::getline(in, line);) {
                if (line.find("-UID. ") != std::string::npos) continue;
                EXPECT_EQ(std::string::npos, line.find("Datatypes.")) << file << ": " << line;
            }
        }
        if (javac && kCompiles.count(name)) {
            const batchtest::CommandResult compiled = batchtest::RunCommand(
                "javac -d classes $(find proj.v1 -name '*.java')", dir.path());
            EXPECT_EQ(0, compiled.exitCode) << compiled.output;
        }
    }
}

// Java takes one parent class: the first parent is extended, the others are
// named in a comment, and the classes compile.
TEST(JavaGuideTemplate, ExtendsTheFirstOfManyParents) {
    TempDir dir;
    std::ofstream(fs::path(dir.path()) / "m.dsm", std::ios::binary)
        << "object \"shop.Item\" end;\n"
           "object \"shop.Taxed\" end;\n"
           "object \"shop.Book\" parent \"shop.Item\", \"shop.Taxed\" end;\n";
    const batchtest::CommandResult run = batchtest::RunCommand(
        "vexob m.dsm '" + kTemplate.string() + "' gen/ /rstrip /showsummary false /showfiles false",
        dir.path());
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::string book =
        batchtest::ReadBytes((fs::path(dir.path()) / "gen" / "shop" / "Book.java").string());
    EXPECT_NE(std::string::npos,
              book.find("public class Book extends shop.Item /* and shop.Taxed */ {\n"))
        << book;
    if (JavacInstalled()) {
        const batchtest::CommandResult compiled =
            batchtest::RunCommand("javac -d classes gen/shop/*.java", dir.path());
        EXPECT_EQ(0, compiled.exitCode) << compiled.output;
    }
}

}  // namespace
