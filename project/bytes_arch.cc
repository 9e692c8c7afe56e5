/*
 * Reads and writes the line-based key=value records of a project over an in-memory byte string.
 * BytesTextArch is either storing, appending to a caller's string, or loading, walking a read
 * position through a borrowed view. A read or write against that direction, a missing '=' or a
 * number that does not parse throws ArchiveError. Reads are positional: the key before '=' is
 * never compared, and a string's length record only feeds a warning list while the text itself is
 * taken from its line. ProjectRecordReader wraps a loading archive, turns each ArchiveError into a
 * message naming the file, and maps unknown nodes back to line numbers.
 */
#include "project/bytes_arch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/os_file.h"
#include "project/proj_obj.h"

namespace {

// The six whitespace characters of the C locale; a number field ends at any of them.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Storing: a non-null out_ is what every direction check tests, and the loading constructor leaves
// it null.
BytesTextArch::BytesTextArch(std::string& out, const AString& fileName)
    : TextArch(1), out_(&out), fileName_(fileName) {}

BytesTextArch::BytesTextArch(std::string_view data, const AString& fileName)
    : TextArch(0), data_(data), fileName_(fileName) {}

// Every path throws, since kWriteOnly falls out of the switch to the last throw. An empty file
// name, as for a clipboard payload, is named "the data".
void BytesTextArch::Fail(ArchiveError::Cause cause) const {
    const std::string name =
        fileName_.IsEmpty() ? std::string("the data") : std::string(fileName_.View());
    switch (cause) {
    case ArchiveError::kEndOfFile: throw ArchiveError(cause, "Unexpected end of " + name + ".");
    case ArchiveError::kBadFormat:
        throw ArchiveError(cause, "A number in " + name + " is not a number.");
    case ArchiveError::kReadOnly:
        throw ArchiveError(cause, "Attempt to write to the read-only " + name + ".");
    case ArchiveError::kWriteOnly: break;
    }
    throw ArchiveError(cause, "Attempt to read from the write-only " + name + ".");
}

void BytesTextArch::WriteInt(int value, const AString& key) {
    if (!out_) Fail(ArchiveError::kReadOnly);
    out_->append(IntRecordText(value, key));
}

void BytesTextArch::WriteString(const AString& value, const AString& key) {
    if (!out_) Fail(ArchiveError::kReadOnly);
    out_->append(StringRecordText(value, key));
}

// Moves just past the next '=', on whatever line it lies; without one the position goes to the
// end, so AtEnd holds after the throw.
void BytesTextArch::SkipPastEquals() {
    const size_t eq = data_.find('=', pos_);
    if (eq == std::string_view::npos) {
        pos_ = data_.size();
        Fail(ArchiveError::kEndOfFile);
    }
    pos_ = eq + 1;
}

void BytesTextArch::SkipLine() {
    const size_t lf = data_.find('\n', pos_);
    pos_ = lf == std::string_view::npos ? data_.size() : lf + 1;
}

// The key before '=' is not checked. The field runs to the first blank, keeping at most
// kMaxNumberChars characters but consuming them all, and the rest of the line is skipped. strtol
// takes the leading digits, so "12x" reads 12, "x" fails as kBadFormat, and "99999999999" is
// clamped to INT_MAX.
int BytesTextArch::ReadInt(int& value) {
    if (out_) Fail(ArchiveError::kWriteOnly);
    SkipPastEquals();
    char digits[kMaxNumberChars + 1];
    size_t n = 0;
    for (; pos_ < data_.size() && !IsBlank(data_[pos_]); ++pos_)
        if (n < kMaxNumberChars) digits[n++] = data_[pos_];
    digits[n] = '\0';
    SkipLine();
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(digits, &end, 10);
    if (end == digits) Fail(ArchiveError::kBadFormat);
    if (parsed > INT_MAX) parsed = INT_MAX;
    if (parsed < INT_MIN) parsed = INT_MIN;
    value = static_cast<int>(parsed);
    return value;
}

void BytesTextArch::WriteRecords(std::string_view records) {
    if (!out_) Fail(ArchiveError::kReadOnly);
    out_->append(records);
}

// Leaves the position at the start of the first line, from the current one on, whose key after
// leading blanks is `key` followed by '=' ("  typeID=3" matches "typeID"); with no such line it
// ends at the data's end.
void BytesTextArch::SkipToRecord(std::string_view key) {
    while (pos_ < data_.size()) {
        size_t start = pos_;
        while (start < data_.size() && IsBlank(data_[start]) && data_[start] != '\n') ++start;
        const std::string_view rest = data_.substr(start);
        if (rest.size() > key.size() && rest.substr(0, key.size()) == key &&
            rest[key.size()] == '=')
            return;
        SkipLine();
    }
}

// The raw record text from `from` up to the read position; empty when the position has not passed
// `from`.
std::string BytesTextArch::RecordsSince(size_t from) {
    if (from >= pos_) return {};
    return std::string(data_.substr(from, pos_ - from));
}

// Counts newlines only forward from the previous call, so positions must come in rising order; a
// smaller one gets the line reached so far. Lines count from 1.
int BytesTextArch::LineAt(size_t pos) {
    for (; linesCountedTo_ < pos && linesCountedTo_ < data_.size(); ++linesCountedTo_)
        if (data_[linesCountedTo_] == '\n') ++linesBefore_;
    return linesBefore_ + 1;
}

// The writer puts LF as backslash-n and drops CR, so the text's length may be
// the length record's or up to one more per backslash-n (a path's "\n" is no LF).
void BytesTextArch::CheckLength(std::string_view lengthKey, int length, size_t textStart,
                                size_t textEnd) {
    // Only a key longer than "Length" and ending in it names a text record: "nameLength" checks
    // the record "name".
    constexpr std::string_view kSuffix = "Length";
    if (lengthKey.size() <= kSuffix.size() || lengthKey.find('\n') != std::string_view::npos ||
        lengthKey.substr(lengthKey.size() - kSuffix.size()) != kSuffix)
        return;
    const std::string_view key = lengthKey.substr(0, lengthKey.size() - kSuffix.size());
    size_t chars = 0;
    bool read = length > 0;
    if (read) {
        chars = textEnd - textStart;
    } else {
        // A text line that a length of 0 leaves unread is the next record's key.
        const size_t lineEnd = data_.find('\n', pos_);
        const std::string_view next = data_.substr(pos_, lineEnd - pos_);
        if (next.size() <= key.size() || next.substr(0, key.size()) != key ||
            next[key.size()] != '=')
            return;
        textStart = pos_ + key.size() + 1;
        chars = next.size() - key.size() - 1;
        if (chars > 0 && next.back() == '\r') --chars;
        if (chars == 0) return;
    }
    size_t escapes = 0;
    const std::string_view text = data_.substr(textStart, chars);
    for (size_t at = text.find("\\n"); at != std::string_view::npos; at = text.find("\\n", at + 2))
        ++escapes;
    const size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
    // The text passes when its length lies from the recorded length to that plus its backslash-n
    // pairs: "a", LF, "b" has length 3 and is stored as 4 characters with one pair, so 3 <= 4 <= 4
    // passes.
    if (read && wanted + escapes >= chars && wanted <= chars) return;
    const std::string name =
        fileName_.IsEmpty() ? std::string("the data") : std::string(fileName_.View());
    lengthWarnings_.push_back("The project file " + name + ", line " +
                              std::to_string(LineAt(textStart)) + ": '" + std::string(key) +
                              "' holds " + std::to_string(chars) + " characters where '" +
                              std::string(lengthKey) + "' says " + std::to_string(length) +
                              (read ? "; the text is read as it stands." : "; it is not read."));
}

// A string is two records: a length record read by ReadInt, then, when the length is positive, a
// text record whose whole line is the value. A length of 0 or less leaves the value empty and the
// next line unread; the length never limits how much is read.
void BytesTextArch::ReadString(AString& value) {
    // The length record's key, for the warning when it does not match.
    size_t keyStart = pos_;
    while (keyStart < data_.size() && IsBlank(data_[keyStart])) ++keyStart;
    const size_t eq = data_.find('=', keyStart);
    const std::string_view lengthKey =
        eq == std::string_view::npos ? std::string_view() : data_.substr(keyStart, eq - keyStart);
    int length = 0;
    // Read only after lengthKey is found, because ReadInt moves past the length record's line.
    ReadInt(length);
    value = "";
    if (length <= 0) {
        CheckLength(lengthKey, length, pos_, pos_);
        return;
    }
    SkipPastEquals();
    // The rest of the line, whatever the length record claims.
    size_t end = data_.find('\n', pos_);
    size_t next = end == std::string_view::npos ? data_.size() : end + 1;
    if (end == std::string_view::npos) end = data_.size();
    if (end > pos_ && data_[end - 1] == '\r') --end;
    CheckLength(lengthKey, length, pos_, end);
    if (end > pos_) value.AssignRange(data_.data() + pos_, data_.data() + end - 1);  // inclusive
    pos_ = next;
}

// A project saved by an editor as "UTF-8 with BOM" reads as the same records.
ProjectRecordReader::ProjectRecordReader(std::string_view bytes, const AString& path)
    : arch_(bytes.substr(os::ByteOrderMarkLength(bytes)), path),
      data_(bytes.substr(os::ByteOrderMarkLength(bytes))), path_(path.View()) {}

// Only ArchiveError is caught; the message joins the file name to the archive's own text.
template <class Read>
bool ProjectRecordReader::Guarded(Read read) {
    try {
        read();
        return true;
    } catch (const ArchiveError& e) {
        message_ =
            "The project file '" + path_ + "' is damaged and cannot be opened:\r\n" + e.what();
        return false;
    }
}

bool ProjectRecordReader::ReadVersion(int& version) {
    version = 0;
    // "Unexpected end" would send the user looking for records cut short.
    if (IsEmpty()) {
        message_ = "The project file '" + path_ + "' is empty: it holds no project.";
        return false;
    }
    return Guarded([&] { arch_.ReadInt(version); });
}

// A tree marked broken without an exception has reported its error itself, so message_ is left as
// it was.
bool ProjectRecordReader::ReadTree(ProjObjProject& project, int version) {
    if (!Guarded([&] { project.Serialize(arch_, version); })) return false;
    return !arch_.IsBroken();  // the tree has said why
}

namespace {

// counted and lines carry across the whole recursion, so the data is scanned once; each unknown
// node's offset is where its typeID record starts, which makes its line lines + 1. Unknown nodes
// are not descended.
void CollectUnknown(ProjObj& node, std::string_view data, size_t& counted, int& lines,
                    std::vector<ProjectRecordReader::UnknownNode>& out) {
    ProjObjIterator it(node.children);
    for (ProjObj* child = it.First(); child; child = it.Next()) {
        if (auto* unknown = dynamic_cast<ProjObjUnknown*>(child)) {
            // Nodes come in the order of the file, so the count goes on.
            const size_t at = std::min(unknown->offset, data.size());
            for (; counted < at; ++counted)
                if (data[counted] == '\n') ++lines;
            out.push_back({std::string(unknown->name.View()), unknown->TypeId(), lines + 1});
            continue;
        }
        CollectUnknown(*child, data, counted, lines, out);
    }
}

}  // namespace

std::vector<ProjectRecordReader::UnknownNode> ProjectRecordReader::UnknownNodes(
    ProjObj& root) const {
    std::vector<UnknownNode> out;
    // Fresh counters for each call, starting at the first byte after any byte-order mark, the same
    // origin as the archive's offsets.
    size_t counted = 0;
    int lines = 0;
    CollectUnknown(root, data_, counted, lines, out);
    return out;
}

std::string ProjectRecordReader::UnknownNodeText(const UnknownNode& node) const {
    return "The project file " + path_ + ", line " + std::to_string(node.line) + ": the rule '" +
           node.name + "' has the unknown typeID " + std::to_string(node.typeId) + ";";
}
