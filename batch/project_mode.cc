// Project mode of the batch generator: every rule of a .spj file, in tree order.

#include "batch/vexob.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "project/proj_obj.h"
#include "project/text_arch.h"
#include "template/output_file.h"

int RunProjectMode(const char* projectPath) {
    const int errorsBefore = ReportedErrorCount();
    TextFileArch arch(AString(projectPath), 0);
    int version = 0;
    arch.ReadInt(version);
    if (version != 1) {
        ReportError("Unexpected Project File Version ID ... Exiting...");
        return 2;
    }

    ProjObjProject project;
    project.Serialize(arch, version);
    // A project whose nesting could not be read is not generated half.
    if (arch.IsBroken()) return 2;

    GenerateWithSummary(project, project.EffectiveShowSummary() != 0);
    return ReportedErrorCount() > errorsBefore ? 1 : 0;
}
