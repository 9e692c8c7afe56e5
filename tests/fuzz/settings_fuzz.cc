// The settings file: sections, keys and values as the engine reads them.

#include <cstdlib>

#include "foundation/settings.h"
#include "platform/file_system.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    input.AddFile("Vexo.INI", data, size);
    // Besides names the engine reads, rows with an empty section or an empty key run the reader on
    // those edge cases too.
    static const char* const kLookups[][2] = {
        {"LastCodegenSettings", "CGenOutdir"},
        {"LastCodegenSettings", "StripReturns"},
        {"Browsing", "Editor"},
        {"XmlReader", "NameTag"},
        {"", "x"},
        {"LastCodegenSettings", ""},
    };
    static const char kDefault[] = "default";
    for (const auto& row : kLookups) {
        char* value = ReadSettingsValue(fuzz::kDir, "Vexo.INI", row[0], row[1], kDefault,
                                        os::CurrentFileSystem());
        // When no value is found, the reader answers the default pointer itself; any other answer
        // is freed here, so only a pointer that differs from kDefault goes to free.
        if (value != kDefault) std::free(value);
    }
    return 0;
}
