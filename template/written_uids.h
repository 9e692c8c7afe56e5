#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/astring.h"

/// The opening section markers written into one output file, read as the next run's
/// section loader will read the file. A uid marked a second time makes that run refuse
/// the file, so it is reported as an error (once per uid) while the file is written.
class WrittenUids {
public:
    /// A file written from its start.
    void Start(const AString& path);
    /// The same file written on from its end: what it holds so far is still there.
    bool Continues(const AString& path) const { return !path_.IsEmpty() && path == path_; }

    /// Bytes going into the file from the template line.
    void Written(const char* data, size_t length, int32_t templateLine) {
        if (line_.empty() && data != nullptr && length > 0 &&
            std::char_traits<char>::find(data, length, '\n') == nullptr) {
            Pending(data, length, templateLine);
            return;
        }
        Note(data, length, templateLine);
    }
    /// A line's text followed by its line end.
    void WrittenLine(const char* text, size_t length, int32_t templateLine) {
        if (line_.empty() && std::char_traits<char>::find(text, length, '\n') == nullptr) {
            // Both markers hold a '-': a line without one changes nothing.
            if (std::char_traits<char>::find(text, length, '-') != nullptr)
                Line(std::string_view(text, length), templateLine);
            return;
        }
        Note(text, length, templateLine);
        Note("\n", 1, templateLine);
    }
    /// The file is closed: its last line may have no line end.
    void Finish();

private:
    struct Mark {
        int32_t templateLine = 0;
        bool reported = false;
    };
    void Pending(const char* data, size_t length, int32_t templateLine);
    void EndLine();
    void Note(const char* data, size_t length, int32_t templateLine);
    void Line(std::string_view line, int32_t templateLine);

    AString path_;
    std::unordered_map<std::string, Mark> uids_;
    bool inside_ = false;   // within a section: its lines are text
    std::string line_;      // what counts of a line written in pieces
    int32_t lineFrom_ = 0;  // the template line that started it
    bool dash_ = false;     // line_ holds a '-' (see Pending)
};
