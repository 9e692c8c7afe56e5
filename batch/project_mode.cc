// Project mode of the batch generator: every rule of a .spj file, in tree order.

#include <string>

#include "batch/vexob.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "platform/file_system.h"
#include "project/bytes_arch.h"
#include "project/proj_obj.h"
#include "template/output_file.h"

int RunProjectMode(const char* projectPath) {
    const int errorsBefore = ReportedErrorCount();
    // A file that cannot be read has no version either.
    std::string bytes;
    os::CurrentFileSystem().ReadTextFile(projectPath, bytes);
    ProjectRecordReader reader(bytes, AString(projectPath));
    int version = 0;
    reader.ReadVersion(version);
    if (version != 1) {
        ReportError("Unexpected Project File Version ID ... Exiting...");
        return 2;
    }

    ProjObjProject project;
    // A project whose records end early or nest too deeply is not generated half.
    if (!reader.ReadTree(project, version)) {
        if (!reader.Message().empty()) ReportError("%s", AString(reader.Message().c_str()));
        return 2;
    }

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
