// The client kit as a user meets it: installed below a fresh prefix, the
// guide's client is built there with pkg-config alone, run from a folder of
// its own and prints what the guide shows. The same build command works
// against the build tree.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/automation/support/server_fixture.h"
#include "tests/platform/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the command through /bin/sh with the given environment in front;
// stdout and stderr together land in `output`.
int RunShell(const std::string& command, const std::string& log, std::string* output = nullptr) {
    const int status = std::system((command + " >" + Quote(log) + " 2>&1").c_str());
    if (output) *output = TempDir::Read(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files and the console block of the guide's example "client", and the
// guide's commands that build a client.
struct GuideExample {
    std::map<std::string, std::string> files;
    std::string command;   // after "$ "
    std::string expected;  // the lines after it
    std::string install;   // "make install ..."
    std::string build;     // "c++ ..."
};

GuideExample ReadGuideExample() {
    GuideExample example;
    std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/docs/automation.md");
    bool inExample = false;
    std::string block;  // the open block's kind: "file=NAME", "console" or "other"
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (inBlock) {
            if (line.rfind("```", 0) == 0) {
                inBlock = false;
            } else if (block == "syntax") {
                if (line.rfind("make install", 0) == 0 && example.install.empty())
                    example.install = line;
                if (line.rfind("c++ ", 0) == 0 && example.build.empty()) {
                    if (example.install.empty()) example.install = "(none before the build)";
                    example.build = line;
                }
            } else if (block.rfind("file=", 0) == 0) {
                example.files[block.substr(5)] += line + "\n";
            } else if (block == "console") {
                if (line.rfind("$ ", 0) == 0)
                    example.command = line.substr(2);
                else
                    example.expected += line + "\n";
            }
            continue;
        }
        if (line.rfind("<!-- example: ", 0) == 0) {
            inExample = line == "<!-- example: client -->";
        } else if (line.rfind("```", 0) == 0) {
            inBlock = true;
            block = line == "```syntax" ? "syntax" : "other";
            if (!inExample) continue;
            std::istringstream words(line.substr(3));
            std::string word;
            words >> word;
            if (word == "console") block = "console";
            while (words >> word)
                if (word.rfind("file=", 0) == 0) block = word;
        }
    }
    return example;
}

std::string TrimLineEnds(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        out += line + "\n";
    }
    return out;
}

// A sanitized library loads only into a program that links the sanitizer's runtime first.
#ifdef VEXO_SANITIZE
constexpr const char* kClientFlags = " -fsanitize=address,undefined";
#elif defined(VEXO_TSAN)
constexpr const char* kClientFlags = " -fsanitize=thread";
#else
constexpr const char* kClientFlags = "";
#endif

// The build installed below a prefix of its own, once for the test program.
const std::string& InstalledPrefix() {
    static TempDir dir;
    static const std::string prefix = [] {
        const std::string at = dir / "prefix";
        std::string output;
        EXPECT_EQ(RunShell(Quote(VEXO_CMAKE) + " --install " + Quote(VEXO_BUILD_DIR) +
                               " --prefix " + Quote(at),
                           dir / "install.log", &output),
                  0)
            << output;
        return at;
    }();
    return prefix;
}

// Builds the client tests/automation/clients/NAME.cc in `work` against the
// installed kit with pkg-config alone; true when it built.
bool BuildInstalledClient(const std::string& name, const std::string& work) {
    std::string output;
    const int rc = RunShell(
        "cd " + Quote(work) +
            " && export PKG_CONFIG_PATH=" + Quote(InstalledPrefix() + "/lib/pkgconfig") +
            " && c++" + kClientFlags + " -o " + name + " " +
            Quote(std::string(VEXO_SOURCE_DIR) + "/tests/automation/clients/" + name + ".cc") +
            " $(pkg-config --cflags --libs vexo-automation)",
        work + "/build.log", &output);
    EXPECT_EQ(rc, 0) << output;
    return rc == 0;
}

// Runs a built client from `work` in a home of its own (`home`), where it
// registers the installed server; its output, stdout and stderr together.
std::string RunInstalledClient(const std::string& work, const std::string& home,
                               const std::string& args, int* rc = nullptr) {
    std::string output;
    const int status = RunShell(
        "cd " + Quote(work) + " && env -u VEXO_REGISTRY -u XDG_CONFIG_HOME HOME=" + Quote(home) +
            " ./" + args,
        work + "/run.log", &output);
    if (rc) *rc = status;
    return output;
}

