/*
 * Tests the text registry and the COM activation built on it. Keys and values are set and read in
 * any case, formatted to REGEDIT4 text and parsed back, and damaged text is refused with a
 * file:line message. UpdateRegistry is checked to load, change and save a registry file through a
 * given file system, on the disk and in memory. The activation test points the registry at a
 * temporary file through VEXO_REGISTRY, using ScopedRegistry. It then checks that CLSIDFromProgID
 * and CoCreateInstance refuse each registry file or library the checks reject, each with its own
 * HRESULT. Tests that change the environment or the umask set it back before they end.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/memory_file_system.h"
#include "platform/os_env.h"
#include "tests/platform/support/temp_dir.h"

namespace {

using namespace com;

// Points the registry at a file of its own for the length of a test.
class ScopedRegistry {
public:
    // Copies the old text into old_ before SetEnv replaces the variable, and records in had_
    // whether it was set at all, so that an unset variable can be told apart from one set to empty
    // text when it is put back.
    explicit ScopedRegistry(const std::string& path) {
        const char* old = os::GetEnv("VEXO_REGISTRY");
        had_ = old != nullptr;
        if (old) old_ = old;
        os::SetEnv("VEXO_REGISTRY", path.c_str());
    }
    // Puts the earlier text back, or unsets the variable by passing null when there was none, so
    // that one test's registry path never reaches the next test.
    ~ScopedRegistry() { os::SetEnv("VEXO_REGISTRY", had_ ? old_.c_str() : nullptr); }

private:
    // True only when VEXO_REGISTRY was set on entry; old_ is meaningful only then.
    bool had_ = false;
    std::string old_;
};

// Hive and key names match in any case. The first spelling given is the one kept: the second
// SetValue is written in lower case, yet Format prints Vexo.Thing, while the new child
// InprocServer32 keeps its own spelling.
TEST(Registry, KeysAndValuesIgnoreCaseAndRoundTripThroughText) {
    Registry reg;
    // An empty value name is the key's default value, which the text writes as @.
    ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Vexo.Thing\\CLSID", "", "{X}"));
    // The value holds a quote and a trailing backslash, so both escapes in Format and Parse are
    // exercised.
    ASSERT_TRUE(reg.SetValue("hkey_classes_root\\vexo.thing\\InprocServer32", "ThreadingModel",
                             "Apart\"ment\\"));
    ASSERT_TRUE(reg.CreateKey("HKEY_CLASSES_ROOT\\Vexo.Thing\\Programmable"));
    // A path whose first part is no known hive is refused.
    EXPECT_FALSE(reg.SetValue("NoHive\\Key", "", "x"));
    // Two backslashes in a row make an empty key name, which is refused.
    EXPECT_FALSE(reg.CreateKey("HKEY_CLASSES_ROOT\\\\Empty"));

    std::string v;
    EXPECT_TRUE(reg.GetValue("HKEY_CLASSES_ROOT\\VEXO.THING\\clsid", "", v));
    EXPECT_EQ(v, "{X}");
    EXPECT_TRUE(reg.GetValue("HKEY_CLASSES_ROOT\\Vexo.Thing\\inprocserver32", "threadingmodel", v));
    EXPECT_EQ(v, "Apart\"ment\\");
    // Vexo.Thing exists only as a parent made by the deeper keys and has no default value, so the
    // read fails.
    EXPECT_FALSE(reg.GetValue("HKEY_CLASSES_ROOT\\Vexo.Thing", "", v));

    // Every key is written after a blank line, parents and hive included. Inside quotes, a quote
    // becomes \" and a backslash becomes \\.
    const std::string text =
        "REGEDIT4\n"
        "\n[HKEY_CLASSES_ROOT]\n"
        "\n[HKEY_CLASSES_ROOT\\Vexo.Thing]\n"
        "\n[HKEY_CLASSES_ROOT\\Vexo.Thing\\CLSID]\n@=\"{X}\"\n"
        "\n[HKEY_CLASSES_ROOT\\Vexo.Thing\\InprocServer32]\n\"ThreadingModel\"="
        "\"Apart\\\"ment\\\\\"\n"
        "\n[HKEY_CLASSES_ROOT\\Vexo.Thing\\Programmable]\n";
    EXPECT_EQ(reg.Format(), text);
    Registry back;
    std::string error;
    // Parsing the formatted text and formatting it again must give the same bytes.
    ASSERT_TRUE(back.Parse(text, "r.reg", error)) << error;
    EXPECT_EQ(back.Format(), text);
    // Asked with a lower-case path, SubKeys still returns the children as they were spelled when
    // made.
    EXPECT_EQ(back.SubKeys("HKEY_CLASSES_ROOT\\vexo.thing"),
              (std::vector<std::string>{"CLSID", "InprocServer32", "Programmable"}));

    // Removes the key and every key below it.
    EXPECT_TRUE(back.DeleteTree("HKEY_CLASSES_ROOT\\VEXO.thing"));
    EXPECT_FALSE(back.KeyExists("HKEY_CLASSES_ROOT\\Vexo.Thing\\CLSID"));
    // A second delete fails because nothing is left to remove.
    EXPECT_FALSE(back.DeleteTree("HKEY_CLASSES_ROOT\\Vexo.Thing"));
    // The hive outlives the deletion of everything below it.
    EXPECT_TRUE(back.KeyExists("HKEY_CLASSES_ROOT"));
}

TEST(Registry, DamagedTextNamesFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[HKEY_CLASSES_ROOT\\A]\n", "r.reg:1: the file does not begin with REGEDIT4"},
        {"REGEDIT4\n@=\"x\"\n", "r.reg:2: a value stands before the first key"},
        {"REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\A\r\n", "r.reg:3: a key line lacks its closing ']'"},
        {"REGEDIT4\n[Elsewhere\\A]\n", "r.reg:2: not a key path below a known hive"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\nName=\"x\"\n",
         "r.reg:3: a value name must be @ or a quoted text"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@\"x\"\n",
         "r.reg:3: '=' expected after the value name"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=dword:00000001\n",
         "r.reg:3: a value must be one quoted text"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=\"open\n",
         "r.reg:3: a value must be one quoted text"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=\"a\\q\"\n",
         "r.reg:3: a value must be one quoted text"},
    };
    for (const Case& c : cases) {
        Registry reg;
        std::string error;
        EXPECT_FALSE(reg.Parse(c.text, "r.reg", error)) << c.text;
        EXPECT_EQ(error, c.error);
        // A failed parse leaves no key behind, not even the one from the [HKEY_CLASSES_ROOT\A]
        // line read before the damage.
        EXPECT_FALSE(reg.KeyExists("HKEY_CLASSES_ROOT\\A"));
    }
    Registry reg;
    std::string error;
    // Empty text is an empty registry and not a missing header, and a line starting with ; before
    // the header is taken as a comment.
    EXPECT_TRUE(reg.Parse("", "r.reg", error));
    EXPECT_TRUE(reg.Parse("; note\nREGEDIT4\n", "r.reg", error));
}

// UpdateRegistry reads the file, with a missing file treated as empty, runs the change, and writes
// only when the change returns S_OK. The cfg/vexo directories do not exist yet and are made for
// the save.
TEST(Registry, SavesAtomicallyOwnerWritableOnlyAndNeverOverDamage) {
    TempDir t;
    std::string path = t / "cfg/vexo/registry.reg";
    std::string error;
    ASSERT_EQ(UpdateRegistry(path, os::RealFileSystem(), error,
                             [](Registry& r) {
                                 return r.SetValue("HKEY_CLASSES_ROOT\\A", "", "1") ? S_OK : E_FAIL;
                             }),
              S_OK)
        << error;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may write the saved file.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(TempDir::Read(path),
              "REGEDIT4\n\n[HKEY_CLASSES_ROOT]\n\n[HKEY_CLASSES_ROOT\\A]\n@=\"1\"\n");
    EXPECT_TRUE(IsSafeFile(path));

    // A change that fails saves nothing.
    EXPECT_EQ(
        UpdateRegistry(path, os::RealFileSystem(), error,
                       [](Registry& r) { return r.DeleteTree("HKEY_CLASSES_ROOT\\A"), E_FAIL; }),
        E_FAIL);
    // The key deleted by the failing change is still on the disk.
    EXPECT_NE(TempDir::Read(path).find("[HKEY_CLASSES_ROOT\\A]"), std::string::npos);

    // A damaged file stays as it is and the update reports where.
    t.Write("cfg/vexo/registry.reg", "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\nbroken\n");
    // REGDB_E_READREGDB reports a file that would not parse, even when the change itself would
    // succeed.
    EXPECT_EQ(UpdateRegistry(path, os::RealFileSystem(), error, [](Registry&) { return S_OK; }),
              REGDB_E_READREGDB);
    // The message carries the full path, so the damaged file can be found.
    EXPECT_EQ(error, path + ":3: a value name must be @ or a quoted text");
    EXPECT_EQ(TempDir::Read(path), "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\nbroken\n");

    // Only the file and its lock stay in the directory.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t / "cfg/vexo"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg",
                                               "registry.reg.lock"}));  // no temporary left
}

// However loose the old file or the umask, the registry comes back owner-writable
// only; in memory it is read and written there, with no lock on the disk.
TEST(Registry, UpdatesGoThroughTheCurrentFileSystemAndFixTheMode) {
    // The change shared by both runs: it adds key B with default value 2.
    const auto addKey = [](Registry& r) {
        return r.SetValue("HKEY_CLASSES_ROOT\\B", "", "2") ? S_OK : E_FAIL;
    };
    TempDir t;
    // The old file is 0666 and the umask is 0. A mode taken from either would leave the file
    // writable by all, so the expected 0644 shows the mode is set outright.
    const std::string loose = t.Write("registry.reg", "REGEDIT4\n");
    ::chmod(loose.c_str(), 0666);
    std::string error;
    const mode_t mask = ::umask(0);
    EXPECT_EQ(UpdateRegistry(loose, os::RealFileSystem(), error, addKey), S_OK) << error;
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(loose.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // The root used here does not exist on the disk, so the last check proves the update touched
    // only the double.
    os::MemoryFileSystem memory;
    const std::string path = "/vexo-memory-registry/vexo/registry.reg";
    memory.AddFile(path, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\A]\n@=\"1\"\n");
    ASSERT_EQ(UpdateRegistry(path, memory, error, addKey), S_OK) << error;
    ASSERT_NE(memory.FileBytes(path), nullptr);
    // The saved text gains the [HKEY_CLASSES_ROOT] line the loaded text lacked, because Format
    // writes every parent key.
    EXPECT_EQ(*memory.FileBytes(path),
              "REGEDIT4\n\n[HKEY_CLASSES_ROOT]\n\n[HKEY_CLASSES_ROOT\\A]\n@=\"1\"\n\n"
              "[HKEY_CLASSES_ROOT\\B]\n@=\"2\"\n");
    // The double holds only the registry file, so no lock file is made there.
    EXPECT_EQ(memory.FilePaths(), std::vector<std::string>{path});
    EXPECT_FALSE(os::RealFileSystem().Exists("/vexo-memory-registry"));
}

// The cases show the order: VEXO_REGISTRY when set and not empty, then
// XDG_CONFIG_HOME/vexo/registry.reg with a trailing slash not doubled, then
// HOME/.config/vexo/registry.reg, then empty text when all three are unset.
TEST(Registry, DefaultPathFollowsTheEnvironment) {
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/r/x.reg", "/xdg", "/home/u", "/r/x.reg"},
        {"", "/xdg", "/home/u", "/xdg/vexo/registry.reg"},
        {nullptr, "/xdg/", "/home/u", "/xdg/vexo/registry.reg"},
        {nullptr, "", "/home/u", "/home/u/.config/vexo/registry.reg"},
        {nullptr, nullptr, nullptr, ""},
    };
    // Saves the three variables, marking unset ones, so they can be restored after the cases.
    std::string saved[3];
    bool had[3];
    const char* vars[] = {"VEXO_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        const char* v = os::GetEnv(vars[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const Case& c : cases) {
        os::SetEnv(vars[0], c.registry);
        os::SetEnv(vars[1], c.xdg);
        os::SetEnv(vars[2], c.home);
        EXPECT_EQ(Registry::DefaultPath(), c.expected);
    }
    // Sets each variable back, unsetting those that had no value.
    for (int i = 0; i < 3; ++i) os::SetEnv(vars[i], had[i] ? saved[i].c_str() : nullptr);
}

// The class id of the activation test. RegistryWith maps the ProgID Vexo.Test to it.
constexpr const char* kClsid = "{0A0B0C0D-0000-1111-2222-333344445555}";

// Builds registry text in which the ProgID Vexo.Test names kClsid and the class's InprocServer32
// default value is library. The sections have no blank lines between them, which Parse accepts.
std::string RegistryWith(const std::string& library) {
    return std::string(
               "REGEDIT4\n[HKEY_CLASSES_ROOT\\Vexo.Test]\n[HKEY_CLASSES_ROOT\\Vexo.Test\\CLSID]\n@="
               "\"") +
           kClsid + "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\InprocServer32]\n@=\"" +
           library + "\"\n";
}

// A real library that is no server: it lacks DllGetClassObject.
std::string SomeSystemLibrary() {
    Dl_info info;
    double (*f)(double) = &std::cos;
    // dladdr fills info with the path of the loaded object that holds std::cos.
    EXPECT_NE(::dladdr(reinterpret_cast<void*>(f), &info), 0);
    return info.dli_fname;
}

// A registry that the group or others may write is refused. So are a relative library path, a
// missing library, a library anyone may write, and a library without the class entry point. Each
// refusal comes with its own HRESULT and a message.
TEST(Activation, RefusesWhatTheRegistryCannotVouchFor) {
    TempDir t;
    std::string reg = t / "registry.reg";
    ScopedRegistry scoped(reg);
    CLSID clsid;
    void* out = nullptr;
    CLSID wanted;
    ASSERT_TRUE(ParseGuid(kClsid, wanted));

    // No file: nothing is registered.
    EXPECT_EQ(CLSIDFromProgID("Vexo.Test", &clsid), CO_E_CLASSSTRING);
    // With no file, the ProgID lookup gives CO_E_CLASSSTRING and the class lookup gives
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(wanted, nullptr, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);

    struct Case {
        std::string library;
        mode_t registryMode;
        HRESULT hr;
    };
    // An empty library file that anyone may write.
    std::string writable = t.Write("writable.so", "");
    ::chmod(writable.c_str(), 0666);
    const Case cases[] = {
        {"relative/lib.so", 0644, CO_E_BAD_PATH},
        {t / "missing.so", 0644, CO_E_DLLNOTFOUND},
        {writable, 0644, E_ACCESSDENIED},
        {SomeSystemLibrary(), 0644, CO_E_ERRORINDLL},
        {SomeSystemLibrary(), 0664,
         E_ACCESSDENIED},  // the registry itself is writable by the group
        {SomeSystemLibrary(), 0646, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        t.Write("registry.reg", RegistryWith(c.library));
        ::chmod(reg.c_str(), c.registryMode);
        // Spelled in upper case against the registry's Vexo.Test, so ProgID lookup ignores case.
        // When the registry is 0664 or 0646, even this lookup gets E_ACCESSDENIED.
        HRESULT progHr = CLSIDFromProgID("VEXO.TEST", &clsid);
        if (c.registryMode == 0644) {
            EXPECT_EQ(progHr, S_OK);
            EXPECT_EQ(clsid, wanted);
        } else {
            EXPECT_EQ(progHr, E_ACCESSDENIED);
        }
        EXPECT_EQ(CoCreateInstance(wanted, nullptr, IID_IUnknown, &out), c.hr) << c.library;
        // out stays null on every failure.
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(LastActivationError(), "");
    }

    ::chmod(reg.c_str(), 0644);
    t.Write("registry.reg", "REGEDIT4\n[HKEY_CLASSES_ROOT\\Vexo.Test]\n@=broken\n");
    EXPECT_EQ(CLSIDFromProgID("Vexo.Test", &clsid), REGDB_E_READREGDB);
    EXPECT_EQ(LastActivationError(), reg + ":3: a value must be one quoted text");
    // A null output pointer gives E_POINTER for both calls.
    EXPECT_EQ(CLSIDFromProgID("Vexo.Test", nullptr), E_POINTER);
    EXPECT_EQ(CoCreateInstance(wanted, nullptr, IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
