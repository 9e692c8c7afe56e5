#include "workbench/app_settings.h"

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/settings.h"
#include "foundation/varmgr.h"
#include "platform/file_system.h"
#include "platform/os_path.h"
#include "platform/ui/profile.h"
#include "platform/ui/recent_files.h"

namespace workbench {

namespace {

struct CodegenSetting {
    const char* variable;
    const char* key;
    const char* defaultValue;  // null: given in code
};

// Read in this order; the engine's generations find them in theVarMgr().
constexpr CodegenSetting kCodegenSettings[] = {
    {"CGenTemplate", "CGenTemplate", nullptr},
    {"ProjName", "CGenProj", ""},
    {"ModelName", "CGenModel", ""},
    {"CGenOutdir", "CGenOutdir", nullptr},
    {"ShowFileNames", "ShowFileNames", "true"},
    {"ShowGenSummary", "ShowGenSummary", "true"},
    {"StripReturns", "StripReturns", "false"},
    {"TraceTemLines", "TraceTemLines", "false"},
    {"NoAdaKeywords", "NoAdaKeywords", "false"},
    {"NoCxxKeywords", "NoCxxKeywords", "false"},
    {"NoJavaKeywords", "NoJavaKeywords", "false"},
    {"MakeBackupFiles", "MakeBackupFiles", "true"},
    {"BackupFileMap", "BackupFileMap", "h bkh hxx bkh cpp bkc cxx bkc c bkc"},
    {"LanguageTarget", "LanguageTarget", "java"},
    {"DsmSearchPath", "DsmSearchPath", ""},
    {"TemSearchPath", "TemSearchPath", ""},
    {"UseNamespaces", "UseNamespaces", "true"},
};

AVarMgr& Vars() { return theVarMgr(); }

}  // namespace

std::string SettingsFilePath() {
    os::FileSystem& fs = os::CurrentFileSystem();
    std::string path = os::JoinPath(FindSettingsDirectory(), kSettingsFileName);
    if (!fs.Exists(path)) {
        std::string found = fs.ResolveCase(path);
        if (fs.Exists(found)) return found;
    }
    return path;
}

std::string ReadSetting(const char* section, const char* key, const char* defaultValue) {
    return ui::GetPrivateProfileString(section, key, defaultValue, SettingsFilePath());
}

bool WriteSetting(const char* section, const char* key, const char* value) {
    std::string path = SettingsFilePath();
    size_t sep = path.find_last_of('/');
    if (sep != std::string::npos && sep > 0) os::CurrentFileSystem().MakeDirs(path.substr(0, sep));
    return ui::WritePrivateProfileString(section, key, value, path);
}

void WriteCodegenVariable(const char* name) {
    WriteSetting(kCodegenSection, name, Vars().GetVar(name));
}

std::string ProgramFolder(const std::string& exePath) {
    DOSFilePath parts(exePath.c_str());
    std::string folder = std::string(parts.Drive()) + parts.Directory();
    // The splitter names a root folder "\"; here a root is "/".
    if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
    return folder;
}

void LoadStartupVariables(const std::string& commandLine, const std::string& exePath) {
    Vars().SetVar("FileName", commandLine.c_str());
    std::string editor = ReadSetting(kBrowsingSection, "Editor", "notepad.exe");
    WriteSetting(kBrowsingSection, "Editor", editor.c_str());
    Vars().SetVar("Editor", editor.c_str());

    std::string folder = ProgramFolder(exePath);
    Vars().SetVar("ExePath", exePath.c_str());
    Vars().SetVar("CGenTemplateDefault", (folder + "/CPP_STD.TEM").c_str());
    Vars().SetVar("CGenOutdirDefault", (folder + "/Output").c_str());
    Vars().SetVar("VEXO_Dir", folder.c_str());

    for (const CodegenSetting& s : kCodegenSettings) {
        std::string fallback;
        if (s.defaultValue)
            fallback = s.defaultValue;
        else if (std::string_view(s.variable) == "CGenTemplate")
            fallback = Vars().GetVar("CGenTemplateDefault");
        else
            fallback = folder;
        Vars().SetVar(s.variable, ReadSetting(kCodegenSection, s.key, fallback.c_str()).c_str());
    }
    Vars().SetVar(evar::kNameTag, ReadSetting("XmlReader", "NameTag", "not-set").c_str());
}

std::string StartupDocument(const std::string& commandLine) {
    if (commandLine.empty()) {
        std::string project = Vars().GetVar("ProjName");
        return project.empty() ? std::string(Vars().GetVar(evar::kModelName)) : project;
    }
    if (commandLine.size() >= 2 && (commandLine[0] == '-' || commandLine[0] == '/') &&
        (commandLine[1] == 'e' || commandLine[1] == 'E'))
        return {};
    return commandLine;
}

void SaveExitVariables() {
    WriteSetting(kCodegenSection, "CGenModel", Vars().GetVar(evar::kModelName));
    WriteSetting(kCodegenSection, "CGenProj", Vars().GetVar("ProjName"));
    WriteSetting(kCodegenSection, "CGenTemplate", Vars().GetVar(evar::kCGenTemplate));
    WriteSetting(kCodegenSection, "CGenOutdir", Vars().GetVar(evar::kCGenOutdir));
}

void LoadRecentFiles(ui::RecentFileList& list) {
    // Added from the oldest, so File1 ends on top.
    for (int i = kRecentFileCount; i >= 1; --i) {
        std::string key = "File" + std::to_string(i);
        std::string path = ReadSetting(kRecentSection, key.c_str(), "");
        if (!path.empty()) list.Add(path);
    }
}

void SaveRecentFiles(const ui::RecentFileList& list) {
    for (int i = 0; i < kRecentFileCount; ++i) {
        std::string key = "File" + std::to_string(i + 1);
        WriteSetting(kRecentSection, key.c_str(), list.At(i).c_str());
    }
}

}  // namespace workbench
