#pragma once
// The workbench's project archive is the engine's archive over bytes, so that
// the workbench and vexob read project files alike. Qt-free.

#include "project/bytes_arch.h"

namespace workbench {

using ArchiveError = ::ArchiveError;
using MfcTextArch = ::BytesTextArch;

}  // namespace workbench
