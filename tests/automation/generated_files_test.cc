// The server's engine linked in directly, on an engine made on a file system in
// memory that fills up at any write of a generation: GeneratedFiles names exactly the
// files that the run wrote, as many as GenFileCount says.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "automation/class_table.h"
#include "platform/com/client.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"

namespace {

using namespace com;
using vexo::automation::ClassId;
using vexo::automation::CreateServerObject;

// Every file of these tests lives under this root in the memory file system.
const std::string kRoot = "/vexo-server-full-disk";

// Makes a server object through the class table, without the registry; the reference the creation
// hands back is released once the Dispatch holds the object, so the returned Dispatch owns it.
Dispatch Make(ClassId id) {
    void* p = nullptr;
    EXPECT_EQ(CreateServerObject(id, IID_IDispatch, &p), S_OK);
    Dispatch d(static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    return d;
}

// Reads GeneratedFiles from 1 to Count into a set of full paths. The size check at the end fails
// the test when a name comes twice: a, b, a gives a set of two against a Count of three.
std::set<std::string> Filenames(const Dispatch& engine) {
    Variant files;
    EXPECT_EQ(engine.Get("GeneratedFiles", files), S_OK);
    Dispatch collection;
    EXPECT_EQ(Dispatch::From(files, collection), S_OK);
    Variant count;
    EXPECT_EQ(collection.Get("Count", count), S_OK);
    std::set<std::string> names;
    for (std::int32_t i = 1; i <= count.Long(); ++i) {
        Variant item, name;
        EXPECT_EQ(collection.Get("Item", item, {i}), S_OK);
        Dispatch file;
        EXPECT_EQ(Dispatch::From(item, file), S_OK);
        EXPECT_EQ(file.Get("Filename", name), S_OK);
        names.insert(name.Text());
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(count.Long()));
    return names;
}

// Passes the text by reference so the server writes its answer into `value`. The argument is set
// back to VT_EMPTY before it is destroyed, so it no longer refers to the local BSTR, which is read
// and freed here.
std::string GetVar(const Dispatch& engine, const std::string& name) {
    BSTR value = BstrFromNarrow("");
    Variant args[2] = {Variant(name), Variant()};
    args[1].raw().vt = VT_BYREF | VT_BSTR;
    args[1].raw().pbstrVal = &value;
    EXPECT_EQ(engine.Invoke("GetVar", DISPATCH_METHOD, args, 2, nullptr), S_OK);
    args[1].raw().vt = VT_EMPTY;
    std::string text = NarrowFromBstr(value);
    SysFreeString(value);
    return text;
}

TEST(GeneratedFiles, NameOnlyTheFilesThatTheRunWrote) {
    os::MemoryFileSystem memory;
    VexoEngine core(memory);
    const CurrentEngineScope use(core);
    const std::string names[] = {"A", "B", "C", "D", "E", "F"};
    std::string model;
    for (const std::string& name : names) model += "object " + name + " end;\n";
    memory.AddFile(kRoot + "/m.dsm", model);
    // Without a message while a file is written, and with one: a file announced before
    // its write failed is taken off the list again.
    for (const char* tem : {".each_object\n.file <obj.name>.txt\n:new <obj.name>\n.end\n",
                            ".each_object\n.file <obj.name>.txt\n:**INFO about <obj.name>\n:new "
                            "<obj.name>\n.end\n"}) {
        SCOPED_TRACE(tem);
        memory.AddFile(kRoot + "/t.tem", tem);
        Dispatch engine = Make(ClassId::kVexoEngine);
        ASSERT_EQ(engine.Put("OutputDirectory", kRoot + "/out/"), S_OK);
        ASSERT_EQ(engine.Put("TemplatePath", kRoot + "/t.tem"), S_OK);
        bool wholeRun = false;
        // Each pass lets the generation make one more write than the last, starting from none,
        // until a run writes all six files; 40 passes bound a run that never finishes.
        for (long writes = 0; !wholeRun; ++writes) {
            SCOPED_TRACE("writes before the disk is full: " + std::to_string(writes));
            ASSERT_LT(writes, 40);
            // Every output file gets its old text back before each pass, so a file counts as
            // written only when this pass changed it.
            for (const std::string& name : names)
                memory.AddFile(kRoot + "/out/" + name + ".txt", "old " + name);
            Dispatch errors = Make(ClassId::kVexoDsmObjCollection);
            // The limit covers the generation only: it is set just before the call and turned off
            // with -1 just after it.
            memory.FailWritesAfter(writes);
            const HRESULT result =
                engine.Call("GenerateExternal", {kRoot + "/m.dsm", errors.get()});
            memory.FailWritesAfter(-1);
            std::set<std::string> written;
            for (const std::string& name : names) {
                const std::string path = kRoot + "/out/" + name + ".txt";
                if (*memory.FileBytes(path) != "old " + name) written.insert(path);
            }
            EXPECT_EQ(Filenames(engine), written);
            EXPECT_EQ(GetVar(engine, "GenFileCount"), std::to_string(written.size()));
            // With 0 writes nothing is written, so GeneratedFiles must be empty and GenFileCount
            // "0"; the loop stops at the first pass that writes all six.
            wholeRun = written.size() == std::size(names);
            // Only a whole run of the template without the INFO message answers S_OK; a run cut
            // short, or any run with the message, answers something else.
            EXPECT_EQ(result == S_OK, wholeRun && !std::strstr(tem, "INFO"));
        }
    }
}

TEST(GeneratedFiles, NameAFileOpenedAgainOnce) {
    os::MemoryFileSystem memory;
    VexoEngine core(memory);
    const CurrentEngineScope use(core);
    memory.AddFile(kRoot + "/m.dsm", "object A end;\n");
    // a.txt is opened twice with b.txt between: two distinct files, but three openings.
    memory.AddFile(kRoot + "/t.tem", ".file a.txt\n:one\n.file b.txt\n:two\n.file a.txt\n:three\n");
    Dispatch engine = Make(ClassId::kVexoEngine);
    ASSERT_EQ(engine.Put("OutputDirectory", kRoot + "/out/"), S_OK);
    ASSERT_EQ(engine.Put("TemplatePath", kRoot + "/t.tem"), S_OK);
    Dispatch errors = Make(ClassId::kVexoDsmObjCollection);
    // S_FALSE: the second opening is warned.
    ASSERT_EQ(engine.Call("GenerateExternal", {kRoot + "/m.dsm", errors.get()}), S_FALSE);
    // Filenames checks that no name comes twice.
    EXPECT_EQ(Filenames(engine),
              (std::set<std::string>{kRoot + "/out/a.txt", kRoot + "/out/b.txt"}));
    // The count is of files opened, as the guide says.
    EXPECT_EQ(GetVar(engine, "GenFileCount"), "3");
}

}  // namespace
