#include "foundation/ptr_table.h"

#include <cstdlib>

#include "foundation/astring.h"
#include "platform/os_memory.h"

// Sanitizer builds take every table from the heap, so that AddressSanitizer checks its bounds.
void* AllocTable(size_t bytes) {
#ifndef VEXO_SANITIZE
    if (bytes >= os::kHugePage) {
        void* table = os::MapPages(bytes, true);
        if (table == nullptr) ExitOnFatal();
        return table;
    }
#endif
    return CallocOrExit(1, bytes);
}

void FreeTable(void* table, [[maybe_unused]] size_t bytes) {
    if (table == nullptr) return;
#ifndef VEXO_SANITIZE
    if (bytes >= os::kHugePage) {
        os::UnmapPages(table, bytes);
        return;
    }
#endif
    std::free(table);
}
