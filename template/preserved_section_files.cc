#include "template/preserved_section_files.h"

#include <cstring>
#include <memory>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "template/written_uids.h"

namespace {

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
}

void LostSectionKeeper::Settle(os::FileSystem& fs, const AString& path, const char* lineEnd,
                               const WrittenUids& written) {
    if (sections_.empty()) {
        Clear();
        return;
    }
    std::unordered_set<std::string> readBack;
    if (!tracking_) {
        if (std::unique_ptr<os::InputStream> in = fs.OpenRead(path.View())) {
            std::string line;
            bool inside = false;
            AString uid;
            while (in->ReadTextLine(line))
                if (OpensSection(line, inside, uid)) readBack.insert(std::string(uid.View()));
        }
    }
    AString lostPath(path);
    lostPath.AppendText(".lost");
    std::unique_ptr<os::OutputStream> lost;
    for (const Section& section : sections_) {
        if (tracking_ ? written.Holds(section.uid)
                      : readBack.count(std::string(section.uid.View())) != 0)
            continue;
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
