// The project archive over bytes: its records, its bounds and its errors.

#include "workbench/proj_arch.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "project/proj_obj.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/workbench/support/workbench_test_support.h"

namespace {

using workbench::ArchiveError;
using workbench::MfcTextArch;

// A storing archive writes each integer as name=value followed by a space and CR LF. A string
// becomes a Length record, and then a value line only when the string is not empty; "a\r\nb" has
// length 4 and is written with its line break as \n. Reading from a storing archive throws.
TEST(MfcTextArch, WritesTheEngineRecords) {
    std::string out;
    MfcTextArch arch(out, AString());
    EXPECT_TRUE(arch.IsStoring());
    arch.WriteInt(1, "dbVersion");
    arch.WriteInt(-3, "n");
    arch.WriteString("", "desc");
    arch.WriteString("a\r\nb", "desc");
    EXPECT_EQ(out, "dbVersion=1 \r\nn=-3 \r\ndescLength=0 \r\ndescLength=4 \r\ndesc=a\\nb\r\n");
    EXPECT_THROW(
        {
            int v = 0;
            arch.ReadInt(v);
        },
        ArchiveError);
}

// Each case reads one integer and then one string. A value is read to the end of its line whatever
// its Length record says; the first '=' splits name from value, a leading '+' is accepted, and a
// number past the int range is clamped to 2147483647.
TEST(MfcTextArch, ReadsRecordsToTheEndOfTheirLines) {
    struct Case {
        const char* data;
        const char* text;  // the string read after one integer
        int number;
    };
    const Case cases[] = {
        {"nChildren=0 \r\ndescLength=0 \r\nnext=9 \r\n", "", 0},
        {"n=-3 \r\ndescLength=4 \r\ndesc=a\\nb\r\n", "a\\nb", -3},
        // A lone line feed made the line longer than its length record.
        {"n=7 \r\ndescLength=3 \r\ndesc=a\\nbc\r\n", "a\\nbc", 7},
        // Linux line ends, and a last line without one.
        {"n=12\ndescLength=2\ndesc=xy\n", "xy", 12},
        {"n=+5 \r\nsLength=999999999999999999999 \r\ns=short", "short", 5},
        {"n=99999999999 \r\nsLength=1 \r\ns=a=b\r\n", "a=b", 2147483647},
    };
    for (const Case& c : cases) {
        MfcTextArch arch{std::string_view(c.data), AString("x.spj")};
        int n = -1;
        EXPECT_EQ(arch.ReadInt(n), c.number) << c.data;
        // s starts as "old", so the first case shows that an empty string read clears it.
        AString s("old");
        arch.ReadString(s);
        EXPECT_EQ(std::string(s.View()), c.text) << c.data;
    }
}

// Each case runs out of data or holds a malformed number before its three reads finish. Every
// error names the archive's file, bad.spj, in its message.
TEST(MfcTextArch, DamagedDataRaisesItsError) {
    struct Case {
        std::string data;
        ArchiveError::Cause cause;
    };
    const Case cases[] = {
        {"", ArchiveError::kEndOfFile},
        {"n=1 \r\n", ArchiveError::kEndOfFile},
        {"n=1 \r\nsLength=5 \r\n", ArchiveError::kEndOfFile},
        {"n=one \r\n", ArchiveError::kBadFormat},
        {"n= \r\n", ArchiveError::kBadFormat},
        {"n=" + std::string(63, ' ') + "\r\n", ArchiveError::kBadFormat},
    };
    for (const Case& c : cases) {
        MfcTextArch arch{std::string_view(c.data), AString("bad.spj")};
        try {
            int n = 0;
            AString s;
            arch.ReadInt(n);
            arch.ReadInt(n);
            arch.ReadString(s);
            ADD_FAILURE() << c.data;
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), c.cause) << c.data;
            EXPECT_NE(std::string(e.what()).find("bad.spj"), std::string::npos) << e.what();
        }
    }
    // More than 63 characters: the first 63 count, the rest of the line is skipped.
    std::string data = "n=" + std::string(62, '0') + "45 \r\nm=8 \r\n";
    MfcTextArch arch{std::string_view(data), AString()};
    int n = 0;
    // The first 63 characters after '=' are 62 zeros and then 4, so the value is 4 and the
    // trailing 5 is dropped with the rest of the line.
    EXPECT_EQ(arch.ReadInt(n), 4);
    EXPECT_EQ(arch.ReadInt(n), 8);
    // A reading archive refuses to write.
    EXPECT_THROW(arch.WriteInt(1, "x"), ArchiveError);
}

TEST(MfcTextArch, ProjectBytesEqualTheEngineFileArchive) {
    MfcTextArch in{std::string_view(wbtest::kExampleProject), AString("p.spj")};
    int version = 0;
    in.ReadInt(version);
    ProjObjProject project;
    project.Serialize(in, version);
    EXPECT_EQ(project.ProjectPath(), "p.spj");
    ASSERT_EQ(project.ChildCount(), 1);

    std::string out;
    MfcTextArch arch(out, AString("q.spj"));
    arch.WriteInt(1, "dbVersion");
    project.Serialize(arch, 1);
    EXPECT_EQ(out.size(), 445u);
    EXPECT_EQ(out, wbtest::kExampleProject);

    TempDir dir;
    {
        TextFileArch file(AString((dir / "e.spj").c_str()), 1, os::RealFileSystem());
        file.WriteInt(1, "dbVersion");
        project.Serialize(file, 1);
    }
    EXPECT_EQ(TempDir::Read(dir / "e.spj"), wbtest::kExampleProject);
}

}  // namespace
