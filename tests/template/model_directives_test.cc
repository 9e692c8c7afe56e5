#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/istr.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "tests/template/support/tem_test_support.h"

namespace fs = std::filesystem;

namespace {

class ModelDirectiveTest : public ::testing::Test {
protected:
    ModelDirectiveTest() : table_(16) {}
    void SetUp() override {
        const std::string model = dir_.Write(
            "m.dsm", "pragma opts(first);\nobject Motor\n  f() : int;\nend;\nobject Pump end;\n");
        ASSERT_TRUE(theDsmParser().ParseFile(model.c_str(), os::RealFileSystem()).Ok());
        model_ = theDsmParser().model;
        motor_ = model_->FindClass("Motor");
        pump_ = model_->FindClass("Pump");
        context_.model = model_;
        context_.symTable = &table_;
        context_.boundObjects.Set(IStr("model"), model_);
        context_.boundObjects.Set(IStr("m"), motor_);
        context_.boundObjects.Set(IStr("p"), pump_);
    }
    void TearDown() override { temtest::ResetGeneration(); }
    std::string Members(DsmModelObj* owner, const char* key) {
        std::string out;
        APtrList* list = owner->FindCollection(IStr(key));
        if (list == nullptr) return "<none>";
        TIterator<DsmModelObj> it(*list);
        for (DsmModelObj* e = it.First(); e; e = it.Next())
            out += std::string(e->GetProperty(IStr("name"))) + ";";
        return out;
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
    ASymTable table_;
    VexoGenerationContext context_;
    DsmObjectModel* model_ = nullptr;
    DsmClass* motor_ = nullptr;
    DsmClass* pump_ = nullptr;
};

TEST_F(ModelDirectiveTest, CollectionsNeedTheirFieldsAndBoundNames) {
    // Of these six calls, the result shows only Pump then Motor added, in call order, and no call
    // reports a message.
    AddToCollectionDirective(context_, AString(" m.deps p"));
    AddToCollectionDirective(context_, AString(" m deps m"));
    AddToCollectionDirective(context_, AString(" m.deps"));
    AddToCollectionDirective(context_, AString(" m.deps p extra"));
    AddToCollectionDirective(context_, AString(" m.deps nobody"));
    AddToCollectionDirective(context_, AString(" nobody.deps p"));
    EXPECT_EQ(Members(motor_, "deps"), "Pump;Motor;");
    RemoveFromCollectionDirective(context_, AString(" m.deps p"));
    EXPECT_EQ(Members(motor_, "deps"), "Motor;");
    ClearCollectionDirective(context_, AString(" m.deps x"));
    EXPECT_EQ(Members(motor_, "deps"), "Motor;");
    ClearCollectionDirective(context_, AString(" m.deps"));
    EXPECT_EQ(Members(motor_, "deps"), "");
    EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(ModelDirectiveTest, LoopCountersNeverJoinTheModel) {
    // A string value bound as a loop counter is refused with one message, and the collection is
    // not even created.
    DsmStringValue counter("3");
    context_.boundObjects.Set(IStr("i"), &counter);
    AddToCollectionDirective(context_, AString(" m.deps i"));
    EXPECT_EQ(Members(motor_, "deps"), "<none>");
    EXPECT_EQ(messages_.lines.size(), 1u);

    // A pragma's value lives with the model and may be added.
    DsmPragma* pragma = TIterator<DsmPragma>(model_->pragmas).First();
    ASSERT_NE(pragma, nullptr);
    context_.boundObjects.Set(IStr("v"), pragma->Values().First());
    AddToCollectionDirective(context_, AString(" m.deps v"));
    APtrList* deps = motor_->FindCollection(IStr("deps"));
    ASSERT_NE(deps, nullptr);
    EXPECT_EQ(deps->Count(), 1);
    // The binding is removed here because counter is a local object while the context outlives
    // this test body.
    context_.boundObjects.Set(IStr("i"), nullptr);
}

TEST_F(ModelDirectiveTest, SetCticFindsBoundObjectsThenCurrentSlots) {
    // The quoted value is stored without its quotes and with its escaped quotes unescaped.
    SetCticDirective(context_, AString("$$SETCTIC m color \"dark \\\"red\\\"\""),
                     AString(" m color \"dark \\\"red\\\"\""));
    EXPECT_STREQ(motor_->NamedString(IStr("color")), "dark \"red\"");
    // "obj" fails while no object is current; once currentObject is set, the same call reaches
    // Pump.
    SetCticDirective(context_, AString("$$SETCTIC obj size big"), AString(" obj size big"));
    context_.currentObject = pump_;
    SetCticDirective(context_, AString("$$SETCTIC obj size big"), AString(" obj size big"));
    EXPECT_STREQ(pump_->NamedString(IStr("size")), "big");
    // A call without a value gives the second message.
    SetCticDirective(context_, AString("$$SETCTIC m size"), AString(" m size"));
    EXPECT_EQ(
        messages_.lines,
        (std::vector<std::string>{
            "E: $$SETCTIC directive error - objtype not recognized or named scope not current - "
            "$$SETCTIC "
            "$$SETCTIC obj size big",
            "E: $$SETCTIC directive error - need: objtype name value - found $$SETCTIC m size"}));
    // Spaces around the name are trimmed; an unknown name deletes nothing.
    DeleteDirective(context_, AString("  p  "));
    DeleteDirective(context_, AString(" nobody"));
    EXPECT_EQ(pump_->deleted, 1);
}

TEST_F(ModelDirectiveTest, SavesGoUnderOutPathAndCount) {
    GenOutputFile& out = theGenOutputFile();
    out.files = 0;
    out.lines = 0;
    // A relative save path is placed under out.path, and missing directories such as deep/ are
    // created.
    theVarMgr().SetVar("out.path", (dir_.Path() / "models").c_str());
    SaveModelDirective(context_, AString(" \"deep/m.dsm\" "), false);
    EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "models/deep/m.dsm"));
    const std::string absolute = (dir_.Path() / "abs/x.xdsm").string();
    // An absolute path is used as given; this call passes true and writes the .xdsm file.
    SaveModelDirective(context_, AString(absolute.c_str()), true);
    EXPECT_TRUE(fs::is_regular_file(absolute));
    EXPECT_EQ(out.files, 2);
    EXPECT_GT(out.lines, 10);

