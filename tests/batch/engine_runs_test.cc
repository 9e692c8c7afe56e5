// Several runs in one process: the engine's reset must leave nothing behind
// that a later run could see, and repeated runs must not grow its memory.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/vexob.h"
#include "foundation/chunk_pool.h"
#include "foundation/messages.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"

namespace fs = std::filesystem;

// Blocks made by operator new and not yet deleted, counted over the whole
// program (the allocator's own figures include the blocks it caches).
static std::atomic<long> gLiveBlocks{0};

// The heap's live blocks and the engine pool's.
static long LiveBlocks() { return gLiveBlocks + static_cast<long>(EnginePool().LiveBlocks()); }

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++gLiveBlocks;
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p) ++gLiveBlocks;
    return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    --gLiveBlocks;
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

const fs::path kCases = fs::path(VEXO_SOURCE_DIR) / "tests" / "e2e" / "cases";
const fs::path kVexob = fs::path(VEXO_BIN_DIR) / "vexob";

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "vexo-runs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below the directory, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
    return files;
}

// The case's inputs and set-up tree copied into the directory; answers its arguments.
std::vector<std::string> PrepareCase(const std::string& name, const fs::path& into) {
    const fs::path from = kCases / name;
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string leaf = entry.path().filename().string();
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".dsm" || entry.path().extension() == ".tem"))
            fs::copy_file(entry.path(), into / leaf);
    }
    if (fs::exists(from / "setup")) fs::copy(from / "setup", into, fs::copy_options::recursive);
    std::vector<std::string> args;
    std::istringstream lines(ReadBytes(from / "args"));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    return args;
}

// vexob's run inside this process, in `dir`, with its messages dropped.
int RunInProcess(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    std::vector<const char*> argv{"vexob"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    MsgHandler silent;
    SetMsgHandler(&silent);
    const int code = RunVexob(static_cast<int>(argv.size()), argv.data());
    SetMsgHandler(nullptr);
    fs::current_path(previous);
    return code;
}

int RunProcess(const fs::path& dir, const std::vector<std::string>& args) {
    std::string command = "cd '" + dir.string() + "' && '" + kVexob.string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EngineRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No settings file anywhere: both kinds of run use the defaults.
        setenv("XDG_CONFIG_HOME", (config_.path / "none").c_str(), 1);
        for (const char* name : {"PROGRAMDATA", "WinDir", "SystemRoot", "winbootdir"})
            unsetenv(name);
        theEngine().Reset();
    }
    void TearDown() override { theEngine().Reset(); }

    ScratchDir config_;
};

TEST_F(EngineRunsTest, RunsInOneProcessWriteWhatSeparateProcessesWrite) {
    // Different models and templates: modules, a default module, indentation,
    // error lines, preserved sections and backups.
    const std::vector<std::string> cases = {"dir_messages_modules", "exec_worked_examples",
                                            "out_preserved_sections"};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        ScratchDir inProcess, separate;
        const std::vector<std::string> args = PrepareCase(name, inProcess.path);
        PrepareCase(name, separate.path);
        const int code = RunInProcess(inProcess.path, args);
        theEngine().Reset();
        EXPECT_EQ(code, RunProcess(separate.path, args));
        EXPECT_EQ(Tree(inProcess.path), Tree(separate.path));
    }
}

TEST_F(EngineRunsTest, RepeatedRunsDoNotGrowTheEngine) {
    ScratchDir dir;
    const std::vector<std::string> args = PrepareCase("exec_worked_examples", dir.path);
    ASSERT_EQ(RunInProcess(dir.path, args), 0);
    theEngine().Reset();
    const long afterFirst = LiveBlocks();
    for (int run = 2; run <= 100; ++run) {
        ASSERT_EQ(RunInProcess(dir.path, args), 0);
        theEngine().Reset();
    }
    EXPECT_EQ(LiveBlocks(), afterFirst);
    // Nothing of the model outlives the reset, so its pool memory is back with the system.
    EXPECT_EQ(EnginePool().MappedBytes(), 0u);
}

// vexob's entry point on an engine made on a memory file system: the settings, the
// model, the template and the output are all reached through it, and nothing touches
// the disk.
TEST(HostOnMemory, VexobCompilesAndGeneratesWithNothingOnDisk) {
    const std::string root = "/vexo-host-on-memory";
    os::MemoryFileSystem memory;
    memory.AddFile(root + "/m.dsm", "object Motor\n  speed : int;\nend;\nobject Pump end;\n");
    memory.AddFile(root + "/t.tem", ".each_object\n.file <obj.name>.txt\n:<obj.name>\n.end\n");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    VexoEngine engine(memory);
    const CurrentEngineScope use(engine);
    const std::string model = root + "/m.dsm", tem = root + "/t.tem", out = root + "/out/";
    std::vector<const char*> argv{"vexob",      model.c_str(), tem.c_str(),    out.c_str(),
                                  "/showfiles", "false",       "/showsummary", "false"};
    MsgHandler silent;
    SetMsgHandler(&silent);
    const int code = RunVexob(static_cast<int>(argv.size()), argv.data());
    SetMsgHandler(nullptr);
    EXPECT_EQ(code, 0);
    const std::string* motor = memory.FileBytes(root + "/out/Motor.txt");
    const std::string* pump = memory.FileBytes(root + "/out/Pump.txt");
    ASSERT_TRUE(motor && pump);
    EXPECT_EQ(*motor, "Motor\r\n");
    EXPECT_EQ(*pump, "Pump\r\n");
    EXPECT_FALSE(fs::exists(root));
}

}  // namespace
