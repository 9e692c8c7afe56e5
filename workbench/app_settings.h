#pragma once
// The workbench's settings and start-up decisions, without windows: the
// settings file, the variables copied from it at start and written back at
// exit, the program folder and what the command line opens.

#include <string>
#include <utility>
#include <vector>

#include "foundation/engine_vars.h"

namespace ui {
class RecentFileList;
}

namespace workbench {

constexpr const char kSettingsFileName[] = "Vexo.INI";
constexpr const char kCodegenSection[] = "LastCodegenSettings";
constexpr const char kBrowsingSection[] = "Browsing";
constexpr const char kRecentSection[] = "Recent File List";
constexpr int kRecentFileCount = 4;
constexpr int kRecentDisplayLength = 30;

/// The settings file: "Vexo.INI" in the settings directory, in whatever
/// letter case it exists there.
std::string SettingsFilePath();

/// A value of the settings file, whole.
std::string ReadSetting(const char* section, const char* key, const char* defaultValue);
/// Writes a value; the settings directory is made when it is missing.
bool WriteSetting(const char* section, const char* key, const char* value);
/// Writes the variable under its key in LastCodegenSettings.
void WriteCodegenVariable(evar::Var var);

/// The drive and directory of the program's path, joined without a separator.
std::string ProgramFolder(const std::string& exePath);

/// Start-up: sets "FileName", "Editor" (written when the key is missing), "ExePath",
/// the defaults, every LastCodegenSettings variable and "NameTag", in the
/// order the workbench has always read them.
void LoadStartupVariables(const std::string& commandLine, const std::string& exePath);

/// The document the command line asks for: "" for none.
std::string StartupDocument(const std::string& commandLine);

/// The values that exit writes back, as the session started with them.
struct StartValues {
    std::vector<std::pair<evar::Var, std::string>> variables;
    std::vector<std::string> recentFiles;  // File1 first
};
StartValues CaptureStartValues(const ui::RecentFileList* list);

/// Shutdown: the last model, project, template and output folder; with
/// `started`, only those the session changed, so that a value the user
/// wrote stays as written.
void SaveExitVariables(const StartValues* started = nullptr);

void LoadRecentFiles(ui::RecentFileList& list);
/// Every entry; with `started`, only the entries that changed.
void SaveRecentFiles(const ui::RecentFileList& list, const StartValues* started = nullptr);

}  // namespace workbench
