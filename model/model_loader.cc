#include "model/model_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "importers/xdsm_reader.h"
#include "importers/xmi_import.h"
#include "importers/xml_reader.h"
#include "model/dsm_scanner.h"
#include "model/model_state.h"
#include "model/publish_filter.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

namespace {

enum class InputForm { kDsm, kXmi, kXdsm, kXml };

InputForm FormOf(std::string_view lowerName) {
    auto endsWith = [&](std::string_view ext) {
        return lowerName.size() >= ext.size() &&
               lowerName.substr(lowerName.size() - ext.size()) == ext;
    };
    if (endsWith(".xmi")) return InputForm::kXmi;
    if (endsWith(".xdsm")) return InputForm::kXdsm;
    if (endsWith(".xml")) return InputForm::kXml;
    return InputForm::kDsm;
}

// What to do when the converted file cannot be written beside the input: a
// converter prints the same text wherever it is sent.
std::string WayAroundUnwritableConversion(InputForm form, const std::string& input) {
    const std::string lead = "The converted model is written beside its input; ";
    if (form == InputForm::kXdsm)
        return lead + "copy the input into a folder you can write and generate from the copy.";
    const size_t slash = input.find_last_of("/\\");
    std::string stem = input.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string command = form == InputForm::kXmi ? "XmiConvert " + input : "XmlConvert " + input;
    // The name tag of this run, which XmlConvert does not read from the settings;
    // "not-set" is XmlConvert's own default.
    if (const std::string tag = evar::NameTag(); form == InputForm::kXml && tag != "not-set")
        command += " /nametag " + (tag.empty() ? std::string("''") : tag);
    return lead + "convert it into a folder you can write with '" + command + " > " + stem +
           ".dsm' and generate from " + stem + ".dsm.";
}

/// Adds the "{{" and "}}" of text[from, end) to the running counts. Outside a
/// braced text the line is split into tokens as the scanner splits it, so that
/// a quoted string, a "--" comment or a run the scanner reads as one token
/// neither closes nor opens anything; inside one only its closing "}}" counts
/// (the last two of a longer run of closing braces).
void CountBraces(const char* text, size_t size, size_t from, int& opens, int& closes) {
    const CharSet& blank = CSpaceSet();
    const char* p = text + from;
    const char* const end = text + size;
    auto runToBlank = [&](const char* q) {
        while (q < end && !blank.Contains(*q)) ++q;
        return q;
    };
    while (p < end) {
        if (opens > closes) {
            // The scanner ends a braced text at its first run of closing braces,
            // with the run's last two: a "{{" inside is text.
            const char* q = p;
            while (q + 1 < end && !(q[0] == '}' && q[1] == '}')) ++q;
            if (q + 1 >= end) return;
            q += 2;
            while (q < end && *q == '}') ++q;
            ++closes;
            p = q;
            continue;
        }
        const char c = *p;
        if ((c == '{' || c == '}') && p + 1 < end && p[1] == c) {
            ++(c == '{' ? opens : closes);
            p += 2;
            continue;
        }
        if (blank.Contains(c)) {
            ++p;
            continue;
        }
        switch (c) {
        case '"': {
            const char* q = p + 1;
            for (;;) {
                q = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
                if (!q) return;  // the scanner reads the rest as one token
                int backslashes = 0;
                for (const char* b = q - 1; b > p && *b == '\\'; --b) ++backslashes;
                if ((backslashes & 1) == 0) break;
                ++q;
            }
            p = q + 1;
            continue;
        }
        case '(':
        case ')':
        case ',':
        case ':':
        case ';':
        case '[':
        case ']':
        case '=':
        case '{':
        case '}': ++p; continue;
        case '-':
            if (p + 1 < end && p[1] == '-') {
                const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
                if (!lf) return;
                p = static_cast<const char*>(lf) + 1;
            } else {
                p = runToBlank(p + 1);
            }
            continue;
        default: break;
        }
        if (NameStartSet().Contains(c)) {
            const CharSet& wordPart = DsmWordCharSet();
            ++p;
            while (p < end && wordPart.Contains(*p)) ++p;
        } else {
            p = runToBlank(p + 1);
        }
    }
}

}  // namespace

