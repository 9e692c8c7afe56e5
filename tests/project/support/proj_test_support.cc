/*
 * Implements the test helpers: a temporary directory that is deleted with its contents, reading a
 * whole file, a message handler that records each message with a level prefix, and builders for
 * the "key=value" record lines that the project archives read.
 */
#include "tests/project/support/proj_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace projtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-proj-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place, and the tests cannot run without the
    // directory, so failure aborts.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the content byte for byte, with no line-end translation.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

std::string ReadAll(const std::string& path) {
    // A missing file yields an empty string, since nothing is streamed out of a stream that failed
    // to open.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The handler is installed for the capture's lifetime, and the destructor sets the handler to null
// rather than back to an earlier one.
MessageCapture::MessageCapture() { SetMsgHandler(this); }
MessageCapture::~MessageCapture() { SetMsgHandler(nullptr); }

void MessageCapture::Message(int level, const char* text) {
    // Levels other than error, warning and info get "-: ", and a null text is recorded as empty.
    const char* prefix = level == kMsgError     ? "E: "
                         : level == kMsgWarning ? "W: "
                         : level == kMsgInfo    ? "I: "
                                                : "-: ";
    lines.push_back(prefix + std::string(text ? text : ""));
}

std::string IntRec(const std::string& key, long long value) {
    // IntRec("a", 1) gives "a=1 \r\n", with the blank before CR LF that number records carry.
    return key + "=" + std::to_string(value) + " \r\n";
}

std::string StrRec(const std::string& key, const std::string& value) {
    // StrRec("name", "P") gives "nameLength=1 \r\nname=P\r\n"; an empty value writes only the
    // length record, as in "descLength=0 \r\n".
    std::string out = IntRec(key + "Length", static_cast<long long>(value.size()));
    if (!value.empty()) out += key + "=" + value + "\r\n";
    return out;
}

std::string NodeRecs(const std::string& name, const std::string& outDir, int deferUpward,
                     int children) {
    // desc is always empty, so a node takes 10 lines when name and outDir are both empty and 12
    // when both are set.
    return StrRec("name", name) + StrRec("desc", "") + StrRec("outDir", outDir) +
           IntRec("traceTem", 0) + IntRec("showSummary", 1) + IntRec("showGenFiles", 1) +
           IntRec("saveHist", 0) + IntRec("emitUnixEol", 0) + IntRec("deferUpward", deferUpward) +
           IntRec("nChildren", children);
}

}  // namespace projtest
