// Braced values through every writer and reader of model text: the DSM
// writer, "$$SAVEMODEL", "$$SAVEXDSM" read back as XDSM, and an XML import.

#include <gtest/gtest.h>

#include <string>

#include "foundation/istr.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/dsm_writer.h"
#include "platform/file_system.h"
#include "template/directives.h"
#include "template/generation.h"
#include "tests/template/support/tem_test_support.h"

namespace {

class BracedValuesTest : public ::testing::Test {
protected:
    void SetUp() override { theVarMgr().SetVar("StripReturns", "true"); }
    void TearDown() override { temtest::ResetGeneration(); }

    /// Parses the file into the current model; null when it does not load.
    DsmObjectModel* Load(const std::string& path) {
        if (!theDsmParser().ParseFile(path.c_str(), os::RealFileSystem()).Ok()) return nullptr;
        return theDsmParser().model;
    }
    /// A model whose object A carries `value` as the characteristic "v" and
    /// as the body of its function f.
    DsmObjectModel* ModelWith(const std::string& value) {
        DsmObjectModel* m = Load(dir_.Write("m.dsm", "object A\n  f () {{x}};\nend;\n"));
        if (m) {
            m->FindClass("A")->PutNamedString(IStr("v"), value.c_str());
            m->FindFunction("A.f")->SetBody(value.c_str());
        }
        return m;
    }
    /// Runs "$$SAVEMODEL" or "$$SAVEXDSM" over the model into `name`.
    std::string Save(DsmObjectModel* m, const char* name, bool xdsm) {
        ASymTable table(16);
        VexoGenerationContext context;
        context.model = m;
        context.symTable = &table;
        const std::string path = (dir_.Path() / name).string();
        SaveModelDirective(context, AString(path.c_str()), xdsm);
        return path;
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
};

TEST_F(BracedValuesTest, EveryWriterGivesTheValueBack) {
    const struct {
        const char* value;
        const char* back;  // what a braced text can hold of it
    } cases[] = {
        {"a\n}", "a\n}"},
        {"if (x) {\n  y(); }", "if (x) {\n  y(); }"},
        {"a\n}}", "a\n}}"},
        {"a\n}}}}", "a\n}}}}"},
        {"}\n}", "}\n}"},
        {"\n}", "\n}"},
        {"x{\n}", "x{\n}"},
        {"a }\nb", "a }\nb"},
        // "}}" before the end stays a format limit.
        {"a}}\nb}", "a} }\nb}"},
        {"a}}}\n}}", "a} } }\n}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.value)));
        DsmObjectModel* m = ModelWith(c.value);
        ASSERT_NE(m, nullptr);
        const std::string dsm = (dir_.Path() / "w.dsm").string();
        ASSERT_TRUE(WriteDsmFile(m, dsm.c_str(), os::RealFileSystem()));
        const std::string saved = Save(m, "saved.dsm", false);
        const std::string xdsm = Save(m, "saved.xdsm", true);

        for (const std::string& path : {dsm, saved}) {
            DsmObjectModel* back = Load(path);
            ASSERT_NE(back, nullptr) << path;
            EXPECT_STREQ(back->FindClass("A")->NamedString(IStr("v")), c.back) << path;
            EXPECT_STREQ(back->FindFunction("A.f")->body.Text(), c.back) << path;
        }
        // XDSM carries no function bodies.
        DsmObjectModel* back = Load(xdsm);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->FindClass("A")->NamedString(IStr("v")), c.back);

        std::string attribute;
        for (const char* p = c.value; *p; ++p)
            attribute += *p == '\n' ? std::string("&#10;") : std::string(1, *p);
        back = Load(dir_.Write("in.xml", "<root v=\"" + attribute + "\"/>\n"));
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->FindClass("root")->NamedString(IStr("v")), c.back);
    }
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

}  // namespace