class ClientKitTest : public ::testing::Test {
protected:
    // Builds the guide's client with the guide's command and pkg-config from
    // `pcDir` in a folder of its own, and runs the guide's command there in
    // an empty home, with nothing of the build on PATH.
    void BuildAndRun(const std::string& pcDir, const std::string& name) {
        ASSERT_EQ(example_.build.rfind("c++ -o automation_client ", 0), 0u) << example_.build;
        const std::string work = tmp_.Mkdir(name + "/work");
        for (const auto& [file, text] : example_.files) tmp_.Write(name + "/work/" + file, text);
        std::string output;
        ASSERT_EQ(RunShell("cd " + Quote(work) + " && export PKG_CONFIG_PATH=" + Quote(pcDir) +
                               " && c++" + kClientFlags + example_.build.substr(3),
                           tmp_ / (name + "-build.log"), &output),
                  0)
            << output;
        EXPECT_EQ(RunShell(Env(name) + " sh -c " + Quote("cd " + work + " && " + example_.command),
                           tmp_ / (name + "-run.log"), &output),
                  0)
            << output;
        EXPECT_EQ(TrimLineEnds(output), TrimLineEnds(example_.expected));
    }

    // A home of its own, so the registry starts empty.
    std::string Env(const std::string& name) {
        return "env -u VEXO_REGISTRY -u XDG_CONFIG_HOME HOME=" + Quote(tmp_.Mkdir(name + "/home"));
    }

    TempDir tmp_;
    GuideExample example_ = ReadGuideExample();
};

