#include "template/written_uids.h"

#include <algorithm>

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "template/preserved_section_files.h"

namespace {

constexpr std::string_view kBeginTag = "BEGIN-UID.";
constexpr std::string_view kEndTag = "END-UID.";

}  // namespace

bool OpensSection(std::string_view line, bool& inside, AString& uid) {
    if (inside) {
        inside = line.find(kEndTag) == std::string_view::npos;
        return false;
    }
    const size_t begin = line.find(kBeginTag);
    if (begin == std::string_view::npos) return false;
    inside = true;
    uid = SectionUidAt(line, begin + kBeginTag.size());
    return true;
}

void WrittenUids::Start(const AString& path) {
    // The same file started again from empty no longer holds what was begun in it.
    if (path != path_) End();
    path_ = path;
    uids_.clear();
    inside_ = false;
    open_ = nullptr;
    marked_ = false;  // what was begun is not looked at
    LineEnd();
}

void WrittenUids::LineEnd() {
    if (pending_ && marked_) Line(line_, lineFrom_);
    pending_ = false;
    marked_ = false;
    lineFrom_ = 0;
    line_.clear();
    keptLength_ = 0;
}

// "-UID." begun by the kept bytes and ended by the new ones.
bool WrittenUids::MarkAcross(const char* data, size_t length) const {
    char joined[2 * (kMarkLength - 1)];
    const size_t before = std::min(keptLength_, static_cast<size_t>(kMarkLength - 1));
    const size_t after = std::min(length, static_cast<size_t>(kMarkLength - 1));
    std::memcpy(joined, kept_ + keptLength_ - before, before);
    std::memcpy(joined + before, data, after);
    return HoldsMark(joined, before + after);
}

// From here on the line is kept whole; the kept bytes hold what of a tag stands before.
void WrittenUids::Marked(const char* data, size_t length) {
    marked_ = true;
    line_.assign(kept_, keptLength_);
    line_.append(data, length);
}

void WrittenUids::Note(const char* data, size_t length, int32_t templateLine) {
    const char* end = data + length;
    while (data < end) {
        const char* feed =
            static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        if (feed == nullptr) {
            Piece(data, static_cast<size_t>(end - data), templateLine);
            return;
        }
        const size_t part = static_cast<size_t>(feed - data);
        if (!pending_) {
            // A whole line: looked at where it stands.
            if (inside_ || HoldsMark(data, part)) Line(std::string_view(data, part), templateLine);
        } else {
            if (part > 0) Piece(data, part, templateLine);
            LineEnd();
        }
        data = feed + 1;
    }
}

void WrittenUids::End() {
    if (inside_ && !path_.IsEmpty())
        WarnUnreadable(openLine_, AString("The section '") + openUid_ +
                                      "' written into the file '" + path_ + "' has no end-tag");
    inside_ = false;
    open_ = nullptr;
}

// A marker line that the next run's loader refuses, as the loader reads it.
void WrittenUids::WarnUnreadable(int32_t templateLine, const AString& what) const {
    AString text("Template line ");
    text += AString::FromInt(templateLine);
    text += ".  ";
    text += what;
    text += "; the next run will refuse to rewrite the file.\n   in template file '";
    text += AString(evar::TemplatePath());
    text += "'";
    ReportWarning(text);
}

void WrittenUids::Line(std::string_view line, int32_t templateLine) {
    const bool wasInside = inside_;
    AString uid;
    if (!OpensSection(line, inside_, uid)) {
        if (inside_ && open_) AppendSectionLine(open_->text, line);
        const size_t end = line.find(kEndTag);
        if (wasInside == inside_ && (inside_ || end == std::string_view::npos)) return;
        const AString endUid = SectionUidAt(line, end + kEndTag.size());
        // Built by joining: a uid or path may hold "%s" itself.
        const AString tag =
            AString("The end-tag of the uid '") + endUid + "' written into the file '" + path_;
        if (!wasInside)
            WarnUnreadable(templateLine, tag + "' follows no begin-tag");
        else if (endUid != openUid_)
            WarnUnreadable(templateLine, tag + "' ends the section '" + openUid_ +
                                             "' begun on template line " +
                                             AString::FromInt(openLine_));
        open_ = nullptr;
        return;
    }
    openUid_ = uid;
    openLine_ = templateLine;
    auto [at, added] = uids_.try_emplace(std::string(uid.View()), Mark{templateLine, false, {}});
    open_ = added ? &at->second : nullptr;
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
