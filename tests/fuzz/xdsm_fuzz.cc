// XDSM input: the importer, then the DSM parser on what it wrote. A document the
// importer accepted must always give DSM text that parses.

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceMessages();
    const std::string status = fuzz::Compile(fuzz::WriteScratchFile("input.xdsm", data, size));
    if (status == "syntax-error") fuzz::Fail("the importer wrote DSM text that does not parse");
    return 0;
}
