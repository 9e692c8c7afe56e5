#include "batch/vexob.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/arg_table.h"
#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "foundation/varmgr.h"
#include "platform/os_env.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "template/process_cmd.h"

namespace {

constexpr const char kSettingsFileName[] = "vexo.ini";
constexpr const char kSearchEnvVar[] = "ZZZVEXOSRCHZZZ";

struct SettingRow {
    const char* variable;  // also the settings key
    const char* option;
    const char* section;
    const char* defaultValue;
};

constexpr SettingRow kSearchPathSettings[] = {
    {"DsmSearchPath", "dsmpath", "LastCodegenSettings", ""},
    {"TemSearchPath", "tempath", "LastCodegenSettings", ""},
};

constexpr SettingRow kOtherSettings[] = {
    {"ShowFileNames", "showfiles", "LastCodegenSettings", "true"},
    {"ShowGenSummary", "showsummary", "LastCodegenSettings", "true"},
    {"NoAdaKeywords", "nokwada", "LastCodegenSettings", "false"},
    {"NoCxxKeywords", "nokwcxx", "LastCodegenSettings", "false"},
    {"NoJavaKeywords", "nokwjava", "LastCodegenSettings", "false"},
    {"StripReturns", "rstrip", "LastCodegenSettings", "false"},
    {"TraceTemLines", "ttrace", "LastCodegenSettings", "false"},
    {"MakeBackupFiles", "makebak", "LastCodegenSettings", "true"},
    {"BackupFileMap", "bakext", "LastCodegenSettings", "h bkh hxx bkh cpp bkc cxx bkc c bkc"},
    {"LanguageTarget", "lang", "LastCodegenSettings", "c++"},
    {"UseNamespaces", "usenamespaces", "LastCodegenSettings", "true"},
    {"NameTag", "nametag", "XmlReader", "not-set"},
};

constexpr const char* kUsageEntries[] = {"nb",          "ver",     "help",    "homedir", "showfiles",
                                         "showsummary", "nokwada", "nokwcxx", "rstrip",  "ttrace",
                                         "makebak",     "bakext",  "lang",    "setvar"};

constexpr const char* kUsageLines[] = {
    "        nb = no banner",
    "        ver = (no arg) cites version and exits",
    "        help = (no arg) display help",
    "        homedir = (string) where vexo is installed",
    "        showfiles = (true|false) show files as they are generated",
    "        showsummary = (true|false) show generation summary",
    "        nokwcxx = (true|false) forbid c++ keywords",
    "        nokwjava = (true|false) forbid java keywords",
    "        nokwada = (true|false) forbid ada keywords",
    "        rstrip = (true|false) strip returns (DOS/Windows)",
    "        ttrace = (true|false) trace template lines",
    "        makebak = (true|false) make backups of generated files",
    "        bakext = (string) file,backup file ext. pairs",
    "        lang = (string) c++|ada - defines builtin types",
    "        usenamespaces = (true|false) treat objects in dsm files in subdirs as belonging to namespaces",
    "        dsmpath = (string) - the path to search for included dsm files",
    "        tempath = (string) - the path to search for included tem files",
    "        setvar = (string) a varname and its value - e.g. /setvar \"var1 value\"",
    "        nametag = (string) the tag to use as the object name when coverting an XML file to DSM",
};

AString LowerCopy(const char* text) {
    AString lower(text);
    lower.Translate(ToLowerMap());
    return lower;
}

bool Contains(const AString& text, const char* piece) { return text.Find(piece).len > 0; }

int UsageError(const AString& message) {
    ReportError(message);
    PrintUsage();
    return 2;
}

int UsageError(const char* message, const char* arg) {
    ReportError(message, AString(arg));
    PrintUsage();
    return 2;
}

// The settings file as model mode sees it. A file that does not exist at all
// gives the defaults silently: nothing installs one, and an error per key
// would bury the messages that matter.
class SettingsSource {
public:
    explicit SettingsSource(const char* dir) : dir_(dir) {
        const std::string path = os::ResolveCase(os::JoinPath(dir, kSettingsFileName));
        if (!os::Exists(path)) {
            state_ = kMissing;
        } else if (std::FILE* f = os::OpenInput(path, "r")) {
            std::fclose(f);
            state_ = kReadable;
        } else {
            state_ = kUnreadable;
        }
    }

