#pragma once

// What the sources of the output file share: the old file's sections
// (old_sections.cc), its backup (output_backups.cc) and the journal's host
// (journal_host.cc).

#include <string_view>

#include "foundation/astring.h"
#include "platform/os_file.h"

class GenerationRun;
class LostSectionKeeper;
class StrArray;
namespace os {
class RewriteFile;
}

// The system's reason for the failure that left `error` (or that the file is a FIFO);
// a file system that gave none failed all the same.
inline AString SystemReason(int error) { return AString(os::ErrorText(error)); }

// LoadUidSections on the old file's bytes. `sectioned` and `backedUpOut`, when given, tell
// whether the file holds sections, and whether a backup of it was made.
bool LoadSections(GenerationRun& run, std::string_view bytes, const AString& path,
                  const char* lineEnd, LostSectionKeeper* keeper, os::RewriteFile* old,
                  bool* backupFailed, bool* sectioned = nullptr, bool* backedUpOut = nullptr);

// The backup is written from the bytes the sections were read from; `old`,
// when given, is the file itself, still open; `uids` are its sections. False when it was
// asked for and could not be made (reported); `made` tells whether one was made.
bool MakeBackup(GenerationRun& run, const AString& path, std::string_view bytes,
                os::RewriteFile* old, const StrArray& uids, bool& made);
