// Apart from the other support files: the engine's headers do not mix with Qt's keywords.
#include "template/engine_state.h"
#include "tests/workbench/support/workbench_test_support.h"

namespace wbtest {

CurrentMemoryEngine::CurrentMemoryEngine(os::FileSystem& fs)
    : engine_(std::make_unique<VexoEngine>(fs)), previous_(&engine_->MakeCurrent()) {}

CurrentMemoryEngine::~CurrentMemoryEngine() { previous_->MakeCurrent(); }

bool CurrentEngineTakesSlowPaths() { return CurrentEngine().model.slowPaths; }

}  // namespace wbtest
