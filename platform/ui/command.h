#pragma once
// Command ids and their routing: a command goes to the active view, its
// document, the main frame and the application, in this order; the first
// target that handles it runs it. Update handlers decide enabled and
// checked state the same way. Qt-free.

#include <functional>
#include <span>
#include <unordered_map>

namespace ui {

/// The framework's own command ids.
enum FrameworkCommand : int {
    kIdFileNew = 57600,
    kIdFileOpen = 57601,
    kIdFileClose = 57602,
    kIdFileSave = 57603,
    kIdFileSaveAs = 57604,
    kIdFilePrintSetup = 57606,
    kIdFilePrint = 57607,
    kIdFilePrintPreview = 57609,
    kIdFileMruFirst = 57616,  // the "Recent File" placeholder; entries follow
    kIdEditClear = 57632,
    kIdEditCopy = 57634,
    kIdEditCut = 57635,
    kIdEditFind = 57636,
    kIdEditPaste = 57637,
    kIdEditReplace = 57641,
    kIdEditSelectAll = 57642,
    kIdEditUndo = 57643,
    kIdEditRedo = 57644,
    kIdAppAbout = 57664,
    kIdAppExit = 57665,
    kIdHelpIndex = 57666,
    kIdHelpUsing = 57668,
    kIdContextHelp = 57669,
    kIdHelp = 57670,
    kIdDefaultHelp = 57671,
    kIdNextPane = 57680,
    kIdPrevPane = 57681,
    kIdWindowNew = 57648,
    kIdWindowCascade = 57650,
    kIdWindowTile = 57651,
    kIdWindowArrange = 57649,
    kIdWindowFirst = 65280,  // the Window menu's list of open windows; 9 entries
    kIdViewToolbar = 59392,
    kIdViewStatusBar = 59393,
    kIdIdleMessage = 57345,
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandState&)>;

    virtual ~CommandTarget() = default;

    void OnCommand(int id, Handler run) { entries_[id].run = std::move(run); }
    void OnCommandUpdate(int id, Updater update) { entries_[id].update = std::move(update); }

    /// Runs the handler; false when this target has none.
    bool RunCommand(int id) const;
    /// Fills the state from the update handler, else enables a handled
    /// command; false when this target knows nothing of the id.
    bool UpdateCommand(int id, CommandState& state) const;

private:
    struct Entry {
        Handler run;
        Updater update;
    };
    std::unordered_map<int, Entry> entries_;
};

/// Runs the command on the first target of the chain that handles it
/// (null targets are skipped); false when none does.
bool RouteCommand(std::span<const CommandTarget* const> chain, int id);

/// The state from the first target that knows the id; disabled when none does.
CommandState RouteUpdate(std::span<const CommandTarget* const> chain, int id);

}  // namespace ui
