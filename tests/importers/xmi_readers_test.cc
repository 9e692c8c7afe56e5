// XMI element readers: whole models through the XmiConvert program, and the
// reader rules that the fixtures do not reach, on small in-memory documents.
#include "importers/xmi_readers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "importers/xmi_import.h"
#include "tests/importers/support/importer_test_support.h"

namespace fs = std::filesystem;

namespace imp {
namespace {

const fs::path kDataDir = fs::path(VEXO_SOURCE_DIR) / "tests/importers/data";

using imptest::ReadFile;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs XmiConvert in `cwd` with `args`, standard streams captured in files.
RunResult RunXmiConvert(const fs::path& cwd, const std::vector<std::string>& args) {
    RunResult result;
    // mkdtemp needs the trailing XXXXXX and rewrites it in place, which is why the buffer is a
    // mutable std::string passed through data(); the unique directory keeps parallel test runs
    // from sharing output files.
    std::string dir = (fs::temp_directory_path() / "vexo_xmirun_XXXXXX").string();
    // When no directory can be made, the default result returns with exitCode -1, so the caller's
    // exit-code expectation fails instead of comparing against stale files.
    if (!mkdtemp(dir.data())) return result;
    const std::string outPath = dir + "/out";
    const std::string errPath = dir + "/err";
    const std::string program = std::string(VEXO_BIN_DIR) + "/XmiConvert";
    pid_t pid = fork();
    // Only the child runs this branch; any failure before or inside exec ends it with _exit(127),
    // which skips the atexit handlers and stream flushes inherited from the test process.
    if (pid == 0) {
        // Standard input comes from /dev/null so the program sees end of input at once if it ever
        // reads it.
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The working directory becomes the fixture folder, so the relative "input.xmi" argument
        // and any relative paths the program opens resolve there.
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // argv[0] is the full program path; the pointers stay valid because the strings live in
        // this process image until execv replaces it.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv returns only on failure, so the following _exit(127) is reached only when the
        // program could not be started.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // exitCode is set only when fork succeeded, the wait returned this child and the child exited
    // normally; a child killed by a signal leaves -1.
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // Both capture files are read even when the run failed, so a failing test still shows whatever
    // the program printed.
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    fs::remove_all(dir);
    return result;
}

// folder is relative to kDataDir; options follow "input.xmi" on the command line; expected names a
// file in that folder that standard output must match byte for byte; progress is the exact
// standard error text.
struct ModelCase {
    const char* folder;
    std::vector<std::string> options;
    const char* expected;
    const char* progress;
};

class XmiModelCase : public ::testing::TestWithParam<ModelCase> {};

TEST_P(XmiModelCase, ConvertsToExpectedBytes) {
    const ModelCase& c = GetParam();
    // The input file is always the first argument, ahead of any per-case options.
    std::vector<std::string> args{"input.xmi"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult result = RunXmiConvert(kDataDir / c.folder, args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ReadFile(kDataDir / c.folder / c.expected));
    EXPECT_EQ(result.err, c.progress);
}

// Cases are named by index because the same folder appears twice with different options, so folder
// names alone would not be unique. "/exclude_tags" takes its value as the next separate argument.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, XmiModelCase,
    ::testing::Values(
        ModelCase{"xmi_shop11", {}, "expected.dsm", "-- Converting an XMI v1.1 file...\n"},
        ModelCase{"xmi_shop11",
                  {"/srconlyrels"},
                  "expected_srconlyrels.dsm",
                  "-- Converting an XMI v1.1 file...\n"},
        ModelCase{"xmi_library10", {}, "expected.dsm", "-- Converting an XMI v1.0 file...\n"},
        ModelCase{"xmi_links11", {}, "expected.dsm", "-- Converting an XMI v1.2 file...\n"},
        ModelCase{"xmi_links11",
                  {"/keepfalse", "/exclude_tags", "simplename,length"},
                  "expected_keepfalse_excluded.dsm",
                  "-- Converting an XMI v1.2 file...\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Documents parsed in memory; every test leaves the importer state empty.
class XmiReaders : public ::testing::Test {
protected:
    // The importer state and the two flags are process-wide and survive between tests, and several
    // tests set a flag midway, so each test starts from a reset.
    void SetUp() override {
        ResetXmiImport();
        isXmi10() = false;
        sourceOnlyRelations() = false;
    }
    // Resetting again afterwards keeps a failed or flag-changing test from leaking state into
    // later suites in the same binary.
    void TearDown() override {
        ResetXmiImport();
        isXmi10() = false;
        sourceOnlyRelations() = false;
    }
    // Each document is kept in docs_ for the whole test because the returned element, and anything
    // the readers keep pointing into it, belongs to that document; unique_ptr keeps addresses
    // stable as the vector grows. The parse error check does not stop the test.
    const TiXmlElement* Parse(const std::string& xml) {
        docs_.emplace_back(std::make_unique<TiXmlDocument>());
        docs_.back()->Parse(xml.c_str());
        EXPECT_FALSE(docs_.back()->Error()) << xml;
        return docs_.back()->RootElement();
    }
    // The root is checked here by its own tag, so a document whose root is itself the wanted
    // element, such as the single UML:Class in ParameterTypesAndReturn, still yields it.
    static XmiElementList All(const TiXmlElement* root, std::string_view tag) {
        XmiElementList list;
        if (root && root->ValueStr() == tag) list.push_back(root);
        CollectXmiElements(root, tag, list, true);
        return list;
    }
    // Gives nullptr for an id never registered, which tests use to check that an element was
    // skipped.
    static DsmObject* Object(const std::string& id) { return objectById().Lookup(id); }
    std::vector<std::unique_ptr<TiXmlDocument>> docs_;
};

// A single value fills both bounds, so "12" gives 12 and 12 and the name range_12_to_12, while "1"
// maps to One; "*" alone gives two stars and ZeroOrMore.
TEST_F(XmiReaders, MultiplicityTextIsSplitAtTheDots) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
        const char* cardinality;
    };
    const Case cases[] = {
        {"0..10", "0", "10", "range_0_to_10"},
        {"2..15", "2", "15", "range_2_to_15"},
        {"0..*", "0", "*", "ZeroOrMore"},
        {"1..*", "1", "*", "OneOrMore"},
        {"1", "1", "1", "One"},
        {"*", "*", "*", "ZeroOrMore"},
        {"12", "12", "12", "range_12_to_12"},
    };
    for (const Case& c : cases) {
        const TiXmlElement* end =
            Parse(std::string("<UML:AssociationEnd multiplicity='") + c.text + "'/>");
        TextPair bounds = ReadXmiMultiplicity(end);
        EXPECT_EQ(bounds, TextPair(c.lower, c.upper)) << c.text;
        EXPECT_EQ(CardinalityName(bounds.first, bounds.second), c.cardinality) << c.text;
    }
    // No readable multiplicity gives one to one; an XMI 1.0 reference to an
    // unrecorded multiplicity gives two empty bounds.
    EXPECT_EQ(ReadXmiMultiplicity(Parse("<UML:AssociationEnd/>")), TextPair("1", "1"));
    // The same element is read twice around the flag change, and m9 is never recorded, so only the
    // XMI 1.0 path follows the idref and finds nothing.
    const TiXmlElement* ref = Parse(
        "<Foundation.Core.AssociationEnd><Foundation.Data_Types.Multiplicity xmi.idref='m9'/>"
        "</Foundation.Core.AssociationEnd>");
    EXPECT_EQ(ReadXmiMultiplicity(ref), TextPair("1", "1"));
    isXmi10() = true;
    EXPECT_EQ(ReadXmiMultiplicity(ref), TextPair("", ""));
}

// The owner tag holds the enclosing class's id. Inner precedes Middle and Middle precedes Outer in
// the document, yet both get full chains, so names are finished after all classes are read.
TEST_F(XmiReaders, NestedClassNamesDoNotDependOnOrder) {
    const TiXmlElement* root = Parse(
        "<UML:Package name='P'>"
        "<UML:Class name='Inner' xmi.id='in'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='owner' value='mid'/></UML:ModelElement.taggedValue></UML:Class>"
        "<UML:Class name='Middle' xmi.id='mid'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='owner' value='out'/></UML:ModelElement.taggedValue></UML:Class>"
        "<UML:Class name='Outer' xmi.id='out'/>"
        "<UML:Class name='Lost' xmi.id='lost'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='owner' value='nobody'/></UML:ModelElement.taggedValue></UML:Class>"
        "<UML:Class xmi.idref='out'/>"
        "</UML:Package>");
    ReadXmiClasses(All(root, "UML:Class"));
    ASSERT_EQ(importedObjects().size(), 4u);  // the bare reference is skipped
    EXPECT_EQ(Object("in")->name, "P.Middle.Inner");
    EXPECT_EQ(Object("mid")->name, "P.Outer.Middle");
    // Only the finished qualified name is registered; the provisional package-level name P.Inner
    // is not.
    EXPECT_EQ(classByQName().Lookup("P.Middle.Inner"), Object("in"));
    EXPECT_EQ(classByQName().Lookup("P.Inner"), nullptr);
    // The outer~class~id characteristic stays only where the owner id never resolved, keeping the
    // raw value "nobody" while the name stays at package level.
    EXPECT_FALSE(HasCharacteristic(Object("in"), "outer~class~id"));
    EXPECT_EQ(Object("lost")->name, "P.Lost");
    EXPECT_EQ(GetCharacteristic(Object("lost"), "outer~class~id"), "nobody");
}

// The interface i1 takes its name from the nested name element ("Text") while the class c1 with
// the same markup keeps its attribute name ("Attr"); a class with neither gets "null" and its
// xmi.uuid becomes the uid characteristic.
TEST_F(XmiReaders, ClassAndInterfaceNamesAndIds) {
    const TiXmlElement* root = Parse(
        "<UML:Model>"
        "<UML:Interface xmi.id='i1' name='Attr'><Foundation.Core.ModelElement.name>Text"
        "</Foundation.Core.ModelElement.name></UML:Interface>"
        "<UML:Interface name='NoId'><UML:Classifier.feature/></UML:Interface>"
        "<UML:Class xmi.id='c1' name='Attr'><Foundation.Core.ModelElement.name>Text"
        "</Foundation.Core.ModelElement.name></UML:Class>"
        "<UML:Class name='Anonymous'/>"
        "<UML:Class xmi.id='c2' "
        "xmi.uuid='U2'><Foundation.Core.ModelElement.taggedValue/></UML:Class>"
        "</UML:Model>");
    ReadXmiInterfaces(All(root, "UML:Interface"));
    ReadXmiClasses(All(root, "UML:Class"));
    ASSERT_EQ(importedObjects().size(), 4u);  // the interface without id is skipped
    EXPECT_EQ(Object("i1")->name, "Text");
    EXPECT_EQ(Object("i1")->simpleName, "");
    EXPECT_EQ(Object("c1")->name, "Attr");
    // Reading order is i1, c1, Anonymous, c2 once the id-less interface is skipped, so index 2 is
    // the class without an id, which is imported but never registered under an empty id.
    DsmObject* anonymous = importedObjects()[2];
    EXPECT_EQ(anonymous->name, "Anonymous");
    EXPECT_FALSE(objectById().Contains(""));
    EXPECT_EQ(Object("c2")->name, "null");
    EXPECT_EQ(GetCharacteristic(Object("c2"), "uid"), "U2");

    // A childless interface counts in XMI 1.1, not in XMI 1.0.
    const TiXmlElement* bare = Parse("<UML:Interface xmi.id='i9' name='Bare'/>");
    isXmi10() = true;
    ReadXmiInterfaces({bare});
    EXPECT_EQ(Object("i9"), nullptr);
    isXmi10() = false;
    ReadXmiInterfaces({bare});
    EXPECT_NE(Object("i9"), nullptr);
}

TEST_F(XmiReaders, GeneralizationForms) {
    const TiXmlElement* root = Parse(
        "<UML:Model>"
        "<UML:Class name='A' xmi.id='a'/><UML:Class name='B' xmi.id='b'/><UML:Class name='C' "
        "xmi.id='c'/>"
        // Nested ends win over the attributes.
        "<UML:Generalization subtype='a' supertype='b'>"
        "<UML:Generalization.child><UML:Class xmi.idref='c'/></UML:Generalization.child>"
        "<UML:Generalization.parent><UML:Class xmi.idref='a'/></UML:Generalization.parent>"
        "</UML:Generalization>"
        // Two references on one side link nothing.
        "<UML:Generalization>"
        "<UML:Generalization.child><UML:Class xmi.idref='a'/><UML:Class "
        "xmi.idref='b'/></UML:Generalization.child>"
        "<UML:Generalization.parent><UML:Class xmi.idref='c'/></UML:Generalization.parent>"
        "</UML:Generalization>"
        "<UML:Generalization subtype='a' supertype='b'/>"
        "<UML:Generalization subtype='a' supertype='b'/>"
        // Attribute-only dependencies link only as realizations.
        "<UML:Dependency client='b' supplier='c'/>"
        "<UML:Stereotype name='realize' xmi.id='st'/>"
        "<UML:Dependency client='c' supplier='b'><UML:ModelElement.stereotype>"
        "<UML:Stereotype xmi.idref='st'/></UML:ModelElement.stereotype></UML:Dependency>"
        "</UML:Model>");
    // Stereotypes are read first so the idref st resolves to "realize", and classes before the
    // relations so that every xmi.idref finds its object.
    ReadXmi11Stereotypes(All(root, "UML:Stereotype"));
    ReadXmiClasses(All(root, "UML:Class"));
    XmiElementList relations = All(root, "UML:Generalization");
    // Dependencies go after the generalizations, which fixes the order of c's parents: a from the
    // nested generalization, then b from the realize dependency.
    for (const TiXmlElement* d : All(root, "UML:Dependency")) relations.push_back(d);
    ReadGeneralizations(relations);
    // c gains a from the nested ends, not the subtype and supertype attributes; the generalization
    // with two child references adds nothing; the plain dependency from b to c adds nothing.
    EXPECT_EQ(Object("c")->parents, std::vector<DsmObject*>({Object("a"), Object("b")}));
    // Two identical attribute-only generalizations add b twice, so duplicates are kept.
    EXPECT_EQ(Object("a")->parents, std::vector<DsmObject*>({Object("b"), Object("b")}));
    EXPECT_TRUE(Object("b")->parents.empty());
}

TEST_F(XmiReaders, ParameterTypesAndReturn) {
    // The datatype name is registered by id before reading, since parameter types given by
    // DataType idref are looked up through this table.
    typeNameById()["dt"] = "Money";
    const TiXmlElement* root = Parse(
        "<UML:Class name='C' xmi.id='c'><UML:Classifier.feature>"
        "<UML:Operation name='op' xmi.id='op'>"
        "<UML:Parameter name='plain' xmi.id='p1'/>"
        "<UML:Parameter name='unknown'><UML:Parameter.type><UML:Classifier xmi.idref='zz'/>"
        "</UML:Parameter.type></UML:Parameter>"
        "<UML:Parameter name='money'><UML:Parameter.type><UML:DataType xmi.idref='dt'/>"
        "</UML:Parameter.type></UML:Parameter>"
        "<UML:Parameter name='self'><UML:Parameter.type><UML:Classifier xmi.idref='c'/>"
        "</UML:Parameter.type><UML:Expression body='a\\b\"c'/></UML:Parameter>"
        "<UML:Parameter name='total.return'><UML:Parameter.type><UML:DataType xmi.idref='dt'/>"
        "</UML:Parameter.type></UML:Parameter>"
        "</UML:Operation></UML:Classifier.feature>"
        "<UML:Class name='Nested' xmi.id='n'><UML:Operation name='inner'/></UML:Class>"
        "</UML:Class>");
    // A parameter whose name ends in ".return" sets the operation's type to Money and is not
    // counted among the four parameters.
    ReadXmiClasses(All(root, "UML:Class"));
    DsmObject* c = Object("c");
    ASSERT_EQ(c->operations.size(), 1u);  // the nested class keeps its own
    EXPECT_EQ(Object("n")->operations.size(), 1u);
    EXPECT_EQ(Object("n")->name, "C.Nested");
    EXPECT_EQ(Object("n")->enclosing, c);
    const DsmOperation* op = c->operations[0];
    EXPECT_EQ(op->type, "Money");
    ASSERT_EQ(op->params.size(), 4u);
    // Without a type a parameter reads as "int"; an idref to the unknown zz gives an empty type;
    // an idref to the class c gives its name "C".
    const std::pair<const char*, const char*> expected[] = {
        {"plain", "int"}, {"unknown", ""}, {"money", "Money"}, {"self", "C"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(op->params[i]->name, expected[i].first);
        EXPECT_EQ(op->params[i]->type, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(op->params[3]->defaultValue, "a\\b\"c");  // escaped by the writer
    // Parameters with an xmi.id are registered by it; the others stay reachable only through their
    // operation.
    EXPECT_EQ(paramById().Lookup("p1"), op->params[0]);
}

TEST_F(XmiReaders, AttributeUidAndInitialValue) {
    const TiXmlElement* root = Parse(
        "<UML:Class name='C' xmi.id='c'>"
        "<UML:Attribute name='a' xmi.id='a1' xmi.uuid='U1'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='attr_uid' value='T1'/><UML:TaggedValue tag='len' value='1'/>"
        "<UML:TaggedValue tag='len' value='2'/></UML:ModelElement.taggedValue>"
        "<UML:Attribute.initialValue><UML:Expression body='\"\\'/></UML:Attribute.initialValue>"
        "</UML:Attribute>"
        "<UML:Attribute xmi.id='a2'><Foundation.Core.ModelElement.taggedValue>"
        "<Foundation.Extension_Mechanisms.TaggedValue><Foundation.Extension_Mechanisms.TaggedValue."
        "tag>"
        "old</Foundation.Extension_Mechanisms.TaggedValue.tag></"
        "Foundation.Extension_Mechanisms.TaggedValue>"
        "</Foundation.Core.ModelElement.taggedValue><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='new' value='x'/></UML:ModelElement.taggedValue>"
        "<Foundation.Core.ModelElement.visibility xmi.value='public'/></UML:Attribute>"
        "</UML:Class>");
    ReadXmiClasses(All(root, "UML:Class"));
    const auto& attrs = Object("c")->attributes;
    ASSERT_EQ(attrs.size(), 2u);
    // attr_uid comes from the tag value T1 rather than xmi.uuid U1, and of the two len tags only
    // the first value, 1, is kept.
    EXPECT_EQ(attrs[0]->characteristics, (Characteristics{{"attr_uid", "T1"}, {"len", "1"}}));
    EXPECT_EQ(attrs[0]->initValue, "\"\\");
    // An attribute with no type element reads as String.
    EXPECT_EQ(attrs[0]->type, "String");
    EXPECT_EQ(attrs[1]->name, "null");
    // Without an attr_uid tag the xmi.id a2 is used. The XMI 1.0 tag with no value becomes "true",
    // visibility comes from xmi.value, and the tag "new" in the UML:ModelElement.taggedValue
    // container does not appear.
    EXPECT_EQ(attrs[1]->characteristics,
              (Characteristics{{"attr_uid", "a2"}, {"old", "true"}, {"visibility", "public"}}));
}

TEST_F(XmiReaders, ElementTagDefinitionsAndStereotypes) {
    const TiXmlElement* root = Parse(
        "<UML:Model>"
        "<UML:TagDefinition xmi.id='t1' name='Persistence Class'/>"
        "<UML:TagDefinition xmi.id='t2' tagType='db.table'/>"
        "<UML:Stereotype xmi.id='s1' name='table'/>"
        // No taggedValue child: every tagged value inside the class counts.
        "<UML:Class name='C' xmi.id='c'>"
        "<UML:ModelElement.stereotype><UML:Stereotype "
        "xmi.idref='s1'/></UML:ModelElement.stereotype>"
        "<UML:Attribute name='a'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue><UML:TaggedValue.dataValue>orders</UML:TaggedValue.dataValue>"
        "<UML:TaggedValue.type><UML:TagDefinition "
        "xmi.idref='t2'/></UML:TaggedValue.type></UML:TaggedValue>"
        "</UML:ModelElement.taggedValue></UML:Attribute>"
        "<UML:TaggedValue><UML:TagDefinition xmi.idref='t1'/></UML:TaggedValue>"
        "</UML:Class>"
        "</UML:Model>");
    // Tag definitions and stereotypes are read before the classes that refer to them by idref.
    ReadTagDefinitions(All(root, "UML:TagDefinition"));
    ReadXmi11Stereotypes(All(root, "UML:Stereotype"));
    ReadXmiClasses(All(root, "UML:Class"));
    DsmObject* c = Object("c");
    // Names from tag definitions have spaces and dots turned into underscores: "Persistence Class"
    // gives Persistence_Class, tagType "db.table" gives db_table.
    EXPECT_EQ(GetCharacteristic(c, "stereotype"), "table");
    // The class has no taggedValue container of its own, so the value nested in its attribute also
    // lands on the class.
    EXPECT_EQ(GetCharacteristic(c, "db_table"), "orders");
    ASSERT_TRUE(HasCharacteristic(c, "Persistence_Class"));
    EXPECT_EQ(GetCharacteristic(c, "Persistence_Class"), "");  // an empty value stays empty
    EXPECT_EQ(GetCharacteristic(c->attributes[0], "db_table"), "orders");
}

TEST_F(XmiReaders, AssociationEndsAndTaggedValues) {
    const TiXmlElement* root = Parse(
        "<UML:Model>"
        "<UML:Class name='A' xmi.id='a'/><UML:Class name='B' xmi.id='b'/>"
        "<UML:Association xmi.id='three'><UML:AssociationEnd type='a'/><UML:AssociationEnd "
        "type='b'/>"
        "<UML:AssociationEnd type='a'/></UML:Association>"
        "<UML:Association xmi.id='x1'><UML:ModelElement.taggedValue>"
        "<UML:TaggedValue tag='clientCardinality' value='0..1'/></UML:ModelElement.taggedValue>"
        "<UML:AssociationEnd type='a' multiplicity='1..*'/><UML:AssociationEnd type='nowhere'/>"
        "</UML:Association>"
        "<UML:Association xmi.id='x2'><UML:AssociationEnd type='a'/><UML:AssociationEnd type='b'/>"
        "</UML:Association>"
        "<UML:TaggedValue tag='link' value='aggregation' modelElement='x1'/>"
        "<UML:TaggedValue tag='dest_is_aggregation' modelElement='x2'/>"
        "<UML:TaggedValue tag='link' value='aggregation' modelElement='x2'/>"
        "</UML:Model>");
    ReadXmiClasses(All(root, "UML:Class"));
    // The counter is sampled after the classes so that only names given while reading associations
    // are counted.
    const int32_t firstAnon = anonymousNameCounter();
    ReadXmiAssociations(All(root, "UML:Association"));
    EXPECT_EQ(anonymousNameCounter(), firstAnon + 3);  // the dropped one used its number
    // The association with three ends makes no end records, though it still took one anonymous
    // number.
    EXPECT_FALSE(srcEndByAssocId().Contains("three"));
    EXPECT_FALSE(destEndByAssocId().Contains("three"));

    DsmAttr* s1 = srcEndByAssocId().Lookup("x1");
    ASSERT_NE(s1, nullptr);
    // The dropped association used firstAnon, so x1's unnamed source end gets the next number,
    // firstAnon + 1.
    EXPECT_EQ(s1->name, "anon_" + std::to_string(firstAnon + 1));
    // The clientCardinality tag 0..1 overrides the end's own multiplicity 1..*, while the second
    // end, which has no multiplicity, reads as 1..1 and so One.
    EXPECT_EQ(GetCharacteristic(s1, "src_cardinality"), "0..1");  // the tag wins
    EXPECT_EQ(GetCharacteristic(s1, "dest_cardinality"), "One");
    EXPECT_EQ(s1->type, "String");  // the second end's class is unknown
    // a is the first end of both x1 and x2, so it holds one source record from each.
    EXPECT_EQ(Object("a")->attributes.size(), 2u);
    EXPECT_EQ(destEndByAssocId().Lookup("x1")->partner, s1);

    // An aggregation link marks the source end, unless the destination is
    // already marked as the aggregate.
    ReadTaggedValues(All(root, "UML:TaggedValue"));
    EXPECT_TRUE(HasCharacteristic(s1, "is_aggregator"));
    EXPECT_EQ(GetCharacteristic(destEndByAssocId().Lookup("x1"), "rel_type"), "aggregation");
    EXPECT_FALSE(HasCharacteristic(destEndByAssocId().Lookup("x1"), "is_aggregator"));
    DsmAttr* s2 = srcEndByAssocId().Lookup("x2");
    EXPECT_EQ(GetCharacteristic(s2, "rel_type"), "aggregation");
    EXPECT_TRUE(HasCharacteristic(s2, "dest_is_aggregation"));
    EXPECT_FALSE(HasCharacteristic(s2, "is_aggregator"));
}

TEST_F(XmiReaders, SourceOnlyMakesOneRecordWithoutSourceMark) {
    const TiXmlElement* root = Parse(
        "<UML:Model><UML:Class name='A' xmi.id='a'/><UML:Class name='B' xmi.id='b'/>"
        "<UML:Association name='Owns' xmi.id='o'>"
        "<UML:AssociationEnd aggregation='composite' type='a'/><UML:AssociationEnd name='items' "
        "type='b'/>"
        "</UML:Association></UML:Model>");
    ReadXmiClasses(All(root, "UML:Class"));
    // The flag is set after the classes are read and before the associations, the only reader here
    // that checks it.
    sourceOnlyRelations() = true;
    ReadXmiAssociations(All(root, "UML:Association"));
    ASSERT_EQ(Object("a")->attributes.size(), 1u);
    EXPECT_TRUE(Object("b")->attributes.empty());
    const DsmAttr* s = Object("a")->attributes[0];
    EXPECT_EQ(s->partner, nullptr);
    // The composite first end gives aggregationByValue and is_aggregator, the second end's name
    // becomes dest_role, and attr_uid falls back to the association's id.
    EXPECT_EQ(s->characteristics, (Characteristics{{"attr_uid", "o"},
                                                   {"dest_cardinality", "One"},
                                                   {"dest_role", "items"},
                                                   {"is_aggregator", "true"},
                                                   {"rel_type", "aggregationByValue"},
                                                   {"src_cardinality", "One"}}));
    EXPECT_FALSE(destEndByAssocId().Contains("o"));
}

}  // namespace
}  // namespace imp
