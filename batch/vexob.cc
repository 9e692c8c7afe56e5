#include "batch/vexob.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/arg_table.h"
#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "model/compile_options.h"
#include "model/model_loader.h"
#include "platform/file_keys.h"
#include "platform/file_system.h"
#include "platform/os_env.h"
#include "platform/os_path.h"
#include "template/engine_state.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/process_cmd.h"

namespace {

using evar::Var;

constexpr const char kSettingsFileName[] = "vexo.ini";
constexpr const char kSearchEnvVar[] = "ZZZVEXOSRCHZZZ";

// One row per option: what the option sets, where the settings file keeps
// it, its default and its usage line. The variable's name is also the
// settings key; a row without a section is no setting and sets no variable.
// `synopsis` is the option's place in the usage synopsis.
struct OptionRow {
    const char* option;
    Var variable;
    const char* section;
    const char* defaultValue;
    const char* usage;
    int synopsis;
};

constexpr char kCodegen[] = "LastCodegenSettings";

constexpr OptionRow kOptions[] = {
    {"nb", Var(), nullptr, nullptr, "no banner", 1},
    {"ver", Var(), nullptr, nullptr, "(no arg) cites version and exits", 2},
    {"help", Var(), nullptr, nullptr, "(no arg) display help", 3},
    {"homedir", Var(), nullptr, nullptr, "(string) accepted and without effect", 4},
    {"showfiles", Var::kShowFileNames, kCodegen, "true",
     "(true|false) show files as they are generated", 5},
    {"showsummary", Var::kShowGenSummary, kCodegen, "true", "(true|false) show generation summary",
     6},
    {"nokwcxx", Var::kNoCxxKeywords, kCodegen, "false", "(true|false) forbid c++ keywords", 8},
    {"nokwjava", Var::kNoJavaKeywords, kCodegen, "false", "(true|false) forbid java keywords", 9},
    {"nokwada", Var::kNoAdaKeywords, kCodegen, "false", "(true|false) forbid ada keywords", 7},
    {"rstrip", Var::kStripReturns, kCodegen, "false", "(true|false) strip returns (DOS/Windows)",
     10},
    {"ttrace", Var::kTraceTemLines, kCodegen, "false", "(true|false) trace template lines", 11},
    {"makebak", Var::kMakeBackupFiles, kCodegen, "true",
     "(true|false) make backups of generated files", 12},
    {"bakext", Var::kBackupFileMap, kCodegen, "h bkh hxx bkh cpp bkc cxx bkc c bkc",
     "(string) file,backup file ext. pairs", 13},
    {"lang", Var::kLanguageTarget, kCodegen, "c++", "(string) c++|java|ada - defines builtin types",
     14},
    {"usenamespaces", Var::kUseNamespaces, kCodegen, "true",
     "(true|false) treat objects in dsm files in subdirs as belonging to namespaces", 15},
    {"dsmpath", Var::kDsmSearchPath, kCodegen, "",
     "(string) - the path to search for included dsm files", 16},
    {"tempath", Var::kTemSearchPath, kCodegen, "",
     "(string) - the path to search for included tem files", 17},
    {"setvar", Var(), nullptr, nullptr,
     "(string) a varname and its value - e.g. /setvar \"var1 value\"", 18},
    {"nametag", Var::kNameTag, "XmlReader", "not-set",
     "(string) the tag to use as the object name when converting an XML file to DSM", 19},
};

// The synopsis breaks its line after these.
constexpr int kSynopsisBreaks[] = {1, 7, 14};

// What the option lines cannot say, after them.
constexpr const char* kUsageNotes[] = {
    "        An option counts the first time it is given; setvar may be given several times.",
    "        An output folder whose name begins with '-' is written with a path before it: "
    "./-gen/",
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

bool IsTrueFalseOption(const OptionRow& row) {
    return std::strncmp(row.usage, "(true|false)", 12) == 0;
}

// The words of a value, split as the engine splits its lists.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    const CharSet& blank = WhiteSpaceSet();
    size_t at = 0;
    for (;;) {
        while (at < text.size() && blank.Contains(text[at])) ++at;
        if (at == text.size()) return words;
        const size_t start = at;
        while (at < text.size() && !blank.Contains(text[at])) ++at;
        words.push_back(text.substr(start, at - start));
    }
}

// The languages whose built-in types the engine knows, in any letter case.
bool IsKnownLanguage(const AString& value) {
    const AString lower = LowerCopy(value.Text());
    return lower == "c++" || lower == "java" || lower == "ada";
}

// What is wrong with a value of the row's setting, as the words after its
// name ("takes ..."), with what the run does instead where the value is used
// all the same; empty when the value fits. A value out of its form would
// otherwise pass unseen: "yes" is read as false, an unknown language gives no
// types, a last extension without its pair backs up as .bak, a file paired
// with its own extension gets no backup.
std::string ValueFault(const OptionRow& row, const AString& value) {
    // Only "true" is true: "FALSE" is false as meant, but "TRUE" or "yes" is not.
    if (IsTrueFalseOption(row))
        return evar::ReadsAsTrue(value.View()) || LowerCopy(value.Text()) == "false"
                   ? ""
                   : "takes true or false";
    if (row.variable == Var::kLanguageTarget)
        return IsKnownLanguage(value) ? "" : "takes c++, java or ada";
    if (row.variable == Var::kBackupFileMap) {
        const std::vector<std::string_view> words = Words(value.View());
        if (words.empty())
            return "is empty: no extension has a backup extension of its own, so every file is "
                   "backed up as .bak";
        if (words.size() % 2 != 0) {
            const std::string odd(words.back());
            const AString backup = MakeBackupPath(AString(("x." + odd).c_str()), value.Text());
            return "takes pairs of an extension and its backup extension; '" + odd +
                   "' has none, so a ." + odd + " file is backed up as ." +
                   std::string(backup.View().substr(2));
        }
        // A file that would be its own backup gets none.
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            const AString file(("x." + std::string(words[i])).c_str());
            if (MakeBackupPath(file, value.Text()) == file)
                return "pairs the extension '" + std::string(words[i]) + "' with itself: a ." +
                       std::string(words[i]) + " file would be its own backup, so it gets none";
        }
        return "";
    }
    return "";
}

