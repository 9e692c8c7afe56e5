#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/file_system.h"
#include "tests/automation/support/server_fixture.h"

namespace {

using namespace com;

struct ClassRow {
    const char* name;
    const char* clsid;
    const char* iid;
};

const ClassRow kClasses[] = {
    {"VexoEngine", "{6DB1506F-E08F-11D2-ADA3-00105AA19B95}",
     "{6DB1506E-E08F-11D2-ADA3-00105AA19B95}"},
    {"VexoDsmObjectModel", "{3FAD848E-E1D8-11D2-A57B-00C04F688AAF}",
     "{3FAD848D-E1D8-11D2-A57B-00C04F688AAF}"},
    {"VexoDsmObject", "{3FAD8492-E1D8-11D2-A57B-00C04F688AAF}",
     "{3FAD8491-E1D8-11D2-A57B-00C04F688AAF}"},
    {"VexoDsmObjCollection", "{06F251F7-E203-11D2-ADA3-00105AA19B95}",
     "{06F251F6-E203-11D2-ADA3-00105AA19B95}"},
    {"VexoDsmCharacteristic", "{06F251F9-E203-11D2-ADA3-00105AA19B95}",
     "{06F251F8-E203-11D2-ADA3-00105AA19B95}"},
    {"VexoDsmAttribute", "{3602E784-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E783-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmFunction", "{3602E786-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E785-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmLiteral", "{3602E788-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E787-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmParent", "{3602E78A-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E789-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmPragma", "{3602E78C-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E78B-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmProcess", "{3602E78E-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E78D-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmState", "{3602E791-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E790-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmFlow", "{3602E793-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E792-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmStateTx", "{3602E795-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E794-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmParameter", "{3602E797-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E796-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmEvent", "{3602E799-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E798-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmFunctionRType", "{3602E79B-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E79A-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmInstance", "{3602E79D-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E79C-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoDsmForeignTypedef", "{3602E79F-E3E8-11D2-BA5A-E46B1C000000}",
     "{3602E79E-E3E8-11D2-BA5A-E46B1C000000}"},
    {"VexoError", "{34E2D3A4-022E-11D3-ADB3-00105AA19B95}",
     "{34E2D3A3-022E-11D3-ADB3-00105AA19B95}"},
    {"VexoDsmPragmaValue", "{5CF90428-04BC-11D3-A59A-00C04F688AAF}",
     "{5CF90427-04BC-11D3-A59A-00C04F688AAF}"},
    {"VexoDsmStateAction", "{5CF9042A-04BC-11D3-A59A-00C04F688AAF}",
     "{5CF90429-04BC-11D3-A59A-00C04F688AAF}"},
    {"VexoGeneratedFile", "{9AE6B69C-11B7-11D3-A5A4-00C04F688AAF}",
     "{9AE6B69B-11B7-11D3-A5A4-00C04F688AAF}"},
    {"VexoDsmNamespace", "{FD1CEF59-4EEA-419C-B38C-00A58A3CBB91}",
     "{97705648-3082-4802-B24A-0D7D15ED8F72}"},
};

const std::string kRoot = "HKEY_CLASSES_ROOT\\";
const std::string kLib = "{6DB15061-E08F-11D2-ADA3-00105AA19B95}";

void CollectKeys(const Registry& reg, const std::string& key, std::set<std::string>& out) {
    out.insert(key);
    for (const std::string& sub : reg.SubKeys(key)) CollectKeys(reg, key + "\\" + sub, out);
}

std::set<std::string> AllKeys(const std::string& path) {
    Registry reg;
    std::string error;
    EXPECT_EQ(reg.Load(path, os::RealFileSystem(), error), S_OK) << error;
    std::set<std::string> keys;
    CollectKeys(reg, "HKEY_CLASSES_ROOT", keys);
    return keys;
}

std::string Value(const Registry& reg, const std::string& key, const std::string& name = "") {
    std::string v = "<missing>";
    reg.GetValue(key, name, v);
    return v;
}

const char kForeign[] =
    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\.dsm]\n@=\"Vexo.Model\"\n\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}]\n@=\"Other\"\n";