ScannerForDsmFile::ScannerForDsmFile(const char* path, os::FileSystem& fs, int* ok,
                                     int skipComments, int allowAda, int allowCxx, int allowJava)
    : skipComments_(skipComments), allowAda_(allowAda), allowCxx_(allowCxx), allowJava_(allowJava) {
    int dummy = 0;
    if (!ok) ok = &dummy;
    *ok = 0;
    stripReturns_ = evar::StripReturns();
    const std::string given = path ? path : "";
    path_.AssignText(given.c_str());

    // A directory opens on Linux but is no model: it must not read as an empty one, nor
    // be converted into one.
    if (fs.IsDirectory(path_.View()) || fs.IsDirectory(fs.ResolveCase(path_.View()))) {
        ReportError("The file '%s' cannot be loaded: it is a folder.", AString(given.c_str()));
        return;
    }
    // Nor is a FIFO or a device, which could keep the reader waiting for ever.
    if (const os::SpecialFile kind = fs.SpecialInput(path_.View());
        kind != os::SpecialFile::kNone) {
        ReportError("The file '%s' cannot be loaded: %s.", AString(given.c_str()),
                    AString(os::ErrorText(os::SpecialFileError(kind))));
        return;
    }
    std::string lower = given;
    for (char& c : lower) c = static_cast<char>(os::FoldAscii(static_cast<unsigned char>(c)));
    if (FormOf(lower) != InputForm::kDsm) {
        if (!Convert(fs, given, lower)) return;
    }

    // A file that opens but cannot be read whole is no model either: loading
    // what came before the failure would pass a part of it as the model.
    if (const os::FsResult read = fs.ReadAnyCasePieces(path_.View(), text_); !read) {
        ReportError("The file '%s' cannot be loaded: %s.", AString(given.c_str()),
                    AString(os::ErrorText(read.error())));
        return;
    }
    *ok = 1;
    StartScanner();
}

ScannerForDsmFile::ScannerForDsmFile(const char* name, std::string_view text, int skipComments,
                                     int allowAda, int allowCxx, int allowJava)
    : path_(name), skipComments_(skipComments), allowAda_(allowAda), allowCxx_(allowCxx),
      allowJava_(allowJava) {
    text_.Assign(text);
    stripReturns_ = evar::StripReturns();
    StartScanner();
}

void ScannerForDsmFile::StartScanner() {
    markLength_ = os::ByteOrderMarkLength(std::string_view(text_.data(), text_.size()));
    next_ = markLength_;
    // The first token consumes this line feed, which makes the first line line 1.
    scanner_ = new ScannerForDsmText("\n", skipComments_, allowAda_, allowCxx_, allowJava_);
    heldLines_ = 1;
    linesAlone_ = TakesSlowPaths();
    FindNextBrace();
}

void ScannerForDsmFile::FindNextBrace() {
    const void* brace = std::memchr(text_.data() + next_, '{', text_.size() - next_);
    nextBrace_ =
        brace ? static_cast<size_t>(static_cast<const char*>(brace) - text_.data()) : text_.size();
}

