#pragma once
// What the main frame and the message dialogs decide without a window:
// message-box styles, help-page paths, the File Open dialog's set-up, the
// folder of a generated file and the editor's argument vector.

#include <string>
#include <vector>

#include "platform/ui/ui_host.h"

namespace workbench {

struct MessageStyle {
    const char* caption;
    ui::Buttons buttons;
    ui::Icon icon;
};

/// Caption, buttons and icon of an engine message of the level.
MessageStyle MessageStyleFor(int level);

/// Every "\n" becomes "\r\n", left to right without rescanning.
std::string ExpandLineFeeds(const std::string& text);

/// True for the pseudo-path that announces a new generation ("-NEW-" in any case).
bool IsNewGenerationNotice(const std::string& path);

/// The program's folder (the path up to its last separator, kept), "doc/"
/// and the topic file; when that folder has no "doc" but its parent has
/// "share/doc/vexo" (an installed program), the topic file there.
std::string HelpTopicPath(const std::string& exePath, const std::string& topic);

/// The viewer's status when it finds no program for a page (xdg-open's own).
inline constexpr int kNoViewer = 3;
/// What the user reads when the viewer of help page `page` ended with
/// `status` (kNoViewer also when there is no viewer at all).
std::string HelpViewerFailure(int status, const std::string& page);

struct HelpTopic {
    int command;
    const char* file;
};
extern const HelpTopic kHelpTopics[6];

/// File Open's dialog for the active view: its kind ("" without a view) and
/// its document's path. `folder` receives the folder to make current ("" for none).
ui::FileDialogSpec OpenFileSpec(const std::string& viewKind, const std::string& docPath,
                                std::string& folder);

/// The path before its last run of separators; the path itself without one.
std::string ContainingFolder(const std::string& path);

/// Where the output-folder chooser starts: the output folder when it is
/// one, else the model's folder when that is one; "" (the current folder)
/// for neither.
std::string OutputFolderStart(const std::string& outDir, const std::string& model);

/// The output-folder chooser's title: "" with a folder set; without one,
/// that a generation writes into its model's folder.
std::string OutputFolderTitle(const std::string& outDir);

/// The editor with the file as its one argument; xdg-open with the file when
/// the editor is not found along PATH.
std::vector<std::string> EditorArgv(const std::string& editor, const std::string& path);

/// A model or template path as a project stores it: relative to the project
/// file's folder when the file lies below that folder, else unchanged. A
/// project never saved (`projectFile` "") keeps every path as it is.
std::string PathForProject(const std::string& path, const std::string& projectFile);
/// The file a stored path names: a relative one lies in the project file's folder.
std::string PathFromProject(const std::string& stored, const std::string& projectFile);

/// True when ".tem" stands in the path after its first character.
bool LooksLikeTemplate(const std::string& path);

}  // namespace workbench
