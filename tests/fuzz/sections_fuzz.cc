// Preserved sections read back from an old generated file.

#include "template/output_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceMessages();
    if (fuzz::Compile(fuzz::FixedModelPath()) != "ok")
        fuzz::Fail("the fixed model does not compile");
    const std::string path = fuzz::WriteScratchFile("old.cpp", data, size);
    LoadUidSections(AString(path.c_str()), "\r\n");
    LoadUidSections(AString(path.c_str()), "\n");
    return 0;
}
