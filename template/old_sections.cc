/*
 * Reads the uid tagged sections of an existing output file so that their hand-written text can be
 * carried into the new output. Each line holding the begin tag opens a section, and the lines
 * after it up to the end tag make up its text, with trailing white space trimmed and the lines
 * joined by `lineEnd`. Each section is stored under its uid and passed to the run's model, which
 * may back up the file. An optional keeper receives each section's begin line, its body lines and
 * its end line, in that order.
 */
#include "template/output_parts.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/object_model.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/preserved_section_files.h"

namespace {

// The uid starts right after a tag, at `sizeof - 1`: for "BEGIN-UID." (10 characters plus its NUL)
// that is 10 bytes past where the tag begins.
constexpr const char kBeginTag[] = "BEGIN-UID.";
constexpr const char kEndTag[] = "END-UID.";

// Drops trailing characters of `WhiteSpaceSet`, so "x \t" becomes "x"; an all-blank line becomes
// empty.
std::string_view TrimTrailingWhite(std::string_view line) {
    const CharSet& ws = WhiteSpaceSet();
    while (!line.empty() && ws.Contains(line.back())) line.remove_suffix(1);
    return line;
}

// The next line of `bytes` at `pos` as the text-mode reader gives it: the LF
// and a CR directly before it are dropped. False at the end.
bool NextTextLine(std::string_view bytes, size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    const size_t end = bytes.find('\n', pos);
    // A last line without a line feed is still returned; a file ending in a line feed gives no
    // empty line after it, because `pos` then equals the size.
    if (end == std::string_view::npos) {
        line = bytes.substr(pos);
        pos = bytes.size();
        return true;
    }
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
}

}  // namespace

bool LoadSections(GenerationRun& run, std::string_view bytes, const AString& path,
                  const char* lineEnd, LostSectionKeeper* keeper, os::RewriteFile* old,
                  bool* backupFailed, bool* sectioned, bool* backedUpOut) {
    // Text in UTF-16 or UTF-32 shows no marker to a byte-wise reader, and would be
    // overwritten as a file without sections: with no backup.
    if (const os::WideText wide = os::WideEncoding(bytes)) {
        ReportError(wide.marked ? "The file '%s' is %s text (it begins with a byte-order mark); "
                                  "its uid tagged sections cannot be read."
                                : "The file '%s' is %s text (without a byte-order mark); its "
                                  "uid tagged sections cannot be read.",
                    path, AString(wide.name));
        return false;
    }
    AVarMgr sections;
    StrArray uids;
    bool ok = true;
    // The byte-order mark is skipped so that a tag on the first line is still found.
    size_t pos = os::ByteOrderMarkLength(bytes);
    std::string_view line;
    // The first error stops the scan, but sections stored before it still reach the model and the
    // backup below.
    while (ok && NextTextLine(bytes, pos, line)) {
        const size_t begin = line.find(kBeginTag);
        if (begin == std::string_view::npos) continue;
        const AString uid = SectionUidAt(line, begin + sizeof(kBeginTag) - 1);
        if (keeper) keeper->Begin(uid, line);
        std::string text;
        bool closed = false;
        bool first = true;
        while (NextTextLine(bytes, pos, line)) {
            const size_t end = line.find(kEndTag);
            if (end != std::string_view::npos) {
                closed = true;
                if (keeper) keeper->End(line);
                if (SectionUidAt(line, end + sizeof(kEndTag) - 1) != uid) {
                    ReportError(
                        "Inconsistent end-tag on the uid tagged section '%s' within file '%s'.",
                        uid, path);
                    ok = false;
                }
                break;
            }
            // A section's text is kept as a C string: a NUL would cut it short.
            if (line.find('\0') != std::string_view::npos) {
                ReportError(
                    "The uid tagged section '%s' within file '%s' holds a NUL byte, which a "
                    "section's text cannot keep.",
                    uid, path);
                ok = false;
                break;
            }
            if (keeper) keeper->AddLine(line);
            // The line end goes between lines, not after the last one: lines "a" and "b" give "a",
            // `lineEnd`, "b".
            if (!first) text += lineEnd;
            text += TrimTrailingWhite(line);
            first = false;
        }
        if (!ok) break;
        if (!closed) {
            ReportError("The end of the uid tagged section '%s' within file '%s' was not found.",
                        uid, path);
            ok = false;
            break;
        }
        // Storing a uid that is already there leaves `count` unchanged, and that is taken as a
        // duplicate.
        const int before = sections.count;
        sections.SetVar(uid.Text(), text.c_str());
        uids.Append(uid);
        if (sections.count == before) {
            ReportError("The uid '%s' is not unique in the file '%s'.", uid, path);
            ok = false;
        }
    }

    DsmObjectModel* model = run.Model();
    bool backedUp = false;
    // Without a model or without any section, nothing is captured and no backup is attempted, so
    // `backedUp` stays false.
    if (model && sections.count > 0) {
        model->CaptureUidSections(sections, uids);
        // A failed backup is reported only through `backupFailed`; the return value still reflects
        // only how the sections were read.
        if (evar::MakeBackupFiles() && !MakeBackup(run, path, bytes, old, uids, backedUp) &&
            backupFailed)
            *backupFailed = true;
    }
    if (sectioned) *sectioned = sections.count > 0;
    if (backedUpOut) *backedUpOut = backedUp;
    return ok;
}

// Uses the current run and passes no `backupFailed` flag, so a failed backup is not reported to
// the caller.
bool LoadUidSections(const AString& path, const char* lineEnd, LostSectionKeeper* keeper) {
    return LoadUidSections(CurrentRun(), path, lineEnd, keeper);
}

bool LoadUidSections(GenerationRun& run, const AString& path, const char* lineEnd,
                     LostSectionKeeper* keeper, bool* backupFailed) {
    std::string bytes;
    // A file that cannot be read holds no sections to keep, which counts as success. No rewrite
    // handle is passed, so any backup is written from `bytes`.
    if (!run.FileSystem().ReadFile(path.View(), bytes)) return true;
    return LoadSections(run, bytes, path, lineEnd, keeper, nullptr, backupFailed);
}
