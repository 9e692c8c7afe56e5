// How XmiConvert and XmlConvert read their command lines (the switches they
// leave behind); the printed bytes are checked by converters_test.
#include "converters/converter_cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

#include "importers/xmi_records.h"
#include "importers/xml_reader.h"
#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace conv {
namespace {

using Names = std::set<std::string>;

// Each case gives the words after the input path and the importer settings expected afterwards;
// warnings default to "", so a case without them expects only the load error.
struct XmiCase {
    std::vector<const char*> args;  // after the file name
    bool keepFalse;
    bool sourceOnly;
    Names omitted;  // empty: the built-in list
    const char* warnings = "";
};

TEST(XmiConvertOptions, SwitchesAndExcludedTags) {
    const XmiCase cases[] = {
        {{}, false, false, {}},
        {{"/keepfalse", "/srconlyrels"}, true, true, {}},
        {{"-keepfalse", "-srconlyrels"}, true, true, {}},
        {{"/KEEPFALSE", "keepfalse", "/keepfalse=1"},
         false,
         false,
         {},
         " **WARNING  Unknown option '/KEEPFALSE' ignored.\n"
         " **WARNING  Argument 'keepfalse' ignored: one file is converted.\n"
         " **WARNING  Unknown option '/keepfalse=1' ignored.\n"},
        {{"/exclude_tags", "a,b", "/keepfalse"}, true, false, {"a", "b"}},
        {{"/exclude_tags", "a", "/exclude_tags", "c"}, false, false, {"c"}},
        {{"/exclude_tags", "/keepfalse"}, false, false, {"/keepfalse"}},
        {{"/exclude_tags"},
         false,
         false,
         {},
         " **WARNING  Option '/exclude_tags' takes a list of tags; it is ignored.\n"},
    };
    for (const XmiCase& c : cases) {
        std::vector<const char*> argv = {"XmiConvert", "/nonexistent/m.xmi"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The globals start opposite to what the case expects, so a check passes only when
        // RunXmiConvert itself set them, not because an earlier case left them so.
        imp::keepFalseValues() = !c.keepFalse;  // stale values from an earlier run
        imp::sourceOnlyRelations() = !c.sourceOnly;
        imp::omittedTags().clear();
        std::ostringstream out, err;
        // The input does not exist, so every case returns 1 after reading its options; their
        // effect shows only in the globals and in the warnings printed before the load error.
        EXPECT_EQ(RunXmiConvert(static_cast<int>(argv.size()), argv.data(), out, err,
                                os::CurrentFileSystem()),
                  1);  // not loaded
        // The first option, or "(no options)", labels each failure.
        std::string trace = argv.size() > 2 ? argv[2] : "(no options)";
        EXPECT_EQ(out.str(), "") << trace;
        EXPECT_EQ(err.str(), std::string(c.warnings) +
                                 "Could not load file /nonexistent/m.xmi - No such file or "
                                 "directory\n")
            << trace;
        EXPECT_EQ(imp::keepFalseValues(), c.keepFalse) << trace;
        EXPECT_EQ(imp::sourceOnlyRelations(), c.sourceOnly) << trace;
        // An empty expected set means the built-in list, checked by its size of 27;
        // "/exclude_tags" with no list keeps it, while "/exclude_tags /keepfalse" takes
        // "/keepfalse" as the list and leaves the switch unset.
        if (c.omitted.empty())
            EXPECT_EQ(imp::omittedTags().size(), 27u) << trace;
        else
            EXPECT_EQ(imp::omittedTags(), c.omitted) << trace;
    }
    // Resets the globals so later tests in this process start from false and an empty list.
    imp::keepFalseValues() = imp::sourceOnlyRelations() = false;
    imp::omittedTags().clear();
}

// Neither converter waits on a FIFO: it is refused unread, and said to be one.
TEST(ConverterInput, AFifoIsNotLoadedAndSaidToBeOne) {
    const TempDir dir;
    const HangLimit limit(20);
    for (const char* name : {"pipe.xmi", "pipe.xml"}) {
        const std::string pipe = dir.MakeFifo(name);
        const char* argv[] = {"convert", pipe.c_str()};
        std::ostringstream out, err;
        // The extension picks the converter; both get the same argv and must refuse the FIFO the
        // same way.
        const bool xmi = std::string_view(name).ends_with(".xmi");
        EXPECT_EQ((xmi ? RunXmiConvert : RunXmlConvert)(2, argv, out, err, os::CurrentFileSystem()),
                  1);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "Could not load file " + pipe + " - it is a FIFO, not a file\n");
    }
}

TEST(XmlConvertOptions, NameTagFromTheOptionAndItsValue) {
    struct Case {
        std::vector<const char*> args;
        const char* tag;
    };
    // A missing value or an uppercase option leaves the tag unset, a word after the value changes
    // nothing, and of two options the later wins.
    const Case cases[] = {
        {{"/nametag", "id"}, "id"},
        {{"-nametag", "id"}, "id"},
        {{"/nametag"}, "not-set"},
        {{"/nametag", "id", "x"}, "id"},
        {{"/NAMETAG", "id"}, "not-set"},
        {{"x", "/nametag"}, "not-set"},
        {{"/nametag", "a", "/nametag", "b"}, "b"},
    };
    for (const Case& c : cases) {
        // Reset before each case so a tag left by an earlier one cannot make it pass.
        imp::XmlNameTag() = "not-set";
        std::vector<const char*> argv = {"XmlConvert", "/nonexistent/d.xml"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(RunXmlConvert(static_cast<int>(argv.size()), argv.data(), out, err,
                                os::CurrentFileSystem()),
                  1);  // not loaded
        EXPECT_EQ(imp::XmlNameTag(), c.tag) << argv.size();
    }
    // Reset so later tests see the value the cases started from.
    imp::XmlNameTag() = "not-set";
}

}  // namespace
}  // namespace conv
