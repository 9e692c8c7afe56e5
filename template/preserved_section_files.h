#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/astring.h"

namespace os {
class FileSystem;
}
class WrittenUids;

/// The uid on a marker line: the first run of non-white characters at or
/// after `from` (just past "BEGIN-UID." or "END-UID.").
AString SectionUidAt(std::string_view line, size_t from);

/// Appends a line of a section's text as the comparison of old and new texts takes it: a
/// line feed, then the line without the white space at its ends; nothing for a blank line.
void AppendSectionLine(std::string& text, std::string_view line);

/// A section of a text as it stands: its uid, its bytes from the start of its opening
/// marker line to the end of its closing one (to the end of the text when it is not
/// closed), and its text as AppendSectionLine builds it.
struct StandingSection {
    std::string uid;
    std::string_view raw;
    std::string text;
    bool closed = false;
};
std::vector<StandingSection> SectionsOf(std::string_view text);

/// The sections of `standing` that hold hand-written text `copy` does not hold under
/// their uid, as they stand, one after another; their uids go to `uids`. A section cut
/// short at the end of `standing` counts as held when `copy` holds its uid.
std::string SectionsNotIn(std::string_view standing, std::string_view copy,
                          std::vector<std::string>& uids);

/// Appends the bytes to the file's ".lost" (made with the permission bits given, and the
/// file's owner and group where the run may give them); 0, or the system's error number.
int AppendLost(os::FileSystem& fs, std::string_view lostPath, std::string_view bytes,
               int permissions);

/// The preserved sections of an output file's old version, kept while the
/// file is rewritten. When the new file is closed, every old section whose
/// uid it no longer holds, or whose text the run neither read back nor wrote
/// again under its uid, is appended to "<file>.lost", so that no hand-written
/// text is replaced without a copy.
class LostSectionKeeper {
public:
    /// Starts a section of the old file: its opening marker line.
    void Begin(const AString& uid, std::string_view beginLine);
    /// The template looked the section `uid` up by name: its text was read back.
    void NoteRead(std::string_view uid) {
        if (byUid_.empty()) return;
        if (auto at = byUid_.find(uid); at != byUid_.end()) sections_[at->second].read = true;
    }
    /// A line inside the section last begun, as it stood in the old file.
    void AddLine(std::string_view line);
    /// The closing marker line of the section last begun.
    void End(std::string_view endLine);

    bool Empty() const { return sections_.empty(); }
    /// Forgets the old sections (the old file was left as it was).
    void Clear();

    /// The permission bits of the file, which a ".lost" made for it gets.
    void SetPermissions(int bits) { permissions_ = bits; }

    /// The new file may not hold just what was noted (a write failed, or it was
    /// changed by other means): Settle reads it back.
    void Untrack() { tracking_ = false; }

    /// Puts the file back as it was; false when it could not.
    using Undo = std::function<bool()>;

    /// Saves the old sections that the closed file at `path` no longer holds
    /// to `path` + ".lost", lines ending with `lineEnd`; warns once per saved
    /// section. What the file holds is known from `written` unless untracked.
    /// When ".lost" cannot be written, `undo` (when given) puts the file back,
    /// so the sections stay where they were. `keptIn`: where the file's old text, and so
    /// every old section, is kept until the next run puts it back when the undo fails (its
    /// journal). Forgets the old sections.
    void Settle(os::FileSystem& fs, const AString& path, const char* lineEnd,
                const WrittenUids& written, const Undo& undo = {}, std::string_view keptIn = {});

private:
    struct Section {
        AString uid;
        std::vector<std::string> lines;  // marker lines included
        bool read = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::vector<Section> sections_;
    /// The first section of each uid, by uid.
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> byUid_;
    bool tracking_ = true;
    int permissions_ = 0644;
};