    // The option's value when given, else the file's value, else the default.
    void Apply(const SettingRow& row) {
        AString value(row.defaultValue);
        if (state_ == kReadable || state_ == kUnreadable) {
            char* read = ReadSettingsValue(dir_, kSettingsFileName, row.section, row.variable, row.defaultValue);
            if (read != row.defaultValue) {
                value.AssignText(read);
                std::free(read);
            }
            // The open error is reported once; the rest use the defaults.
            if (state_ == kUnreadable) state_ = kMissing;
        }
        if (const char* option = GetOptionValue(row.option, 1)) value.AssignText(option);
        theVarMgr().SetVar(row.variable, value.Text());
    }

private:
    enum State { kMissing, kReadable, kUnreadable };
    const char* dir_;
    State state_ = kMissing;
};

// The argument found as a file, or along the ';'-list of directories.
AString SearchArgument(const char* arg, const char* searchPath) {
    os::SetEnv(kSearchEnvVar, searchPath);
    const std::string found = os::SearchEnvPath(arg, kSearchEnvVar);
    return found.empty() ? AString(arg) : AString(found.c_str());
}

}  // namespace

void PrintUsage() {
    ReportInfo("Command line:");
    AString synopsis("    vexob {<dsm/xdsm/xmi/xml_file> <tem_file> | <prj_file>} <out_dir> ");
    const char* separator = "";
    for (const char* entry : kUsageEntries) {
        synopsis.AppendText(separator);
        synopsis.AppendText("[/");
        synopsis.AppendText(entry);
        synopsis.AppendChar(']');
        const std::string_view name(entry);
        separator = (name == "nb" || name == "nokwada") ? " \n          " : " ";
    }
    ReportInfo("%s\n", synopsis);
    for (const char* line : kUsageLines) ReportInfo(line);
}

int RunModelMode(const char* settingsDir) {
    AVarMgr& vars = theVarMgr();
    SettingsSource settings(settingsDir);
    for (const SettingRow& row : kSearchPathSettings) settings.Apply(row);

    vars.SetVar("ModelName", SearchArgument(GetPositionalArg(1), vars.GetVar("DsmSearchPath")).Text());
    vars.SetVar("CGenTemplate", SearchArgument(GetPositionalArg(2), vars.GetVar("TemSearchPath")).Text());

    const char* outArg = GetPositionalArg(3);
    AString outdir = AbsolutePath(AString(outArg ? outArg : ""));
    outdir.ReplaceAll("\\", "/");
    vars.SetVar("CGenOutdir", outdir.Text());

    for (const SettingRow& row : kOtherSettings) settings.Apply(row);

    for (int k = 1;; ++k) {
        const char* value = GetOptionValue("setvar", k);
        if (!value) break;
        const std::string name = "setvar" + std::to_string(k);
        vars.SetVar(name.c_str(), value);
    }

    process_cmd("CompileObjDefs");
    const AString status(vars.GetVar("CompileStatus"));
    if (status == "ok") {
        process_cmd("GenerateCode");
        return 0;
    }
    if (status == "syntax-error") {
        ReportError("Syntax error in model %s (line %s)", AString(vars.GetVar("BadFile")),
                    AString(vars.GetVar("BadTokenLine")));
        return 2;
    }
    return 0;
}

int RunVexob(int argc, const char* const* argv) {
    ParseCommandLine(argc, argv);
    if (GetOptionValue("ver", 1)) {
        ReportInfo(kVexobVersion);
        return 0;
    }
    if (GetOptionValue("help", 1)) {
        PrintUsage();
        return 0;
    }

    const char* first = GetPositionalArg(1);
    if (!first)
        return UsageError(
            "The first arg is required, and must be a .dsm,.xdsm,.xmi,.xml or .spj file (object model or project).\n");
    const AString lowerFirst = LowerCopy(first);
    const bool isModel = Contains(lowerFirst, ".dsm") || Contains(lowerFirst, ".xdsm") ||
                         Contains(lowerFirst, ".xml") || Contains(lowerFirst, ".xmi");
    const bool isProject = Contains(lowerFirst, ".spj");
    if (!isModel && !isProject)
        return UsageError(
            "First arg (%s) must be an object model (.dsm/.xdsm/.xmi/.xml file) or a project (.spj file).\n", first);

    const char* second = GetPositionalArg(2);
    if (isModel) {
        if (!second)
            return UsageError(
                "When the 1st arg is an object model (.dsm/.xdsm/.xmi/.xml file), the 2nd arg must be a template (.tem "
                "file).\n");
        if (!Contains(LowerCopy(second), ".tem"))
            return UsageError(
                "When the 1st arg is a object model (.dsm/.xdsm/.xmi/.xml file), the 2nd arg (%s) must be a template "
                "(.tem) file.\n",
                second);
    } else if (second) {
        return UsageError("When the 1st arg is a .spj file (project), there is no 2nd arg.\n");
    }

    const char* settingsDir = FindSettingsDirectory();
    if (isModel) return RunModelMode(settingsDir);
    return RunProjectMode(first);
}
