#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/astring.h"

/// Reads one line of a file as the section loader does: text inside a section
/// is not looked at. True, with `uid` set, when the line opens a section.
bool OpensSection(std::string_view line, bool& inside, AString& uid);

/// The opening section markers written into one output file, read as the next run's
/// section loader will read the file. A uid marked a second time makes that run refuse
/// the file, so it is reported as an error (once per uid) while the file is written.
/// The uids written, and the text of each section, also tell which old sections the new
/// file no longer holds.
class WrittenUids {
public:
    /// A file written from its start.
    void Start(const AString& path);
    /// The same file written on from its end: what it holds so far is still there.
    bool Continues(const AString& path) const { return !path_.IsEmpty() && path == path_; }
    /// Whether a section `uid` was written since Start.
    bool Holds(const AString& uid) const { return uids_.count(std::string(uid.View())) != 0; }
    /// The text of the first section `uid` written since Start, as AppendSectionLine builds
    /// it; null when there is none.
    const std::string* TextOf(const AString& uid) const {
        const auto at = uids_.find(std::string(uid.View()));
        return at == uids_.end() ? nullptr : &at->second.text;
    }

    /// Bytes going into the file from the template line; `feeds`: they hold a line feed.
    void Written(const char* data, size_t length, int32_t templateLine, bool feeds) {
        if (length == 0) return;
        if (feeds)
            Note(data, length, templateLine);
        else
            Piece(data, length, templateLine);
    }
    void Written(const char* data, size_t length, int32_t templateLine) {
        Written(data, length, templateLine,
                length != 0 && std::memchr(data, '\n', length) != nullptr);
    }
    /// A line's text followed by its line end.
    void WrittenLine(const char* text, size_t length, int32_t templateLine) {
        // A whole line without a marker changes nothing, whatever its line feeds, unless it
        // is text of a section.
        if (!pending_ && !inside_ && !HoldsMark(text, length)) return;
        Note(text, length, templateLine);
        // No line begun: the line end ends an empty line.
        if (pending_)
            LineEnd();
        else
            Line({}, templateLine);
    }
    /// The file is closed: its last line may have no line end. It may yet be written on.
    void Finish() { LineEnd(); }
    /// No more is written into the file: a section still open in it is warned of.
    void End();

    /// Whether the bytes hold "-UID.", which both markers hold.
    static bool HoldsMark(const char* data, size_t length) {
        const char* end = data + length;
        for (const char* p = data; end - p >= kMarkLength; ++p) {
            p = static_cast<const char*>(std::memchr(p, '-', static_cast<size_t>(end - p)));
            if (p == nullptr || end - p < kMarkLength) return false;
            if (std::memcmp(p + 1, "UID.", kMarkLength - 1) == 0) return true;
        }
        return false;
    }

private:
    static constexpr ptrdiff_t kMarkLength = 5;  // "-UID."
    static constexpr size_t kKept = 9;           // "BEGIN-UID" before its '.'
    struct Mark {
        int32_t templateLine = 0;
        bool reported = false;
        std::string text;  // of the section, when it is the first of its uid
    };

    /// Bytes of a line without a line feed.
    void Piece(const char* data, size_t length, int32_t templateLine) {
        if (!pending_) {
            pending_ = true;
            lineFrom_ = templateLine;
        }
        if (marked_) {
            line_.append(data, length);
            return;
        }
        // Text of a section is kept whole, as a marked line is.
        if (inside_) {
            Marked(data, length);
            return;
        }
        // A mark begun before these bytes has its '-' there: these begin with one of "UID.".
        const char first = data[0];
        if (HoldsMark(data, length) ||
            (keptLength_ != 0 && (first == 'U' || first == 'I' || first == 'D' || first == '.') &&
             MarkAcross(data, length)))
            Marked(data, length);
        else
            Keep(data, length);
    }
    void Keep(const char* data, size_t length) {
        if (length >= kKept) {
            std::memcpy(kept_, data + length - kKept, kKept);
            keptLength_ = kKept;
            return;
        }
        if (keptLength_ + length > sizeof(kept_)) {
            std::memcpy(kept_, kept_ + keptLength_ - kKept, kKept);
            keptLength_ = kKept;
        }
        for (size_t i = 0; i < length; ++i) kept_[keptLength_++] = data[i];
    }
    bool MarkAcross(const char* data, size_t length) const;
    void Marked(const char* data, size_t length);
    void LineEnd();
    void Note(const char* data, size_t length, int32_t templateLine);
    void Line(std::string_view line, int32_t templateLine);
    void WarnUnreadable(int32_t templateLine, const AString& what) const;

    AString path_;
    std::unordered_map<std::string, Mark> uids_;
    bool inside_ = false;   // within a section: its lines are text
    Mark* open_ = nullptr;  // the section inside which the lines stand, when its text is kept
    AString openUid_;       // of the section inside which the lines stand
    int32_t openLine_ = 0;  // the template line of its begin-tag
    bool pending_ = false;  // a line is begun and not ended
    bool marked_ = false;   // the line begun holds "-UID.": line_ holds it from before its tag
    int32_t lineFrom_ = 0;  // the template line that began it
    std::string line_;      // of a marked line, what counts
    // Of an unmarked line, its last bytes (kKept of them at least, when it has as many),
    // which may yet begin a tag.
    char kept_[32] = {};
    size_t keptLength_ = 0;
};
