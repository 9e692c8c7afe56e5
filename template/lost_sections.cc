#include "template/lost_sections.h"

#include <cstdio>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "platform/os_file.h"

namespace {

constexpr const char kBeginTag[] = "BEGIN-UID.";
constexpr const char kEndTag[] = "END-UID.";

// The uids of the sections the file holds, read as the section loader reads
// them: text inside a section is not looked at.
std::unordered_set<std::string> SectionUidsOf(const AString& path) {
    std::unordered_set<std::string> uids;
    std::FILE* f = os::OpenFile(path.View(), "r");
    if (!f) return uids;
    std::string line;
    bool inside = false;
    while (os::ReadTextLine(f, line)) {
        if (inside) {
            inside = line.find(kEndTag) == std::string::npos;
            continue;
        }
        const size_t begin = line.find(kBeginTag);
        if (begin == std::string::npos) continue;
        uids.insert(std::string(SectionUidAt(line, begin + sizeof(kBeginTag) - 1).View()));
        inside = true;
    }
    std::fclose(f);
    return uids;
}

}  // namespace

AString SectionUidAt(const std::string& line, size_t from) {
    const CharSet& ws = WhiteSpaceSet();
    size_t b = from;
    while (b < line.size() && ws.Contains(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && line[e] != '\0' && !ws.Contains(line[e])) ++e;
    return AString(std::string(line, b, e - b).c_str());
}

void LostSectionKeeper::Begin(const AString& uid, const std::string& beginLine) {
    sections_.push_back(Section{uid, {beginLine}});
}

void LostSectionKeeper::AddLine(const std::string& line) {
    if (!sections_.empty()) sections_.back().lines.push_back(line);
}

void LostSectionKeeper::End(const std::string& endLine) { AddLine(endLine); }

void LostSectionKeeper::Settle(const AString& path, const char* lineEnd) {
    if (sections_.empty()) return;
    const std::unordered_set<std::string> kept = SectionUidsOf(path);
    AString lostPath(path);
    lostPath.AppendText(".lost");
    std::FILE* lost = nullptr;
    for (const Section& section : sections_) {
        if (kept.count(std::string(section.uid.View()))) continue;
        if (!lost) lost = os::OpenFile(lostPath.View(), "ab");
        bool ok = lost != nullptr;
        for (const std::string& line : section.lines) {
            if (!ok) break;
            ok = std::fwrite(line.data(), 1, line.size(), lost) == line.size() && std::fputs(lineEnd, lost) >= 0;
        }
        if (ok) ok = std::fflush(lost) == 0;
        if (ok)
            ReportWarning("The hand-written section '%s' of '%s' is no longer generated; it was saved in '%s'.",
                          section.uid, path, lostPath);
        else
            ReportError("The hand-written section '%s' of '%s' is no longer generated and could not be saved in '%s'.",
                        section.uid, path, lostPath);
    }
    if (lost) std::fclose(lost);
    sections_.clear();
}
