#include "template/written_uids.h"

#include <cstring>

#include "foundation/messages.h"
#include "template/preserved_section_files.h"

namespace {

constexpr std::string_view kBeginTag = "BEGIN-UID.";
constexpr std::string_view kEndTag = "END-UID.";

}  // namespace

void WrittenUids::Start(const AString& path) {
    path_ = path;
    uids_.clear();
    inside_ = false;
    EndLine();
}

void WrittenUids::Finish() {
    if (!line_.empty()) Line(line_, lineFrom_);
    EndLine();
}

void WrittenUids::EndLine() {
    line_.clear();
    lineFrom_ = 0;
    dash_ = false;
}

// Both tags hold a '-': of a line written in pieces, none of whose bytes so far is one,
// only the last letters are kept, which may yet begin a tag.
void WrittenUids::Pending(const char* data, size_t length, int32_t templateLine) {
    if (line_.empty()) lineFrom_ = templateLine;
    if (!dash_ && std::memchr(data, '-', length) == nullptr) {
        constexpr size_t kKept = 5;  // "BEGIN" before its '-'
        if (length >= kKept) {
            line_.assign(data + length - kKept, kKept);
        } else {
            line_.append(data, length);
            if (line_.size() > kKept) line_.erase(0, line_.size() - kKept);
        }
        return;
    }
    dash_ = true;
    line_.append(data, length);
}

void WrittenUids::Note(const char* data, size_t length, int32_t templateLine) {
    const char* end = data + length;
    while (data < end) {
        const char* feed =
            static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        if (feed == nullptr) {
            Pending(data, static_cast<size_t>(end - data), templateLine);
            return;
        }
        if (line_.empty()) {
            Line(std::string_view(data, static_cast<size_t>(feed - data)), templateLine);
        } else {
            Pending(data, static_cast<size_t>(feed - data), templateLine);
            Line(line_, lineFrom_);
            EndLine();
        }
        data = feed + 1;
    }
}

void WrittenUids::Line(std::string_view line, int32_t templateLine) {
    if (inside_) {
        inside_ = line.find(kEndTag) == std::string_view::npos;
        return;
    }
    const size_t begin = line.find(kBeginTag);
    if (begin == std::string_view::npos) return;
    inside_ = true;
    const AString uid = SectionUidAt(line, begin + kBeginTag.size());
    auto [at, added] = uids_.try_emplace(std::string(uid.View()), Mark{templateLine, false});
    if (added || at->second.reported) return;
    at->second.reported = true;
    // Built by joining: a uid or path may hold "%s" itself.
    AString text("The uid '");
    text += uid;
    text += "' is written twice into the file '";
    text += path_;
    text += "' (template lines ";
    text += AString::FromInt(at->second.templateLine);
    text += " and ";
    text += AString::FromInt(templateLine);
    text += "); the next run will refuse to rewrite the file.";
    ReportError(text);
}
