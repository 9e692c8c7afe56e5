// Template execution against a small fixed model. Nothing reaches the disk or
// starts a program, and a run ends after a bounded number of steps: a template
// may ask for endless work by design (a module calling itself twice per level,
// a range of 2^31 steps, a ".while" whose condition never changes).

#include "foundation/varmgr.h"
#include "template/process_cmd.h"
#include "template/template_state.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    fuzz::CompileFixedModel(input);
    TemplateState& state = theTemplateState();
    state.limits.steps = 300;
    state.limits.moduleDepth = 40;
    state.limits.tabstops = 4096;
    state.limits.shellAllowed = false;
    const std::string tem = input.AddFile("input.tem", data, size);
    const std::string out = input.AddDir("out");
    const char* const pairs[] = {"CGenTemplate",    tem.c_str(), "CGenOutdir", out.c_str(),
                                 "MakeBackupFiles", "false",     nullptr};
    process_cmd("GenerateCode", pairs);
    return 0;
}