// The list of pairs is used whatever its last word; any other faulty value is not.
bool UsedDespiteFault(const OptionRow& row) { return row.variable == Var::kBackupFileMap; }

// True when the row's option is given and its value is used: a true/false
// option's value is (read as false when it is none of them), a language that
// is none of the three is not.
bool OptionValueUsed(const OptionRow& row) {
    const char* option = GetOptionValue(row.option, 1);
    return option && (IsTrueFalseOption(row) || UsedDespiteFault(row) ||
                      ValueFault(row, AString(option)).empty());
}

constexpr size_t kOptionCount = std::size(kOptions);

// The sections of the settings file that the table reads, each once.
std::vector<const char*> SettingsSections() {
    std::vector<const char*> sections;
    for (const OptionRow& row : kOptions)
        if (row.section && std::none_of(sections.begin(), sections.end(), [&](const char* s) {
                return std::strcmp(s, row.section) == 0;
            }))
            sections.push_back(row.section);
    return sections;
}

// The settings file as model mode sees it. A file that does not exist at all
// gives the defaults silently: nothing installs one, and an error per key
// would bury the messages that matter. A line that gives no value, and a
// value out of its form where the run would use it, are named with the file
// and the line, in the order of the file.
class SettingsSource {
public:
    explicit SettingsSource(const char* dir) {
        os::FileSystem& fs = CurrentEngine().FileSystem();
        path_ = fs.ResolveCase(os::JoinPath(dir, kSettingsFileName));
        for (size_t i = 0; i < kOptionCount; ++i)
            if (kOptions[i].section) values_[i].AssignText(kOptions[i].defaultValue);
        if (!fs.Exists(path_)) return;
        const bool readable = fs.OpenInput(path_) != nullptr;
        std::vector<std::pair<int, std::string>> warnings;
        for (size_t i = 0; i < kOptionCount; ++i) {
            const OptionRow& row = kOptions[i];
            if (!row.section) continue;
            int line = 0;
            char* read = ReadSettingsValue(dir, kSettingsFileName, row.section,
                                           evar::Name(row.variable), row.defaultValue, fs, &line);
            if (read != row.defaultValue) {
                values_[i].AssignText(read);
                std::free(read);
            }
            // The open error is reported once; the rest use the defaults.
            if (!readable) return;
            if (line > 0 && !OptionValueUsed(row)) CheckValue(row, line, values_[i], warnings);
        }
        for (const char* section : SettingsSections())
            for (const SettingsLineFault& f :
                 FindSettingsLineFaults(dir, kSettingsFileName, section, fs))
                warnings.push_back({f.line, Where(f.line) + "'" + f.text +
                                                "' is no key=value line; it is ignored."});
        std::stable_sort(warnings.begin(), warnings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& warning : warnings) ReportWarning(AString(warning.second.c_str()));
    }

