#include "template/template_loader.h"

#include "template/directives.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "platform/file_keys.h"
#include "platform/os_path.h"
#include "template/stmt_parsers.h"
#include "template/tem_scanner.h"
#include "template/template_reach.h"

namespace {

// Where an imported file was named.
struct ImportLine {
    AString path;  // of the importing file
    int32_t line = 0;
};

// The files of one load, each read once in list order. A file is known by
// what the system opens, so a file reached under two spellings (a diamond of
// imports from different directories, a cycle, a linked folder or a hard link)
// is read only once.
class TemplateFileList {
public:
    TemplateFileList(const char* mainPath, os::FileSystem& fs) : fs_(fs) { Add(AString(mainPath)); }

    /// `from` is the import line that names the file; none for the main file.
    void Add(const AString& name, const ImportLine& from = ImportLine()) {
        if (!seen_.insert(Identity(name)).second) return;
        names_.Append(name);
        from_.push_back(from);
    }
    int Count() const { return names_.Count(); }
    const AString& At(int index) const { return names_.GetAt(index); }
    const ImportLine& From(int index) const { return from_[static_cast<size_t>(index)]; }
    /// The names as the files were found, for the run that must not write over them.
    void Found(StrArray& out) const {
        for (int i = 0; i < names_.Count(); ++i) out.Append(FindInputFile(At(i).Text(), fs_));
    }

private:
    std::string Identity(const AString& name) {
        return keys_.Key(fs_, FindInputFile(name.Text(), fs_).View());
    }

