// Completion of imported referential attributes, on records built in memory:
// the branches that whole-model fixtures reach only with tool-specific tags.
#include <gtest/gtest.h>

#include <sstream>

#include "importers/xmi_readers.h"
#include "importers/xmi_writer.h"

namespace imp {
namespace {

// Each test puts records straight into the importer's shared tables and runs FinishImportedModel
// over them, so the tables and switches are emptied before and after each test to keep one test's
// records out of the next.
class XmiCompletion : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Resets the import tables, the omitted-tag set and the source-only switch; the tests that
    // loop over cases also call it between cases, because each case creates objects under the same
    // ids.
    static void Clear() {
        ResetXmiImport();
        omittedTags().clear();
        sourceOnlyRelations() = false;
    }
    /// A class `simple` in package "p", known by id, qualified and simple name.
    static DsmObject* Class(const std::string& simple, bool isInterface = false) {
        DsmObject* o = NewDsmObject();
        o->name = "p." + simple;
        // An interface gets no simple name and goes into the interface table instead of the class
        // table; Attr reads that table to set typeIsInterface.
        o->simpleName = isInterface ? "" : simple;
        importedObjects().push_back(o);
        // The simple name is also the object's id and its uid, so a test can name an object by it
        // alone, as the owner tests do with obj_owner.
        objectById()[simple] = o;
        (isInterface ? interfaceByQName() : classByQName())[o->name] = o;
        SetCharacteristic(o, "uid", simple);
        return o;
    }
    static DsmAttr* Attr(DsmObject* owner, const std::string& name, const std::string& type,
                         Characteristics characteristics = {}) {
        DsmAttr* a = NewDsmAttr();
        a->name = name;
        a->type = type;
        a->characteristics = std::move(characteristics);
        // typeIsInterface is fixed when the record is made, so an interface must be created with
        // Class before any attribute whose type names it.
        a->typeIsInterface = interfaceByQName().Lookup(type) != nullptr;
        owner->attributes.push_back(a);
        return a;
    }
    /// Source and destination records of one association from `from` to `to`.
    static std::pair<DsmAttr*, DsmAttr*> Association(DsmObject* from, DsmObject* to,
                                                     Characteristics both) {
        // Both ends share the given characteristics, and emplace leaves a key that is already
        // there, so only the is_src and is_dest marks tell the ends apart; each end's type is the
        // other object's qualified name.
        Characteristics src = both, dest = both;
        src.emplace("is_src", "true");
        dest.emplace("is_dest", "true");
        DsmAttr* s = Attr(from, "Assoc", to->name, src);
        DsmAttr* d = Attr(to, "Assoc", from->name, dest);
        // The ends point at each other, which lets completion carry marks from one end to its
        // partner.
        s->partner = d;
        d->partner = s;
        return {s, d};
    }
};

// The interface_is_* marks describe the source from the interface side, so the source record
// becomes a destination: dest_role owner moves to src_role, the cardinalities swap and become
// words (0..* to ZeroOrMore, 1 to One), and the aggregator mark becomes rel_type aggregation.
TEST_F(XmiCompletion, InterfaceSourceIsTurnedIntoDestination) {
    DsmObject* shape = Class("Shape");
    DsmObject* canvas = Class("Canvas");
    auto [s, d] = Association(shape, canvas,
                              {{"interface_is_src", "true"},
                               {"interface_is_aggregator", "true"},
                               {"dest_role", "owner"},
                               {"src_cardinality", "0..*"},
                               {"dest_cardinality", "1"}});
    FinishImportedModel();
    EXPECT_FALSE(HasCharacteristic(s, "is_src"));
    EXPECT_TRUE(HasCharacteristic(s, "is_dest"));
    EXPECT_EQ(GetCharacteristic(s, "src_role"), "owner");
    EXPECT_EQ(GetCharacteristic(s, "src_cardinality"), "One");
    EXPECT_EQ(GetCharacteristic(s, "dest_cardinality"), "ZeroOrMore");
    EXPECT_EQ(GetCharacteristic(s, "rel_type"), "aggregation");
    EXPECT_EQ(s->name, "owner");  // a destination takes the source role
    EXPECT_FALSE(HasCharacteristic(s, "rel_id"));
    EXPECT_EQ(d->name, "owner");
}

// dest_is_aggregation makes both ends of the first association aggregations, replacing the given
// rel_type association, but marks only the destination as aggregator; both_aggregation marks both
// ends of the second association as aggregators.
TEST_F(XmiCompletion, DestinationAggregationMarksReachThePartner) {
    DsmObject* a = Class("A");
    DsmObject* b = Class("B");
    auto [s1, d1] =
        Association(a, b, {{"dest_is_aggregation", "true"}, {"rel_type", "association"}});
    auto [s2, d2] = Association(a, b, {{"both_aggregation", "true"}});
    FinishImportedModel();
    EXPECT_EQ(GetCharacteristic(d1, "rel_type"), "aggregation");
    EXPECT_TRUE(HasCharacteristic(d1, "is_aggregator"));
    EXPECT_EQ(GetCharacteristic(s1, "rel_type"), "aggregation");
    EXPECT_FALSE(HasCharacteristic(s1, "is_aggregator"));
    for (DsmAttr* r : {s2, d2}) {
        EXPECT_EQ(GetCharacteristic(r, "rel_type"), "aggregation");
        EXPECT_TRUE(HasCharacteristic(r, "is_aggregator"));
    }
    // Roleless names, made unique per object; identifiers from the source side.
    EXPECT_EQ(s1->name, "b");
    // The second roleless end from A to B gets _1 to stay unique in A, and its partner on B gets
    // a_1 in the same way.
    EXPECT_EQ(s2->name, "b_1");
    EXPECT_EQ(d2->name, "a_1");
    // The identifier holds the source record's unique name b_1, not the destination's a_1.
    EXPECT_EQ(GetCharacteristic(d2, "rel_id"), "a_A.b_1");
}

TEST_F(XmiCompletion, PlainAttributesAndOmittedNames) {
    omittedTags() = {"seqno", "ea_type"};
    DsmObject* o = Class("O");
    // seqno is on the omitted list, and ea_type is too, so both must go from every object,
    // operation and attribute they appear on.
    SetCharacteristic(o, "seqno", "1");
    SetCharacteristic(o, "package", "EA_pkg");
    DsmObject* keep = Class("K");
    SetCharacteristic(keep, "package", "lib");
    DsmOperation* op = NewDsmOperation();
    op->characteristics = {{"seqno", "2"}, {"ea_type", "x"}, {"kept", "y"}};
    DsmParam* param = NewDsmParam();
    param->characteristics = {{"seqno", "3"}};
    op->params.push_back(param);
    o->operations.push_back(op);
    // is_array gives the type int[], and uid on an attribute is kept as attr_uid.
    DsmAttr* arr = Attr(o, "list", "int", {{"is_array", "true"}, {"uid", "U"}, {"seqno", "4"}});
    DsmAttr* typed = Attr(o, "t", "int", {{"type", "long"}});
    // A bidirectional mark with nothing else hides the attribute under the name IGNORE-ME; with
    // other characteristics, as on mixed, only the mark is removed.
    DsmAttr* lone = Attr(o, "b", "int", {{"bidirectional", "true"}});
    DsmAttr* mixed = Attr(o, "m", "int", {{"bidirectional", "true"}, {"x", "1"}});
    FinishImportedModel();
    // o loses seqno and its package EA_pkg, while keep's package lib stays.
    EXPECT_EQ(o->characteristics, (Characteristics{{"uid", "O"}}));
    EXPECT_EQ(GetCharacteristic(keep, "package"), "lib");
    EXPECT_EQ(op->characteristics, (Characteristics{{"kept", "y"}}));
    // Parameters keep their characteristics; seqno is removed only from the operation above them.
    EXPECT_EQ(param->characteristics, (Characteristics{{"seqno", "3"}}));
    EXPECT_EQ(arr->type, "int[]");
    EXPECT_EQ(arr->characteristics, (Characteristics{{"attr_uid", "U"}, {"is_array", "true"}}));
    EXPECT_EQ(typed->type, "long");
    EXPECT_TRUE(typed->characteristics.empty());
    EXPECT_EQ(lone->name, "IGNORE-ME");
    EXPECT_EQ(mixed->characteristics, (Characteristics{{"x", "1"}}));
}

// An attribute lnkNext typed by its own class becomes the source end next, and a destination end
// node is appended to the same object's attribute list during completion.
TEST_F(XmiCompletion, LinkAttributeToItsOwnClassGrowsTheListSafely) {
    DsmObject* node = Class("Node");
    DsmAttr* link = Attr(node, "lnkNext", "p.Node", {{"src_cardinality", "0..1"}});
    FinishImportedModel();
    ASSERT_EQ(node->attributes.size(), 2u);
    DsmAttr* back = node->attributes[1];
    EXPECT_EQ(link->name, "next");
    EXPECT_EQ(back->name, "node");
    EXPECT_EQ(back->type, "p.Node");
    EXPECT_EQ(link->partner, back);
    EXPECT_EQ(back->partner, link);
    // The new end carries the source cardinality converted from 0..1 to ZeroOrOne, the identifier
    // node_Node.next and the z_lnk_attr mark.
    EXPECT_EQ(back->characteristics, (Characteristics{{"is_dest", "true"},
                                                      {"rel_id", "node_Node.next"},
                                                      {"src_cardinality", "ZeroOrOne"},
                                                      {"z_lnk_attr", "true"}}));
}

// Item already has an attribute of type p.Order, so that record becomes the destination of
// lnkItems instead of a new one: it keeps attr_uid E and gains is_dest, the converted
// cardinalities and rel_id order_Order.items.
TEST_F(XmiCompletion, ExistingDestinationIsReused) {
    DsmObject* order = Class("Order");
    DsmObject* item = Class("Item");
    DsmAttr* existing = Attr(item, "order", "p.Order", {{"attr_uid", "E"}});
    Attr(order, "lnkItems", "p.Item", {{"src_cardinality", "1"}, {"dest_cardinality", "0..*"}});
    FinishImportedModel();
    ASSERT_EQ(item->attributes.size(), 1u);
    EXPECT_EQ(existing->characteristics, (Characteristics{{"attr_uid", "E"},
                                                          {"dest_cardinality", "ZeroOrMore"},
                                                          {"is_dest", "true"},
                                                          {"rel_id", "order_Order.items"},
                                                          {"src_cardinality", "One"}}));
}

TEST_F(XmiCompletion, LinkAttributeThatRepeatsAReferentialOneIsHidden) {
    struct Case {
        const char* link;
        Characteristics linkValues;
        const char* referential;  // the referential record's final name
        Characteristics referentialValues;
        bool hidden;
        const char* referentialType = "p.Customer";
    };
    // Each row sets a link name, the referential's role name and type, and whether the link is
    // hidden; in the lnk row the empty role leaves the referential to take the name customer, and
    // the link lnk stays.
    const Case cases[] = {
        {"customer", {}, "customer", {}, true},
        {"customer", {}, "customers", {}, true},
        {"customer", {}, "customer", {}, true, "p.Customers"},
        {"customer", {}, "customers", {}, false, "p.Customers"},  // another link: kept
        {"customers", {}, "customer", {}, false},
        {"lnkCustomer", {}, "customer", {}, true},
        {"lnk", {}, "", {}, false},
        {"a", {{"attr_uid", "U"}}, "b", {{"attr_uid", "U"}}, true},
        {"a", {{"attr_uid", "U"}}, "b", {{"attr_uid", "V"}}, false},
        {"a", {}, "b", {{"attr_uid", ""}}, false},
        {"a", {{"rel_id", "r"}}, "b", {{"rel_id", "r"}}, true},
        {"a", {{"rel_id", ""}}, "b", {}, true},  // an absent identifier reads as empty
    };
    for (const Case& c : cases) {
        // Clear runs for every row, because each row creates Order and Customer again under the
        // same ids.
        Clear();
        DsmObject* order = Class("Order");
        Class("Customer");
        DsmAttr* link = Attr(order, c.link, "p.Customer", c.linkValues);
        Characteristics referential = c.referentialValues;
        referential.emplace("is_dest", "true");
        referential.emplace("src_role", c.referential);  // a destination is named by it
        DsmAttr* ref = Attr(order, "x", c.referentialType, referential);
        FinishImportedModel();
        // A referential with an empty src_role takes its name from its type, so the empty row
        // expects customer.
        ASSERT_EQ(ref->name, *c.referential ? c.referential : "customer");
        EXPECT_EQ(link->name == "IGNORE-ME", c.hidden) << c.link << " / " << c.referential;
    }
}

// note_2 is already a plain attribute's name; the two note roles are made unique among the roles
// as note and note_1; note then clashes with the plain attribute note, and with _1 and _2 taken,
// the first free suffix is _3, kept in renameSuffix.
TEST_F(XmiCompletion, RoleNamedLikeAPlainAttributeTakesAFreeName) {
    DsmObject* order = Class("Order");
    DsmObject* item = Class("Item");
    DsmAttr* link = Attr(order, "item", "p.Item");  // repeats the role below: hidden
    DsmAttr* note = Attr(order, "note", "String");
    Attr(order, "note_2", "String");
    DsmAttr* roleless = Association(order, item, {}).first;
    DsmAttr* noted = Association(order, item, {{"dest_role", "note"}}).first;
    DsmAttr* notedToo = Association(order, item, {{"dest_role", "note"}}).first;
    FinishImportedModel();
    EXPECT_EQ(link->name, "IGNORE-ME");
    // The roleless end takes the target's name item with no suffix, even though the hidden link
    // had that name.
    EXPECT_EQ(roleless->name, "item");
    EXPECT_EQ(roleless->renameSuffix, "");
    EXPECT_EQ(note->name, "note");
    EXPECT_EQ(noted->name, "note_3");
    EXPECT_EQ(noted->renameSuffix, "_3");
    EXPECT_EQ(notedToo->name, "note_1");  // made unique among the roles, and free
    // The relation identifiers stay those of the roles' own names.
    EXPECT_EQ(GetCharacteristic(noted, "rel_id"), "order_Order.note");
}

// With sourceOnlyRelations set, a lnk attribute with a cardinality is not turned into a relation:
// its name stays lnkT and its characteristics, bidirectional included, stay as they were given.
TEST_F(XmiCompletion, SourceOnlyLeavesPlainAttributesPlain) {
    sourceOnlyRelations() = true;
    DsmObject* o = Class("O");
    Class("T");
    DsmAttr* a = Attr(o, "lnkT", "p.T", {{"src_cardinality", "1"}, {"bidirectional", "true"}});
    FinishImportedModel();
    EXPECT_EQ(a->name, "lnkT");
    EXPECT_EQ(a->characteristics,
              (Characteristics{{"bidirectional", "true"}, {"src_cardinality", "1"}}));
}

// In the loop A to B to A, A stays inside B and B goes to the top level; an object that owns
// itself also stays at the top level, and Inner stays inside A.
TEST_F(XmiCompletion, OwnerLoopsLeaveObjectsAtTopLevel) {
    DsmObject* a = Class("A");
    DsmObject* b = Class("B");
    DsmObject* self = Class("Self");
    DsmObject* inner = Class("Inner");
    SetCharacteristic(a, "obj_owner", "B");
    SetCharacteristic(b, "obj_owner", "A");
    SetCharacteristic(self, "obj_owner", "Self");
    SetCharacteristic(inner, "obj_owner", "A");
    FinishImportedModel();
    EXPECT_EQ(a->owner, b);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(self->owner, nullptr);
    EXPECT_EQ(inner->owner, a);
    // The written text nests each owned object two spaces deeper and names it by its simple name;
    // objects at the top level keep their qualified names.
    std::ostringstream out;
    WriteImportedModel(out);
    const std::string text = out.str();
    for (const char* line :
         {"object \"p.B\"\n", "  object \"A\"\n", "    object \"Inner\"\n", "object \"p.Self\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Chains of 2500 objects must all be written, with none nested deeper than level 999.
TEST_F(XmiCompletion, OwnerChainsAreCutAtTheNestingLimit) {
    const int count = 2500;
    for (bool ownerFirst : {false, true}) {
        Clear();
        std::vector<DsmObject*> chain;
        for (int i = 0; i < count; ++i) chain.push_back(Class("C" + std::to_string(i)));
        // With ownerFirst false each Ci is owned by Ci+1, so the root is created last; with it
        // true each Ci+1 is owned by Ci, so the root is created first.
        for (int i = 0; i + 1 < count; ++i)
            SetCharacteristic(ownerFirst ? chain[i + 1] : chain[i], "obj_owner",
                              "C" + std::to_string(ownerFirst ? i : i + 1));
        FinishImportedModel();
        std::ostringstream out;
        WriteImportedModel(out);
        std::istringstream lines(out.str());
        int objects = 0;
        size_t deepest = 0;
        for (std::string line; std::getline(lines, line);) {
            auto at = line.find("object \"");
            if (at == std::string::npos) continue;
            ++objects;
            // The indent is two spaces per level, so an indent of 1998 is level 999, the
            // thousandth level from the top.
            deepest = std::max(deepest, at / 2);
        }
        EXPECT_EQ(objects, count) << ownerFirst;
        EXPECT_EQ(deepest, 999u) << ownerFirst;
    }
}

}  // namespace
}  // namespace imp