TEST_F(ClientKitTest, TheGuidesClientBuildsAndRunsAgainstAnInstalledPrefix) {
    ASSERT_EQ(example_.files.count("client.cc"), 1u);
    // The guide installs first, as the README does, then builds the program
    // that its console block runs from the current folder.
    EXPECT_EQ(example_.install, "make install PREFIX=/opt/vexo");
    EXPECT_NE(TempDir::Read(std::string(VEXO_SOURCE_DIR) + "/README.md")
                  .find("    " + example_.install + " "),
              std::string::npos);
    EXPECT_EQ(example_.command.rfind("./automation_client ", 0), 0u) << example_.command;
    const std::string prefix = tmp_ / "prefix";
    std::string output;
    ASSERT_EQ(RunShell(Quote(VEXO_CMAKE) + " --install " + Quote(VEXO_BUILD_DIR) + " --prefix " +
                           Quote(prefix),
                       tmp_ / "install.log", &output),
              0)
        << output;
    for (const char* file :
         {"lib/libvexo-automation.so.1", "lib/libvexo-automation.so",
          "lib/pkgconfig/vexo-automation.pc", "include/vexo/platform/com/client.h"})
        EXPECT_TRUE(fs::exists(fs::path(prefix) / file)) << file;

    // A versioned soname, and nothing exported but the client's functions.
    const std::string lib = prefix + "/lib/libvexo-automation.so.1";
    ASSERT_EQ(RunShell("objdump -p " + Quote(lib), tmp_ / "objdump.log", &output), 0) << output;
    EXPECT_NE(output.find("SONAME               libvexo-automation.so.1"), std::string::npos)
        << output;
    ASSERT_EQ(RunShell("nm -D -C --defined-only " + Quote(lib), tmp_ / "nm.log", &output), 0)
        << output;
    const std::set<std::string> kinds = {"com::CLSIDFromProgID",   "com::CoGetClassObject",
                                         "com::CoCreateInstance",  "com::CoFreeUnusedLibraries",
                                         "com::FindServerLibrary", "com::LastActivationError",
                                         "com::IsSafeFile",        "com::SysAllocString",
                                         "com::SysAllocStringLen", "com::SysFreeString",
                                         "com::SysStringLen",      "com::BstrFromNarrow",
                                         "com::NarrowFromBstr",    "com::NarrowFromBstrWhole",
                                         "com::BstrView",          "com::FormatGuid",
                                         "com::VariantInit",       "com::VariantClear",
                                         "com::VariantCopy",       "com::VariantCopyInd",
                                         "com::VariantChangeType", "com::VariantEquals",
                                         "com::Variant::",         "com::Dispatch::"};
    std::istringstream symbols(output);
    int exported = 0;
    for (std::string line; std::getline(symbols, line);) {
        if (line.size() < 19 || line.find(" VEXO_AUTOMATION_1") != std::string::npos) continue;
        std::string name = line.substr(19);  // after the address and the kind
        name = name.substr(0, name.find("@@"));
        bool known = false;
        for (const std::string& k : kinds)
            known = known || (name.rfind(k, 0) == 0 &&
                              (k.back() == ':' || name[k.size()] == '(' || name[k.size()] == '['));
        EXPECT_TRUE(known) << name;
        ++exported;
    }
    EXPECT_GT(exported, 20);

    BuildAndRun(prefix + "/lib/pkgconfig", "installed");
    // It registered the installed server.
    const std::string registry = TempDir::Read(tmp_ / "installed/home/.config/vexo/registry.reg");
    EXPECT_NE(registry.find("@=\"" + prefix + "/lib/libVexoGenServer.so\""), std::string::npos);

    // Without the server the client says why, on stderr.
    fs::rename(prefix + "/lib/libVexoGenServer.so", prefix + "/lib/moved.so");
    const int status =
        std::system((Env("missing") + " " + Quote(tmp_ / "installed/work/automation_client") +
                     " a.tem out/ b.dsm >/dev/null 2>" + Quote(tmp_ / "missing.log"))
                        .c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(TempDir::Read(tmp_ / "missing.log"),
              "cannot find libVexoGenServer.so: VexoGenServer.VexoEngine is not registered in " +
                  tmp_ / "missing/home/.config/vexo/registry.reg" + "; it is not in " + prefix +
                  "/lib/; it is not in " + tmp_ / "installed/work/" + "\n");
}

TEST_F(ClientKitTest, TheGuidesClientBuildsAgainstTheBuildTree) {
    BuildAndRun(std::string(VEXO_BUILD_DIR) + "/pkgconfig", "tree");
}

using KitCallTest = ServerTest;

// The helpers keep what the server said of the thread's last call: the
// reason and the argument of a refusal, nothing after a success.
TEST_F(KitCallTest, TheHelpersKeepTheReasonOfTheLastCall) {
    using namespace com;
    ASSERT_EQ(Register(), S_OK);
    Dispatch engine = Create("VexoEngine");
    Dispatch ctic = Create("VexoDsmCharacteristic");
    Dispatch errors = Create("VexoDsmObjCollection");
    auto last = [] {
        const CallError& e = Dispatch::LastError();
        return e.member + " " + std::to_string(e.result) + " " + std::to_string(e.argErr) + " " +
               e.source + " " + e.description;
    };
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        std::string kept;
    };
    Variant out;
    const Case cases[] = {
        {"a member refuses an argument",
         [&] {
             return engine.Call("Generate", {ctic.get(), errors.get()});
         },
         "Generate " + std::to_string(DISP_E_TYPEMISMATCH) +
             " 1 IVexoEngine The model argument of Generate is a VexoDsmCharacteristic, not a "
             "VexoDsmObjectModel."},
        {"dispatch refuses an argument",
         [&] {
             return engine.Call("SetVar", {"CGenOutdir", ctic.get()});
         },
         "SetVar " + std::to_string(DISP_E_TYPEMISMATCH) +
             " 0 IVexoEngine The Value argument of SetVar is an object, not a text."},
        {"an index out of range", [&] { return errors.Get("Item", out, {7}); },
         "Item " + std::to_string(E_FAIL) +
             " 0 IVexoDsmObjCollection The index argument of Item is 7, and the collection is "
             "empty."},
        {"an unknown name", [&] { return engine.Call("Generat"); },
         "Generat " + std::to_string(DISP_E_UNKNOWNNAME) + " -1  "},
        {"a success", [&] { return engine.Put("OutputDirectory", "out/"); },
         "OutputDirectory 0 -1  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HRESULT hr = c.call();
        EXPECT_EQ(Dispatch::LastError().result, hr);
        EXPECT_EQ(last(), c.kept);
    }
    // Each thread keeps its own.
    EXPECT_NE(engine.Call("Generate", {ctic.get(), errors.get()}), S_OK);
    std::string other;
    std::thread([&] { other = last(); }).join();
    EXPECT_EQ(other, " 0 -1  ");
    EXPECT_EQ(Dispatch::LastError().member, "Generate");
}

// Collections of the client's own in a model, built as the guide builds a
// client: ReadModelFromFile hands each element over whole and holds every
// collection it calls into, an AddItem that fails fails the call with its
// reason and takes back what the call had handed over, and a collection
// that its own AddItem puts out of the model goes only after the server's
// last call into it.
TEST_F(KitCallTest, ReadModelFromFileHoldsAndFillsWhatItHandsToTheClientsCollections) {
    const std::string work = dir_.Mkdir("client");
    dir_.Write("client/model.dsm",
               "namespace Plant\n  object Pump\n    rate : int;\n  end;\nend;\n"
               "object Motor\n  speed : int;\n  label : text string;\nend [module=\"drive\"];\n"
               "object Fan parent Motor\n  blades : int;\nend;\n");
    ASSERT_TRUE(BuildInstalledClient("own_collections", work));
    int rc = -1;
    const std::string output =
        RunInstalledClient(work, dir_.Mkdir("home"), "own_collections model.dsm", &rc);
    EXPECT_EQ(rc, 0);
    // Each element came filled; the refusals took back what they had given.
    EXPECT_EQ(output,
              "A collection that keeps nothing:\n"
              "  Objects: AddItem Motor with 2 attribute(s)\n"
              "  Objects: AddItem Fan with 1 attribute(s)\n"
              "ReadModelFromFile: 0x00000000\n"
              "  Objects 0, Namespaces 1\n"
              "  the client's Objects collection goes\n"
              "A collection that refuses its second item:\n"
              "  Objects: AddItem Motor with 2 attribute(s)\n"
              "  Objects: AddItem Fan with 1 attribute(s)\n"
              "  Objects: RemoveItem Motor with 2 attribute(s)\n"
              "ReadModelFromFile: 0x80004005 IVexoEngine: AddItem of the model's Objects "
              "collection failed (0x80004005): this collection is full. The model is left as it "
              "was.\n"
              "  Objects 0, Namespaces 0\n"
              "  the client's Objects collection goes\n"
              "A collection of namespaces that refuses every item:\n"
              "  Namespaces: AddItem Plant\n"
              "ReadModelFromFile: 0x80004005 IVexoEngine: AddItem of the model's Namespaces "
              "collection failed (0x80004005): this collection is full. The model is left as it "
              "was.\n"
              "  Objects 0, Namespaces 0\n"
              "  the client's Namespaces collection goes\n"
              // A RemoveItem that fails too: what stayed is named.
              "A collection that refuses its second item and to remove the first:\n"
              "  Objects: AddItem Motor with 2 attribute(s)\n"
              "  Objects: AddItem Fan with 1 attribute(s)\n"
              "  Objects: RemoveItem Motor with 2 attribute(s)\n"
              "ReadModelFromFile: 0x80004005 IVexoEngine: AddItem of the model's Objects "
              "collection failed (0x80004005): this collection is full. RemoveItem of the "
              "model's Objects collection failed (0x80004005): this collection keeps what it "
              "holds. What this call added stays in the model: Objects 'Motor'.\n"
              "  Objects 1, Namespaces 0\n"
              "  the client's Objects collection goes\n"
              "A collection that puts another in its place:\n"
              "  Objects: AddItem Motor with 2 attribute(s)\n"
              "  Objects: puts another collection into Objects: 0\n"
              "  Objects: AddItem Fan with 1 attribute(s)\n"
              "  the client's Objects collection goes\n"
              "ReadModelFromFile: 0x00000000\n"
              "  Objects 0, Namespaces 1\n"
              "addObject through a collection that puts another in its place:\n"
              "  Objects: AddItem Added with 0 attribute(s)\n"
              "  Objects: puts another collection into Objects: 0\n"
              "  the client's Objects collection goes\n"
              "addObject: 0x00000000\n");
}

// Every add and remove method of every element class on a collection of the
// client's own that keeps what it is given, refuses its second item, refuses
// every item, or refuses to remove: a refusal fails the call with the
// collection's code and reason, names the member and the collection, and
// the collection keeps what it kept.
TEST_F(KitCallTest, EveryAddAndRemoveMethodFailsWhenTheClientsCollectionRefuses) {
    struct Method {
        const char* owner;       // the class
        const char* what;        // addWHAT, removeWHAT
        const char* collection;  // the collection it acts on
    };
    const Method methods[] = {
        {"VexoDsmObjectModel", "Characteristic", "Characteristics"},
        {"VexoDsmObjectModel", "Event", "Events"},
        {"VexoDsmObjectModel", "Typedef", "ForeignTypedefs"},
        {"VexoDsmObjectModel", "Function", "Functions"},
        {"VexoDsmObjectModel", "Instance", "Instances"},
        {"VexoDsmObjectModel", "Literal", "Literals"},
        {"VexoDsmObjectModel", "Object", "Objects"},
        {"VexoDsmObjectModel", "Pragma", "Pragmas"},
        {"VexoDsmObjectModel", "Process", "Processes"},
        {"VexoDsmObjectModel", "State", "States"},
        {"VexoDsmObjectModel", "Namespace", "Namespaces"},
        {"VexoDsmObject", "Characteristic", "Characteristics"},
        {"VexoDsmObject", "Attribute", "Attributes"},
        {"VexoDsmObject", "Function", "Functions"},
        {"VexoDsmObject", "Literal", "Literals"},
        {"VexoDsmObject", "Object", "Objects"},
        {"VexoDsmObject", "Parent", "Parents"},
        {"VexoDsmObject", "Pragma", "Pragmas"},
        {"VexoDsmObject", "Process", "Processes"},
        {"VexoDsmObject", "State", "States"},
        {"VexoDsmAttribute", "Characteristic", "Characteristics"},
        {"VexoDsmFunction", "Characteristic", "Characteristics"},
        {"VexoDsmFunction", "Parameter", "Parameters"},
        {"VexoDsmLiteral", "Characteristic", "Characteristics"},
        {"VexoDsmParent", "Characteristic", "Characteristics"},
        {"VexoDsmPragma", "Characteristic", "Characteristics"},
        {"VexoDsmPragma", "Value", "Values"},
        {"VexoDsmProcess", "Characteristic", "Characteristics"},
        {"VexoDsmProcess", "Flow", "Flows"},
        {"VexoDsmState", "Characteristic", "Characteristics"},
        {"VexoDsmState", "Transition", "StateTransitions"},
        {"VexoDsmFlow", "Characteristic", "Characteristics"},
        {"VexoDsmStateTx", "Characteristic", "Characteristics"},
        {"VexoDsmParameter", "Characteristic", "Characteristics"},
        {"VexoDsmEvent", "Characteristic", "Characteristics"},
        {"VexoDsmFunctionRType", "Characteristic", "Characteristics"},
        {"VexoDsmInstance", "Characteristic", "Characteristics"},
        {"VexoDsmInstance", "Parameter", "Parameters"},
        {"VexoDsmForeignTypedef", "Characteristic", "Characteristics"},
        {"VexoDsmStateAction", "Characteristic", "Characteristics"},
        {"VexoDsmNamespace", "Object", "Objects"},
        {"VexoDsmNamespace", "Namespace", "Namespaces"},
        {"VexoDsmNamespace", "Characteristic", "Characteristics"},
    };
    // The client's line for each method and collection, by what comes before its ":".
    std::map<std::string, std::string> expected;
    for (const Method& m : methods) {
        const std::string add = std::string("add") + m.what,
                          remove = std::string("remove") + m.what;
        const std::string owner = std::string(m.owner) == "VexoDsmObjectModel"
                                      ? "the model"
                                      : std::string("the ") + m.owner;
        const std::string ok = " 0x00000000", holds = std::string("; ") + m.collection + " holds ";
        auto failed = [&](const std::string& member, const std::string& call,
                          const std::string& why) {
            return " 0x80004005 " + member + (call == "AddItem" ? " adds" : " removes") +
                   " nothing: " + call + " of " + owner + "'s " + m.collection +
                   " collection failed (0x80004005): " + why + ". The model is left as it was.";
        };
        const std::string full = failed(add, "AddItem", "this collection is full");
        const std::string key = std::string(m.owner) + " " + add + ", ";
        expected[key + "keeps"] = ": Motor" + ok + "; Pump" + ok + "; Fan" + ok + holds +
                                  "Motor Pump Fan; " + remove + " Pump" + ok + holds + "Motor Fan";
        expected[key + "refuses one"] = ": Motor" + ok + "; Pump" + full + "; Fan" + ok + holds +
                                        "Motor Fan; " + remove + " Pump" + ok + holds + "Motor Fan";
        expected[key + "refuses all"] = ": Motor" + full + "; Pump" + full + "; Fan" + full +
                                        holds + "-; " + remove + " Pump" + ok + holds + "-";
        expected[key + "refuses to remove"] =
            ": Motor" + ok + "; Pump" + ok + "; Fan" + ok + holds + "Motor Pump Fan; " + remove +
            " Pump" + failed(remove, "RemoveItem", "this collection keeps what it holds") + holds +
            "Motor Pump Fan";
    }
    const std::string work = dir_.Mkdir("client");
    ASSERT_TRUE(BuildInstalledClient("own_collections", work));
    int rc = -1;
    std::istringstream lines(
        RunInstalledClient(work, dir_.Mkdir("home"), "own_collections methods", &rc));
    EXPECT_EQ(rc, 0);
    std::map<std::string, std::string> got;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        got[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon);
    }
    EXPECT_EQ(got, expected);
}

