#pragma once
// The names a run takes for its own files in each folder it writes in: its journal and
// the temporaries of its writes. No directive lists, copies or writes a file of them.

#include <string_view>

#include "platform/os_file.h"
#include "platform/run_journal.h"

namespace os {

/// Whether the file name (no folder) is the journal's or a temporary's.
inline bool IsRunsOwnName(std::string_view name) {
    return name == kRunJournalName || IsTempName(name);
}

}  // namespace os