bool ScannerForDsmFile::Convert(os::FileSystem& fs, const std::string& given,
                                const std::string& lower) {
    // The converted text goes beside the real input, found case-insensitively when
    // it does not exist as spelled.
    std::string input = given;
    if (!fs.Exists(input)) {
        std::string resolved = fs.ResolveCase(input);
        if (fs.Exists(resolved)) input = resolved;
    }
    const std::string output = input + ".dsm";

    std::ostringstream dsm;
    imp::ImportResult result;
    switch (FormOf(lower)) {
    case InputForm::kXmi: result = imp::ImportXmiFile(input, fs, dsm, ""); break;
    case InputForm::kXdsm: result = imp::ImportXdsmFile(input, fs, dsm); break;
    case InputForm::kXml: {
        // An unset "NameTag" reads "", which names every object after its tag.
        imp::XmlNameTag() = evar::NameTag();
        result = imp::ImportXmlFile(input, fs, dsm);
        // The name decides the reading; an XMI document under an .xml name is worth a word.
        if (result.xmiDocument) ReportWarning(imp::kXmiReadAsXmlWarning, AString(given.c_str()));
        break;
    }
    case InputForm::kDsm: break;
    }
    // An input that cannot be read gives no converted file, and its own reason.
    if (!result.read) {
        ReportError("The file '%s' cannot be loaded: %s.", AString(given.c_str()),
                    AString(result.reason.c_str()));
        return false;
    }
    // An input read but refused (not XML, UTF-16, empty) fails with its reason, never as a
    // syntax error in a converted file; an earlier conversion beside it stays as it is.
    if (!result.converted) {
        ReportError("The file '%s' cannot be converted: %s", AString(given.c_str()),
                    AString(result.reason.c_str()));
        return false;
    }
    const std::string text = dsm.str();

    // Never fall back on an older converted file of the same name.
    if (const os::FsResult written = fs.WriteFile(output, text, os::ReadOnlyTarget::kRefuse);
        !written) {
        ReportError("The file '%s' cannot be written: %s.\n%s", AString(output.c_str()),
                    AString(os::ErrorText(written.error())),
                    AString(WayAroundUnwritableConversion(FormOf(lower), input).c_str()));
        return false;
    }
    TraceFileName(output.c_str());
    path_.AssignText(output.c_str());

    // Kept for the host to point at: the notes are only in the converted file.
    const imp::ImportNotes notes = imp::CountImportNotes(text);
    if (notes.count > 0)
        theModelState().conversionNotes.push_back(
            {AString(given.c_str()), AString(output.c_str()), notes.count, notes.firstLine});
    return true;
}

const std::vector<ConversionNotes>& LastConversionNotes() {
    return theModelState().conversionNotes;
}

ScannerForDsmFile::~ScannerForDsmFile() { delete scanner_; }

// A CR before the line feed needs no dropping: the trimming removes it.
inline bool ScannerForDsmFile::ReadLine(std::string_view& line) {
    if (next_ >= text_.size()) return false;
    const char* const start = text_.data() + next_;
    const size_t rest = text_.size() - next_;
    const void* lf = std::memchr(start, '\n', rest);
    const size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : rest;
    line = std::string_view(start, length);
    next_ += lf ? length + 1 : rest;
    return true;
}

inline void ScannerForDsmFile::AppendTrimmedLine(std::string_view line) {
    // Trailing white space, backspace included, goes before the line end is added.
    const CharSet& trailer = WhiteSpaceSet();
    size_t n = line.size();
    while (n > 0 && trailer.Contains(line[n - 1])) --n;
    // Room for the line, its CR LF and the NUL after the held text.
    const size_t need = heldSize_ + n + 3;
    if (need > heldRoom_) {
        const size_t room = std::max({need, 2 * heldRoom_, kHeldBytes + 256});
        std::unique_ptr<char[]> grown(new char[room]);
        if (heldSize_ > 0) std::memcpy(grown.get(), held_.get(), heldSize_);
        held_ = std::move(grown);
        heldRoom_ = room;
    }
    char* out = held_.get() + heldSize_;
    if (n > 0) std::memcpy(out, line.data(), n);
    out += n;
    if (!stripReturns_) *out++ = '\r';
    *out++ = '\n';
    heldSize_ = static_cast<size_t>(out - held_.get());
    ++heldLines_;
}

