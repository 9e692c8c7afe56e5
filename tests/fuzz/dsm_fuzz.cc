// DSM model text: scanner, parser, the checks and the reference pass; a model
// that loads writes DSM and XDSM text that loads again to the same model.

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    fuzz::Compile(input.AddFile("input.dsm", data, size));
    fuzz::CheckRoundTrips(input);
    return 0;
}