    os::FileSystem& fs_;
    os::FileKeys keys_;
    StrArray names_;
    std::vector<ImportLine> from_;
    std::unordered_set<std::string> seen_;
};

bool InputExists(const AString& path, os::FileSystem& fs) {
    return FileExists(FindInputFile(path.Text(), fs).Text(), fs);
}

// The file named by an import line; `files` receives it.
void ImportFile(ScannerForTemFile& scanner, int32_t& ok, TemplateFileList& files) {
    const CharSet& ws = WhiteSpaceSet();
    AString name(ws.Skip(ws.Find(scanner.LineText().Text())));
    name.TrimRight(ws);
    if (name.StartsWith("\"")) name.DropFirst();
    if (!name.IsEmpty() && name.EndsWith("\"")) name.DropLast();
    if (name.IsEmpty()) {
        ReportError("Template line %s.  $$IMPORT directive found without a file name:\n   '%s'",
                    LineNumberText(scanner.LineNumber()), scanner.LineText());
        ok = 0;
        return;
    }

    AString candidate = name;
    if (IsRelativePath(name.Text())) {
        // Beside the importing file, then along the search path.
        // Lexical, so that a path with unusual characters never sends imports
        // to the current directory.
        const std::string dir = os::DirectoryPart(scanner.Path().View());
        if (!dir.empty()) candidate = AString(os::JoinPath(dir, name.View()).c_str());
        AString found;
        os::FileSystem& fs = scanner.FileSystem();
        if (!InputExists(candidate, fs) &&
            FindInSearchPath(evar::TemplateSearchPath(), name.Text(), found, fs))
            candidate = found;
    }
    files.Add(candidate, ImportLine{scanner.Path(), scanner.LineNumber()});
}

void LoadOneFile(ScannerForTemFile& scanner, const ImportLine& from, TemBlockStmt& root,
                 int32_t& ok, TemplateFileList& files, TemplateReach* names) {
    const bool isMain = from.line == 0;
    ok = scanner.IsOpen() ? 1 : 0;
    TemKind kind = TemKind::EndOfFile;
    if (ok) {
        root.SetLine(scanner.LineNumber());
        kind = scanner.ClassifyTemKeyword();
        while (ok && kind != TemKind::End && kind != TemKind::EndOfFile) {
            if (kind == TemKind::Default) {
                ReportError(
                    "Template line %s.  This statement kind can only appear inside a .select "
                    "block:\n   '%s'",
                    LineNumberText(scanner.LineNumber()), scanner.LineText());
                ok = 0;
            } else if (kind == TemKind::Import) {
                ImportFile(scanner, ok, files);
            } else if (kind == TemKind::Module || isMain) {
                TemStmt* stmt = ParseStatement(kind, scanner, ok);
                if (stmt != nullptr) {
                    if (ok) {
                        root.body.Append(stmt);
                        if (names != nullptr) names->AddStatement(*stmt);
                    } else {
                        delete stmt;
                    }
                }
            } else {
                ReportError(
                    "Template line %s.  Only .module blocks and other import directives can "
                    "appear\n"
                    "inside an imported .tem file:\n   '%s'",
                    LineNumberText(scanner.LineNumber()), scanner.LineText());
                ok = 0;
            }
            kind = scanner.NextLine();
        }
    }
    if (kind == TemKind::End) {
        ok = 0;
        ReportError("Template line %s. \nExtra .end statement found in template: %s",
                    LineNumberText(scanner.LineNumber()), scanner.Path());
    }
    if (ok) return;
    if (!scanner.IsOpen() && !isMain)
        ReportError("Error(s) found during load of template file '%s', imported on line %s of '%s'",
                    scanner.Path(), LineNumberText(from.line), from.path);
    else
        ReportError("Error(s) found during load of template file '%s'", scanner.Path());
}

// The main file (read by `scanner`) and then every file it imports.
TemBlockStmt* LoadTemplate(ScannerForTemFile& scanner, int32_t& ok, TemplateReach* names,
                           StrArray* read) {
    auto* root = new TemBlockStmt;
    TemplateFileList files(scanner.Path().Text(), scanner.FileSystem());
    CallLineCheck calls;
    LoadOneFile(scanner, ImportLine(), *root, ok, files, names);
    calls.Collect(scanner);
    for (int i = 1; ok && i < files.Count(); ++i) {
        const AString name = files.At(i);  // copies: the list grows while the file loads
        const ImportLine from = files.From(i);
        if (name.IsEmpty()) break;
        ScannerForTemFile imported(name.Text(), scanner.FileSystem());
        LoadOneFile(imported, from, *root, ok, files, names);
        calls.Collect(imported);
    }
    if (ok) calls.Report(*root, names);
    if (read) files.Found(*read);
    if (!ok) {
        delete root;
        return nullptr;
    }
    return root;
}

// Nothing is read for an unnamed template: its tree stays empty.
template <class Source>
TemBlockStmt* LoadNamed(const Source& main, const char* name, os::FileSystem& fs, int32_t& ok,
                        TemplateReach* names, StrArray* read) {
    if (!ok) return nullptr;
    if (name == nullptr || *name == '\0') return new TemBlockStmt;
    ScannerForTemFile scanner(main, fs);
    return LoadTemplate(scanner, ok, names, read);
}

}  // namespace

TemBlockStmt* LoadTemplateFile(const char* path, os::FileSystem& fs, int32_t& ok,
                               TemplateReach* names, StrArray* read) {
    return LoadNamed(path, path, fs, ok, names, read);
}

TemBlockStmt* LoadTemplateText(const TemText& source, os::FileSystem& fs, int32_t& ok,
                               TemplateReach* names, StrArray* read) {
    return LoadNamed(source, source.name, fs, ok, names, read);
}

VexoTemplate::VexoTemplate(const char* templatePath, os::FileSystem& fs)
    : path(templatePath), publishedNames(std::make_unique<TemplateReach>()) {
    TemModuleNames().Clear();
    root = LoadTemplateFile(templatePath, fs, loadOk, publishedNames.get(), &files);
    if (root == nullptr) publishedNames = std::make_unique<TemplateReach>();
}

VexoTemplate::VexoTemplate(const TemText& source, os::FileSystem& fs)
    : path(source.name), publishedNames(std::make_unique<TemplateReach>()) {
    TemModuleNames().Clear();
    root = LoadTemplateText(source, fs, loadOk, publishedNames.get(), &files);
    if (root == nullptr) publishedNames = std::make_unique<TemplateReach>();
}

VexoTemplate::~VexoTemplate() {
    // The default module points into this tree.
    if (generatedIn) ForgetDefaultModule(*generatedIn);
    delete root;
}
