#include "template/preserved_section_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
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

void AppendSectionLine(std::string& text, std::string_view line) {
    // Blanks around a line (its indentation) and empty lines do not make another text.
    const CharSet& ws = WhiteSpaceSet();
    while (!line.empty() && ws.Contains(line.back())) line.remove_suffix(1);
    while (!line.empty() && ws.Contains(line.front())) line.remove_prefix(1);
    if (line.empty()) return;
    text += '\n';
    text += line;
}

std::vector<StandingSection> SectionsOf(std::string_view text) {
    std::vector<StandingSection> found;
    bool inside = false;
    AString uid;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(pos, end - pos);
        const bool wasInside = inside;
        if (OpensSection(line, inside, uid)) {
            found.push_back(StandingSection{std::string(uid.View()), line, {}, false});
        } else if (wasInside && !found.empty()) {
            StandingSection& open = found.back();
            open.raw = text.substr(static_cast<size_t>(open.raw.data() - text.data()),
                                   end - static_cast<size_t>(open.raw.data() - text.data()));
            if (inside) {
                std::string_view bare = line;
                while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
                    bare.remove_suffix(1);
                AppendSectionLine(open.text, bare);
            } else {
                open.closed = true;
            }
        }
        pos = end;
    }
    return found;
}

std::string SectionsNotIn(std::string_view standing, std::string_view copy,
                          std::vector<std::string>& uids) {
    std::unordered_map<std::string, std::vector<std::string>> held;
    for (StandingSection& section : SectionsOf(copy))
        held[section.uid].push_back(std::move(section.text));
    std::string lost;
    for (const StandingSection& section : SectionsOf(standing)) {
        if (section.text.empty()) continue;
        const auto at = held.find(section.uid);
        if (at != held.end() && !section.closed) continue;
        if (at != held.end() &&
            std::find(at->second.begin(), at->second.end(), section.text) != at->second.end())
            continue;
        lost += section.raw;
        if (!section.raw.empty() && section.raw.back() != '\n') lost += '\n';
        uids.push_back(section.uid);
    }
    return lost;
}

int AppendLost(os::FileSystem& fs, std::string_view lostPath, std::string_view bytes,
               int permissions) {
    // One made here and not written whole goes again: an empty ".lost" would only mislead.
    const bool existed = fs.Exists(lostPath);
    // A copy of another user's file (a run as root) stays that user's to read.
    os::FileInfo of;
    constexpr std::string_view kLost = ".lost";
    if (!lostPath.ends_with(kLost) ||
        !fs.Stat(lostPath.substr(0, lostPath.size() - kLost.size()), of))
        of.owner = {};
    errno = 0;
    std::unique_ptr<os::OutputStream> lost = fs.CreateFile(lostPath, permissions, true, of.owner);
    if (!lost) return errno ? errno : EIO;
    bool ok = lost->Write(bytes.data(), bytes.size()) && lost->Flush();
    if (!lost->Close()) ok = false;
    if (ok) return 0;
    const int error = lost->Error() ? lost->Error() : EIO;
    if (!existed) fs.Unlink(lostPath);
    return error;
}

void LostSectionKeeper::Begin(const AString& uid, std::string_view beginLine) {
    byUid_.try_emplace(std::string(uid.View()), sections_.size());
    sections_.push_back(Section{uid, {std::string(beginLine)}});
}

void LostSectionKeeper::AddLine(std::string_view line) {
    if (!sections_.empty()) sections_.back().lines.emplace_back(line);
}

void LostSectionKeeper::End(std::string_view endLine) { AddLine(endLine); }

void LostSectionKeeper::Clear() {
    sections_.clear();
    byUid_.clear();
    tracking_ = true;
}

