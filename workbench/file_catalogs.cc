/*
 * Keeps catalogs of model, template and project files and stores them in an index file that lists
 * each entry's path, title and description. A scan walks folders through the workbench file
 * system, skipping special entries and folders already visited. Each path it finds goes through
 * AddFile, which reads the file's texts with the subclass's ReadFileText. Entries sit in a vector,
 * and a map from path key to position, kept in step by Append and RemoveAll, finds them by path.
 * Save writes the entries with IndexFileBytes only after an add has marked the catalog dirty, and
 * Load parses them back with ParseIndexFile, whose escaping undoes the writer's.
 */
#include "workbench/file_catalogs.h"

#include <cstdio>
#include <cstring>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/settings.h"
#include "platform/file_system.h"
#include "platform/os_path.h"
#include "platform/os_process.h"
#include "workbench/engine_link.h"
#include "workbench/proj_arch.h"

namespace workbench {

namespace {

constexpr char kCrLf[] = "\r\n";
// Longer header lines are not the writer's: no path or title comes near it.
constexpr size_t kMaxHeaderLine = 65536;
// A first line longer than this is no title (a binary file, say).
constexpr size_t kMaxTitle = 32767;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string_view TrimRight(std::string_view s, const CharSet& set) {
    while (!s.empty() && set.Contains(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s, const CharSet& set) {
    s = TrimRight(s, set);
    while (!s.empty() && set.Contains(s.front())) s.remove_prefix(1);
    return s;
}

/// Replaces every run of three CR LF pairs by two, left to right.
void CollapseBreaks(std::string& text) {
    static constexpr std::string_view kThree = "\r\n\r\n\r\n";
    std::string out;
    size_t pos = 0;
    size_t at;
    // The search resumes after each replaced run, so runs are not merged: four pairs match once at
    // 0, pos becomes 6, the last pair is copied, and three pairs remain; six pairs match twice and
    // become four.
    while ((at = text.find(kThree, pos)) != std::string::npos) {
        out.append(text, pos, at - pos).append("\r\n\r\n");
        pos = at + kThree.size();
    }
    // Nothing matched, so the text is left as it was and no copy is swapped in.
    if (pos == 0) return;
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

/// Builds a title and description from the lines of a leading comment block.
class CommentHeader {
public:
    CommentHeader(std::string_view titlePrefix, std::string_view commentPrefix)
        : titlePrefix_(titlePrefix), commentPrefix_(commentPrefix) {}

    void FirstLine(std::string_view line) {
        // A first line without the title prefix leaves the title empty; a title longer than
        // kMaxTitle is dropped the same way.
        if (!StartsWith(line, titlePrefix_)) return;
        line.remove_prefix(titlePrefix_.size());
        if (line.size() <= kMaxTitle) text_.title.assign(line);
    }

    /// False once the line ends the comment block.
    bool NextLine(std::string_view line) {
        // The first line that lacks the comment prefix ends the block, so code after the header is
        // never read.
        if (!StartsWith(line, commentPrefix_)) return false;
        const CharSet& white = WhiteSpaceSet();
        std::string_view t = TrimRight(line.substr(commentPrefix_.size()), white);
        std::string& d = text_.description;
        // A line holding only the prefix, or only trailing white after it, becomes a paragraph
        // break.
        if (t.empty()) {
            d += "\r\n\r\n";
        } else if (t[0] == '\t' ||
                   (t.size() >= 2 && white.Contains(t[0]) && white.Contains(t[1]))) {
            // A line indented by a tab or two white characters is kept verbatim on a line of its
            // own; flowing text before it is ended first. For example, "--  a  b" adds "  a  b"
            // and CR LF.
            if (flowing_) d += kCrLf;
            flowing_ = false;
            d.append(t).append(kCrLf);
        } else {
            // Other lines are trimmed and joined by one space: "-- one" then "-- two" give "one
            // two ".
            d.append(Trim(t, white)).append(" ");
            flowing_ = true;
        }
        return true;
    }

    FileText Finish() {
        // Consecutive empty comment lines pile up breaks; two of them give four CR LF pairs, cut
        // here to three.
        CollapseBreaks(text_.description);
        return std::move(text_);
    }

private:
    std::string_view titlePrefix_;
    std::string_view commentPrefix_;
    FileText text_;
    bool flowing_ = false;
};

/// Reads only the leading comment block of the file.
FileText ReadFileHeader(const std::string& path, std::string_view titlePrefix,
                        std::string_view commentPrefix) {
    std::unique_ptr<os::InputStream> in = WorkbenchFileSystem().OpenInput(path);
    // A file that cannot be opened yields empty title and description.
    if (!in) return {};
    CommentHeader header(titlePrefix, commentPrefix);
    std::string line;
    // The first line is always taken as the title line, so comment lines count only from the
    // second line on.
    if (in->ReadTextLine(line)) {
        header.FirstLine(line);
        while (in->ReadTextLine(line) && header.NextLine(line)) {
        }
    }
    return header.Finish();
}

/// The comparison key of a path: separators folded, letter case kept, as
/// the file system tells names apart.
std::string PathKey(std::string_view path) {
    // Only backslashes become slashes: "a\b" and "a/b" share a key, while "A/b" has its own.
    std::string key(path);
    for (char& c : key)
        if (c == '\\') c = '/';
    return key;
}

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(os::FoldAscii(c));
    return out;
}

/// Extension tests ignore case: Order.DSM is a model.
bool NameHolds(std::string_view name, std::string_view extension) {
    // A substring test, not a suffix test: "old.dsm.bak" counts as a model file.
    return Folded(name).find(Folded(extension)) != std::string::npos;
}

/// Not empty and free of control bytes: what a scan can have written.
bool IsUsablePath(std::string_view path) {
    if (path.empty()) return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string JoinScanned(const std::string& folder, const std::string& name) {
    // No separator is added when the folder already ends in one or is empty.
    if (folder.empty() || os::IsSeparator(folder.back())) return folder + name;
    return folder + "/" + name;
}

void ScanFolder(os::FileSystem& fs, const std::string& folder, std::string_view extension,
                bool recursive, std::vector<os::DirId>& seen, std::vector<std::string>& out) {
    os::DirId id;
    // A folder whose id cannot be read is still listed but not recorded, so revisits of it are not
    // detected.
    if (fs.GetDirId(folder, id)) {
        for (const os::DirId& s : seen)
            if (s == id) return;
        seen.push_back(id);
    }
    std::vector<os::DirEntry> entries;
    if (!fs.ListDirectory(folder, entries)) return;
    // A leading "*" in the extension matches every file, whatever the rest of it says.
    const bool every = !extension.empty() && extension[0] == '*';
    for (const os::DirEntry& e : entries) {
        // A FIFO named *.dsm would keep the catalog's reader waiting for ever.
        if (e.special) continue;
        if (e.isDir) {
            // Without recursion, subfolders are skipped entirely rather than listed.
            if (recursive)
                ScanFolder(fs, JoinScanned(folder, e.name), extension, recursive, seen, out);
        } else if (every || NameHolds(e.name, extension)) {
            out.push_back(JoinScanned(folder, e.name));
        }
    }
}

}  // namespace

FileText ReadCommentHeader(std::string_view text, std::string_view titlePrefix,
                           std::string_view commentPrefix) {
    CommentHeader header(titlePrefix, commentPrefix);
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        // A last line without LF is still read, and a trailing LF adds no empty line, because the
        // loop stops once pos reaches the end.
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            header.FirstLine(line);
            first = false;
        } else if (!header.NextLine(line)) {
            break;
        }
    }
    return header.Finish();
}

void FileList::Scan(const std::string& extension, const std::string& folder, bool recursive) {
    std::vector<os::DirId> seen;
    // The visited set is fresh for each call, while paths_ keeps growing, so repeated scans append
    // to the earlier results.
    ScanFolder(WorkbenchFileSystem(), folder, extension, recursive, seen, paths_);
}

FileCatalog::~FileCatalog() = default;

std::string CatalogProgramFolder() {
    std::string folder = evar::VexoDir();
    // An empty variable means the folder of the running program.
    return folder.empty() ? os::ProgramDirectory() : folder;
}

std::string FileCatalog::GetCatalogIndexPath() const {
    std::string folder = CatalogProgramFolder();
    if (!WorkbenchFileSystem().IsWritableDirectory(folder))
        folder = FindSettingsDirectory(WorkbenchFileSystem());
    return os::JoinPath(folder, IndexFileName());
}

std::string FileCatalog::GetCatalogDirectory() const { return CatalogProgramFolder(); }

namespace {

// A header is the path, a bar and the title; the title may hold bars, so a
// bar in the path is written "\|". A run of backslashes before a bar (or at
// the path's end) is doubled, so that it cannot swallow the bar after it.
void AppendIndexPath(std::string& out, std::string_view path) {
    size_t backslashes = 0;
    for (char c : path) {
        if (c == '\\') {
            ++backslashes;
            out.push_back(c);
            continue;
        }
        // Example: the path "a\|b" is written "a\\\|b". The one backslash becomes two, and one
        // more escapes the bar.
        if (c == '|') out.append(backslashes + 1, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    // A trailing run is doubled so that the bar written after the path stays unescaped: "d\"
    // becomes "d\\|title".
    out.append(backslashes, '\\');
}

// Splits a header at its first bar that is not escaped; false when there is none.
bool SplitIndexHeader(std::string_view line, std::string& path, std::string_view& title) {
    path.clear();
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '|') {
            title = line.substr(i + 1);
            return true;
        }
        if (line[i] != '\\') {
            path.push_back(line[i++]);
            continue;
        }
        // The whole run of backslashes is measured so its parity can be known; a run not followed
        // by a bar is copied as it stands.
        size_t run = line.find_first_not_of('\\', i);
        if (run == std::string_view::npos) run = line.size();
        const size_t count = run - i;
        if (run < line.size() && line[run] == '|') {
            path.append(count / 2, '\\');
            // An even run before a bar was doubled by the writer, so the bar is the separator; an
            // odd run means the bar belongs to the path. With "a\\\|b", the count is 3, giving one
            // backslash and then a literal bar.
            if (count % 2 == 0) {
                title = line.substr(run + 1);
                return true;
            }
            path.push_back('|');
            i = run + 1;
        } else {
            path.append(count, '\\');
            i = run;
        }
    }
    return false;
}

}  // namespace

std::string IndexFileBytes(const std::vector<FileDesc>& entries) {
    std::string out;
    for (const FileDesc& e : entries) {
        AppendIndexPath(out, e.path);
        out.append("|").append(e.title).append(kCrLf);
        // The reader ends every description line with CR LF: a description
        // read back from an index keeps its last line end and gets no second one.
        std::string_view desc = e.description;
        // Example: "x\r\n" is written as the line "x" and reads back as "x\r\n" again, not
        // "x\r\n\r\n".
        if (desc.size() >= 2 && desc.substr(desc.size() - 2) == kCrLf) desc.remove_suffix(2);
        // A line beginning with "." would end the entry: such lines get one more.
        size_t pos = 0;
        for (;;) {
            size_t lf = desc.find('\n', pos);
            std::string_view line = desc.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
            // LF and CR LF endings in a description both come out as CR LF. An empty description
            // is written as one empty line.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // The stuffing keeps a line such as ".5 mm" from being read as the entry's end.
            if (!line.empty() && line[0] == '.') out.push_back('.');
            out.append(line).append(kCrLf);
            if (lf == std::string_view::npos) break;
            pos = lf + 1;
        }
        out.append(".").append(kCrLf);
    }
    return out;
}

std::vector<FileDesc> ParseIndexFile(std::string_view text, bool& damaged) {
    std::vector<FileDesc> entries;
    damaged = false;
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        // Reading stops at the end of the text, so a cut-off entry simply runs out of lines.
        if (pos >= text.size()) return false;
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        line = text.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    while (nextLine(line)) {
        FileDesc entry;
        std::string_view title;
        if (!SplitIndexHeader(line, entry.path, title)) {
            // Blank lines between entries are tolerated; any other line without an unescaped bar
            // marks the text as damaged.
            if (!line.empty()) damaged = true;
            continue;
        }
        entry.title.assign(title);
        // An unusable entry still consumes its description lines up to its "." so that the next
        // header is found, and is then dropped.
        bool usable = line.size() <= kMaxHeaderLine && IsUsablePath(entry.path);
        bool ended = false;
        while (nextLine(line)) {
            if (!line.empty() && line[0] == '.') {
                // A line starting with a single dot ends the entry, even with more text after it;
                // ".." loses one dot and stays in the description.
                if (line.size() < 2 || line[1] != '.') {
                    ended = true;
                    break;
                }
                line.remove_prefix(1);  // written with one more "."
            }
            entry.description.append(line).append(kCrLf);
        }
        if (!ended || !usable) damaged = true;
        if (usable) entries.push_back(std::move(entry));
    }
    return entries;
}

void FileCatalog::Append(FileDesc entry) {
    // emplace leaves an existing key alone, so a duplicate path still gets a slot in the vector,
    // but lookups reach the first entry.
    byPath_.emplace(PathKey(entry.path), entries_.size());
    entries_.push_back(std::move(entry));
}

void FileCatalog::RemoveAll() {
    entries_.clear();
    byPath_.clear();
}

void FileCatalog::Load(bool rebuildIfMissing) {
    RemoveAll();
    const std::string index = GetCatalogIndexPath();
    std::string text;
    // Without a readable index, the scan and save run only when asked, and Save writes only if the
    // scan added something.
    if (!WorkbenchFileSystem().ReadTextFile(index, text)) {
        if (rebuildIfMissing) {
            AddDirectory(GetCatalogDirectory());
            Save();
        }
        return;
    }
    bool damaged = false;
    std::vector<FileDesc> stored = ParseIndexFile(text, damaged);
    if (damaged)
        ReportWarning(
            "The index file %s is damaged; only the entries that could be read are listed.",
            AString(index.c_str()));
    entries_.reserve(stored.size());
    for (FileDesc& e : stored) {
        // Entries whose files are gone keep their stored texts and stay listed. Fresh texts are
        // taken untrimmed, and Load does not mark the catalog dirty.
        if (FileExists(e.path.c_str(), WorkbenchFileSystem())) {
            FileText fresh = ReadFileText(e.path);
            e.title = std::move(fresh.title);
            e.description = std::move(fresh.description);
        }
        Append(std::move(e));
    }
}

bool FileCatalog::Save() {
    if (!dirty_) return true;
    os::FileSystem& fs = WorkbenchFileSystem();
    const std::string index = GetCatalogIndexPath();
    const std::string folder = os::DirectoryPart(index);
    // The folder is created first, because the settings directory may not exist yet.
    if (!folder.empty()) fs.MakeDirs(folder);
    const os::FsResult written =
        fs.WriteFile(index, IndexFileBytes(entries_), os::ReadOnlyTarget::kReplace);
    // dirty_ stays set after a failure, so a later Save tries the write again.
    if (!written) {
        const char* why = std::strerror(written.error());
        ReportError(
            "Could not write the index file %s (%s); the files added to it are kept "
            "only until the program ends.",
            AString(index.c_str()), AString(why));
        return false;
    }
    dirty_ = false;
    return true;
}

size_t FileCatalog::AddFile(const std::string& path) {
    long found = FindEntryIndex(path);
    // A known path is refreshed in place without marking the catalog dirty and without the
    // trimming and fallbacks that new entries get.
    if (found >= 0) {
        FileDesc& e = entries_[static_cast<size_t>(found)];
        FileText fresh = ReadFileText(e.path);
        e.title = std::move(fresh.title);
        e.description = std::move(fresh.description);
        return static_cast<size_t>(found);
    }
    FileText text = ReadFileText(path);
    const CharSet& blanks = CSpaceSet();
    FileDesc entry;
    entry.title.assign(Trim(text.title, blanks));
    // An empty title or description falls back to the path, so every new entry shows something.
    if (entry.title.empty()) entry.title = path;
    entry.description.assign(Trim(text.description, blanks));
    if (entry.description.empty()) entry.description = path;
    entry.path = path;
    Append(std::move(entry));
    dirty_ = true;
    return entries_.size() - 1;
}

size_t FileCatalog::AddDirectory(const std::string& folder) { return AddScanned(folder, false); }

size_t FileCatalog::RebuildFrom(const std::string& folder) { return AddScanned(folder, true); }

size_t FileCatalog::AddScanned(const std::string& folder, bool replace) {
    FileList list;
    list.Scan(GetCatalogExtension(), folder, true);
    // The catalog is cleared only when the scan found files; the count returned includes files
    // that were already catalogued.
    if (replace && !list.Paths().empty()) RemoveAll();
    for (const std::string& path : list.Paths()) AddFile(path);
    return list.Paths().size();
}

long FileCatalog::FindEntryIndex(const std::string& path) const {
    auto it = byPath_.find(PathKey(path));
    return it == byPath_.end() ? -1 : static_cast<long>(it->second);
}

const FileDesc* FileCatalog::FindEntry(const std::string& path) const {
    long i = FindEntryIndex(path);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

const FileDesc* FileCatalog::FindEntryByTitle(const std::string& title) const {
    // A linear search, so with duplicate titles the earliest entry wins.
    for (const FileDesc& e : entries_)
        if (e.title == title) return &e;
    return nullptr;
}

FileText VexoDsmCatalog::ReadFileText(const std::string& path) const {
    // Models use "--" comments, with "-- " before the title.
    return ReadFileHeader(path, "-- ", "--");
}

FileText VexoTemCatalog::ReadFileText(const std::string& path) const {
    // Templates use "#" comments, with "# " before the title.
    return ReadFileHeader(path, "# ", "#");
}

FileText VexoProjCatalog::ReadFileText(const std::string& path) const {
    std::string bytes;
    if (!WorkbenchFileSystem().ReadTextFile(path, bytes)) return {};
    // The name and description are the first records after the version; the
    // rest of the tree is not needed for them.
    AString name, desc;
    try {
        MfcTextArch arch{std::string_view(bytes), AString(path.c_str())};
        int version = 0;
        arch.ReadInt(version);
        // Any version other than 1 gives empty texts.
        if (version != 1) return {};
        arch.ReadString(name);
        arch.ReadString(desc);
    } catch (const ArchiveError&) {
        // A cut-off file keeps what was read before the cut.
    }
    // After a cut-off archive, a name read before the cut is kept and the description stays empty.
    return {std::string(name.View()), std::string(desc.View())};
}

void RefreshAllCatalogs() {
    // Each catalog is local, so only the index files written by Load's rebuild outlast this call.
    VexoTemCatalog templates;
    templates.Load(true);
    VexoDsmCatalog models;
    models.Load(true);
    VexoProjCatalog projects;
    projects.Load(true);
}

}  // namespace workbench
