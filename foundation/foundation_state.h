#pragma once
// The changeable state of the foundation layer. It is one part of the engine's
// state (template/engine_state.h aggregates the parts of every layer); nothing in
// this layer keeps run state anywhere else.

#include <cstdint>

#include "foundation/arg_table.h"
#include "foundation/astring.h"
#include "foundation/expr_eval.h"
#include "foundation/varmgr.h"

class MsgHandler;

struct FoundationState {
    AVarMgr vars;
    CommandLineTable commandLine;
    /// The answer of the last FindSettingsDirectory.
    AString settingsDirectory;
    cexev::CExEv conditionEvaluator;
    cexev::CExEv setvarEvaluator;
    /// The host's sink; not owned, and kept across a reset (it is the host's
    /// binding, not state of a run).
    MsgHandler* messageHandler = nullptr;
    /// Error-level messages reported since start-up or the last reset.
    int32_t errorCount = 0;
    /// The notice of the generated file being written (HoldFileName): held until the
    /// file is settled, or sent already because a message came first.
    enum class FileNotice : uint8_t { kNone, kHeld, kSent };
    FileNotice fileNotice = FileNotice::kNone;
    AString noticePath;
};

/// The foundation part of the current engine; in a program without an engine,
/// a part of its own, created on first use and never destroyed.
FoundationState& theFoundationState();

/// Makes `state` (not owned) the part theFoundationState() reaches; null: the
/// program's own. The engine installs its part this way (template/engine_state.h).
void UseFoundationState(FoundationState* state);

/// Returns `state` to its start-up state, keeping the installed message sink.
void ResetFoundationState(FoundationState& state);
