/*
 * Tests the start and end of a generation run, the setvar symbols, template load failures, the
 * context of a module call, and full runs started through process_cmd. The fixture clears the
 * variables these functions read from theVarMgr, so each test starts from the same global state.
 * The seam tests store identical inputs under two roots, one in a MemoryFileSystem and one on
 * disk. Each root is run in a VexoEngine made on its file system, and the messages and every
 * written file are compared byte for byte. They also check that the in-memory run leaves the disk
 * untouched.
 */
#include "template/generation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/process_cmd.h"
#include "template/template_state.h"
#include "tests/template/support/tem_test_support.h"

namespace {

std::string Symbol(const ASymTable& table, const char* name) {
    ANamedSym* sym = table.Find(IStr(name));
    return sym ? sym->GetValue().Text() : "<none>";
}

// Each object gets a file holding a marked section. The text between the BEGIN-UID and END-UID
// markers is kept from an existing file, or else filled with the fallback after '|'.
constexpr const char kSectionTemplate[] =
    ".each_object\n"
    ".file <obj.name>.cpp\n"
    ":// BEGIN-UID. <obj.name>.body\n"
    ":<literal.<obj.name>.body|    // write here>\n"
    ":// END-UID. <obj.name>.body\n"
    ".end\n";

class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        AVarMgr& vars = theVarMgr();
        // DefineSetvarSymbols reads setvar1 to setvar4, so all four are cleared here.
        for (int k = 1; k <= 4; ++k) vars.SetVar(("setvar" + std::to_string(k)).c_str(), nullptr);
        vars.SetVar("DoingBatchGen", nullptr);
        // ShowGenSummary is set so that EndGeneration prints the summary checked in the run test.
        vars.SetVar("ShowGenSummary", "true");
        vars.SetVar("CodegenStatus", nullptr);
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
};

TEST_F(GenerationTest, SetvarVariablesBecomeGlobalSymbols) {
    AVarMgr& vars = theVarMgr();
    // The name is the text before the first space and the value is the rest, so "A  b c" gives A
    // the value " b c". A name alone is defined as "true".
    vars.SetVar("setvar1", "MODE debug");
    vars.SetVar("setvar2", "FLAG");
    vars.SetVar("setvar3", "A  b c");
    ASymTable table(16);
    DefineSetvarSymbols(table);
    EXPECT_EQ(Symbol(table, "MODE"), "debug");
    EXPECT_EQ(Symbol(table, "FLAG"), "true");
    EXPECT_EQ(Symbol(table, "A"), " b c");

    // Once setvar1 is empty, setvar2 is not read, so LATE is never defined.
    vars.SetVar("setvar1", "");
    vars.SetVar("setvar2", "LATE yes");
    ASymTable second(16);
    DefineSetvarSymbols(second);
    EXPECT_EQ(Symbol(second, "LATE"), "<none>");
}

TEST_F(GenerationTest, TheRunRestoresTheOutputDirectoryAndReportsItsSummary) {
    theVarMgr().SetVar("CGenOutdir", "/before");
    theGenOutputFile().files = 7;
    theGenOutputFile().lines = 9;
    // Outside a batch run, BeginGeneration zeroes the counters. EndGeneration restores the saved
    // CGenOutdir and reports the counts reached during the run.
    BeginGeneration();
    EXPECT_EQ(theGenOutputFile().files, 0);
    theVarMgr().SetVar("CGenOutdir", ".");
    theGenOutputFile().files = 2;
    theGenOutputFile().lines = 31;
    EndGeneration();
    EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), "/before");
    ASSERT_EQ(messages_.lines.size(), 1u);
    EXPECT_EQ(messages_.lines[0],
              "I: Code Generation Is Finished.\n\n   Files:  2\n\n   Lines:  31");
}

