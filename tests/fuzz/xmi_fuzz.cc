// XMI input: the importer, then the DSM parser on what it wrote. A document the
// importer accepted must always give DSM text that parses, and a model that
// loads writes DSM and XDSM text that loads again to the same model.

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string status = fuzz::Compile(input.AddFile("input.xmi", data, size));
    if (status == "syntax-error") fuzz::Fail("the importer wrote DSM text that does not parse");
    fuzz::CheckRoundTrips(input);
    return 0;
}
