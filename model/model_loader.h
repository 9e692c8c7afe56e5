#pragma once

#include <string>
#include <string_view>

#include "foundation/astring.h"
#include "platform/file_system.h"

class ScannerForDsmText;
enum class DsmToken : int;

/// Opens one model file for the parser and hands out its tokens with file line
/// numbers. .xmi, .xdsm and .xml inputs are first converted into DSM text, written
/// beside the input as "<input>.dsm", which is then read in the input's place.
/// The file is read in one block; its lines are fed to the text scanner one at
/// a time, except that lines stay together while a "{{" is open.
class ScannerForDsmFile {
public:
    /// Sets *ok to 1 when the file (after any conversion) is open on `fs`, else to 0
    /// with an error reported.
    ScannerForDsmFile(const char* path, os::FileSystem& fs, int* ok, int skipComments, int allowAda,
                      int allowCxx, int allowJava);
    /// Reads DSM text held in memory as if it were the content of a .dsm file of
    /// that name; always open.
    ScannerForDsmFile(const char* name, std::string_view text, int skipComments, int allowAda,
                      int allowCxx, int allowJava);
    virtual ~ScannerForDsmFile();
    ScannerForDsmFile(const ScannerForDsmFile&) = delete;
    ScannerForDsmFile& operator=(const ScannerForDsmFile&) = delete;

    /// Kind of the next token of the file; Eof at the end and when the file is
    /// not open.
    DsmToken NextToken();
    DsmToken TokenKind() const;
    /// Start of the token in the text now held: its column for a line fed alone.
    int TokenOffset() const;
    int TokenLength() const;
    /// 1-based file line on which the current token starts.
    int TokenLine();
    /// Token text with backslash escapes resolved; quotes removed when asked.
    const char* TokenText(int stripQuotes);
    /// The bytes of a word token (a keyword or an identifier) where they lie in the
    /// text, which are its text; empty for any other token.
    std::string_view WordText() const;

    /// The file actually read (the converted file after a conversion).
    const AString& Path() const { return path_; }

private:
    bool Convert(os::FileSystem& fs, const std::string& input, const std::string& lowerName);
    void StartScanner();
    DsmToken NextTextToken();
    bool ReadLine(std::string_view& line);
    void AppendTrimmedLine(std::string_view line);

    AString path_;
    std::string text_;  // the whole file, or the text given in memory
    size_t next_ = 0;   // where its next line starts
    int lineBase_ = 0;
    int heldLines_ = 0;  // lines in the text now held by the scanner: its line feeds
    int skipComments_ = 1;
    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    int stripReturns_ = 0;
    ScannerForDsmText* scanner_ = nullptr;
    std::string held_;  // reused for every line or group of lines
};
