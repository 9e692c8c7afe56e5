/*
 * Helpers shared by the model, parser and writer tests: checking an element's property answers,
 * dumping named-symbol lists, swapping the parser's current model for a scope, capturing messages,
 * handling temporary files and clearing engine variables. The header's ParserFixture uses these in
 * SetUp and TearDown to create a temporary directory and install a message sink, then to drop the
 * current model and remove the directory; WriterFixture adds option clearing and parsing from
 * files.
 */
#include "tests/model/support/model_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/varmgr.h"
#include "model/model_state.h"
#include "platform/file_system.h"

namespace modeltest {

// A row whose expected text is null demands a null answer; an unexpected null gets its own failure
// message naming the text that was expected.
void ExpectAnswers(DsmModelObj& e, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const char* got = e.GetProperty(IStr(r.key));
        if (!r.expected)
            EXPECT_EQ(got, nullptr) << r.key << " answered " << got;
        else if (!got)
            ADD_FAILURE() << r.key << " answered null, expected " << r.expected;
        else
            EXPECT_STREQ(got, r.expected) << r.key;
    }
}

Entries Dump(const ANamedSymList* list) {
    Entries out;
    ANamedSymIterator it(*list);
    for (ANamedSym* s = it.First(); s; s = it.Next())
        out.emplace_back(s->GetName().Text(), s->GetValue().Text());
    return out;
}

// The parser's current model is saved before being replaced, and the destructor puts it back, so
// nested scopes restore in reverse order.
ScopedCurrentModel::ScopedCurrentModel(DsmObjectModel* model) : saved_(theDsmParser().model) {
    theDsmParser().model = model;
}

ScopedCurrentModel::~ScopedCurrentModel() { theDsmParser().model = saved_; }

// A null text is kept as an empty string, so each call adds exactly one entry.
void TitledCapture::Message(int, const char* text) { messages.emplace_back(text ? text : ""); }

void TitledCapture::TitledError(const char* title, const char* text) {
    messages.emplace_back(std::string(title) + "|" + text);
}

std::string MakeTempDir() {
    char tmpl[] = "/tmp/vexo_model_test_XXXXXX";
    // mkdtemp fills in the XXXXXX in place; on failure the run aborts instead of handing out an
    // unusable path.
    if (mkdtemp(tmpl) == nullptr) std::abort();
    return tmpl;
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ClearVars(std::initializer_list<const char*> names) {
    for (const char* v : names) theVarMgr().SetVar(v, nullptr);
}

void DropCurrentModel() { ResetModelState(theModelState()); }

void RemoveTree(const std::string& dir) {
    std::error_code ec;
    // The error_code form of remove_all reports failure through ec instead of throwing, and ec is
    // ignored, so teardown goes on.
    std::filesystem::remove_all(dir, ec);
}

void WriterFixture::SetUp() {
    ParserFixture::SetUp();
    // Runs after the base SetUp, so each writer test starts with none of these options set.
    ClearVars(
        {"UseNamespaces", "NoAdaKeywords", "NoCxxKeywords", "NoJavaKeywords", "StripReturns"});
}

DsmObjectModel* WriterFixture::Parse(const std::string& path) {
    // Parses from the real file system; on failure the test message carries the line and the last
    // captured message, and the current model is still returned.
    const ParseResult result = theDsmParser().ParseFile(path.c_str(), os::RealFileSystem());
    EXPECT_TRUE(result.Ok()) << path << " line " << result.line << "\n"
                             << (sink_.messages.empty() ? "" : sink_.messages.back());
    return theDsmParser().model;
}

}  // namespace modeltest
