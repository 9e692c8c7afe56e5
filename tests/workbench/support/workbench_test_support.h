#pragma once
// Shared set-up of the workbench tests: one QApplication for the program
// (offscreen), and a settings directory of the test's own.

#include <memory>
#include <string>

#include "tests/platform/support/temp_dir.h"

namespace wbtest {

/// A temporary directory that is the settings directory while the object
/// lives: the Windows folders are unset and XDG_CONFIG_HOME points into it.
class SettingsSandbox {
public:
    SettingsSandbox();
    const TempDir& dir() const { return dir_; }
    /// The settings directory ($XDG_CONFIG_HOME/vexo), not created.
    std::string SettingsDir() const { return dir_ / "config/vexo"; }
    std::string SettingsFile() const { return SettingsDir() + "/Vexo.INI"; }
    std::string ReadSettings() const { return TempDir::Read(SettingsFile()); }
    void WriteSettings(const std::string& bytes) const {
        dir_.Write("config/vexo/Vexo.INI", bytes);
    }

private:
    TempDir dir_;
    ScopedEnv programData_{"PROGRAMDATA", nullptr};
    ScopedEnv winDir_{"WinDir", nullptr};
    ScopedEnv systemRoot_{"SystemRoot", nullptr};
    ScopedEnv winBootDir_{"winbootdir", nullptr};
    std::unique_ptr<ScopedEnv> xdg_;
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
