// Template text: scanner, loader and statement parsers.

#include "template/engine_state.h"
#include "template/template_loader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string path = std::string(fuzz::kDir) + "/input.tem";
    // Building the template scans and parses the bytes under a path in the input folder; the
    // object is dropped at once, since only loading is run.
    VexoTemplate loaded(TemText{path.c_str(), fuzz::Text(data, size)},
                        CurrentEngine().FileSystem());
    return 0;
}
