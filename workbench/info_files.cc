/*
 * Finds and opens the documents that describe a file: a sibling with the same base name and
 * another extension. Extensions are tried in an order the caller gives, with a fallback to the
 * file system's case resolution. The template commands open the first match through the desktop
 * shell. The model and project command opens a .HLP that way, but hands a .DOC to the editor named
 * by the Editor variable. A missing document or editor setting is reported with ReportError
 * instead of being returned.
 */
#include "workbench/info_files.h"

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_path.h"
#include "platform/ui/shell.h"
#include "workbench/engine_link.h"
#include "workbench/frame_logic.h"

namespace workbench {

// Only a dot after the last separator counts as an extension. For example, "dir.v1/model" with
// ".htm" gives "dir.v1/model.htm", and "dir/model.xmi" gives "dir/model.htm".
std::string WithExtension(const std::string& path, const char* extension) {
    size_t sep = path.find_last_of("/\\");
    size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = path.rfind('.');
    std::string out = dot == std::string::npos || dot < nameStart ? path : path.substr(0, dot);
    return out + extension;
}

// For each extension, the exact spelling is tried before the case-resolved one. The first
// extension with a hit wins, so the list order sets the priority.
std::string FindDescribingFile(const std::string& path,
                               std::initializer_list<const char*> extensions) {
    os::FileSystem& fs = WorkbenchFileSystem();
    for (const char* ext : extensions) {
        std::string candidate = WithExtension(path, ext);
        if (fs.IsRegularFile(candidate)) return candidate;
        std::string resolved = fs.ResolveCase(candidate);
        if (fs.IsRegularFile(resolved)) return resolved;
    }
    return {};
}

namespace {

bool OpenFirst(const std::string& path, std::initializer_list<const char*> extensions,
               ui::Shell& shell) {
    std::string found = FindDescribingFile(path, extensions);
    if (found.empty()) return false;
    shell.Open(found);
    return true;
}

}  // namespace

void ViewTemplateInfo(const std::string& templatePath, ui::Shell& shell) {
    if (!OpenFirst(templatePath, {".htm", ".hlp", ".doc", ".rtf"}, shell))
        ReportError("Need corresponding .htm, .hlp, .doc or .rtf file to\ndescribe '%s'",
                    AString(templatePath.c_str()));
}

void TemplateMoreInfo(const std::string& path, ui::Shell& shell) {
    if (!OpenFirst(path, {".htm", ".rtf", ".doc", ".hlp"}, shell))
        ReportError("Need a .htm, .rtf, .doc or .hlp file for '%s'", AString(path.c_str()));
}

void FileMoreInfo(const std::string& path, ui::Shell& shell) {
    // Only .HLP is opened directly. A .DOC also needs the Editor variable, which is checked only
    // after the file is found.
    if (OpenFirst(path, {".HLP"}, shell)) return;
    std::string doc = FindDescribingFile(path, {".DOC"});
    if (doc.empty()) {
        ReportError("Need a .HLP or .DOC file to describe '%s'", AString(path.c_str()));
        return;
    }
    std::string editor = evar::Editor();
    if (editor.empty()) {
        ReportError("Need an 'Editor' variable defined in the VEXO.INI file.");
        return;
    }
    shell.Start(EditorArgv(editor, doc));
}

}  // namespace workbench
