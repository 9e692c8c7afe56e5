#pragma once

#include "platform/ui/mdi_frame.h"

namespace workbench {

/// Menus 2 to 8, the toolbar, the accelerators, the prompts and the
/// status-bar panes of the main frame.
ui::FrameSpec MainFrameSpec();

}  // namespace workbench