TEST_F(GenerationTest, BatchRunsAccumulateCountersAndPrintNoSummary) {
    // In batch mode the counters carry over between runs and no summary is printed.
    theVarMgr().SetVar("DoingBatchGen", "true");
    theGenOutputFile().files = 3;
    BeginGeneration();
    EXPECT_EQ(theGenOutputFile().files, 3);
    EndGeneration();
    theVarMgr().SetVar("DoingBatchGen", nullptr);
    // With "TRUE" in capitals no summary appears either, so this value is not matched ignoring
    // case.
    theVarMgr().SetVar("ShowGenSummary", "TRUE");
    BeginGeneration();
    EndGeneration();
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(GenerationTest, ATemplateWithoutStatementsIsALoadError) {
    // The test owns this model. It deletes the model and clears the parser's pointer at the end so
    // no later test sees a freed model.
    auto* model = new DsmObjectModel;
    theDsmParser().model = model;
    theVarMgr().SetVar("CGenOutdir", "kept");
    theGenOutputFile().files = 5;
    // A template with only a comment and a blank line has no statements. The run stops with a load
    // error and the file count stays at 5.
    theVarMgr().SetVar("CGenTemplate", dir_.Write("empty.tem", "# only a comment\n\n").c_str());
    RunCodeGeneration(model);
    EXPECT_STREQ(theVarMgr().GetVar("CodegenStatus"), "template-load-error");
    EXPECT_EQ(theGenOutputFile().files, 5);
    ASSERT_FALSE(messages_.lines.empty());
    EXPECT_EQ(messages_.lines.back(),
              "E: Code generation aborted due to template loading error(s).");

    // Write creates the missing directory; removing the file then leaves a path to a file that
    // does not exist in a directory that does.
    theVarMgr().SetVar("CGenTemplate", dir_.Write("missing/none.tem", "").c_str());
    std::filesystem::remove(dir_.Path() / "missing/none.tem");
    RunCodeGeneration(model);
    EXPECT_STREQ(theVarMgr().GetVar("CodegenStatus"), "template-load-error");
    delete model;
    theDsmParser().model = nullptr;
}

TEST_F(GenerationTest, AModuleCallContextSharesTheRunAndStartsItsOwnBindings) {
    ASymTable table(4);
    VexoGenerationContext caller;
    caller.symTable = &table;
    caller.currentLine = 12;
    caller.returnValue = "r";
    caller.moduleDepth = 3;
    auto* model = new DsmObjectModel;
    caller.model = model;
    caller.boundObjects.Set(IStr("model"), model);
    VexoGenerationContext callee;
    callee.CopyForModuleCall(caller);
    EXPECT_EQ(callee.symTable, &table);
    EXPECT_EQ(callee.model, model);
    EXPECT_STREQ(callee.returnValue.Text(), "r");
    EXPECT_EQ(callee.currentLine, 0);
    EXPECT_EQ(callee.moduleDepth, 4);
    EXPECT_EQ(callee.boundObjects.Count(), 0);
    delete model;
}

TEST_F(GenerationTest, TheModelARunGeneratesClaimsTheSectionsOfItsFiles) {
    // The run's model is not the parser's current one: its sections must still come back.
    temtest::PrepareGeneration(dir_, 0);
    ASSERT_EQ(temtest::ParseModelText(dir_, "object Motor end;\n"), 1);
    DsmObjectModel* model = theDsmParser().model;
    // With the parser's pointer cleared, the run can only find the preserved sections through the
    // model it is given.
    theDsmParser().model = nullptr;
    const std::string old = "// BEGIN-UID. Motor.body\n    kept();\n// END-UID. Motor.body\n";
    dir_.Write("Motor.cpp", old);
    theVarMgr().SetVar("CGenTemplate", dir_.Write("t.tem", kSectionTemplate).c_str());
    RunCodeGeneration(model);
    // The regenerated file matches the old one byte for byte, so the kept() body was carried over.
    EXPECT_EQ(temtest::ReadBytes(dir_.Path() / "Motor.cpp"), old) << messages_.Joined();
    delete model;
}

// A run that touches every kind of file the engine writes: files per object
// with a preserved section and its backup, appending, including, inserting,
// reading, removing, new and set directories, a directory copy.
constexpr const char kSeamModel[] = "object Motor\n    speed : int;\nend;\nobject Pump end;\n";
// @ROOT@ is replaced by the run's root. The $$NEWDIR path uses backslashes, and the list.txt check
// shows they work as separators.
constexpr const char kSeamTemplate[] =
    ".each_object\n"
    ".file <obj.name>.cpp\n"
    ":// <obj.name>\n"
    ":// BEGIN-UID. <obj.name>.body\n"
    ":<literal.<obj.name>.body|    // write here>\n"
    ":// END-UID. <obj.name>.body\n"
    ".end\n"
    ".file all.txt\n"
    ":first\n"
    ":$$INCLUDE inc.txt\n"
    ":$$INSERTFILE target.txt piece.txt //@@\n"
    ":insert [<file.insert_ok>]\n"
    ":$$READFILE content @ROOT@/data.txt\n"
    ":read [<content>]\n"
    ":$$REMOVEFILE @ROOT@/out/doomed.txt\n"
    ":$$NEWDIR @ROOT@\\\\out\\\\sub\\\\deeper\n"
    ":$$NEWFILE list.txt\n"
    ":in sub\n"
    ":$$SETDIR @ROOT@/out\n"
    ":$$APPENDFILE all.txt\n"
    ":appended\n"
    ":$$COPYDIRTREE @ROOT@/src @ROOT@/out/tree\n";

// Runs the model and template stored under `root` of `fs` into root/out, in an
// engine of its own made on `fs`, through the commands a host gives; while the engine
// is current, `fs` is the process-wide file system too. The messages come back with
// `root` written ROOT.
std::string RunStoredInputs(const std::string& root, os::FileSystem& fs) {
    // The scope makes the engine current for this function only, and the two checks show that both
    // the engine and the process-wide lookup use fs.
    VexoEngine engine(fs);
    const CurrentEngineScope use(engine);
    EXPECT_EQ(&engine.FileSystem(), &fs);
    EXPECT_EQ(&os::CurrentFileSystem(), &fs);
    temtest::MessageCapture messages;
    AVarMgr& vars = theVarMgr();
    vars.SetVar("ModelName", (root + "/M.DSM").c_str());  // found ignoring case
    // The template path is joined with a backslash, as a host may pass it.
    vars.SetVar("CGenTemplate", (root + "\\t.tem").c_str());
    vars.SetVar("CGenOutdir", (root + "/out").c_str());
    // StripReturns is why the included "included\r\nlines" arrives in all.txt as plain "\n" lines.
    vars.SetVar("StripReturns", "true");
    vars.SetVar("MakeBackupFiles", "true");
    // The map renames the backup of a .cpp file to .bkc; Motor.bkc then holds the file's earlier
    // content.
    vars.SetVar("BackupFileMap", "cpp bkc");
    process_cmd("CompileObjDefs");
    EXPECT_STREQ(theVarMgr().GetVar("CompileStatus"), "ok") << messages.Joined();
    process_cmd("GenerateCode");
    EXPECT_STREQ(theVarMgr().GetVar("CodegenStatus"), "ok");
    std::string joined = messages.Joined();
    // Writing ROOT in place of the root lets the messages of the disk and memory runs compare
    // equal.
    for (size_t at; (at = joined.find(root)) != std::string::npos;)
        joined.replace(at, root.size(), "ROOT");
    return joined;
}

std::map<std::string, std::string> SeamInputs(const std::string& root) {
    std::string tem = kSeamTemplate;
    // 6 is the length of "@ROOT@".
    for (size_t at; (at = tem.find("@ROOT@")) != std::string::npos;) tem.replace(at, 6, root);
    return {
        {"m.dsm", kSeamModel},
        {"t.tem", tem},
        {"out/Motor.cpp",
         "// old\n// BEGIN-UID. Motor.body\n    kept();\n// END-UID. Motor.body\n"},
        {"out/inc.txt", "included\r\nlines\n"},
        {"out/target.txt", "head\n//@@ a\nold\n//@@ b\ntail\n"},
        {"out/piece.txt", "new\n"},
        {"out/doomed.txt", "x"},
        {"data.txt", "the data"},
        {"src/a.h", "a"},
        {"src/deep/b.h", "b"},
    };
}

TEST(GenerationRun, TakesTheHostLimitsWhenItIsMade) {
    temtest::ResetGeneration();
    temtest::TempDir dir;
    temtest::PrepareGeneration(dir, 0);
    ASSERT_EQ(temtest::ParseModelText(dir, "object A end;\n"), 1);
    RunLimits& limits = theTemplateState().limits;
    // The limits are set before the run is made: 20 steps stop the endless .while early, and with
    // the shell disallowed $$SHELLCMD fails with the message checked below.
    limits.steps = 20;
    limits.shellAllowed = false;
    temtest::MessageCapture messages;
    const std::string out = temtest::RunTemplate(dir, ":$$SHELLCMD true\n.while true\n:x\n.end\n");
    // The defaults are restored at once so that later tests run without these limits.
    limits = RunLimits();
    EXPECT_FALSE(out.empty());
    EXPECT_LT(out.size(), 40u);  // stopped early
    ASSERT_FALSE(messages.lines.empty());
    EXPECT_EQ(messages.lines[0], "E: ShellExec failed: true");
    // The standing run keeps the limits it was made with.
    EXPECT_EQ(CurrentRun().limits.steps, 0);
    temtest::ResetGeneration();
}

TEST(InMemoryGeneration, WritesTheFilesADiskRunWritesAndLeavesTheDiskAlone) {
    const std::string memoryRoot = "/vexo-in-memory-run";
    // The path must not exist on disk, so the check after the run shows the memory run wrote
    // nothing there.
    ASSERT_FALSE(std::filesystem::exists(memoryRoot));
    os::MemoryFileSystem memory;
    for (const auto& [name, bytes] : SeamInputs(memoryRoot))
        memory.AddFile(memoryRoot + "/" + name, bytes);
    const std::string memoryMessages = RunStoredInputs(memoryRoot, memory);
    EXPECT_FALSE(std::filesystem::exists(memoryRoot));

    temtest::TempDir disk;
    const std::string diskRoot = disk.Path().string();
    for (const auto& [name, bytes] : SeamInputs(diskRoot)) disk.Write(name, bytes);
    const std::string diskMessages = RunStoredInputs(diskRoot, os::RealFileSystem());
    EXPECT_EQ(memoryMessages, diskMessages);

    std::map<std::string, std::string> onDisk;
    // Keys are the path after the root, beginning with '/', so both maps use the same keys.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(disk.Path())) {
        if (entry.is_regular_file())
            onDisk[entry.path().string().substr(diskRoot.size())] =
                temtest::ReadBytes(entry.path());
    }
    std::map<std::string, std::string> inMemory;
    for (const std::string& path : memory.FilePaths()) {
        // Comparing against the root plus '/' keeps only files below the root.
        if (path.compare(0, memoryRoot.size() + 1, memoryRoot + "/") == 0)
            inMemory[path.substr(memoryRoot.size())] = *memory.FileBytes(path);
    }
    // After substitution the template holds its own root, so the two copies differ and are left
    // out.
    inMemory.erase("/t.tem");  // it names its root
    onDisk.erase("/t.tem");
    EXPECT_EQ(inMemory, onDisk);
    // The "// old" line is regenerated from the template while the section body is kept.
    EXPECT_EQ(inMemory["/out/Motor.cpp"],
              "// Motor\n// BEGIN-UID. Motor.body\n    kept();\n// END-UID. Motor.body\n");
    EXPECT_EQ(inMemory["/out/Motor.bkc"], SeamInputs(memoryRoot)["out/Motor.cpp"]);
    // The $$APPENDFILE after $$SETDIR adds "appended" to the same all.txt, after the included,
    // inserted and read lines.
    EXPECT_EQ(inMemory["/out/all.txt"],
              "first\nincluded\nlines\ninsert [true]\nread [the data]\nappended\n");
    EXPECT_EQ(inMemory.count("/out/doomed.txt"), 0u);
    EXPECT_EQ(inMemory["/out/tree/deep/b.h"], "b");
    EXPECT_EQ(inMemory["/out/sub/deeper/list.txt"], "in sub\n");
}

