/*
 * These tests cover the template scanner. They check how ScannerForTemFile classifies each
 * significant line by its leading keyword, and how MisreadKeyword names a near miss that the
 * scanner then warns about. They also check how lines are numbered and delimited across comment
 * lines, blank lines, CR/LF endings, a leading byte-order mark, very long lines and embedded NUL
 * bytes. Each test builds a scanner over a file written to a TempDir, over in-memory TemText, or
 * over a custom file system, while a MessageCapture records its warnings and errors. The scanner
 * sits on the first significant line once constructed. ClassifyTemKeyword reports that line's
 * kind, and each NextLine advances and returns the kind of the next line until EndOfFile.
 */
#include "template/tem_scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "template/tem_keywords.h"
#include "tests/template/support/tem_test_support.h"

namespace {

using temtest::MessageCapture;
using temtest::TempDir;

// Kinds are held as plain integers so the table can state them as numbers and compare them through
// Code.
struct KindCase {
    const char* line;
    int32_t kind;
};

// The enum is converted to its underlying integer so EXPECT_EQ can compare it with the table and
// print a number on failure.
int32_t Code(TemKind kind) { return static_cast<int32_t>(kind); }

// Every line alone in a template, classified by the scanner.
const KindCase kKindCases[] = {
    {".each_object o", 17},
    {".each_objects", 17},
    {".each_attr x", 24},
    {".each_at", 24},
    {".each_model_object", 16},
    {".each_mode", 0},
    {".forall", 3},
    {".for_each x in a.b", 4},
    {".for_e", 4},
    {".iffy", 7},
    {".block", 7},
    {".end_block", 51},
    {".en", 0},
    {".filename", 2},
    {".elseif", 8},
    {".elsif x", 9},
    {".each_token_split t", 40},
    {".each_token_spl", 39},
    {".each_descendant", 21},
    {".each_param p", 27},
    {".each_pragma", 31},
    {".each_used_obj", 23},
    {".each_file_recursive f x", 41},
    {".each_dir_recursive", 42},
    {".get_namespace n", 48},
    {".get_ns", 0},
    {".refd_attr", 45},
    {".each_foreign_type", 33},
    {".each_substitution", 33},
    {".set_return_value v", 13},
    {".separator", 50},
    {".while x", 5},
    {".module M", 12},
    {".select", 10},
    {".default", 11},
    {".each_characteristic", 49},
    {".Each_object", 0},
    {".END", 0},
    {".END: x", 6},
    {"$$IMPORT lib.tem", 14},
    {"$$Import lib.tem", 14},
    {"$$importer", 14},
    {"$x", 6},
    {"$$SETVAR x 1", 6},
    {"$$impor", 6},
    {"abc", 0},
    {"abc: def", 6},
    {"  : text", 6},
    {"  .if x", 7},
    {"a # b", 0},
    {"**ERROR no model", 0},
    {"\t.end", 51},
};

TEST(TemScanner, ClassifiesLinesByKeyword) {
    for (const KindCase& c : kKindCases) {
        // The trailing newline makes each case a complete one-line template.
        const std::string text = std::string(c.line) + "\n";
        ScannerForTemFile scanner(TemText{"one.tem", text}, os::RealFileSystem());
        // The first call classifies the line the scanner stands on, with no advance.
        EXPECT_EQ(Code(scanner.ClassifyTemKeyword()), c.kind) << c.line;
        // Reaching EndOfFile on the first advance shows the case was read as exactly one line.
        EXPECT_EQ(scanner.NextLine(), TemKind::EndOfFile) << c.line;
    }
}

// Which dot lines are named as misread: a keyword that goes on with further
// letters, or an ".else" with more text. Whole keywords, their listed short
// and long forms and their headers are not.
TEST(TemScanner, MisreadKeywordsAreNamed) {
    // An empty readAs marks a line that must not be flagged, whether it is a full keyword, a
    // listed short or long form, or a keyword with its header.
    const struct {
        const char* line;
        const char* readAs;  // "" when the line is fine
    } cases[] = {
        {".elseif <x>", ".else"},
        {".else_if", ".else"},
        {".else <x>", ".else"},
        {".iff <x>", ".if"},
        {".foreach v in a.b", ".for"},
        {".each_objekt", ".each_object"},
        {".endif", ".end"},
        {".each_tokens t ; <s>", ".each_token"},
        {".else", ""},
        {".elsif <x>", ""},
        {".if(<x>)", ""},
        {".end of the loop", ""},
        {".each_object o", ""},
        {".each_obj", ""},
        {".each_attr x", ""},
        {".each_param", ""},
        {".each_pragma p name", ""},
        {".each_used_obj", ""},
        {".each_descendant", ""},
        {".each_file_recursive f dir", ""},
        {".each_dir_recursive d dir", ""},
        {".each_token_split t ; <s>", ""},
        {".for_each v in a.b", ""},
        {".set_return_value <x>", ""},
        {".get_namespace n a", ""},
        {".nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MisreadKeyword(c.line), std::string_view(c.readAs)) << c.line;
}

TEST(TemScanner, MisreadLineIsWarnedOnceWithFileAndLine) {
    MessageCapture messages;
    ScannerForTemFile scanner(TemText{"one.tem", "# note\n.iff <x>\n:a\n.end\n"},
                              os::RealFileSystem());
    // The file is walked in the usual way: classify the first line, then advance to the end. The
    // single expected warning shows that classifying a line again does not repeat it.
    scanner.ClassifyTemKeyword();
    while (scanner.NextLine() != TemKind::EndOfFile) scanner.ClassifyTemKeyword();
    EXPECT_EQ(messages.Joined(),
              "W: Template line 2.  '.iff <x>' is read as '.if <x>'.\n   in template file "
              "'one.tem'");
}

// The warning shows what the statement makes of the rest of the line.
TEST(TemScanner, MisreadLineSaysWhatTheRestBecomes) {
    const struct {
        const char* line;
        const char* warned;  // after "'LINE' is read as "
    } cases[] = {
        {".each_objects o <obj.is_1st>", "'.each_object o <obj.is_1st>'."},
        {".each_objekt", "'.each_object'."},
        {".modules M(k)", "'.module M(k)'."},
        {".set_return_values\t[<k>]", "'.set_return_value [<k>]'."},
        // The name of a file begins one character after the keyword's letters.
        {".filename.c", "'.file ame.c'."},
        {".elseif <x>", "'.else'; the rest of the line is ignored."},
        {".endif", "'.end'; the rest of the line is ignored."},
        {".foreach v in a.b", "'.for', which refuses it: the keyword must be written in full."},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps Joined to that line's warning alone.
        MessageCapture messages;
        // No classify call is made: the warning is already given when the scanner reads its first
        // line during construction.
        ScannerForTemFile scanner(TemText{"one.tem", std::string(c.line) + "\n"},
                                  os::RealFileSystem());
        EXPECT_EQ(messages.Joined(), std::string("W: Template line 1.  '") + c.line +
                                         "' is read as " + c.warned +
                                         "\n   in template file 'one.tem'");
    }
}

TEST(TemScanner, WorkedExampleCountsCommentAndBlankLines) {
    TempDir dir;
    const std::string path = dir.Write("t.tem",
                                       "# header\n"
                                       ".each_object o\n"
                                       ":class <o.name>\n"
                                       "\n"
                                       "   \t \n"
                                       "<o.has_states>:  // with states\n"
                                       "   # note\n"
                                       "#\n"
                                       "$$SETVAR n 1\n"
                                       ".end   \n"
                                       "plain text\n");
    MessageCapture messages;
    ScannerForTemFile scanner(path.c_str(), os::RealFileSystem());
    struct Seen {
        int32_t kind, line;
        std::string text;
    };
    std::vector<Seen> seen;
    // Every line the scanner reports is recorded as its kind, number and text, until EndOfFile.
    for (TemKind kind = scanner.ClassifyTemKeyword(); kind != TemKind::EndOfFile;
         kind = scanner.NextLine())
        seen.push_back({Code(kind), scanner.LineNumber(), std::string(scanner.LineText().View())});
    ASSERT_EQ(seen.size(), 6u);
    const Seen expected[] = {{17, 2, ".each_object o"},
                             {6, 3, ":class <o.name>"},
                             {6, 6, "<o.has_states>:  // with states"},
                             {6, 9, "$$SETVAR n 1"},
                             {51, 10, ".end"},
                             {0, 11, "plain text"}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].line, expected[i].line) << i;
        EXPECT_EQ(seen[i].text, expected[i].text) << i;
    }
    // A well-formed file produces no message at all.
    EXPECT_TRUE(messages.lines.empty());
    // Past the end every request stays at the end.
    EXPECT_EQ(scanner.NextLine(), TemKind::EndOfFile);
    EXPECT_EQ(scanner.ClassifyTemKeyword(), TemKind::EndOfFile);
}

TEST(TemScanner, TextLinesKeepTrailingBlanksAndCrLfIsOneLineEnd) {
    TempDir dir;
    const std::string path = dir.Write("t.tem", ": keep  \r\n.end  \r\n:last");
    ScannerForTemFile scanner(path.c_str(), os::RealFileSystem());
    // The scanner is already on the first line after construction, and a text line keeps its two
    // trailing blanks.
    EXPECT_EQ(std::string(scanner.LineText().View()), ": keep  ");
    EXPECT_EQ(scanner.NextLine(), TemKind::End);
    // A keyword line loses its trailing blanks, and "\r\n" counts as a single line end, so no
    // empty line comes between.
    EXPECT_EQ(std::string(scanner.LineText().View()), ".end");
    EXPECT_EQ(scanner.NextLine(), TemKind::Text);
    EXPECT_EQ(std::string(scanner.LineText().View()), ":last");
    EXPECT_EQ(scanner.LineNumber(), 3);
}

// A template given as text reads exactly as the same bytes in a file.
TEST(TemScanner, TextReadsLikeTheSameFile) {
    TempDir dir;
    using namespace std::string_literals;
    // The s suffix makes a std::string literal, so the '\0' in "\t:b\0c" and the bytes after it
    // are kept rather than ending the text.
    const std::string content = "# c\r\n  .if x  \r\n:a\r\r\n\n\t:b\0c\n.end"s;
    const std::string path = dir.Write("t.tem", content);
    ScannerForTemFile fromFile(path.c_str(), os::RealFileSystem());
    ScannerForTemFile fromText(TemText{path.c_str(), content}, os::RealFileSystem());
    // The file scanner drives the loop, and the text scanner is checked against it line by line;
    // the break comes after the EndOfFile round, so the end state is compared as well.
    for (TemKind kind = fromFile.ClassifyTemKeyword();; kind = fromFile.NextLine()) {
        EXPECT_EQ(fromText.ClassifyTemKeyword(), kind);
        EXPECT_EQ(fromText.LineNumber(), fromFile.LineNumber());
        EXPECT_EQ(std::string(fromText.LineText().View()), std::string(fromFile.LineText().View()));
        if (kind == TemKind::EndOfFile) break;
        // The text scanner is advanced separately, and its kind is checked by the next round's
        // ClassifyTemKeyword.
        fromText.NextLine();
    }
    // ".end" is the sixth line once the CR, LF and NUL sequences above are counted.
    EXPECT_EQ(fromFile.LineNumber(), 6);

    MessageCapture messages;
    // Text holding only a comment is reported empty under the name given in the TemText.
    ScannerForTemFile empty(TemText{"mem.tem", "# only\n"}, os::RealFileSystem());
    EXPECT_EQ(empty.ClassifyTemKeyword(), TemKind::EndOfFile);
    EXPECT_EQ(messages.Joined(), "E: The template file 'mem.tem' is empty.");
}

TEST(TemScanner, LongLineArrivesWhole) {
    TempDir dir;
    // The ':' plus 40000 'x' characters make a 40001-character line, which must arrive
    // untruncated, with the next line numbered 2.
    const std::string longText = ":" + std::string(40000, 'x');
    const std::string path = dir.Write("t.tem", longText + "\n.end\n");
    ScannerForTemFile scanner(path.c_str(), os::RealFileSystem());
    EXPECT_EQ(scanner.LineText().Length(), 40001);
    EXPECT_EQ(scanner.NextLine(), TemKind::End);
    EXPECT_EQ(scanner.LineNumber(), 2);
}

TEST(TemScanner, EmptyAndMissingFilesAreReported) {
    TempDir dir;
    // The cases are a zero-byte file and a file of only comments and blanks; both open, and each
    // yields exactly one "is empty" error.
    for (const char* content : {"", "# only\n\n  # comments\n"}) {
        const std::string path = dir.Write("empty.tem", content);
        MessageCapture messages;
        ScannerForTemFile scanner(path.c_str(), os::RealFileSystem());
        EXPECT_TRUE(scanner.IsOpen());
        EXPECT_EQ(scanner.ClassifyTemKeyword(), TemKind::EndOfFile);
        ASSERT_EQ(messages.lines.size(), 1u);
        EXPECT_EQ(messages.lines[0], "E: The template file '" + path + "' is empty.");
    }
    const std::string missing = (dir.Path() / "nope.tem").string();
    const std::string folder = dir.Path().string();
    // A path that does not exist and a path that names a directory each fail to open, with
    // different reasons.
    for (const auto& [path, why] : {std::pair{missing, "Check that the file exists."},
                                    {folder, "It is a folder, not a file."}}) {
        MessageCapture messages;
        ScannerForTemFile scanner(path.c_str(), os::RealFileSystem());
        EXPECT_FALSE(scanner.IsOpen());
        // A scanner that failed to open answers EndOfFile at once.
        EXPECT_EQ(scanner.NextLine(), TemKind::EndOfFile);
        ASSERT_EQ(messages.lines.size(), 1u);
        EXPECT_EQ(messages.lines[0], "E: Error opening file '" + path + "'.  " + why);
    }
}

// A file system that refuses every read, as the disk refuses a file the user may not read.
class UnreadableFileSystem : public os::MemoryFileSystem {
public:
    using os::MemoryFileSystem::ReadFile;
    // Every read fails with EACCES and leaves out empty; the using declaration keeps the base
    // class's other ReadFile overloads from being hidden.
    os::FsResult ReadFile(std::string_view, std::string& out) override {
        out.clear();
        return os::FsResult::Failure(EACCES);
    }
};

// A template that exists but cannot be read is not said to be missing.
TEST(TemScanner, AnUnreadableFileIsReportedWithTheReason) {
    UnreadableFileSystem fs;
    // The file is present in the in-memory file system, so the failure comes from reading it, not
    // from its absence.
    fs.AddFile("/t/locked.tem", ".file a.txt\n");
    MessageCapture messages;
    ScannerForTemFile scanner("/t/locked.tem", fs);
    EXPECT_FALSE(scanner.IsOpen());
    EXPECT_EQ(scanner.NextLine(), TemKind::EndOfFile);
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0],
              "E: Error opening file '/t/locked.tem'.  It cannot be read: Permission denied.");
}

// A mark that an editor put before the first line is no part of it, from a file and from
// text alike; the lines keep their numbers.
TEST(TemScanner, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    TempDir dir;
    // The text starts with the mark's bytes and uses "\r\n" line ends; the same bytes are written
    // to a file and given as text.
    const std::string text = "\xEF\xBB\xBF.file o.txt\r\n:x\r\n";
    const std::string path = dir.Write("bom.tem", text);
    auto check = [](ScannerForTemFile&& scanner) {
        EXPECT_EQ(scanner.ClassifyTemKeyword(), TemKind::File);
        EXPECT_EQ(scanner.LineNumber(), 1);
        EXPECT_EQ(scanner.NextLine(), TemKind::Text);
        EXPECT_EQ(scanner.LineNumber(), 2);
    };
    check(ScannerForTemFile(path.c_str(), os::RealFileSystem()));
    check(ScannerForTemFile(TemText{"mem.tem", text}, os::RealFileSystem()));
}

}  // namespace
