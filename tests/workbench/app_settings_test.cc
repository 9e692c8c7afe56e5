// Start-up and shutdown settings of the workbench, without windows.

#include "workbench/app_settings.h"

#include <gtest/gtest.h>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "platform/ui/recent_files.h"
#include "tests/workbench/support/workbench_test_support.h"

namespace {

using namespace workbench;

// Reads a value back from the variable manager that theVarMgr() returns, so each check sees what
// LoadStartupVariables or StartupDocument left there, not a copy taken earlier.
std::string Var(const char* name) { return theVarMgr().GetVar(name); }

// With no settings file, every value comes from the defaults or from the program path. VEXO_Dir is
// the program's folder without its trailing separator, and the default template and output folder
// are that folder joined with '/'. For example, "/opt/vexo/bin" gives "/opt/vexo/bin/CPP_STD.TEM".
TEST(AppSettingsTest, WithoutASettingsFileTheDefaultsApplyAndTheEditorKeyIsWritten) {
    wbtest::SettingsSandbox box;
    LoadStartupVariables("", "/opt/vexo/bin/vexo");
    EXPECT_EQ(Var("FileName"), "");
    EXPECT_EQ(Var("Editor"), "notepad.exe");
    EXPECT_EQ(Var("ExePath"), "/opt/vexo/bin/vexo");
    EXPECT_EQ(Var("VEXO_Dir"), "/opt/vexo/bin");
    EXPECT_EQ(Var("CGenTemplateDefault"), "/opt/vexo/bin/CPP_STD.TEM");
    EXPECT_EQ(Var("CGenOutdirDefault"), "/opt/vexo/bin/Output");
    EXPECT_EQ(Var("CGenTemplate"), "/opt/vexo/bin/CPP_STD.TEM");
    EXPECT_EQ(Var("CGenOutdir"), "");  // none: a generation writes beside its model
    EXPECT_EQ(Var("LanguageTarget"), "java");
    EXPECT_EQ(Var("BackupFileMap"), "h bkh hxx bkh cpp bkc cxx bkc c bkc");
    EXPECT_EQ(Var("ShowFileNames"), "true");
    EXPECT_EQ(Var("StripReturns"), "false");
    EXPECT_EQ(Var("UseNamespaces"), "true");
    EXPECT_EQ(Var("NameTag"), "not-set");
    EXPECT_EQ(Var("ProjName"), "");
    // Only the Editor default is written to the new file, under [Browsing] and with CR LF line
    // ends. The other defaults stay in memory.
    EXPECT_EQ(box.ReadSettings(), "[Browsing]\r\nEditor=notepad.exe\r\n");
}

// The program "/vexo" has the folder "/". The join adds another '/', so the template becomes
// "//CPP_STD.TEM" rather than "/CPP_STD.TEM".
TEST(AppSettingsTest, AProgramInTheRootFolderDoublesTheSeparator) {
    wbtest::SettingsSandbox box;
    LoadStartupVariables("", "/vexo");
    EXPECT_EQ(Var("VEXO_Dir"), "/");
    EXPECT_EQ(Var("CGenTemplateDefault"), "//CPP_STD.TEM");
}

// The settings file on the disk and in memory: the workbench reads and writes
// it through the current file system only.
template <class Sandbox>
class SettingsFileTest : public ::testing::Test {};
using Sandboxes = ::testing::Types<wbtest::SettingsSandbox, wbtest::MemorySandbox>;
// Each typed test below runs twice: once with the settings on disk and once in memory.
TYPED_TEST_SUITE(SettingsFileTest, Sandboxes);

TYPED_TEST(SettingsFileTest, StoredValuesWinAndTheFileIsFoundInAnyLetterCase) {
    TypeParam box;
    // The file is written as lower-case "vexo.ini", not under the sandbox's own SettingsFile()
    // spelling. The load must still find it and read all three sections.
    box.WriteSettings(
        "[LastCodegenSettings]\nCGenModel=/m/a.dsm\nCGenProj=/p/x.spj\nLanguageTarget=cpp\n"
        "CGenOutdir=/out\n[Browsing]\nEditor=gedit\n[XmlReader]\nNameTag=name\n",
        "vexo.ini");
    // The command line "-e" lands verbatim in FileName. Nothing here opens a document.
    LoadStartupVariables("-e", "/opt/vexo/vexo");
    EXPECT_EQ(Var("ModelName"), "/m/a.dsm");
    EXPECT_EQ(Var("ProjName"), "/p/x.spj");
    EXPECT_EQ(Var("LanguageTarget"), "cpp");
    EXPECT_EQ(Var("CGenOutdir"), "/out");
    EXPECT_EQ(Var("Editor"), "gedit");
    EXPECT_EQ(Var("NameTag"), "name");
    EXPECT_EQ(Var("FileName"), "-e");
    // The same file is written back: no second spelling appears.
    SaveExitVariables();
    // No file with the sandbox's own spelling is created, so the save went into the "vexo.ini" it
    // had read.
    EXPECT_FALSE(box.Exists(box.SettingsFile()));
    // The stored file had no CGenTemplate, so the saved one is the default derived from
    // "/opt/vexo": "/opt/vexo" + "/CPP_STD.TEM".
    EXPECT_NE(box.ReadSettings("vexo.ini").find("CGenTemplate=/opt/vexo/CPP_STD.TEM"),
              std::string::npos);
}

// vexob reads these so too, with a warning: "FALSE" is false, and so is "TRUE".
TEST(AppSettingsTest, TrueFalseSettingsAreTrueOnlyWhenTheyReadTrue) {
    // Only the exact lower-case "true" reads as true. "TRUE" and "yes" become "false", and the
    // value is rewritten in that normal form.
    wbtest::SettingsSandbox box;
    box.WriteSettings(
        "[LastCodegenSettings]\nShowGenSummary=FALSE\nMakeBackupFiles=TRUE\nStripReturns=true\n"
        "ShowFileNames=yes\n",
        "Vexo.INI");
    LoadStartupVariables("", "/opt/vexo/vexo");
    EXPECT_FALSE(evar::ShowGenSummary());
    EXPECT_EQ(Var("ShowGenSummary"), "false");
    EXPECT_EQ(Var("MakeBackupFiles"), "false");
    EXPECT_EQ(Var("StripReturns"), "true");
    EXPECT_EQ(Var("ShowFileNames"), "false");
    EXPECT_EQ(Var("LanguageTarget"), "java");  // not a true/false setting: as it stands
}

// The startup document depends on the command line. An empty command line opens the project, or
// the model when there is no project. The edit switches "-e", "/E" and "-edit" open nothing.
// Anything else, including an unknown switch or a quoted path, is returned as it stands, quotes
// kept.
TEST(AppSettingsTest, TheCommandLineDecidesWhatOpens) {
    theVarMgr().SetVar("ProjName", "/p/x.spj");
    theVarMgr().SetVar("ModelName", "/m/a.dsm");
    struct Case {
        const char* commandLine;
        const char* opens;
    } cases[] = {
        {"", "/p/x.spj"},
        {"-e", ""},
        {"/E", ""},
        {"-edit", ""},
        {"/home/u/m.dsm", "/home/u/m.dsm"},
        {"\"/home/u/with blank.dsm\"", "\"/home/u/with blank.dsm\""},
        {"-x", "-x"},
    };
    for (const Case& c : cases) EXPECT_EQ(StartupDocument(c.commandLine), c.opens) << c.commandLine;
    // With the project cleared, the model is the fallback. This shows that the project wins when
    // both are set.
    theVarMgr().SetVar("ProjName", "");
    EXPECT_EQ(StartupDocument(""), "/m/a.dsm");
    theVarMgr().SetVar("ModelName", "");
    EXPECT_EQ(StartupDocument(""), "");
}

// The exit save appends CGenModel, CGenProj, CGenTemplate and CGenOutdir in that order, after the
// keys already in the section. An empty ProjName is still written as "CGenProj=".
TYPED_TEST(SettingsFileTest, ExitWritesTheFourKeysAndTheRecentFilesInOrder) {
    TypeParam box;
    // With no file name given, the sandbox's default settings file is used.
    box.WriteSettings("[LastCodegenSettings]\r\nLanguageTarget=cpp\r\n");
    theVarMgr().SetVar("ModelName", "/m.dsm");
    theVarMgr().SetVar("ProjName", "");
    theVarMgr().SetVar("CGenTemplate", "/t.tem");
    theVarMgr().SetVar("CGenOutdir", "/out");
    SaveExitVariables();
    // This list has four slots. Adding /c, /b and then /a puts the last one added first: File1=/a.
    // The unused fourth slot is written as an empty "File4=".
    ui::RecentFileList list(4, 30);
    list.Add("/c");
    list.Add("/b");
    list.Add("/a");
    SaveRecentFiles(list);
    EXPECT_EQ(box.ReadSettings(),
              "[LastCodegenSettings]\r\nLanguageTarget=cpp\r\nCGenModel=/m.dsm\r\nCGenProj=\r\n"
              "CGenTemplate=/t.tem\r\nCGenOutdir=/out\r\n\r\n"
              "[Recent File List]\r\nFile1=/a\r\nFile2=/b\r\nFile3=/c\r\nFile4=\r\n");
    // Reading back skips the empty File4 entry, so three files return in their saved order.
    ui::RecentFileList back(4, 30);
    LoadRecentFiles(back);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.At(0), "/a");
    EXPECT_EQ(back.At(2), "/c");
}

}  // namespace
