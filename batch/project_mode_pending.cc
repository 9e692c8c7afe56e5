// Project mode is not built yet; this placeholder goes when it is.

#include "batch/vexob.h"
#include "foundation/messages.h"

int RunProjectMode(const char* projectPath) {
    ReportError("Project files are not supported yet: '%s'", AString(projectPath));
    return 2;
}
