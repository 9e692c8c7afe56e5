#pragma once
// The workbench's settings and start-up decisions, without windows: the
// settings file, the variables copied from it at start and written back at
// exit, the program folder and what the command line opens.

#include <string>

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

/// A value of the settings file (at most 255 characters).
std::string ReadSetting(const char* section, const char* key, const char* defaultValue);
/// Writes a value; the settings directory is made when it is missing.
bool WriteSetting(const char* section, const char* key, const char* value);
/// Writes the variable under its key in LastCodegenSettings.
void WriteCodegenVariable(evar::Var var);

/// The drive and directory of the program's path, joined without a separator.
std::string ProgramFolder(const std::string& exePath);

/// Start-up: sets "FileName", "Editor" (written straight back), "ExePath",
/// the defaults, every LastCodegenSettings variable and "NameTag", in the
/// order the workbench has always read them.
void LoadStartupVariables(const std::string& commandLine, const std::string& exePath);

/// The document the command line asks for: "" for none.
std::string StartupDocument(const std::string& commandLine);

/// Shutdown: the last model, project, template and output folder.
void SaveExitVariables();

void LoadRecentFiles(ui::RecentFileList& list);
void SaveRecentFiles(const ui::RecentFileList& list);

}  // namespace workbench