TEST(InMemoryGeneration, AConvertedModelIsReadAndWrittenThroughTheEnginesFileSystem) {
    os::MemoryFileSystem memory;
    // CompileObjDefs writes the converted model next to the source as m.xdsm.dsm in memory, as the
    // check after the compile shows.
    memory.AddFile("/mem/m.xdsm", "<xdsm><object name=\"Motor\"/></xdsm>\n");
    memory.AddFile("/mem/t.tem", ".each_object\n.file <obj.name>.txt\n:<obj.name>\n.end\n");
    // The output directory is made in memory before the run starts.
    ASSERT_TRUE(memory.MakeDirs("/mem/out"));
    VexoEngine engine(memory);
    const CurrentEngineScope use(engine);
    temtest::MessageCapture messages;
    AVarMgr& vars = theVarMgr();
    vars.SetVar("ModelName", "/mem/m.xdsm");
    vars.SetVar("CGenTemplate", "/mem/t.tem");
    vars.SetVar("CGenOutdir", "/mem/out");
    vars.SetVar("StripReturns", "true");
    process_cmd("CompileObjDefs");
    EXPECT_STREQ(vars.GetVar("CompileStatus"), "ok") << messages.Joined();
    EXPECT_NE(memory.FileBytes("/mem/m.xdsm.dsm"), nullptr);
    process_cmd("GenerateCode");
    ASSERT_NE(memory.FileBytes("/mem/out/Motor.txt"), nullptr) << messages.Joined();
    EXPECT_EQ(*memory.FileBytes("/mem/out/Motor.txt"), "Motor\n");
    EXPECT_FALSE(std::filesystem::exists("/mem"));
}

}  // namespace