// GeneratedFiles names the files the run wrote and nothing of its commands
// and directory copies, as many as GenFileCount counts.
TEST_F(KitCallTest, GeneratedFilesNameOnlyTheFilesTheRunWrote) {
    const std::string work = dir_.Mkdir("client");
    ASSERT_TRUE(BuildInstalledClient("generate_watch", work));
    dir_.Write("client/m.dsm", "object Motor end;\n");
    dir_.Write("client/A/x.txt", "copied\n");
    dir_.Write("client/files.tem",
               ".file one.txt\n:one\n$$SHELLCMD true\n$$COPYDIR A out/C\n$$COPYDIRTREE A out/D\n"
               ".file two.txt\n:two\n");
    int rc = -1;
    const std::string output =
        RunInstalledClient(work, dir_.Mkdir("home"), "generate_watch files.tem out m.dsm", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(fs::exists(work + "/out/C/x.txt") && fs::exists(work + "/out/D/x.txt")) << output;
    EXPECT_NE(output.find("GenerateExternal returned 0\n"), std::string::npos) << output;
    EXPECT_EQ(output.substr(output.find("GenFileCount")),
              "GenFileCount 2\nwrote out/one.txt\nwrote out/two.txt\n");
}

// A Generate into a folder that a live vexob holds waits for it; the client's
// own errors collection has the warning as the wait begins, once, and another
// thread's call waits for the generation.
TEST_F(KitCallTest, GenerateIntoAHeldFolderSaysAtOnceThatItWaits) {
    const std::string work = dir_.Mkdir("client");
    ASSERT_TRUE(BuildInstalledClient("generate_watch", work));
    dir_.Write("client/m.dsm", "object Motor end;\n");

    // vexob holds the folder while its command sleeps, after its first file.
    const std::string held = dir_.Mkdir("client/held");
    dir_.Write("client/hold.tem", ".file first.txt\n:first\n$$SHELLCMD sleep 3\n");
    const std::string vexob = std::string(VEXO_BUILD_DIR) + "/bin/vexob";
    std::thread other([&] {
        RunShell("cd " + Quote(work) + " && " + Quote(vexob) + " m.dsm hold.tem held /nb",
                 dir_ / "vexob.log");
    });
    for (int i = 0; i < 200 && !fs::exists(held + "/first.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    dir_.Write("client/wait.tem", ".file mine.txt\n:mine\n");
    int rc = -1;
    const std::string output =
        RunInstalledClient(work, dir_.Mkdir("home"), "generate_watch wait.tem held m.dsm", &rc);
    other.join();
    EXPECT_EQ(rc, 0);
    // Each line: "+MS ms WHAT"; the warning names vexob's process.
    std::map<std::string, long> at;
    std::istringstream lines(output);
    const std::string warning =
        "message: **WARNING Another run (process N) is writing in the "
        "folder 'held'; this run waits for it to end.";
    for (std::string line; std::getline(lines, line);) {
        if (line[0] != '+') continue;
        std::string what = line.substr(line.find(" ms ") + 4);
        const std::size_t pid = what.find("(process ");
        if (pid != std::string::npos) what.replace(pid + 9, what.find(')', pid) - pid - 9, "N");
        at[what] = std::stol(line.substr(1));
    }
    ASSERT_EQ(at.count(warning), 1u) << output;
    ASSERT_EQ(at.count("GenerateExternal returned 1"), 1u) << output;
    EXPECT_EQ(at.size(), 3u) << output;  // the warning comes once
    EXPECT_LT(at[warning], 1000) << output;
    EXPECT_GT(at["GenerateExternal returned 1"], at[warning] + 1000) << output;
    EXPECT_GE(at["another thread's call returned"], at["GenerateExternal returned 1"]) << output;
    EXPECT_NE(output.find("GenFileCount 1\nwrote held/mine.txt\n"), std::string::npos) << output;
}

}  // namespace
