/*
 * Checks the double dispatch between model elements and DsmVisitor. Recorder overrides every Visit
 * overload and logs which one ran. Each element's Accept is expected to call the overload for its
 * own class. VisitAll picks the overload from the iterator's static element type, not from the
 * object. DsmObjectModel::Accept visits only the model itself, and the test calls AcceptAll over a
 * child iterator to visit the children.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dsm_model.h"
#include "model/visitor.h"

namespace {

/// Records the class whose Visit was reached.
class Recorder : public DsmVisitor {
public:
    void Visit(DsmModelObj*) override { seen.push_back("DsmModelObj"); }
    void Visit(DsmStringValue*) override { seen.push_back("DsmStringValue"); }
    void Visit(DsmProcessFlow*) override { seen.push_back("DsmProcessFlow"); }
    void Visit(DsmProcess*) override { seen.push_back("DsmProcess"); }
    void Visit(DsmPragma*) override { seen.push_back("DsmPragma"); }
    void Visit(DsmForeignDef*) override { seen.push_back("DsmForeignDef"); }
    void Visit(DsmEvent*) override { seen.push_back("DsmEvent"); }
    void Visit(DsmClassInstance*) override { seen.push_back("DsmClassInstance"); }
    void Visit(DsmStateAction*) override { seen.push_back("DsmStateAction"); }
    void Visit(DsmStateTx*) override { seen.push_back("DsmStateTx"); }
    void Visit(DsmState*) override { seen.push_back("DsmState"); }
    void Visit(DsmFunctionReturnType*) override { seen.push_back("DsmFunctionReturnType"); }
    void Visit(DsmFunctionParam*) override { seen.push_back("DsmFunctionParam"); }
    void Visit(DsmLiteralText*) override { seen.push_back("DsmLiteralText"); }
    void Visit(DsmFunction*) override { seen.push_back("DsmFunction"); }
    void Visit(DsmClassParent*) override { seen.push_back("DsmClassParent"); }
    void Visit(DsmClassAttr*) override { seen.push_back("DsmClassAttr"); }
    void Visit(DsmNamespace*) override { seen.push_back("DsmNamespace"); }
    void Visit(DsmClass*) override { seen.push_back("DsmClass"); }
    void Visit(DsmObjectModel*) override { seen.push_back("DsmObjectModel"); }

    // One entry per Visit call, in call order; a test compares the whole vector, so an extra or
    // missing call fails it.
    std::vector<std::string> seen;
};

TEST(VisitorTest, AcceptReachesTheVisitOfItsOwnClass) {
    struct Case {
        std::function<DsmModelObj*()> make;
        const char* expected;
    };
    // A DsmNamedString has no overload in Recorder, so its Accept is expected to reach the
    // DsmStringValue overload.
    const Case cases[] = {
        {[] { return new DsmStringValue("v"); }, "DsmStringValue"},
        {[] { return new DsmNamedString("n", "v"); }, "DsmStringValue"},
        {[] { return new DsmPragma(IStr("p")); }, "DsmPragma"},
        {[] { return new DsmLiteralText; }, "DsmLiteralText"},
        {[] { return new DsmEvent(IStr("e")); }, "DsmEvent"},
        {[] { return new DsmForeignDef(IStr("f"), ""); }, "DsmForeignDef"},
        {[] { return new DsmClassAttr; }, "DsmClassAttr"},
        {[] { return new DsmFunctionParam; }, "DsmFunctionParam"},
        {[] { return new DsmFunctionReturnType; }, "DsmFunctionReturnType"},
        {[] { return new DsmClassInstance; }, "DsmClassInstance"},
        {[] { return new DsmFunction; }, "DsmFunction"},
        {[] { return new DsmState; }, "DsmState"},
        {[] { return new DsmStateTx; }, "DsmStateTx"},
        {[] { return new DsmStateAction; }, "DsmStateAction"},
        {[] { return new DsmProcess; }, "DsmProcess"},
        {[] { return new DsmProcessFlow; }, "DsmProcessFlow"},
        {[] { return new DsmClass(IStr("C")); }, "DsmClass"},
        {[] { return new DsmClassParent(IStr("P")); }, "DsmClassParent"},
        {[] { return new DsmNamespace(IStr("N")); }, "DsmNamespace"},
        {[] { return new DsmObjectModel; }, "DsmObjectModel"},
        {[] { return new DsmModelObj; }, nullptr},  // the base accepts nothing
    };
    for (const Case& c : cases) {
        // The unique_ptr frees each element at the end of its iteration, so each case starts with
        // a fresh Recorder and a fresh element.
        std::unique_ptr<DsmModelObj> e(c.make());
        Recorder r;
        e->Accept(r);
        // A nullptr expectation means no Visit may be reached at all.
        if (c.expected)
            EXPECT_EQ(r.seen, std::vector<std::string>{c.expected});
        else
            EXPECT_TRUE(r.seen.empty());
    }
}

TEST(VisitorTest, VisitAllUsesTheIteratorsElementClass) {
    DsmClass c(IStr("C"));
    DsmFunction f;
    // The list's element type is DsmModelObj even though the first entry is a DsmClass.
    TPtrList<DsmModelObj> mixed;
    mixed.Append(&c);
    mixed.Append(&f);
    Recorder r;
    TIterator<DsmModelObj> it(mixed);
    it.First();  // VisitAll restarts at the head
    r.VisitAll(it);
    // Both entries log "DsmModelObj": VisitAll calls Visit with the iterator's element type
    // instead of going through each object's Accept.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"DsmModelObj", "DsmModelObj"}));

    TPtrList<DsmClass> objs;
    objs.Append(&c);
    TIterator<DsmClass> oit(objs);
    r.seen.clear();
    // The same DsmClass reached through a TIterator<DsmClass> selects the DsmClass overload.
    r.VisitAll(oit);
    EXPECT_EQ(r.seen, std::vector<std::string>{"DsmClass"});
}

TEST(VisitorTest, BaseVisitsDoNotDescend) {
    struct ObjectsOnly : DsmVisitor {
        using DsmVisitor::Visit;
        void Visit(DsmClass*) override { ++objects; }
        int objects = 0;
    };
    DsmObjectModel model;
    model.objects.Append(new DsmClass(IStr("A")));
    ObjectsOnly v;
    model.Accept(v);
    // Zero: the model's Accept reached only the model's own Visit, which does not walk into its
    // objects.
    EXPECT_EQ(v.objects, 0);
    TIterator<DsmClass> it = model.Objects();
    // AcceptAll calls Accept on each object, so the class in the model now reaches
    // Visit(DsmClass*) once.
    AcceptAll(it, v);
    EXPECT_EQ(v.objects, 1);
}

}  // namespace
