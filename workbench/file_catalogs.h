#pragma once
// Catalogs of known models, templates and projects: entries of title,
// description and path, kept in an index file ("dsms.tbl", "tems.tbl",
// "spjs.tbl") so that files can be picked by title. Qt-free.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace workbench {

struct FileDesc {
    std::string title;
    std::string description;
    std::string path;
};

/// Title and description as a file states them.
struct FileText {
    std::string title;
    std::string description;
};

/// The paths found by one directory scan.
class FileList {
public:
    /// Every file below the folder whose name holds the extension (ignoring
    /// case; an extension beginning with "*" matches every file), in listing
    /// order, each subdirectory where it stands in the listing. A folder that
    /// cannot be read is skipped; a folder reached again through a symlink is
    /// not walked twice.
    void Scan(const std::string& extension, const std::string& folder, bool recursive);

    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

class FileCatalog {
public:
    FileCatalog() = default;
    FileCatalog(const FileCatalog&) = delete;
    FileCatalog& operator=(const FileCatalog&) = delete;
    virtual ~FileCatalog();

    /// The extension of the catalogued files (".dsm").
    virtual const char* GetCatalogExtension() const = 0;
    /// The index file: in the program folder when that is writable, else in
    /// the settings directory.
    std::string GetCatalogIndexPath() const;
    /// The folder scanned when the index file is missing: the program folder.
    virtual std::string GetCatalogDirectory() const;
    /// Both read in one pass; a file that cannot be read gives empty texts.
    virtual FileText ReadFileText(const std::string& path) const = 0;
    std::string GetFileTitle(const std::string& path) const { return ReadFileText(path).title; }
    std::string GetFileDescription(const std::string& path) const {
        return ReadFileText(path).description;
    }

    /// Replaces the entries by the index file's, with titles and descriptions
    /// read afresh from the files that exist. A missing index is rebuilt from
    /// a scan of the catalog directory when asked; a damaged one is reported
    /// and only its sound entries are kept.
    void Load(bool rebuildIfMissing);
    /// Writes the index when an entry was added since the last save. A failed
    /// write is reported and leaves the catalog dirty; returns false then.
    bool Save();
    /// Refreshes the entry of the path, or appends a new one (dirty). Returns
    /// the entry's position.
    size_t AddFile(const std::string& path);
    /// Adds every catalogued file below the folder; returns how many were found.
    size_t AddDirectory(const std::string& folder);
    /// The catalog of exactly the files below the folder; a folder without
    /// any leaves the catalog as it is. Returns how many were found.
    size_t RebuildFrom(const std::string& folder);

    /// The first entry whose path equals the given one, letter case
    /// included (either separator), or null.
    const FileDesc* FindEntry(const std::string& path) const;
    /// Position of FindEntry's entry; -1 when none.
    long FindEntryIndex(const std::string& path) const;
    /// The first entry of exactly that title, or null.
    const FileDesc* FindEntryByTitle(const std::string& title) const;

    const std::vector<FileDesc>& Entries() const { return entries_; }
    void RemoveAll();
    bool IsDirty() const { return dirty_; }

protected:
    /// The index file's name ("dsms.tbl").
    virtual const char* IndexFileName() const = 0;

private:
    void Append(FileDesc entry);
    size_t AddScanned(const std::string& folder, bool replace);

    bool dirty_ = false;
    std::vector<FileDesc> entries_;
    std::unordered_map<std::string, size_t> byPath_;  // path key to first entry
};

class VexoDsmCatalog : public FileCatalog {
public:
    const char* GetCatalogExtension() const override { return ".dsm"; }
    FileText ReadFileText(const std::string& path) const override;

protected:
    const char* IndexFileName() const override { return "dsms.tbl"; }
};

class VexoTemCatalog : public FileCatalog {
public:
    const char* GetCatalogExtension() const override { return ".tem"; }
    FileText ReadFileText(const std::string& path) const override;

protected:
    const char* IndexFileName() const override { return "tems.tbl"; }
};

class VexoProjCatalog : public FileCatalog {
public:
    const char* GetCatalogExtension() const override { return ".spj"; }
    /// The project's name and description; empty for a file of another
    /// version or one that cannot be read.
    FileText ReadFileText(const std::string& path) const override;

protected:
    const char* IndexFileName() const override { return "spjs.tbl"; }
};

/// The program folder the catalogs live in: "VEXO_Dir", else the folder of
/// the running program.
std::string CatalogProgramFolder();

/// The leading comment block of a model or template: the first line after
/// `titlePrefix` is the title; the following lines that begin with
/// `commentPrefix` flow into the description.
FileText ReadCommentHeader(std::string_view text, std::string_view titlePrefix,
                           std::string_view commentPrefix);

/// The index file's bytes for the entries. A bar in a path is written "\|"
/// (a backslash run before it, or ending the path, doubled) and a description
/// line that begins with "." gets one more, so that every entry reads back.
std::string IndexFileBytes(const std::vector<FileDesc>& entries);

/// The entries of an index file's text (line ends already LF). `damaged` is
/// set when the text holds something its writer never writes: stray lines,
/// a header without a usable path, an overlong header line, or a last entry
/// cut off before its "." line. Unusable entries are left out. Each
/// description line comes back ended by CR LF.
std::vector<FileDesc> ParseIndexFile(std::string_view text, bool& damaged);

/// Loads the template, model and project catalogs in that order, rebuilding
/// missing index files, as start-up does.
void RefreshAllCatalogs();

}  // namespace workbench
