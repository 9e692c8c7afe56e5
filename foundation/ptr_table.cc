#include "foundation/ptr_table.h"

#include <cstdlib>

#include "foundation/astring.h"
#include "platform/os_memory.h"

namespace {

// From half a huge page on, a table takes huge pages: a small page costs a fault for every
// 4 KiB touched, and a table's slots are all touched.
[[maybe_unused]] constexpr size_t kOnHugePages = os::kHugePage / 2;

// The last huge page too, unless most of it would stay unused. Sanitizer
// builds never map tables.
[[maybe_unused]] size_t TableBytes(size_t bytes) {
    const size_t rounded = os::WholeHugePages(bytes);
    return rounded == os::kHugePage || rounded - bytes <= bytes / 4 ? rounded : bytes;
}

}  // namespace

// Sanitizer builds take every table from the heap, so that AddressSanitizer checks its bounds.
void* AllocTable(size_t bytes) {
#ifndef VEXO_SANITIZE
    if (bytes >= kOnHugePages) {
        void* table = os::MapPages(TableBytes(bytes), true);
        if (table == nullptr) ExitOnFatal();
        return table;
    }
#endif
    return CallocOrExit(1, bytes);
}

void FreeTable(void* table, [[maybe_unused]] size_t bytes) {
    if (table == nullptr) return;
#ifndef VEXO_SANITIZE
    if (bytes >= kOnHugePages) {
        os::UnmapPages(table, TableBytes(bytes));
        return;
    }
#endif
    std::free(table);
}
