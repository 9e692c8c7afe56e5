// Project files (.spj): the bounded record reader both hosts use and the
// project tree reading itself.

#include "project/bytes_arch.h"
#include "project/proj_obj.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string path = input.AddFile("input.spj", data, size);
    ProjectRecordReader reader(fuzz::Text(data, size), AString(path.c_str()));
    int version = 0;
    if (!reader.ReadVersion(version)) return 0;
    ProjObjProject project;
    reader.ReadTree(project, version);
    return 0;
}
