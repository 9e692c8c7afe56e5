#include "converters/converter_cli.h"

#include <string>
#include <string_view>

#include "importers/xmi_import.h"
#include "importers/xml_reader.h"
#include "platform/file_system.h"

namespace conv {

namespace {

/// An option written with '/' or, as on Linux, with '-'; matched exactly.
bool IsOption(const char* arg, std::string_view name) {
    std::string_view a(arg);
    return a.size() == name.size() + 1 && (a[0] == '/' || a[0] == '-') && a.substr(1) == name;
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

void PrintXmiUsage(std::ostream& to) {
    to << '\n'
       << "usage:  XmiConvert xmi_file [/keepfalse] [/srconlyrels] [/exclude_tags TAGLIST]\n"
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
    to << '\n' << "usage:  XmlConvert xml-file  [/nametag tag-name]\n" << '\n' << std::flush;
}

}  // namespace

int RunXmiConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (AsksForHelp(argc, argv, "exclude_tags")) {
        PrintXmiUsage(out);
        return 0;
    }
    std::string path = argc > 1 && argv[1] ? argv[1] : "";
    if (path.empty()) {
        PrintXmiUsage(err);
        return 0;
    }
    imp::keepFalseValues() = false;
    imp::sourceOnlyRelations() = false;
    std::string excludedTags;
    for (int i = 2; i < argc; ++i) {
        if (IsOption(argv[i], "keepfalse")) {
            imp::keepFalseValues() = true;
        } else if (IsOption(argv[i], "srconlyrels")) {
            imp::sourceOnlyRelations() = true;
        } else if (IsOption(argv[i], "exclude_tags")) {
            excludedTags = i + 1 < argc ? argv[++i] : "";
        }
    }
    const imp::ImportResult result =
        imp::ImportXmiFile(path, os::CurrentFileSystem(), out, excludedTags);
    out.flush();
    return result.converted ? 0 : 1;
}

int RunXmlConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (AsksForHelp(argc, argv, "nametag")) {
        PrintXmlUsage(out);
        return 0;
    }
    std::string path = argc > 1 && argv[1] ? argv[1] : "";
    if (path.empty()) {
        PrintXmlUsage(err);
        return 0;
    }
    if (argc == 4 && IsOption(argv[2], "nametag")) imp::XmlNameTag() = argv[3];
    const imp::ImportResult result = imp::ImportXmlFile(path, os::CurrentFileSystem(), out);
    out.flush();
    return result.converted ? 0 : 1;
}

}  // namespace conv
