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

    AVarMgr& vars = theVarMgr();
    vars.SetVar(evar::kShowGenSummary, project.EffectiveShowSummary() ? "true" : "false");
    vars.SetVar(evar::kDoingBatchGen, "true");
    project.Generate();

    if (AString(vars.GetVar(evar::kShowGenSummary)) == "true") {
        AString text("Project: ");
        text.Append(project.name);
        text.AppendText("\n\nCode Generation Is Finished.\n\nFiles:  ");
        text.Append(AString::FromInt(theGenOutputFile().files));
        text.AppendText("\n\nLines:  ");
        text.Append(AString::FromInt(theGenOutputFile().lines));
        ReportInfo("%s", text);
    }
    return ReportedErrorCount() > errorsBefore ? 1 : 0;
}