namespace {

// The text of a section of the old file, as AppendSectionLine builds it.
std::string OldText(const std::vector<std::string>& lines) {
    std::string text;
    size_t end = lines.size();
    if (end > 1 && lines.back().find(kEndTag) != std::string::npos) --end;
    for (size_t i = 1; i < end; ++i) AppendSectionLine(text, lines[i]);
    return text;
}

// The sections of the file at `path` as it stands, by uid (the first of each).
std::unordered_map<std::string, std::string> ReadBack(os::FileSystem& fs, const AString& path) {
    std::unordered_map<std::string, std::string> found;
    std::unique_ptr<os::InputStream> in = fs.OpenRead(path.View());
    if (!in) return found;
    std::string line;
    bool inside = false;
    AString uid;
    std::string* text = nullptr;
    while (in->ReadTextLine(line)) {
        if (OpensSection(line, inside, uid)) {
            auto [at, added] = found.try_emplace(std::string(uid.View()));
            text = added ? &at->second : nullptr;
        } else if (inside && text) {
            AppendSectionLine(*text, line);
        }
    }
    return found;
}

}  // namespace

void LostSectionKeeper::Settle(os::FileSystem& fs, const AString& path, const char* lineEnd,
                               const WrittenUids& written, const Undo& undo,
                               std::string_view keptIn) {
    if (sections_.empty()) {
        Clear();
        return;
    }
    std::unordered_map<std::string, std::string> readBack;
    if (!tracking_) readBack = ReadBack(fs, path);
    // Each old section whose text the new file does not hold, and why: the whole text for
    // the ".lost" file is made before anything is written.
    std::vector<std::pair<const Section*, bool>> dropped;  // unread: the uid is written
    std::string lostText;
    const size_t endLength = std::strlen(lineEnd);
    for (const Section& section : sections_) {
        if (HoldsOnlyBlanks(section.lines)) continue;
        const std::string* now = nullptr;
        if (tracking_) {
            now = written.TextOf(section.uid);
        } else if (auto at = readBack.find(std::string(section.uid.View())); at != readBack.end()) {
            now = &at->second;
        }
        // A section the template read back is its to write as it likes; one it did not read
        // is kept when the new file holds its text as it was.
        if (now && (section.read || *now == OldText(section.lines))) continue;
        dropped.emplace_back(&section, now != nullptr);
        for (const std::string& line : section.lines) {
            lostText += line;
            lostText.append(lineEnd, endLength);
        }
    }
    if (dropped.empty()) {
        Clear();
        return;
    }
    AString lostPath(path);
    lostPath.AppendText(".lost");
    const int error = AppendLost(fs, lostPath.View(), lostText, permissions_);
    const bool ok = error == 0;
    if (!ok && undo && undo()) {
        ReportError(
            "The file '%s' is left as it was: the hand-written sections that its new text "
            "drops could not be saved in '%s': %s.",
            path, lostPath, AString(os::ErrorText(error)));
        Clear();
        return;
    }
    // The undo failed, and the old text is safe where the next run puts it back from.
    const bool kept = !ok && undo && !keptIn.empty();
    for (const auto& [section, unread] : dropped) {
        const AString& uid = section->uid;
        if (kept) {
            ReportError(AString("The hand-written section '") + uid + "' of '" + path +
                        "' could not be saved in '" + lostPath +
                        "'; it is kept with the file's old text in '" +
                        AString(std::string(keptIn).c_str()) + "', which the next run puts back.");
            continue;
        }
        // Built by joining: a uid or path may hold "%s" itself.
        const AString why =
            AString("the template wrote the section '") + uid + "' without reading it";
        const AString replaced =
            AString("The hand-written section '") + uid + "' of '" + path + "' was replaced";
        if (unread && ok)
            ReportWarning(replaced + ": " + why + "; it was saved in '" + lostPath + "'.");
        else if (unread)
            ReportError(replaced + " (" + why + ") and could not be saved in '" + lostPath + "'.");
        else if (ok)
            ReportWarning(
                "The hand-written section '%s' of '%s' is no longer generated; it was saved in "
                "'%s'.",
                uid, path, lostPath);
        else
            ReportError(
                "The hand-written section '%s' of '%s' is no longer generated and could not be "
                "saved in '%s'.",
                uid, path, lostPath);
    }
    Clear();
}