    // The option's value when given and usable, else the file's value when it
    // fits, else the default.
    void Apply(const OptionRow& row) {
        AString value = values_[static_cast<size_t>(&row - kOptions)];
        if (const char* option = GetOptionValue(row.option, 1)) {
            const std::string fault = ValueFault(row, AString(option));
            if (!OptionValueUsed(row)) {
                WarnAbout(row, fault + "; '" + option + "' is ignored and '" +
                                   std::string(value.View()) + "' is used.");
            } else {
                value.AssignText(option);
                // Every reader compares with "true": "yes" or "TRUE" would pass unseen as false.
                if (IsTrueFalseOption(row) && !fault.empty())
                    ReportWarning("Option '/%s' takes true or false; '%s' is read as false.",
                                  AString(row.option), value);
                else if (!fault.empty())
                    WarnAbout(row, fault + ".");
            }
        }
        evar::SetText(row.variable, value.Text());
    }

private:
    static void WarnAbout(const OptionRow& row, const std::string& text) {
        ReportWarning(AString(("Option '/" + std::string(row.option) + "' " + text).c_str()));
    }

    std::string Where(int line) const {
        return "The settings file " + path_ + ", line " + std::to_string(line) + ": ";
    }

    // A value out of its form gives way to the default, except where it is used all the same.
    void CheckValue(const OptionRow& row, int line, AString& value,
                    std::vector<std::pair<int, std::string>>& warnings) const {
        const std::string fault = ValueFault(row, value);
        if (fault.empty()) return;
        std::string message = Where(line) + "'" + evar::Name(row.variable) + "' " + fault;
        if (IsTrueFalseOption(row)) {
            // Read as the workbench and the option read it.
            message += "; '" + std::string(value.View()) + "' is read as " +
                       (evar::ReadsAsTrue(value.View()) ? "true." : "false.");
        } else if (UsedDespiteFault(row)) {
            message += ".";
        } else {
            message += "; '" + std::string(value.View()) + "' is ignored and the default '" +
                       row.defaultValue + "' is used.";
            value.AssignText(row.defaultValue);
        }
        warnings.push_back({line, message});
    }

    std::string path_;
    AString values_[kOptionCount];
};

// True when an argument (not the value of an option) is exactly `form`.
bool HasLongForm(int argc, const char* const* argv, const char* form) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || std::strcmp(argv[i], form) != 0) continue;
        if (IsOptionArg(argv[i]) || i == 1 || !IsOptionArg(argv[i - 1])) return true;
    }
    return false;
}

// One letter added, dropped, changed or two neighbours swapped.
bool OneEditApart(const char* a, const char* b) {
    const size_t la = std::strlen(a);
    const size_t lb = std::strlen(b);
    if (la == lb) {
        size_t i = 0;
        while (i < la && a[i] == b[i]) ++i;
        if (i == la) return false;
        if (std::strcmp(a + i + 1, b + i + 1) == 0) return true;
        return i + 1 < la && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               std::strcmp(a + i + 2, b + i + 2) == 0;
    }
    if (la + 1 != lb && lb + 1 != la) return false;
    const char* longer = la > lb ? a : b;
    const char* shorter = la > lb ? b : a;
    size_t i = 0;
    while (shorter[i] != '\0' && shorter[i] == longer[i]) ++i;
    return std::strcmp(shorter + i, longer + i + 1) == 0;
}

// The argv index of the n-th option (1-based), or 0.
int OptionArgIndex(int argc, const char* const* argv, int n) {
    int seen = 0;
    for (int i = 1; i < argc; ++i) {
        if (!IsOptionArg(argv[i])) continue;
        if (++seen == n) return i;
        const int source = GetOptionValueSource(seen);
        if (source == CommandLineTable::kNextArg) ++i;
    }
    return 0;
}

// The row an option's name belongs to: the first whose name begins it.
const OptionRow* KnownRow(const char* name) {
    for (const OptionRow& row : kOptions)
        if (AString(name).StartsWith(row.option)) return &row;
    return nullptr;
}

// A value as a shell would need it written: quoted when empty or holding a blank.
std::string Shown(std::string_view value) {
    const CharSet& blank = WhiteSpaceSet();
    if (!value.empty() &&
        std::none_of(value.begin(), value.end(), [&](char c) { return blank.Contains(c); }))
        return std::string(value);
    return "\"" + std::string(value) + "\"";
}

