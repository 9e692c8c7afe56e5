#include "converters/converter_cli.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "importers/xmi_import.h"
#include "importers/xml_reader.h"
#include "platform/fd_stream.h"
#include "platform/file_system.h"

namespace conv {

namespace {

/// An option written with '/' or, as on Linux, with '-'; matched exactly.
bool IsOption(const char* arg, std::string_view name) {
    std::string_view a(arg);
    return a.size() == name.size() + 1 && (a[0] == '/' || a[0] == '-') && a.substr(1) == name;
}

// A word led by '-' is an option. One led by '/' without a further '/' (an absolute path
// has one) and naming no file may be an option or a path.
enum class ArgKind { kPath, kOption, kOptionOrPath };

ArgKind KindOf(os::FileSystem& fs, const char* arg) {
    const std::string_view a(arg);
    if (a.size() < 2) return ArgKind::kPath;
    if (a[0] == '-') return ArgKind::kOption;
    return a[0] == '/' && a.find('/', 1) == std::string_view::npos && !fs.IsRegularFile(a)
               ? ArgKind::kOptionOrPath
               : ArgKind::kPath;
}

// "--help", "-h", "/help" or "-help" anywhere but as an option's value, as vexob takes them.
bool AsksForHelp(int argc, const char* const* argv, std::string_view valuedOption) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        const std::string_view a(argv[i]);
        if (a == "--help" || a == "-h" || IsOption(argv[i], "help")) return true;
        if (IsOption(argv[i], valuedOption)) ++i;
    }
    return false;
}

// "--version", "/ver" or "-ver" anywhere but as an option's value.
bool AsksForVersion(int argc, const char* const* argv, std::string_view valuedOption) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (std::string_view(argv[i]) == "--version" || IsOption(argv[i], "ver")) return true;
        if (IsOption(argv[i], valuedOption)) ++i;
    }
    return false;
}

void Warn(std::ostream& err, const std::string& text) {
    err << " **WARNING  " << text << '\n' << std::flush;
}

// The file is the first word that is no option; an option is applied by `apply`, which
// returns how many arguments it took, or 0 when it is unknown. A '/' word that is none
// of the program's options is the file when no plain word is (`/missing.xmi`). Options
// and further words that nothing takes are warned about.
template <class Apply>
std::string ScanArguments(os::FileSystem& fs, int argc, const char* const* argv, std::ostream& err,
                          std::string_view valuedOption, Apply apply) {
    bool plainWord = false;
    for (int i = 1; i < argc && !plainWord; ++i) {
        if (!argv[i]) continue;
        if (IsOption(argv[i], valuedOption))
            ++i;
        else
            plainWord = KindOf(fs, argv[i]) == ArgKind::kPath;
    }
    std::string path;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        const ArgKind kind = KindOf(fs, arg);
        const int taken = kind == ArgKind::kPath ? 0 : apply(i);
        if (taken > 0) {
            i += taken - 1;
        } else if (kind == ArgKind::kOption ||
                   (kind == ArgKind::kOptionOrPath && (havePath || plainWord))) {
            Warn(err, "Unknown option '" + std::string(arg) + "' ignored.");
        } else if (!havePath) {
            path = arg;
            havePath = true;
        } else {
            Warn(err, "Argument '" + std::string(arg) + "' ignored: one file is converted.");
        }
    }
    return path;
}

// The value of a valued option at argv[i], or a warning when none follows.
int TakeValue(int argc, const char* const* argv, int i, std::string& value, const char* what,
              std::ostream& err) {
    if (i + 1 < argc && argv[i + 1]) {
        value = argv[i + 1];
        return 2;
    }
    Warn(err, "Option '" + std::string(argv[i]) + "' takes " + what + "; it is ignored.");
    return 1;
}

void PrintXmiUsage(std::ostream& to) {
    to << '\n'
       << "usage:  XmiConvert xmi_file [/keepfalse] [/srconlyrels] [/exclude_tags TAGLIST]\n"
       << "        XmiConvert --help | --version\n"
       << '\n'
       << "              '/keepfalse'    keeps false characteristic values normally filtered "
          "out\n"
       << "              '/srconlyrels'  causes referential attrs to be only entered on the "
          "source "
          "side\n"
       << "              '/exclude_tags' the comma separated list of tags is omitted from the "
          "generated DSM elements\n"
       << std::flush;
}

void PrintXmlUsage(std::ostream& to) {
    to << '\n'
       << "usage:  XmlConvert xml-file  [/nametag tag-name]\n"
       << "        XmlConvert --help | --version\n"
       << '\n'
       << std::flush;
}

// A DSM cut short must not pass for a whole one: a script would generate from half a model.
// The failure goes to `err`: `out` holds DSM text only, and a redirection into the input
// itself must not leave the message there.
int FinishOutput(const std::string& path, const imp::ImportResult& result, std::ostream& out,
                 std::ostream& err) {
    if (!result.converted) err << imp::FailureLine(path, result) << std::flush;
    out.flush();
    if (!out) {
        const int error = os::StreamError(out);
        err << "cannot write the DSM: " << std::strerror(error ? error : EIO) << '\n' << std::flush;
        return 1;
    }
    return result.converted ? 0 : 1;
}

}  // namespace

int RunXmiConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  os::FileSystem& fs) {
    if (AsksForHelp(argc, argv, "exclude_tags")) {
        PrintXmiUsage(out);
        return 0;
    }
    if (AsksForVersion(argc, argv, "exclude_tags")) {
        out << kXmiConvertVersion << '\n' << std::flush;
        return 0;
    }
    bool keepFalse = false;
    bool sourceOnly = false;
    std::string excludedTags;
    const std::string path = ScanArguments(fs, argc, argv, err, "exclude_tags", [&](int i) {
        if (IsOption(argv[i], "keepfalse")) {
            keepFalse = true;
            return 1;
        }
        if (IsOption(argv[i], "srconlyrels")) {
            sourceOnly = true;
            return 1;
        }
        if (IsOption(argv[i], "exclude_tags"))
            return TakeValue(argc, argv, i, excludedTags, "a list of tags", err);
        return 0;
    });
    if (path.empty()) {
        PrintXmiUsage(err);
        return 0;
    }
    imp::keepFalseValues() = keepFalse;
    imp::sourceOnlyRelations() = sourceOnly;
    return FinishOutput(path, imp::ImportXmiFile(path, fs, out, excludedTags), out, err);
}

int RunXmlConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  os::FileSystem& fs) {
    if (AsksForHelp(argc, argv, "nametag")) {
        PrintXmlUsage(out);
        return 0;
    }
    if (AsksForVersion(argc, argv, "nametag")) {
        out << kXmlConvertVersion << '\n' << std::flush;
        return 0;
    }
    std::string nameTag;
    bool haveNameTag = false;
    const std::string path = ScanArguments(fs, argc, argv, err, "nametag", [&](int i) {
        if (!IsOption(argv[i], "nametag")) return 0;
        const int taken = TakeValue(argc, argv, i, nameTag, "a tag name", err);
        haveNameTag = haveNameTag || taken == 2;
        return taken;
    });
    if (path.empty()) {
        PrintXmlUsage(err);
        return 0;
    }
    if (haveNameTag) imp::XmlNameTag() = nameTag;
    return FinishOutput(path, imp::ImportXmlFile(path, fs, out), out, err);
}

}  // namespace conv
