// Project mode of the batch generator: every rule of a .spj file, in tree order.

#include <cerrno>
#include <cstring>
#include <string>

#include "batch/vexob.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "project/bytes_arch.h"
#include "project/proj_obj.h"
#include "template/engine_state.h"
#include "template/output_file.h"

int RunProjectMode(const char* projectPath) {
    const int errorsBefore = ReportedErrorCount();
    os::FileSystem& fs = CurrentEngine().FileSystem();
    // A folder would read as a project without a version.
    if (fs.IsDirectory(fs.ResolveCase(projectPath))) {
        ReportError("The project file '%s' cannot be loaded: it is a folder.",
                    AString(projectPath));
        return 2;
    }
    // A file that cannot be read (a FIFO or a device is refused unread), or holds
    // nothing, has no version either: the version's message would send the user
    // looking for a wrong version.
    std::string bytes;
    if (const os::FsResult read = fs.ReadTextFile(projectPath, bytes); !read) {
        ReportError("The project file '%s' cannot be loaded: %s.", AString(projectPath),
                    AString(os::ErrorText(read.error())));
        return 2;
    }
    ProjectRecordReader reader(bytes, AString(projectPath));
    int version = 0;
    if (!reader.ReadVersion(version) && reader.IsEmpty()) {
        ReportError("%s", AString(reader.Message().c_str()));
        return 2;
    }
    if (version != 1) {
        ReportError("Unexpected Project File Version ID ... Exiting...");
        return 2;
    }

    ProjObjProject project;
    // A project whose records end early or nest too deeply is not generated half.
    const bool whole = reader.ReadTree(project, version);
    for (const std::string& warning : reader.Warnings())
        ReportWarning("%s", AString(warning.c_str()));
    for (const ProjectRecordReader::UnknownNode& node : reader.UnknownNodes(project))
        ReportWarning("%s it is skipped.", AString(reader.UnknownNodeText(node).c_str()));
    if (!whole) {
        if (!reader.Message().empty()) ReportError("%s", AString(reader.Message().c_str()));
        return 2;
    }

    // The tally lets the summary say a rule failed, as the workbench's run does.
    RuleTally tally;
    GenerateWithSummary(project, project.EffectiveShowSummary() != 0, tally);
    return ReportedErrorCount() > errorsBefore || tally.failed > 0 ? 1 : 0;
}