// The n-th option as it was typed, with the value it took.
std::string TypedOption(int argc, const char* const* argv, int n) {
    const int at = OptionArgIndex(argc, argv, n);
    if (at == 0) return "/" + std::string(GetOptionName(n));
    std::string text(argv[at]);
    if (GetOptionValueSource(n) == CommandLineTable::kNextArg && at + 1 < argc)
        text += " " + Shown(argv[at + 1]);
    return text;
}

// The n-th option's name as it was typed: its '/', '-' or "--" and its name.
std::string TypedName(int argc, const char* const* argv, int n) {
    const int at = OptionArgIndex(argc, argv, n);
    if (at == 0) return "/" + std::string(GetOptionName(n));
    const std::string_view typed(argv[at]);
    return std::string(typed.substr(0, std::min(typed.find('='), typed.size())));
}

// Each setting is looked up once, at its first option: a later one of the same
// row would pass unseen. "/setvar" may be given several times.
void WarnAboutRepeatedOptions(int argc, const char* const* argv) {
    for (int n = 2; const char* name = GetOptionName(n); ++n) {
        const OptionRow* row = KnownRow(name);
        if (!row || !row->section) continue;
        for (int first = 1; first < n; ++first) {
            if (KnownRow(GetOptionName(first)) != row) continue;
            ReportWarning(AString(("Option '/" + std::string(row->option) +
                                   "' is given more than once: the first, '" +
                                   TypedOption(argc, argv, first) + "', counts and '" +
                                   TypedOption(argc, argv, n) + "' is ignored.")
                                      .c_str()));
            break;
        }
    }
}

// An absolute folder without a further '/' reads as an option: the hint says
// how to write it when the word names a folder, or stands where the output
// folder goes and could be one.
void AppendFolderHint(AString& message, int argc, const char* const* argv, int n, bool isModel) {
    const int at = OptionArgIndex(argc, argv, n);
    if (at == 0) return;
    os::FileSystem& fs = CurrentEngine().FileSystem();
    const std::string folder(argv[at]);
    const bool outDirPlace = isModel && at == 3 && !IsOptionArg(argv[1]) && !IsOptionArg(argv[2]) &&
                             GetPositionalArg(3) == nullptr;
    // A folder whose name begins with '-' reads as an option however it is written
    // but with a path before it.
    if (folder[0] == '-') {
        const std::string typed = TypedName(argc, argv, n);
        if (typed.find('/') == std::string::npos && !fs.IsDirectory(typed) &&
            !(outDirPlace && GetOptionValueSource(n) == CommandLineTable::kNoValue))
            return;
        message.AppendText(" '");
        message.AppendText(typed.c_str());
        message.AppendText(
            "' begins with '-', so it is read as an option: as the output folder, write it './");
        message.AppendText(typed.c_str());
        message.AppendText("'.");
        return;
    }
    if (folder[0] != '/' || std::strcmp(argv[at] + 1, GetOptionName(n)) != 0) return;
    if (fs.IsDirectory(folder)) {
        message.AppendText(" '");
        message.AppendText(folder.c_str());
        message.AppendText("' is a folder: as the output folder, write it '");
    } else if (outDirPlace && fs.IsDirectory(os::DirectoryPart(folder))) {
        message.AppendText(" '");
        message.AppendText(folder.c_str());
        message.AppendText("' can be a new folder: as the output folder, write it '");
    } else {
        return;
    }
    message.AppendText(folder.c_str());
    message.AppendText("/'.");
}

// An option is known when its name begins with the name of a row. A project
// decides every setting, so there every known option is dropped with a word;
// "/nb" and "/homedir" are without effect anywhere.
void WarnAboutOptions(int argc, const char* const* argv, bool isModel, bool isProject) {
    for (int n = 1;; ++n) {
        const char* name = GetOptionName(n);
        if (!name) break;
        const OptionRow* known = KnownRow(name);
        const bool noValue = GetOptionValueSource(n) == CommandLineTable::kNoValue;
        if (known) {
            if (!isProject || std::strcmp(known->option, "nb") == 0 ||
                std::strcmp(known->option, "homedir") == 0)
                continue;
            if (noValue)
                ReportWarning("Option '/%s' ignored: the project decides every setting.",
                              AString(name));
            else
                ReportWarning(
                    "Option '/%s' ignored, with its value '%s': the project decides every "
                    "setting.",
                    AString(name), AString(GetOptionValueAt(n)));
            continue;
        }
        AString message("Unknown option '%s' ignored");
        if (noValue)
            message.AppendText(".");
        else
            message.AppendText(", with its value '%s'.");
        const char* suggestion = nullptr;
        for (const OptionRow& row : kOptions)
            if (!suggestion && OneEditApart(name, row.option)) suggestion = row.option;
        if (suggestion) {
            message.AppendText(" Did you mean '/");
            message.AppendText(suggestion);
            message.AppendText("'?");
        }
        AppendFolderHint(message, argc, argv, n, isModel);
        const AString typed(TypedName(argc, argv, n).c_str());
        if (noValue)
            ReportWarning(message, typed);
        else
            ReportWarning(message, typed, AString(GetOptionValueAt(n)));
    }
    if (isModel) WarnAboutRepeatedOptions(argc, argv);
}