void ScannerForDsmFile::HoldPlainLines() {
    std::string_view line;
    while (heldSize_ < kHeldBytes) {
        const size_t at = next_;
        if (!ReadLine(line)) return;
        if (nextBrace_ < at + line.size()) {
            next_ = at;
            return;
        }
        AppendTrimmedLine(line);
    }
}

void ScannerForDsmFile::HoldLineWithBrace() {
    std::string_view line;
    if (!ReadLine(line)) return;
    AppendTrimmedLine(line);
    int opens = 0;
    int closes = 0;
    CountBraces(held_.get(), heldSize_, 0, opens, closes);
    // An open "{{" holds the following lines until the counts are equal again.
    if (opens > closes) {
        while (opens != closes && ReadLine(line)) {
            const size_t from = heldSize_;
            AppendTrimmedLine(line);
            CountBraces(held_.get(), heldSize_, from, opens, closes);
        }
    }
}

// Out of line, so that the call for a token within the text stays short.
DsmToken ScannerForDsmFile::NextTextToken() {
    for (;;) {
        // The whole current text has been consumed.
        lineBase_ += heldLines_;
        heldSize_ = 0;
        heldLines_ = 0;
        linesApart_ = false;
        if (next_ >= text_.size()) {
            nulAt_ = -1;
            scanner_->Reset("", 0);
            return scanner_->NextToken();
        }
        if (nextBrace_ < next_) FindNextBrace();
        // Lines without a '{' open nothing: they are scanned together, each as if alone.
        if (!linesAlone_) HoldPlainLines();
        if (heldLines_ > 0)
            linesApart_ = true;
        else
            HoldLineWithBrace();
        held_[heldSize_] = '\0';
        const void* nul = std::memchr(held_.get(), '\0', heldSize_);
        nulAt_ = nul ? static_cast<const char*>(nul) - held_.get() : -1;
        scanner_->ScanInPlace(held_.get(), static_cast<int>(heldSize_), linesApart_);
        const DsmToken kind = scanner_->NextToken();
        if (nulAt_ >= 0 && ReachesNul()) return StopAtNul();
        if (kind != DsmToken::Eof || scanner_->UnclosedText()) return kind;
    }
}

DsmToken ScannerForDsmFile::StopAtNul() {
    // The held lines are the file's lines, trimmed at their ends only: the NUL's line and
    // its offset there are the file's.
    const char* const held = held_.get();
    const char* const nul = held + nulAt_;
    int feeds = 0;
    const char* lineStart = held;
    for (const char* p = held; p < nul; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(nul - p)));
        if (p == nullptr) break;
        ++feeds;
        lineStart = p + 1;
    }
    nulLine_ = lineBase_ + feeds;
    nulOffset_ = static_cast<int>(nul - lineStart);
    atNul_ = true;
    return DsmToken::Eof;
}

int ScannerForDsmFile::TokenOffset() {
    if (!scanner_) return 0;
    const int mark = markLength_ > 0 && TokenLine() == 1 ? static_cast<int>(markLength_) : 0;
    if (atNul_) return nulOffset_ + mark;
    return mark + scanner_->TokenStart() - (linesApart_ ? scanner_->TokenLineStart() : 0);
}

int ScannerForDsmFile::TokenLine() {
    if (!scanner_) return lineBase_;
    if (atNul_) return nulLine_;
    if (linesApart_) return lineBase_ + scanner_->TokenLineFeeds();
    // A line alone has its one line feed at its end: only the end of the text
    // lies past it.
    if (heldLines_ == 1)
        return lineBase_ + (scanner_->TokenStart() >= scanner_->TextLength() ? 1 : 0);
    return lineBase_ + scanner_->LineFeedsBefore(scanner_->TokenStart());
}

const char* ScannerForDsmFile::TokenText(int stripQuotes) {
    if (!scanner_ || atNul_) return "<eof>";
    return scanner_->TokenText(stripQuotes, 1);
}
