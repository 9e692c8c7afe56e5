// Template execution against a small fixed model, writing into a scratch folder.

#include "foundation/varmgr.h"
#include "template/process_cmd.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceMessages();
    // A run may change the model (sections, collections): start from a fresh one.
    if (fuzz::Compile(fuzz::FixedModelPath()) != "ok")
        fuzz::Fail("the fixed model does not compile");
    const std::string tem = fuzz::WriteScratchFile("input.tem", fuzz::Neutralised(data, size));
    const std::string out = fuzz::FreshScratchSubdir("out");
    const char* const pairs[] = {"CGenTemplate",    tem.c_str(), "CGenOutdir", out.c_str(),
                                 "MakeBackupFiles", "false",     nullptr};
    process_cmd("GenerateCode", pairs);
    return 0;
}
