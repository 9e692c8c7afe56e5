// Preserved sections read back from an old generated file.

#include "template/output_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    fuzz::CompileFixedModel(input);
    const std::string path = input.AddFile("old.cpp", data, size);
    LoadUidSections(AString(path.c_str()), "\r\n");
    LoadUidSections(AString(path.c_str()), "\n");
    return 0;
}
