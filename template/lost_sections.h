#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/astring.h"

/// The uid on a marker line: the first run of non-white characters at or
/// after `from` (just past "BEGIN-UID." or "END-UID.").
AString SectionUidAt(const std::string& line, size_t from);

/// The preserved sections of an output file's old version, kept while the
/// file is rewritten. When the new file is closed, every old section whose
/// uid it no longer holds is appended to "<file>.lost", so hand-written text
/// that nothing claims any more survives more than one backup.
class LostSectionKeeper {
public:
    /// Starts a section of the old file: its opening marker line.
    void Begin(const AString& uid, const std::string& beginLine);
    /// A line inside the section last begun, as it stood in the old file.
    void AddLine(const std::string& line);
    /// The closing marker line of the section last begun.
    void End(const std::string& endLine);

    bool Empty() const { return sections_.empty(); }
    /// Forgets the old sections (the old file was left as it was).
    void Clear() { sections_.clear(); }

    /// Reads the closed file at `path` and saves the old sections it no
    /// longer holds to `path` + ".lost", lines ending with `lineEnd`;
    /// warns once per saved section. Forgets the old sections.
    void Settle(const AString& path, const char* lineEnd);

private:
    struct Section {
        AString uid;
        std::vector<std::string> lines;  // marker lines included
    };
    std::vector<Section> sections_;
};
