/*
 * Forwards the workbench's engine needs to the current engine's state.
 */
#include "workbench/engine_link.h"

#include "template/engine_state.h"

namespace workbench {

os::FileSystem& EngineFileSystem() { return CurrentEngine().FileSystem(); }

void SetEngineSlowPathsFromEnvironment() { CurrentEngine().SetSlowPathsFromEnvironment(); }

}  // namespace workbench
