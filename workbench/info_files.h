#pragma once
// The documents that describe a model, template or project: a file beside
// it with the same name and another extension, opened with the desktop's
// viewer or given to the external editor.

#include <initializer_list>
#include <string>

namespace ui {
class Shell;
}

namespace workbench {

/// The path with its file name's extension (from the name's last '.' on)
/// replaced by `extension`; appended when the name has none. The rest of the
/// path is kept as spelled.
std::string WithExtension(const std::string& path, const char* extension);

/// The first existing regular file among the path with each extension in
/// turn (a name that differs only in ASCII case counts); "" when none.
std::string FindDescribingFile(const std::string& path,
                               std::initializer_list<const char*> extensions);

/// "&View Template Info..." of the option dialog: the template's .htm, .hlp,
/// .doc or .rtf, opened; an error when there is none.
void ViewTemplateInfo(const std::string& templatePath, ui::Shell& shell);
/// "More Info..." of the template selection: .htm, .rtf, .doc or .hlp.
void TemplateMoreInfo(const std::string& path, ui::Shell& shell);
/// "More Info..." of the model and project selections: a .HLP is opened, a
/// .DOC given to the editor of "Editor".
void FileMoreInfo(const std::string& path, ui::Shell& shell);

}  // namespace workbench
