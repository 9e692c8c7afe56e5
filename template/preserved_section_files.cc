#include "template/preserved_section_files.h"

#include <cstring>
#include <memory>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "platform/file_system.h"

namespace {

constexpr const char kBeginTag[] = "BEGIN-UID.";
constexpr const char kEndTag[] = "END-UID.";

// A section whose lines between its markers hold only blanks carries no
// hand-written text: nothing is lost with it.
bool HoldsOnlyBlanks(const std::vector<std::string>& lines) {
    size_t end = lines.size();
    if (end > 1 && lines.back().find(kEndTag) != std::string::npos) --end;
    const CharSet& ws = WhiteSpaceSet();
    for (size_t i = 1; i < end; ++i)
        for (char c : lines[i])
            if (!ws.Contains(c)) return false;
    return true;
}

}  // namespace

AString SectionUidAt(std::string_view line, size_t from) {
    const CharSet& ws = WhiteSpaceSet();
    size_t b = from;
    while (b < line.size() && ws.Contains(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && line[e] != '\0' && !ws.Contains(line[e])) ++e;
    return AString(std::string(line.substr(b, e - b)).c_str());
}

void LostSectionKeeper::UidScan::Line(std::string_view line) {
    if (inside) {
        inside = line.find(kEndTag) == std::string_view::npos;
        return;
    }
    const size_t begin = line.find(kBeginTag);
    if (begin == std::string_view::npos) return;
    uids.insert(std::string(SectionUidAt(line, begin + sizeof(kBeginTag) - 1).View()));
    inside = true;
}

void LostSectionKeeper::Begin(const AString& uid, std::string_view beginLine) {
    sections_.push_back(Section{uid, {std::string(beginLine)}});
}

void LostSectionKeeper::AddLine(std::string_view line) {
    if (!sections_.empty()) sections_.back().lines.emplace_back(line);
}

void LostSectionKeeper::End(std::string_view endLine) { AddLine(endLine); }

void LostSectionKeeper::Clear() {
    sections_.clear();
    tracking_ = true;
    written_ = UidScan();
    line_.clear();
}

void LostSectionKeeper::Note(const char* data, size_t length) {
    const char* end = data + length;
    while (data < end) {
        const char* newline =
            static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        if (!newline) {
            line_.append(data, end);
            return;
        }
        line_.append(data, newline);
        // As the text-mode reader sees the line: the CR before the LF goes.
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        written_.Line(line_);
        line_.clear();
        data = newline + 1;
    }
}

void LostSectionKeeper::NoteLine(const char* text, size_t length, const char* lineEnd) {
    // Most lines come whole: they are looked at where they stand.
    if (line_.empty() && !std::memchr(text, '\n', length)) {
        written_.Line(std::string_view(text, length));
        return;
    }
    Note(text, length);
    Note(lineEnd, std::strlen(lineEnd));
}

void LostSectionKeeper::Settle(os::FileSystem& fs, const AString& path, const char* lineEnd) {
    if (sections_.empty()) {
        Clear();
        return;
    }
    UidScan kept;
    if (tracking_) {
        if (!line_.empty()) written_.Line(line_);
        kept = std::move(written_);
    } else if (std::unique_ptr<os::InputStream> in = fs.OpenRead(path.View())) {
        std::string line;
        while (in->ReadTextLine(line)) kept.Line(line);
    }
    AString lostPath(path);
    lostPath.AppendText(".lost");
    std::unique_ptr<os::OutputStream> lost;
    for (const Section& section : sections_) {
        if (kept.uids.count(std::string(section.uid.View()))) continue;
        if (HoldsOnlyBlanks(section.lines)) continue;
        if (!lost) lost = fs.OpenWrite(lostPath.View(), true);
        bool ok = lost != nullptr;
        for (const std::string& line : section.lines) {
            if (!ok) break;
            ok =
                lost->Write(line.data(), line.size()) && lost->Write(lineEnd, std::strlen(lineEnd));
        }
        if (ok) ok = lost->Flush();
        if (ok)
            ReportWarning(
                "The hand-written section '%s' of '%s' is no longer generated; it was saved in "
                "'%s'.",
                section.uid, path, lostPath);
        else
            ReportError(
                "The hand-written section '%s' of '%s' is no longer generated and could not be "
                "saved in '%s'.",
                section.uid, path, lostPath);
    }
    if (lost) lost->Close();
    Clear();
}
