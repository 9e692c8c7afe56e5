/*
 * Makes the main frame's decisions that need no window: the message-box style for each level, the
 * help page's location and failure text, and the File Open dialog's set-up. It also gives the
 * start folder and title of the output-folder chooser, the external editor's argument vector, and
 * the conversion of paths to and from a project's folder. Apart from the constant tables, nothing
 * keeps state between calls, so the functions can be called in any order. The file-system checks
 * go through os::IsDirectory and ui::FindProgram. For files below the project's folder,
 * PathFromProject undoes what PathForProject did.
 */
#include "workbench/frame_logic.h"

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/ui/shell.h"

namespace workbench {

MessageStyle MessageStyleFor(int level) {
    // Levels 1 to 4 get OK/Cancel with a caption and a matching icon. Any other level, such as 0
    // or 5, falls to a plain OK box with an empty caption and no icon.
    switch (level) {
    case 1: return {"-- Error --", ui::Buttons::OkCancel, ui::Icon::Stop};
    case 2: return {"-- Warning --", ui::Buttons::OkCancel, ui::Icon::Exclamation};
    case 3: return {"-- Information --", ui::Buttons::OkCancel, ui::Icon::Information};
    case 4: return {"-- Question --", ui::Buttons::OkCancel, ui::Icon::Question};
    default: return {"", ui::Buttons::Ok, ui::Icon::None};
    }
}

std::string ExpandLineFeeds(const std::string& text) {
    AString s(text.c_str());
    s.ReplaceAll("\n", "\r\n");
    return std::string(s.View());
}

bool IsNewGenerationNotice(const std::string& path) { return os::EqualsFolded(path, "-NEW-"); }

std::string HelpViewerFailure(int status, const std::string& page) {
    // Example: status 3 with page "a.htm" gives the no-viewer sentence, a line break, then "The
    // help page is a.htm". Status 2 instead names 2 in the xdg-open sentence.
    const std::string where = "\r\nThe help page is " + page;
    if (status == kNoViewer) return "No program to open HTML pages was found." + where;
    return "The program that opens HTML pages failed (xdg-open ended with status " +
           std::to_string(status) + ")." + where;
}

std::string HelpTopicPath(const std::string& exePath, const std::string& topic) {
    size_t sep = exePath.find_last_of("/\\");
    // The trailing separator is kept, so "/usr/bin/vexo" gives "/usr/bin/". A path with no
    // separator gives "", and the result is then the relative "doc/<topic>".
    std::string dir = sep == std::string::npos ? std::string() : exePath.substr(0, sep + 1);
    // An installed program keeps its pages below the prefix, not beside itself.
    if (dir.size() > 1 && !os::IsDirectory(dir + "doc")) {
        // The search starts at size-2 to skip dir's own trailing separator. For "/usr/bin/" it
        // finds the slash at 4, so shared becomes "/usr/share/doc/vexo".
        size_t up = dir.find_last_of("/\\", dir.size() - 2);
        std::string shared =
            up == std::string::npos ? std::string() : dir.substr(0, up + 1) + "share/doc/vexo";
        if (!shared.empty() && os::IsDirectory(shared)) return shared + "/" + topic;
    }
    // Reached when dir has its own doc folder, when dir is "" or "/", or when the shared folder is
    // missing too.
    return dir + "doc/" + topic;
}

// Pairs each help command id with its page's file name. Some names contain spaces and are used
// exactly as written.
const HelpTopic kHelpTopics[6] = {
    {20852, "VexoOverview.htm"},        {20845, "VexoObjectModels.htm"},
    {20847, "VexoTemplates.htm"},       {20848, "VEXO Template Tutorial.htm"},
    {20849, "Using VEXO with XML.htm"}, {20860, "VexoForJava.htm"},
};

namespace {

struct OpenChoice {
    const char* pattern;
    const char* filter;
    const char* title;
};

// Each choice gives the default file pattern, a filter string of label|pattern pairs ending in
// "||", and the title. Each filter lists its own type first.
constexpr OpenChoice kOpenModel = {"*.dsm",
                                   "VEXO Obj Model (*.dsm)|*.dsm|XDSM Model "
                                   "(*.xdsm)|*.xdsm|Template Files (*.tem)|*.tem|VEXO Project "
                                   "(*.spj)|*.spj|All Files (*.*)|*.*||",
                                   "Open DSM File"};
constexpr OpenChoice kOpenTemplate = {"*.tem",
                                      "Template Files (*.tem)|*.tem|VEXO Obj Model "
                                      "(*.dsm)|*.dsm|XDSM Model (*.xdsm)|*.xdsm|VEXO Project "
                                      "(*.spj)|*.spj|All Files (*.*)|*.*||",
                                      "Open Template File"};
constexpr OpenChoice kOpenProject = {"*.spj",
                                     "VEXO Project (*.spj)|*.spj|VEXO Obj Model (*.dsm)|*.dsm|XDSM "
                                     "Model (*.xdsm)|*.xdsm|Template Files "
                                     "(*.tem)|*.tem|All Files (*.*)|*.*||",
                                     "Open Project File"};
constexpr OpenChoice kOpenXdsm = {"*.xdsm",
                                  "XDSM Model (*.xdsm)|*.xdsm|VEXO Project (*.spj)|*.spj|VEXO Obj "
                                  "Model (*.dsm)|*.dsm|Template Files "
                                  "(*.tem)|*.tem|All Files (*.*)|*.*||",
                                  "Open XDSM File"};

}  // namespace

ui::FileDialogSpec OpenFileSpec(const std::string& viewKind, const std::string& docPath,
                                std::string& folder) {
    // The model choice is the default: it is used with no view and for any view kind not matched
    // below.
    const OpenChoice* choice = &kOpenModel;
    folder.clear();
    ui::FileDialogSpec spec;
    spec.mustExist = true;
    if (viewKind.empty()) {
        // With no view, folder stays "" and the file name is the bare pattern.
        spec.fileName = choice->pattern;
    } else {
        size_t sep = docPath.find_last_of("/\\");
        // The folder leaves out the separator, which the file name below puts back as "/".
        folder = sep == std::string::npos ? std::string() : docPath.substr(0, sep);
        if (viewKind == "CTemView")
            choice = &kOpenTemplate;
        else if (viewKind == "CProjView")
            choice = &kOpenProject;
        else if (docPath.size() >= 4 && docPath.compare(docPath.size() - 4, 4, "xdsm") == 0)
            choice = &kOpenXdsm;
        spec.fileName = folder + "/" + choice->pattern;
    }
    spec.filter = choice->filter;
    spec.title = choice->title;
    return spec;
}

std::string ContainingFolder(const std::string& path) {
    AString s(path.c_str());
    // A run of several separators is cut as one, so "a/b//c" gives "a/b". A path with no separator
    // comes back whole, not as "".
    StrRange run = s.FindLastRunOf(CharSet("\\/"));
    if (run.len == 0) return path;
    return std::string(s.Before(run).View());
}

std::string OutputFolderStart(const std::string& outDir, const std::string& model) {
    // An output folder that is set and exists wins. A set folder that no longer exists falls
    // through to the model's folder.
    if (!outDir.empty() && os::IsDirectory(outDir)) return outDir;
    // A bare model name has no folder to offer, so the result is "".
    if (model.find_first_of("\\/") == std::string::npos) return {};
    const std::string folder = ContainingFolder(model);
    return !folder.empty() && os::IsDirectory(folder) ? folder : std::string();
}

std::string OutputFolderTitle(const std::string& outDir) {
    return outDir.empty() ? "Output Directory (none set: the model's folder)" : "";
}

std::vector<std::string> EditorArgv(const std::string& editor, const std::string& path) {
    std::string native = os::NativePath(path);
    // An empty result from FindProgram means the editor is not on PATH. xdg-open then opens the
    // file with the desktop's handler for its type.
    if (ui::FindProgram(editor).empty()) return {"xdg-open", native};
    return {editor, native};
}

namespace {

// The project file's folder with its last separator; "" without one.
std::string ProjectFolderOf(const std::string& projectFile) {
    size_t cut = projectFile.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : projectFile.substr(0, cut + 1);
}

}  // namespace

std::string PathForProject(const std::string& path, const std::string& projectFile) {
    const std::string folder = ProjectFolderOf(projectFile);
    // The folder keeps its trailing separator, so "/p/" is not a prefix of "/p2/x.dsm". Relative
    // paths, the folder itself and paths outside it come back unchanged. Example: "/p/m/x.dsm"
    // with project "/p/a.spj" gives "m/x.dsm".
    if (folder.empty() || !os::IsAbsolute(path) || path.size() <= folder.size() ||
        path.compare(0, folder.size(), folder) != 0)
        return path;
    return path.substr(folder.size());
}

std::string PathFromProject(const std::string& stored, const std::string& projectFile) {
    // Empty and absolute paths pass through unchanged. So "m/x.dsm" with project "/p/a.spj" gives
    // back "/p/m/x.dsm".
    if (stored.empty() || os::IsAbsolute(stored)) return stored;
    const std::string folder = ProjectFolderOf(projectFile);
    return folder.empty() ? stored : folder + stored;
}

bool LooksLikeTemplate(const std::string& path) {
    // Matches anywhere, not only as the extension, so "a.temp" and "x.tem/b" both count. A path
    // that starts with ".tem" never does, because find returns that first position, 0.
    size_t at = path.find(".tem");
    return at != std::string::npos && at > 0;
}

}  // namespace workbench
