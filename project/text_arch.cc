/*
 * Writes and reads project-file records. Writing turns each record into text (IntRecordText,
 * StringRecordText) and sends it to the file one character at a time. Reading loads the file a
 * line at a time, moves past the next '=' and takes what follows as the value, without checking
 * the key. ReadString reads the length record first and then the value line. Once the file ends,
 * or could not be opened, atEnd_ stays set and every later read returns 0 or "".
 */
#include "project/text_arch.h"

#include <charconv>
#include <cstdint>

#include "foundation/charset.h"
#include "foundation/file.h"

TextArch::~TextArch() = default;

std::string IntRecordText(int value, const AString& key) {
    // 16 bytes hold the 11 characters of the most negative int, "-2147483648".
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    std::string text(key.View());
    text += '=';
    text.append(digits, end);
    // For example, 42 under "version" gives "version=42 \r\n". The blank is harmless, because
    // ReadInt stops at the first white space.
    text += " \r\n";
    return text;
}

std::string StringRecordText(const AString& value, const AString& key) {
    // The length record counts the value as given, with its CRs and LFs, not the escaped text. For
    // example, "a\r\nb" writes length 4 and the value line "a\nb" with a literal backslash.
    // ReadString only tests this length for being above zero.
    std::string text = IntRecordText(value.Length(), AString(key + "Length"));
    if (value.Length() > 0) {
        text.append(key.View());
        text += '=';
        for (char c : value.View()) {
            if (c == '\n')
                text += "\\n";
            else if (c != '\r')
                text += c;
        }
        text += "\r\n";
    }
    return text;
}

TextFileArch::TextFileArch(const AString& path, int storing, os::FileSystem& fs)
    : TextArch(storing), path_(path), file_(new TextFile(path, fs)) {
    // If the file fails to open, atEnd_ is set, so LoadLine never touches the file.
    if (!file_->Open(storing ? 1 : 0)) atEnd_ = true;
}

TextFileArch::~TextFileArch() { delete file_; }

void TextFileArch::WriteText(const std::string& text) {
    for (char c : text) *file_ << c;
}

void TextFileArch::WriteInt(int value, const AString& key) { WriteText(IntRecordText(value, key)); }

void TextFileArch::WriteString(const AString& value, const AString& key) {
    WriteText(StringRecordText(value, key));
}

bool TextFileArch::AtEnd() { return atEnd_ || TextArch::AtEnd(); }

bool TextFileArch::LoadLine() {
    // A storing archive never reads.
    if (atEnd_ || storing_) return false;
    const char* text = file_->ReadLine();
    if (!text) {
        // The file closes itself at its end; a further ReadLine would reopen it.
        atEnd_ = true;
        return false;
    }
    line_.assign(text, static_cast<size_t>(file_->CurrentLineLength()));
    pos_ = 0;
    haveLine_ = true;
    return true;
}

// The key before '=' is skipped without being checked. A line with no '=' from pos_ onward is
// dropped, and the search goes on in the next line.
bool TextFileArch::SkipPastEquals() {
    if (IsBroken()) return false;
    for (;;) {
        if (!haveLine_ && !LoadLine()) return false;
        size_t eq = line_.find('=', pos_);
        if (eq != std::string::npos) {
            pos_ = eq + 1;
            return true;
        }
        haveLine_ = false;
    }
}

namespace {

/// C-library decimal conversion: blanks, optional sign, digits up to the first
/// other character; saturates to the 32-bit range; 0 without digits.
int ParseDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && WhiteSpaceSet().Contains(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t magnitude = 0;
    for (; i < text.size() && DigitSet().Contains(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > INT64_C(2147483648)) magnitude = INT64_C(2147483648);
    }
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX) result = INT32_MAX;
    return static_cast<int>(result);
}

}  // namespace

int TextFileArch::ReadInt(int& value) {
    // Set before anything is read, so every failure path returns 0.
    value = 0;
    if (!SkipPastEquals()) return value;
    std::string digits;
    // The number ends at the first white space, such as the blank written before CR LF, and is
    // capped at 63 characters.
    while (pos_ < line_.size() && digits.size() < 63 && !WhiteSpaceSet().Contains(line_[pos_]))
        digits += line_[pos_++];
    // The rest of the line is thrown away, so each integer record takes a whole line.
    haveLine_ = false;
    value = ParseDecimal(digits);
    return value;
}

void TextFileArch::ReadString(AString& value) {
    int length = 0;
    ReadInt(length);
    value = "";
    // A length of 0 or less means StringRecordText wrote no value line, so none is read.
    if (length <= 0 || !SkipPastEquals()) return;
    if (pos_ < line_.size())
        value.AssignRange(line_.data() + pos_, line_.data() + line_.size() - 1);  // inclusive
    haveLine_ = false;
}