// An option placed before the positional arguments takes the first of them
// as its value; the usual complaint would then blame the wrong argument.
const char* MisplacedOption(AString& value) {
    for (int n = 1;; ++n) {
        const char* name = GetOptionName(n);
        if (!name) return nullptr;
        if (GetOptionValueSource(n) != CommandLineTable::kNextArg) continue;
        value = AString(GetOptionValueAt(n));
        if (CurrentEngine().FileSystem().IsRegularFile(value.View())) return name;
    }
}

// The positional arguments are wrong: an option that swallowed one of them
// is the likelier cause, so it is named in place of the argument's fault.
int PositionalError(const char* message, const char* arg = nullptr) {
    AString value;
    if (const char* option = MisplacedOption(value)) {
        ReportError(
            "'/%s' took '%s' as its value; options go after the model, template and output "
            "folder.\n",
            AString(option), value);
        PrintUsage();
        return 2;
    }
    return arg ? UsageError(message, arg) : UsageError(AString(message));
}

// The argument found as a file, or along the ';'-list of directories.
AString SearchArgument(const char* arg, const char* searchPath) {
    os::SetEnv(kSearchEnvVar, searchPath);
    const std::string found = os::SearchEnvPath(arg, kSearchEnvVar);
    return found.empty() ? AString(arg) : AString(found.c_str());
}

// A ".." after a link leads where the system takes it, as in every path of a template.
std::string SystemDotDots(const char* arg) {
    if (!arg) return {};
    if (std::string_view(arg).find("..") == std::string_view::npos) return arg;
    return os::DotDotPath(CurrentEngine().FileSystem(), arg);
}

}  // namespace

void PrintUsage() {
    ReportInfo("Command line:");
    AString synopsis("    vexob {<dsm/xdsm/xmi/xml_file> <tem_file> [<out_dir>] | <prj_file>} ");
    const char* separator = "";
    for (int place = 1;; ++place) {
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptions)
            if (r.synopsis == place) row = &r;
        if (!row) break;
        synopsis.AppendText(separator);
        synopsis.AppendText("[/");
        synopsis.AppendText(row->option);
        synopsis.AppendChar(']');
        separator = " ";
        for (int after : kSynopsisBreaks)
            if (after == place) separator = " \n          ";
    }
    ReportInfo("%s\n", synopsis);
    for (const OptionRow& row : kOptions) {
        AString line("        ");
        line.AppendText(row.option);
        line.AppendText(" = ");
        line.AppendText(row.usage);
        ReportInfo(line);
    }
    for (const char* note : kUsageNotes) ReportInfo(note);
}

