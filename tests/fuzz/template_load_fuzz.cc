// Template text: scanner, loader and statement parsers.

#include "template/template_loader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceMessages();
    const std::string path = fuzz::WriteScratchFile("input.tem", data, size);
    VexoTemplate loaded(path.c_str());
    return 0;
}