TEST_F(ServerTest, ExportsOnlyTheFourEntryPoints) {
    std::FILE* p =
        ::popen(("nm -D --defined-only '" + LibraryPath() + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        std::size_t sp = s.rfind(' ');
        names.insert(s.substr(sp + 1, s.size() - sp - 2));
    }
    int status = ::pclose(p);
    if (status != 0 || names.empty()) GTEST_SKIP() << "nm is not available";
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                            "DllRegisterServer", "DllUnregisterServer"}));
}

TEST_F(ServerTest, RegistrationWritesExactlyItsKeysAndUnregistrationRemovesThem) {
    dir_.Write("registry.reg", kForeign);
    std::set<std::string> before = AllKeys(registry_);
    // A stale subkey of an earlier registration goes with the class key.
    std::string staleKey = kRoot + "CLSID\\" + kClasses[1].clsid + "\\Stale";
    {
        Registry reg;
        std::string error;
        ASSERT_EQ(reg.Load(registry_, os::RealFileSystem(), error), S_OK);
        reg.SetValue(staleKey, "", "old");
        ASSERT_EQ(reg.Save(registry_, os::RealFileSystem(), error), S_OK);
    }
    ASSERT_EQ(Register(), S_OK);

    std::set<std::string> expected = before;
    for (const char* k : {"TypeLib", "Interface"}) expected.insert(kRoot + k);
    std::string lib = kRoot + "TypeLib\\" + kLib;
    for (const std::string& k : {lib, lib + "\\1.0", lib + "\\1.0\\0", lib + "\\1.0\\0\\win32",
                                 lib + "\\1.0\\FLAGS", lib + "\\1.0\\HELPDIR"})
        expected.insert(k);
    for (const ClassRow& c : kClasses) {
        std::string prog = kRoot + "VexoGenServer." + c.name;
        std::string cls = kRoot + "CLSID\\" + c.clsid;
        std::string itf = kRoot + "Interface\\" + c.iid;
        for (const std::string& k :
             {prog + ".1", prog + ".1\\CLSID", prog, prog + "\\CLSID", prog + "\\CurVer", cls,
              cls + "\\ProgID", cls + "\\VersionIndependentProgID", cls + "\\Programmable",
              cls + "\\InprocServer32", cls + "\\TypeLib", itf, itf + "\\ProxyStubClsid",
              itf + "\\ProxyStubClsid32", itf + "\\TypeLib"})
            expected.insert(k);
    }
    EXPECT_EQ(AllKeys(registry_), expected);

    Registry reg;
    std::string error;
    ASSERT_EQ(reg.Load(registry_, os::RealFileSystem(), error), S_OK);
    for (const ClassRow& c : kClasses) {
        std::string title = std::string(c.name) + " Class";
        std::string prog = std::string("VexoGenServer.") + c.name;
        std::string cls = kRoot + "CLSID\\" + c.clsid;
        EXPECT_EQ(Value(reg, kRoot + prog + ".1"), title);
        EXPECT_EQ(Value(reg, kRoot + prog + ".1\\CLSID"), c.clsid);
        EXPECT_EQ(Value(reg, kRoot + prog), title);
        EXPECT_EQ(Value(reg, kRoot + prog + "\\CLSID"), c.clsid);
        EXPECT_EQ(Value(reg, kRoot + prog + "\\CurVer"), prog + ".1");
        EXPECT_EQ(Value(reg, cls), title);
        EXPECT_EQ(Value(reg, cls + "\\ProgID"), prog + ".1");
        EXPECT_EQ(Value(reg, cls + "\\VersionIndependentProgID"), prog);
        EXPECT_EQ(Value(reg, cls + "\\InprocServer32"), LibraryPath());
        EXPECT_EQ(Value(reg, cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Value(reg, cls + "\\TypeLib"), kLib);
        std::string itf = kRoot + "Interface\\" + c.iid;
        EXPECT_EQ(Value(reg, itf), std::string("I") + c.name);
        EXPECT_EQ(Value(reg, itf + "\\TypeLib"), kLib);
        EXPECT_EQ(Value(reg, itf + "\\TypeLib", "Version"), "1.0");
        EXPECT_EQ(Value(reg, itf + "\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
    }
    EXPECT_EQ(Value(reg, lib + "\\1.0"), "VexoGenServer 1.0 Type Library");
    EXPECT_EQ(Value(reg, lib + "\\1.0\\0\\win32"), LibraryPath());
    EXPECT_EQ(Value(reg, kRoot + ".dsm"), "Vexo.Model");

    // Registering again changes nothing; unregistering leaves only what was there.
    std::string text = TempDir::Read(registry_);
    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(TempDir::Read(registry_), text);
    ASSERT_EQ(Unregister(), S_OK);
    before.erase(staleKey);
    before.insert(kRoot + "Interface");
    before.insert(kRoot + "TypeLib");
    EXPECT_EQ(AllKeys(registry_), before);
    ASSERT_EQ(Unregister(), S_OK);
}

TEST_F(ServerTest, ADamagedRegistryIsNeitherOverwrittenNorUsed) {
    const std::string damaged = "REGEDIT4\n[HKEY_CLASSES_ROOT\\X]\n@=\"unterminated\n";
    dir_.Write("registry.reg", damaged);
    ::chmod(registry_.c_str(), 0644);
    EXPECT_EQ(Register(), REGDB_E_READREGDB);
    EXPECT_EQ(Unregister(), REGDB_E_READREGDB);
    EXPECT_EQ(TempDir::Read(registry_), damaged);
    Dispatch d;
    EXPECT_EQ(Dispatch::Create("VexoGenServer.VexoDsmObject", d), REGDB_E_READREGDB);
    EXPECT_FALSE(d);
}

// A key line beyond the limits is damage, named by file and line; at the
// limits the file is written back no larger than it was plus the server's keys.
TEST_F(ServerTest, KeysBeyondTheLimitsAreDamage) {
    auto deep = [](int levels, std::size_t nameLength) {
        std::string key = "HKEY_CLASSES_ROOT";
        for (int i = 0; i < levels; ++i) key += "\\" + std::string(nameLength, 'k');
        return "REGEDIT4\n\n[" + key + "]\n@=\"x\"\n";
    };
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {deep(5000, 1), "a key is deeper than 512 levels"},
        {deep(513, 1), "a key is deeper than 512 levels"},
        {deep(2, 256), "a key name is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        dir_.Write("registry.reg", c.text);
        ::chmod(registry_.c_str(), 0644);
        EXPECT_EQ(Register(), REGDB_E_READREGDB);
        EXPECT_EQ(TempDir::Read(registry_), c.text);
        Dispatch d;
        EXPECT_EQ(Dispatch::Create("VexoGenServer.VexoEngine", d), REGDB_E_READREGDB);
        EXPECT_EQ(LastActivationError(), registry_ + ":3: " + c.reason);
    }

    std::filesystem::remove(registry_);
    ASSERT_EQ(Register(), S_OK);
    const std::size_t added = TempDir::Read(registry_).size();
    const std::string atLimits = deep(512, 255);
    dir_.Write("registry.reg", atLimits);
    ::chmod(registry_.c_str(), 0644);
    ASSERT_EQ(Register(), S_OK);
    EXPECT_LE(TempDir::Read(registry_).size(), atLimits.size() + added);
    Registry reg;
    std::string error;
    ASSERT_EQ(reg.Load(registry_, os::RealFileSystem(), error), S_OK) << error;
    EXPECT_EQ(reg.SubKeys("HKEY_CLASSES_ROOT\\" + std::string(255, 'k')).size(), 1u);
}

// Reading a FIFO would wait for a writer for ever; nothing but a regular
// file is taken for the registry.
TEST_F(ServerTest, ARegistryThatIsNoRegularFileIsRefused) {
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(registry_);
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(registry_.c_str(), 0644), 0);
        else
            std::filesystem::create_directory(registry_);
        EXPECT_EQ(Register(), REGDB_E_READREGDB);
        EXPECT_EQ(Unregister(), REGDB_E_READREGDB);
        Dispatch d;
        EXPECT_EQ(Dispatch::Create("VexoGenServer.VexoEngine", d), REGDB_E_READREGDB);
        EXPECT_EQ(LastActivationError(),
                  registry_ + ": refused: the registry is not a regular file");
    }
    std::filesystem::remove_all(registry_);
}

// A client that registers the server finds it through the registry first,
// then where the client library lies, then beside the program.
TEST_F(ServerTest, AClientFindsTheServerThroughTheRegistryFirst) {
    std::string path;
    EXPECT_EQ(FindServerLibrary("VexoGenServer.VexoEngine", "no-such-server.so", path),
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(path, "");
    EXPECT_EQ(LastActivationError().rfind("cannot find no-such-server.so: "
                                          "VexoGenServer.VexoEngine is not registered in " +
                                              registry_ + "; it is not in /",
                                          0),
              0u)
        << LastActivationError();

    ASSERT_EQ(Register(), S_OK);
    EXPECT_EQ(FindServerLibrary("VexoGenServer.VexoEngine", "no-such-server.so", path), S_OK);
    EXPECT_EQ(path, LibraryPath());
    EXPECT_EQ(LastActivationError(), "");

    // A registered file that is gone is passed over.
    const std::string moved = dir_ / "moved.so";
    std::filesystem::rename(LibraryPath(), moved);
    EXPECT_EQ(FindServerLibrary("VexoGenServer.VexoEngine", "no-such-server.so", path),
              CO_E_DLLNOTFOUND);
    std::filesystem::rename(moved, LibraryPath());
    EXPECT_EQ(LastActivationError().rfind("cannot find no-such-server.so: the registry names " +
                                              LibraryPath() + ", which does not exist; ",
                                          0),
              0u)
        << LastActivationError();
}

TEST_F(ServerTest, ActivationRefusesUnsafeRegistriesAndLibraries) {
    ASSERT_EQ(Register(), S_OK);
    Dispatch d;
    ASSERT_EQ(Dispatch::Create("VexoGenServer.VexoDsmObject", d), S_OK);

    ::chmod(registry_.c_str(), 0666);
    EXPECT_EQ(Dispatch::Create("VexoGenServer.VexoDsmObject", d), E_ACCESSDENIED);
    ::chmod(registry_.c_str(), 0644);

    // A relative library path and a library others may replace are refused.
    struct Case {
        std::string library;
        HRESULT hr;
    };
    std::string writable = dir_ / "libCopy.so";
    std::filesystem::copy_file(LibraryPath(), writable);
    ::chmod(writable.c_str(), 0775);
    const Case cases[] = {{"libVexoGenServer.so", CO_E_BAD_PATH}, {writable, E_ACCESSDENIED}};
    for (const Case& c : cases) {
        Registry reg;
        std::string error;
        ASSERT_EQ(reg.Load(registry_, os::RealFileSystem(), error), S_OK);
        reg.SetValue(kRoot + "CLSID\\" + kClasses[2].clsid + "\\InprocServer32", "", c.library);
        ASSERT_EQ(reg.Save(registry_, os::RealFileSystem(), error), S_OK);
        EXPECT_EQ(Dispatch::Create("VexoGenServer.VexoDsmObject", d), c.hr) << c.library;
    }
    EXPECT_EQ(Dispatch::Create("VexoGenServer.NoSuchClass", d), CO_E_CLASSSTRING);
}

}  // namespace
