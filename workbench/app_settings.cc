/*
 * Reads and writes the settings file and moves values between it and the engine's variables. Every
 * ReadSetting and WriteSetting call locates the file again through SettingsFilePath.
 * LoadStartupVariables sets the file name and the editor, then the program-folder defaults, and
 * then every LastCodegenSettings variable in table order; the defaults must come first, because
 * the template setting falls back to TemplateDefault. At exit, values captured by
 * CaptureStartValues let SaveExitVariables and SaveRecentFiles skip whatever the session left
 * unchanged.
 */
#include "workbench/app_settings.h"

#include <algorithm>
#include <optional>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/ui/profile.h"
#include "platform/ui/recent_files.h"
#include "workbench/engine_link.h"

namespace workbench {

namespace {

using evar::Var;

// Links an engine variable to its settings key and to the default used when the file has no value
// for it.
struct CodegenSetting {
    Var variable;
    const char* key;           // null: the variable's name
    const char* defaultValue;  // null: given in code
};

// Read in this order; the engine's generations find them in theVarMgr().
constexpr CodegenSetting kCodegenSettings[] = {
    {Var::kCGenTemplate, nullptr, nullptr},
    {Var::kProjName, "CGenProj", ""},
    {Var::kModelName, "CGenModel", ""},
    // None set: a generation writes into its model's folder.
    {Var::kCGenOutdir, nullptr, ""},
    {Var::kShowFileNames, nullptr, "true"},
    {Var::kShowGenSummary, nullptr, "true"},
    {Var::kStripReturns, nullptr, "false"},
    {Var::kTraceTemLines, nullptr, "false"},
    {Var::kNoAdaKeywords, nullptr, "false"},
    {Var::kNoCxxKeywords, nullptr, "false"},
    {Var::kNoJavaKeywords, nullptr, "false"},
    {Var::kMakeBackupFiles, nullptr, "true"},
    {Var::kBackupFileMap, nullptr, "h bkh hxx bkh cpp bkc cxx bkc c bkc"},
    {Var::kLanguageTarget, nullptr, "java"},
    {Var::kDsmSearchPath, nullptr, ""},
    {Var::kTemSearchPath, nullptr, ""},
    {Var::kUseNamespaces, nullptr, "true"},
};

// What exit writes back, in this order.
constexpr Var kExitVariables[] = {Var::kModelName, Var::kProjName, Var::kCGenTemplate,
                                  Var::kCGenOutdir};

// Returns the first table entry's explicit key for the variable, otherwise the variable's own
// name. So kProjName reads "CGenProj", while kCGenOutdir reads under its own name.
const char* CodegenKey(Var var) {
    for (const CodegenSetting& s : kCodegenSettings)
        if (s.variable == var && s.key) return s.key;
    return evar::Name(var);
}

}  // namespace

// The exact path is tried first. ResolveCase is asked for a differently cased match only when that
// path is missing. When neither exists, the exact path is returned, so a later write creates it
// under the canonical name.
std::string SettingsFilePath() {
    os::FileSystem& fs = WorkbenchFileSystem();
    std::string path = os::JoinPath(FindSettingsDirectory(fs), kSettingsFileName);
    if (!fs.Exists(path)) {
        std::string found = fs.ResolveCase(path);
        if (fs.Exists(found)) return found;
    }
    return path;
}

std::string ReadSetting(const char* section, const char* key, const char* defaultValue) {
    return ui::GetPrivateProfileString(WorkbenchFileSystem(), section, key, defaultValue,
                                       SettingsFilePath());
}

bool WriteSetting(const char* section, const char* key, const char* value) {
    std::string path = SettingsFilePath();
    // Creates the parent directory before writing: "/a/b/x.ini" creates "/a/b". The `sep > 0` test
    // skips a file that sits directly under "/", whose parent would be an empty string.
    size_t sep = path.find_last_of('/');
    if (sep != std::string::npos && sep > 0) WorkbenchFileSystem().MakeDirs(path.substr(0, sep));
    return ui::WritePrivateProfileString(WorkbenchFileSystem(), section, key, value, path);
}

void WriteCodegenVariable(Var var) {
    // Stores the variable's text form, so flags are written as whatever text evar::Text gives
    // them.
    WriteSetting(kCodegenSection, CodegenKey(var), evar::Text(var));
}

std::string ProgramFolder(const std::string& exePath) {
    DOSFilePath parts(exePath.c_str());
    std::string folder = std::string(parts.Drive()) + parts.Directory();
    // The splitter names a root folder "\"; here a root is "/".
    if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
    return folder;
}

void LoadStartupVariables(const std::string& commandLine, const std::string& exePath) {
    evar::SetFileName(commandLine.c_str());
    // Read as none, as vexob reads it: a FIFO there would have kept the start waiting.
    const std::string settings = SettingsFilePath();
    // The error is reported, but start-up continues, and the reads that follow still run.
    if (const os::SpecialFile kind = WorkbenchFileSystem().SpecialInput(settings);
        kind != os::SpecialFile::kNone)
        ReportError("The file '%s' cannot be opened: %s.", AString(settings.c_str()),
                    AString(os::ErrorText(os::SpecialFileError(kind))));
    const char* editorKey = evar::Name(Var::kEditor);
    // Written only so that the key exists: a value the user wrote stays as written.
    std::optional<std::string> editor = ui::FindPrivateProfileString(
        WorkbenchFileSystem(), kBrowsingSection, editorKey, SettingsFilePath());
    // The default is used only when the key is absent; an empty value that is present is kept.
    if (!editor) {
        editor = "notepad.exe";
        WriteSetting(kBrowsingSection, editorKey, editor->c_str());
    }
    evar::SetEditor(editor->c_str());

    std::string folder = ProgramFolder(exePath);
    evar::SetExePath(exePath.c_str());
    // The defaults are built by appending to the program folder, and they must be set before the
    // loop below, which reads TemplateDefault.
    evar::SetTemplateDefault((folder + "/CPP_STD.TEM").c_str());
    evar::SetOutputDirectoryDefault((folder + "/Output").c_str());
    evar::SetVexoDir(folder.c_str());

    for (const CodegenSetting& s : kCodegenSettings) {
        // Only the template's default is given in code.
        const std::string fallback = s.defaultValue ? s.defaultValue : evar::TemplateDefault();
        const std::string value =
            ReadSetting(kCodegenSection, CodegenKey(s.variable), fallback.c_str());
        // A true/false setting is read as vexob reads it: "FALSE" and "yes" are false.
        if (evar::IsTrueOrFalse(fallback))
            evar::SetFlag(s.variable, evar::ReadsAsTrue(value));
        else
            evar::SetText(s.variable, value.c_str());
    }
    evar::SetNameTag(ReadSetting("XmlReader", evar::Name(Var::kNameTag), "not-set").c_str());
}

// An empty command line opens the project name, or the model name when the project name is empty.
// An argument starting with "-e", "-E", "/e" or "/E", such as "-edit", opens nothing. Any other
// command line is returned whole as a path.
std::string StartupDocument(const std::string& commandLine) {
    if (commandLine.empty()) {
        std::string project = evar::ProjName();
        return project.empty() ? std::string(evar::ModelName()) : project;
    }
    if (commandLine.size() >= 2 && (commandLine[0] == '-' || commandLine[0] == '/') &&
        (commandLine[1] == 'e' || commandLine[1] == 'E'))
        return {};
    return commandLine;
}

// Without a list, recentFiles stays empty, and SaveRecentFiles then writes every entry.
StartValues CaptureStartValues(const ui::RecentFileList* list) {
    StartValues values;
    for (Var var : kExitVariables) values.variables.emplace_back(var, evar::Text(var));
    if (list)
        for (int i = 0; i < kRecentFileCount; ++i) values.recentFiles.push_back(list->At(i));
    return values;
}

void SaveExitVariables(const StartValues* started) {
    for (Var var : kExitVariables) {
        // A variable is skipped only when a captured pair has the same variable and the same
        // current text; otherwise it is written.
        if (started) {
            auto same = [var](const std::pair<Var, std::string>& v) {
                return v.first == var && v.second == evar::Text(var);
            };
            if (std::any_of(started->variables.begin(), started->variables.end(), same)) continue;
        }
        WriteCodegenVariable(var);
    }
}

void LoadRecentFiles(ui::RecentFileList& list) {
    // Added from the oldest, so File1 ends on top.
    for (int i = kRecentFileCount; i >= 1; --i) {
        std::string key = "File" + std::to_string(i);
        std::string path = ReadSetting(kRecentSection, key.c_str(), "");
        if (!path.empty()) list.Add(path);
    }
}

void SaveRecentFiles(const ui::RecentFileList& list, const StartValues* started) {
    for (int i = 0; i < kRecentFileCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        // Compares by position, so an entry that only moved up or down the list is still written.
        // An index past the captured entries is always written.
        if (started && at < started->recentFiles.size() && started->recentFiles[at] == list.At(i))
            continue;
        std::string key = "File" + std::to_string(i + 1);
        WriteSetting(kRecentSection, key.c_str(), list.At(i).c_str());
    }
}

}  // namespace workbench
