#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/astring.h"
#include "model/compile_options.h"
#include "model/dsm_scanner.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

/// The converted files of the last parse whose text holds the importer's notes.
const std::vector<ConversionNotes>& LastConversionNotes();

/// Opens one model file for the parser and hands out its tokens with file line
/// numbers. .xmi, .xdsm and .xml inputs are first converted into DSM text, written
/// beside the input as "<input>.dsm", which is then read in the input's place.
/// The file is read in one block. Its lines, each trimmed and given its line end,
/// are fed to the text scanner, which reads each as if alone; a line with a '{'
/// is fed alone, and with the lines that follow while the "{{" it opens is open.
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
    DsmToken NextToken() {
        if (!scanner_ || atNul_) return DsmToken::Eof;
        const DsmToken kind = scanner_->NextToken();
        if (nulAt_ >= 0 && ReachesNul()) return StopAtNul();
        // A braced text that never closes already holds the rest of the file; its
        // error names the line where it opens.
        if (kind != DsmToken::Eof || scanner_->UnclosedText()) return kind;
        return NextTextToken();
    }
    DsmToken TokenKind() const {
        return scanner_ && !atNul_ ? scanner_->TokenKind() : DsmToken::Eof;
    }
    /// True once the tokens have reached a NUL byte of the text (in a value, a comment or
    /// between tokens): no token is handed out after it, as none may be cut there in
    /// silence. The token is then the NUL byte itself, placed by TokenLine and TokenOffset.
    bool AtNul() const { return atNul_; }
    /// Start of the token in its line, or in the lines held while a "{{" is open; on the
    /// first line a byte-order mark before it counts, as the file's bytes do.
    int TokenOffset();
    int TokenLength() const { return atNul_ ? 1 : scanner_ ? scanner_->TokenLength() : 0; }
    /// 1-based file line on which the current token starts.
    int TokenLine();
    /// Token text with backslash escapes resolved; quotes removed when asked.
    const char* TokenText(int stripQuotes);
    /// The bytes of a word token (a keyword or an identifier) where they lie in the
    /// text, which are its text; empty for any other token.
    std::string_view WordText() const {
        if (!scanner_ || TokenKind() > DsmToken::Identifier) return {};
        return std::string_view(scanner_->Text() + scanner_->TokenStart(),
                                static_cast<size_t>(scanner_->TokenLength()));
    }

    /// The file actually read (the converted file after a conversion).
    const AString& Path() const { return path_; }
    /// The wide encoding the text begins in, whose NUL bytes are no fault of their own.
    os::WideText WideEncoding() const {
        return os::WideEncoding(std::string_view(text_.data(), text_.size()));
    }

private:
    bool Convert(os::FileSystem& fs, const std::string& input, const std::string& lowerName);
    void StartScanner();
    void FindNextBrace();
    DsmToken NextTextToken();
    /// The token ends past the held text's first NUL, or the scan has skipped past it.
    bool ReachesNul() const {
        return scanner_->TokenStart() + scanner_->TokenLength() > nulAt_ ||
               scanner_->TokenKind() == DsmToken::Eof;
    }
    DsmToken StopAtNul();
    bool ReadLine(std::string_view& line);
    /// Holds the lines before the one with the next '{', up to about kHeldBytes.
    void HoldPlainLines();
    void HoldLineWithBrace();
    void AppendTrimmedLine(std::string_view line);

    // Lines held together, so that a text of short lines costs few restarts of the
    // scanner; the held text stays small whatever the file's size.
    static constexpr size_t kHeldBytes = 16384;

    AString path_;
    os::PageText text_;      // the whole file, or the text given in memory
    size_t next_ = 0;        // where its next line starts
    size_t markLength_ = 0;  // of the byte-order mark skipped before the first line
    size_t nextBrace_ = 0;   // the first '{' from next_ on, or the text's size
    int lineBase_ = 0;
    int heldLines_ = 0;        // lines in the text now held by the scanner: its line feeds
    bool linesApart_ = false;  // the held lines are scanned each as if alone
    bool linesAlone_ = false;  // every line is held alone (model/publish_filter.h)
    int skipComments_ = 1;
    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    int stripReturns_ = 0;
    ScannerForDsmText* scanner_ = nullptr;
    // The held lines and their NUL, reused for every group of lines.
    std::unique_ptr<char[]> held_;
    size_t heldSize_ = 0;
    size_t heldRoom_ = 0;
    // The held text's first NUL byte (-1: none); once reached, its line and its offset
    // in that line.
    long nulAt_ = -1;
    bool atNul_ = false;
    int nulLine_ = 0;
    int nulOffset_ = 0;
};