    // A save that fails is reported with the system's reason, and counted as a file not written.
    const int lines = out.lines;
    // A regular file named blocker is used as a directory, so both saves fail. The file and line
    // counts stay the same, and unopened counts each failure.
    dir_.Write("blocker", "x");
    out.unopened = 0;
    SaveModelDirective(context_, AString((dir_.Path() / "blocker/m.dsm").c_str()), false);
    SaveModelDirective(context_, AString((dir_.Path() / "blocker/m.xdsm").c_str()), true);
    EXPECT_EQ(out.files, 2);
    EXPECT_EQ(out.lines, lines);
    EXPECT_EQ(out.unopened, 2);
    ASSERT_EQ(messages_.lines.size(), 2u);
    // The message ends with the system's reason for the failure.
    EXPECT_EQ(messages_.lines[0], "E: The model could not be saved to '" +
                                      (dir_.Path() / "blocker/m.dsm").string() +
                                      "': Not a directory.");
}

TEST_F(ModelDirectiveTest, SymbolDumpListsScopesThenBoundObjects) {
    table_.DefineSymbol(AString("g"), AString("1"), 1);
    ANamedSymList scope;
    table_.PushScope(&scope);
    table_.DefineSymbol(AString("l"), AString("2"), 0);
    // f is bound to Motor's first function, so its return type shows up as f.rtype.kind.
    context_.boundObjects.Set(IStr("f"), motor_->functions.Count()
                                             ? TIterator<DsmModelObj>(motor_->functions).First()
                                             : nullptr);
    const std::string dump = DumpSymbols(context_).Text();
    // The scope is popped before the local list it points to goes away.
    table_.PopScope();

    // Scope symbols come first, global g before local l, each written as "name = value" followed
    // by two spaces and CRLF.
    EXPECT_EQ(dump.rfind("g = 1  \r\nl = 2  \r\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("m.name = Motor  \r\n"), std::string::npos);
    EXPECT_NE(dump.find("p.name = Pump  \r\n"), std::string::npos);
    EXPECT_NE(dump.find("f.rtype.kind = int  \r\n"), std::string::npos) << dump;
    // Nested names appear only under a bound name's prefix, never on their own.
    EXPECT_EQ(dump.find("\r\nrtype."), std::string::npos);
    EXPECT_EQ(dump.find("\r\ndsm."), std::string::npos);  // the model binding is left out
    EXPECT_LT(dump.find("m.name"), dump.find("p.name"));
}

}  // namespace
