/*
 * Keeps the hand-written sections met while a file is rewritten (Begin, then AddLine, then End)
 * and afterwards saves the ones the new file lost. Settle reads the written file's section uids.
 * It appends each kept section whose uid is not among them to "<path>.lost", and warns or reports
 * an error for each one. Lines added before any Begin are dropped.
 */
#include "template/lost_sections.h"

#include <cstring>
#include <memory>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "platform/file_system.h"

namespace {

constexpr const char kBeginTag[] = "BEGIN-UID.";
constexpr const char kEndTag[] = "END-UID.";

// The uids of the sections the file holds, read as the section loader reads
// them: text inside a section is not looked at.
std::unordered_set<std::string> SectionUidsOf(const AString& path) {
    std::unordered_set<std::string> uids;
    std::unique_ptr<os::InputStream> in = os::CurrentFileSystem().OpenRead(path.View());
    if (!in) return uids;
    std::string line;
    bool inside = false;
    while (in->ReadTextLine(line)) {
        if (inside) {
            // A line holding the end tag closes the section; until then, lines are skipped.
            inside = line.find(kEndTag) == std::string::npos;
            continue;
        }
        const size_t begin = line.find(kBeginTag);
        if (begin == std::string::npos) continue;
        // sizeof counts the tag's terminating zero, so subtracting 1 starts reading just after the
        // tag.
        uids.insert(std::string(SectionUidAt(line, begin + sizeof(kBeginTag) - 1).View()));
        inside = true;
    }
    return uids;
}

}  // namespace

// Skips blanks after from and takes the characters up to the next blank or zero byte. For example,
// "BEGIN-UID.  foo bar" read after the tag gives "foo".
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
    std::unique_ptr<os::OutputStream> lost;
    for (const Section& section : sections_) {
        if (kept.count(std::string(section.uid.View()))) continue;
        // The .lost file is opened only when the first lost section is met, so none is created
        // when nothing is lost.
        if (!lost) lost = os::CurrentFileSystem().OpenWrite(lostPath.View(), true);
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
    // Clearing the list makes a second Settle do nothing until Begin is called again.
    sections_.clear();
}
