// Project files (.spj): the record archive and the project tree reading itself.

#include "project/proj_obj.h"
#include "project/text_arch.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string path = input.AddFile("input.spj", data, size);
    TextFileArch arch(AString(path.c_str()), 0);
    int version = 0;
    arch.ReadInt(version);
    ProjObjProject project;
    project.Serialize(arch, version);
    return 0;
}
