#pragma once
// Shared set-up of the workbench tests: one QApplication for the program
// (offscreen), and a settings directory of the test's own, on the disk or in
// a file system in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/memory_file_system.h"
#include "tests/platform/support/temp_dir.h"

class VexoEngine;

namespace wbtest {

/// True when the current engine takes its slow paths.
bool CurrentEngineTakesSlowPaths();

/// An engine made on `fs` and current while it lives, so that the workbench and the
/// engine both reach `fs`. Made in the support file: the engine's headers do not mix
/// with Qt's keywords.
class CurrentMemoryEngine {
public:
    explicit CurrentMemoryEngine(os::FileSystem& fs);
    ~CurrentMemoryEngine();
    CurrentMemoryEngine(const CurrentMemoryEngine&) = delete;
    CurrentMemoryEngine& operator=(const CurrentMemoryEngine&) = delete;

private:
    std::unique_ptr<VexoEngine> engine_;
    VexoEngine* previous_;
};

/// While the object lives the Windows folders are unset and XDG_CONFIG_HOME
/// is `config`, so the settings directory is `config`/vexo.
class SettingsEnv {
public:
    explicit SettingsEnv(const std::string& config) : xdg_("XDG_CONFIG_HOME", config.c_str()) {}

private:
    ScopedEnv programData_{"PROGRAMDATA", nullptr};
    ScopedEnv winDir_{"WinDir", nullptr};
    ScopedEnv systemRoot_{"SystemRoot", nullptr};
    ScopedEnv winBootDir_{"winbootdir", nullptr};
    ScopedEnv xdg_;
};

/// A temporary directory that is the settings directory while the object lives.
class SettingsSandbox {
public:
    const TempDir& dir() const { return dir_; }
    /// The settings directory ($XDG_CONFIG_HOME/vexo), not created.
    std::string SettingsDir() const { return dir_ / "config/vexo"; }
    std::string SettingsFile() const { return SettingsDir() + "/Vexo.INI"; }
    /// The file `name` in the settings directory; "" when it cannot be read.
    std::string ReadSettings(const std::string& name = "Vexo.INI") const {
        return TempDir::Read(SettingsDir() + "/" + name);
    }
    void WriteSettings(const std::string& bytes, const std::string& name = "Vexo.INI") const {
        dir_.Write("config/vexo/" + name, bytes);
    }
    bool Exists(const std::string& path) const { return os::RealFileSystem().Exists(path); }

private:
    TempDir dir_;
    SettingsEnv env_{dir_ / "config"};
};

/// A file system in memory, installed as the current one while the object
/// lives, that holds the settings directory: nothing reaches the disk.
class MemorySandbox {
public:
    /// Where the files live; no such folder exists on the disk.
    static constexpr const char* kRoot = "/vexo-memory-sandbox";

    MemorySandbox() { fs_.MakeDirs(kRoot); }
    ~MemorySandbox() { EXPECT_FALSE(os::RealFileSystem().Exists(kRoot)) << "written to the disk"; }
    os::MemoryFileSystem& fs() { return fs_; }
    static std::string Path(const std::string& rel) { return std::string(kRoot) + "/" + rel; }
    std::string SettingsDir() const { return Path("config/vexo"); }
    std::string SettingsFile() const { return SettingsDir() + "/Vexo.INI"; }
    std::string ReadSettings(const std::string& name = "Vexo.INI") const {
        const std::string* bytes = fs_.FileBytes(SettingsDir() + "/" + name);
        return bytes ? *bytes : std::string();
    }
    void WriteSettings(const std::string& bytes, const std::string& name = "Vexo.INI") {
        fs_.AddFile(SettingsDir() + "/" + name, bytes);
    }
    bool Exists(const std::string& path) { return fs_.Exists(path); }

private:
    os::MemoryFileSystem fs_;
    CurrentMemoryEngine use_{fs_};
    SettingsEnv env_{Path("config")};
};

/// P (outDir gen) holding rule R with m.dsm and t.tem, as the engine writes it.
inline const std::string kExampleProject =
    "dbVersion=1 \r\nnameLength=1 \r\nname=P\r\ndescLength=0 \r\noutDirLength=3 \r\noutDir=gen\r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=0 \r\n"
    "nChildren=1 \r\ntypeID=2 \r\nnameLength=1 \r\nname=R\r\ndescLength=0 \r\noutDirLength=0 \r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=1 \r\n"
    "nChildren=2 \r\ntypeID=3 \r\ntypeID=4 \r\ndsmPathLength=5 "
    "\r\ndsmPath=m.dsm\r\ntemPathLength=5 \r\n"
    "temPath=t.tem\r\n";

/// The keys of one section of INI text, in file order.
std::string KeysOf(const std::string& ini, const std::string& section);

}  // namespace wbtest