int RunModelMode(const char* settingsDir) {
    const int errorsBefore = ReportedErrorCount();
    SettingsSource settings(settingsDir);
    for (const OptionRow& row : kOptions)
        if (row.section) settings.Apply(row);

    const std::string model = SystemDotDots(GetPositionalArg(1));
    evar::SetModelName(SearchArgument(model.c_str(), evar::DsmSearchPath()).Text());
    const std::string tem = SystemDotDots(GetPositionalArg(2));
    evar::SetTemplatePath(SearchArgument(tem.c_str(), evar::TemplateSearchPath()).Text());

    AString outdir = AbsolutePath(AString(SystemDotDots(GetPositionalArg(3)).c_str()));
    outdir.ReplaceAll("\\", "/");
    evar::SetOutputDirectory(outdir.Text());

    // Without its "name value" a /setvar would define a variable named "true", or, left
    // empty, end the list before the ones after it.
    int stored = 0;
    for (int n = 1; const char* name = GetOptionName(n); ++n) {
        if (!AString(name).StartsWith("setvar")) continue;
        const char* value = GetOptionValueAt(n);
        if (GetOptionValueSource(n) == CommandLineTable::kNoValue || !*value ||
            WhiteSpaceSet().Contains(*value)) {
            ReportWarning(
                "Option '/setvar' takes a name and a value (/setvar \"name value\"); it is "
                "ignored.");
            continue;
        }
        const std::string_view text(value);
        if (text.find('=') != std::string_view::npos &&
            std::none_of(text.begin(), text.end(),
                         [](char c) { return WhiteSpaceSet().Contains(c); })) {
            const size_t equals = text.find('=');
            const std::string varName(text.substr(0, equals));
            const std::string varValue(text.substr(equals + 1));
            ReportWarning(AString(("Option '/setvar' with '" + std::string(text) +
                                   "' defines the variable '" + std::string(text) +
                                   "' as 'true': a name and its value are separated by a blank "
                                   "(/setvar \"" +
                                   varName + " " + varValue + "\").")
                                      .c_str()));
        }
        evar::SetSetvar(++stored, value);
    }

    const CompileStatus status = CompileModelCommand();
    // The importer's notes are only in the converted file: say that they are there.
    for (const ConversionNotes& notes : LastConversionNotes())
        ReportWarning(
            "The importer wrote %s into '%s' (lines beginning with \"--\"), the "
            "first on line %s.",
            AString::FromInt(notes.count) + (notes.count == 1 ? " note" : " notes"), notes.output,
            AString::FromInt(notes.firstLine));
    if (status == CompileStatus::kSyntaxError)
        ReportError("Syntax error in model %s (line %s)", LastCompileResult().file,
                    AString::FromInt(LastCompileResult().line));
    if (status != CompileStatus::kOk) return 2;

    // Without its directory the first file would fall back to "noname.xxx"
    // and the rest of the run would write into the current directory.
    if (!EnsureOutputDirectory(outdir)) return 1;
    process_cmd("GenerateCode");
    return ReportedErrorCount() > errorsBefore ? 1 : 0;
}

int RunVexob(int argc, const char* const* argv) {
    CurrentEngine().SetSlowPathsFromEnvironment();
    ParseCommandLine(argc, argv);
    if (GetOptionValue("ver", 1) || HasLongForm(argc, argv, "--version")) {
        ReportInfo(kVexobVersion);
        return 0;
    }
    if (GetOptionValue("help", 1) || HasLongForm(argc, argv, "--help") ||
        HasLongForm(argc, argv, "-h")) {
        PrintUsage();
        return 0;
    }
    const char* first = GetPositionalArg(1);
    const AString lowerFirst = LowerCopy(first ? first : "");
    const bool isModel = Contains(lowerFirst, ".dsm") || Contains(lowerFirst, ".xdsm") ||
                         Contains(lowerFirst, ".xml") || Contains(lowerFirst, ".xmi");
    const bool isProject = !isModel && Contains(lowerFirst, ".spj");
    WarnAboutOptions(argc, argv, isModel, isProject);
    if (!first)
        return PositionalError(
            "The first arg is required, and must be a .dsm,.xdsm,.xmi,.xml or .spj file (object "
            "model or project).\n");
    if (!isModel && !isProject)
        return PositionalError(
            "First arg (%s) must be an object model (.dsm/.xdsm/.xmi/.xml file) or a project (.spj "
            "file).\n",
            first);

    const char* second = GetPositionalArg(2);
    if (isModel) {
        if (!second)
            return PositionalError(
                "When the 1st arg is an object model (.dsm/.xdsm/.xmi/.xml file), the 2nd arg must "
                "be a template (.tem "
                "file).\n");
        if (!Contains(LowerCopy(second), ".tem"))
            return PositionalError(
                "When the 1st arg is a object model (.dsm/.xdsm/.xmi/.xml file), the 2nd arg (%s) "
                "must be a template "
                "(.tem) file.\n",
                second);
    } else if (second) {
        return PositionalError("When the 1st arg is a .spj file (project), there is no 2nd arg.\n");
    }
    // A stray word (an unquoted name with a blank, say) would go unnoticed.
    if (const char* extra = GetPositionalArg(4))
        return PositionalError(
            "There are at most 3 args (model, template, output directory); '%s' is one too "
            "many.\n",
            extra);

    const char* settingsDir = FindSettingsDirectory(CurrentEngine().FileSystem());
    if (isModel) return RunModelMode(settingsDir);
    return RunProjectMode(first);
}
