// File, directory, shell and indentation directives: "$$NEWFILE",
// "$$APPENDFILE", "$$NEWDIR", "$$SETDIR", "$$INCLUDE", "$$INSERTFILE",
// "$$READFILE", "$$REMOVEFILE", "$$FILEEXISTS", "$$DIREXISTS", "$$SHELLCMD",
// "$$COPYDIR", "$$COPYDIRTREE", "$$INDENT", "$$UNDENT".

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "platform/file_keys.h"
#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/os_process.h"
#include "platform/run_names.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/template_state.h"

namespace {

const CharSet& White() { return WhiteSpaceSet(); }

constexpr int32_t kMaxIndent = 120;

// Trimmed, unquoted, slashes turned.
AString PreparePath(const AString& args) {
    AString text = TrimUnquote(args);
    TurnSlashes(text);
    return text;
}

// Every directive takes ".." one way: after a folder, or a link to one, as the system
// does; after a file, on the text, so that "<template.path>/../x" is the x beside the
// template.
AString DotDots(VexoGenerationContext& context, const AString& path) {
    return AString(os::DotDotPath(context.run->FileSystem(), path.View()).c_str());
}

// Collapsed, leading white space removed.
AString Collapsed(const AString& args) {
    AString text(args);
    text.CollapseRuns(White());
    text.TrimLeft(White());
    return text;
}

struct CharPtrFree {
    void operator()(char* p) const { std::free(p); }
};
using HeapText = std::unique_ptr<char, CharPtrFree>;

void DefineGlobal(VexoGenerationContext& context, const char* name, const AString& value) {
    if (context.symTable) context.symTable->DefineSymbol(AString(name), value, 1);
}

void DefineInnermostFlag(VexoGenerationContext& context, const char* name, bool value) {
    if (context.symTable)
        context.symTable->DefineSymbol(AString(name), value ? TrueString() : FalseString(), 0);
}

void SetOutputDirectory(VexoGenerationContext& context, const AString& directory) {
    context.run->SetOutputDirectory(directory);
    DefineGlobal(context, "dsm.outdir", AsOutputFolder(context.run->OutputDirectory()));
}

// atoi: optional sign and leading digits, 0 when there are none; saturates.
int64_t LeadingNumber(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; DigitSet().Contains(*p) && value <= INT32_MAX; ++p) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

struct CopyJob {
    explicit CopyJob(os::FileSystem& fs) : fs(fs) {}
    os::FileSystem& fs;
    bool recursive = false;
    bool keepEmpty = false;
    std::string pattern;  // file names to copy; "*" for all
    os::DirId destinationId;
    bool haveDestinationId = false;
    std::string destinationPath;  // lexical absolute form, for a target not made yet
    std::string cwd;
    std::set<std::pair<dev_t, ino_t>> visited;  // a tree of thousands of folders stays linear
    int copied = 0;
};

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || os::FoldAscii(static_cast<unsigned char>(pattern[p])) ==
                                      os::FoldAscii(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsNewer(const os::FileInfo& a, const os::FileInfo& b) {
    return a.mtime > b.mtime || (a.mtime == b.mtime && a.mtimeNsec > b.mtimeNsec);
}

// Copies one file through a temporary beside the target, so that a read-only
// or half-written target is replaced whole; the modification time is kept.
bool CopyOneFile(os::FileSystem& fs, const std::string& source, const std::string& target,
                 const os::FileInfo& sourceInfo) {
    if (!fs.CopyFile(source, target, os::ReadOnlyTarget::kReplace)) return false;
    fs.SetFileTime(target, sourceInfo.mtime, sourceInfo.mtimeNsec);
    return true;
}

std::string LexicalDir(const std::string& path, const std::string& cwd) {
    std::string abs = os::LexicalAbsolute(path, cwd);
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    return abs;
}

void CopyDirectoryLevel(CopyJob& job, const std::string& from, const std::string& to) {
    if (LexicalDir(from, job.cwd) == job.destinationPath) return;  // never copy into itself
    os::FileSystem& fs = job.fs;
    os::DirId id;
    if (fs.GetDirId(from, id)) {
        if (job.haveDestinationId && id == job.destinationId) return;  // never copy into itself
        if (!job.visited.insert({id.dev, id.ino}).second) return;
    }
    std::vector<os::DirEntry> entries;
    if (!fs.ListDirectory(from, entries)) {
        ReportError(FormatMessage("The directory copy could not read the directory '%s'",
                                  AString(from.c_str())));
        return;
    }
    bool madeTarget = fs.IsDirectory(to);
    if (!madeTarget && job.keepEmpty) madeTarget = fs.MakeDirs(to);
    for (const os::DirEntry& entry : entries) {
        const std::string source = os::JoinPath(from, entry.name);
        const std::string target = os::JoinPath(to, entry.name);
        if (entry.isDir) {
            if (job.recursive) CopyDirectoryLevel(job, source, target);
            continue;
        }
        // A run's journal copied elsewhere would be played back there.
        if (!WildcardMatch(job.pattern, entry.name) || os::IsRunsOwnName(entry.name)) continue;
        os::FileInfo sourceInfo;
        if (!fs.Stat(source, sourceInfo) || !sourceInfo.isRegular) continue;
        os::FileInfo targetInfo;
        if (fs.Stat(target, targetInfo) && !IsNewer(sourceInfo, targetInfo)) continue;
        if (!madeTarget) madeTarget = fs.MakeDirs(to);
        if (madeTarget && CopyOneFile(fs, source, target, sourceInfo)) {
            ++job.copied;
        } else {
            ReportError(FormatMessage("The directory copy could not copy '%s' to '%s'",
                                      AString(source.c_str()), AString(target.c_str())));
        }
    }
}

// The words of the copy arguments: double-quoted texts (quotes dropped) or
// runs of non-white characters.
std::vector<std::string> CopyArguments(const AString& args) {
    std::vector<std::string> words;
    const char* p = White().Skip(args.Text());
    while (*p) {
        const char* end;
        if (*p == '"') {
            end = p + 1;
            while (*end && *end != '"') ++end;
            words.emplace_back(p + 1, end);
            if (*end) ++end;
        } else {
            end = White().Find(p);
            words.emplace_back(p, end);
        }
        p = White().Skip(end);
    }
    return words;
}

// A switch is '/' and a word without a further separator, as on the command line.
bool IsSwitch(const std::string& word) {
    return word.size() > 1 && word[0] == '/' && word.find_first_of("/\\", 1) == std::string::npos;
}

bool& ShellDetached() { return theTemplateState().shellDetached; }

GenOutputFile& OutputFile(VexoGenerationContext& context) { return context.run->outputFile; }

os::FileSystem& FileSystem(VexoGenerationContext& context) { return context.run->FileSystem(); }

// A file that cannot be opened under its name: the text meant for it must
// not end up in the previous file, so it is dropped until the next file opens.
void RefuseOutputFile(VexoGenerationContext& context, const AString& message) {
    AString text(message);
    if (!text.IsEmpty()) text.AppendChar('\n');
    text += FormatMessage("Template line %s of '%s': the text up to the next file is not written.",
                          AString::FromInt(context.currentLine), AString(evar::TemplatePath()));
    ReportError(text);
    OutputFile(context).DropUntilNextOpen();
}

// Why the folder could not be made: the path or a folder on its way is something
// else, or the system's reason.
std::string NoFolderReason(os::FileSystem& fs, std::string_view directory, int error) {
    for (std::string_view at = directory; !at.empty();) {
        os::FileInfo info;
        if (fs.Stat(at, info)) {
            if (info.isDir) break;
            return "'" + std::string(at) +
                   (info.isRegular ? "' is a file, not a folder" : "' is not a folder");
        }
        const size_t sep = at.find_last_of("/\\");
        if (sep == std::string_view::npos || sep == 0) break;
        at = at.substr(0, sep);
    }
    return os::ErrorText(error && error != EEXIST ? error : EIO);
}

// The first part of the path (its folders, and its name) that a run keeps for its own
// files; empty when none is.
std::string_view RunsOwnPart(std::string_view path) {
    while (!path.empty()) {
        const size_t sep = path.find_first_of("/\\");
        const std::string_view part = path.substr(0, sep);
        if (os::IsRunsOwnName(part)) return part;
        if (sep == std::string_view::npos) break;
        path.remove_prefix(sep + 1);
    }
    return {};
}

// A file or folder at a name of the run's own would be taken for its journal or a
// temporary, and removed or played back: refused, and counted as not written.
bool RefuseRunsOwnName(VexoGenerationContext& context, const char* directive, const AString& given,
                       std::string_view path) {
    const AString refusal = RunsOwnNameRefusal(directive, given, path);
    if (refusal.IsEmpty()) return false;
    ++OutputFile(context).unopened;
    RefuseOutputFile(context, refusal);
    return true;
}

}  // namespace

AString RunsOwnNameRefusal(const char* directive, const AString& given, std::string_view path,
                           bool removal) {
    std::string_view part;
    if (!removal) {
        part = RunsOwnPart(path);
    } else if (const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
               os::IsRunsOwnName(name)) {
        // A file in a folder of such a name is no file of a run's: only the name counts.
        part = name;
    }
    if (part.empty()) return AString();
    const std::string name(part);
    const AString what(directive);
    const AString verb(removal ? "remove" : "write");
    const AString own(name.c_str());
    const AString* args[] = {&what, &verb, &given, &own};
    return FormatMessage(
        "%s cannot %s the file '%s': '%s' is a name that a run keeps for its own files in each "
        "folder it writes in (its journal '.vexo-run' and its temporaries "
        "'.NAME.vexo-tmp-PID-XXXXXX').",
        args, 4);
}

void NewFileDirective(VexoGenerationContext& context, const AString& args, bool append,
                      const char* directive) {
    AString name = PreparePath(args);
    const AString given(name);
    const StrRange sep = name.FindLastChar('/');
    AString fromValue(std::move(context.folderReference));
    context.folderReference = AString();
    if (sep.len && !fromValue.IsEmpty()) {
        const AString* parts[] = {&context.folderValue, &fromValue, &given, nullptr};
        const AString folder = name.Before(sep);
        parts[3] = &folder;
        ReportTemplateLine(context,
                           FormatMessage("The value '%s' of '%s' puts a folder into the file "
                                         "name '%s', so the output folder moves to '%s' for "
                                         "this file and the files after it.",
                                         parts, 4),
                           false);
    }
    if (RefuseRunsOwnName(context, directive, given, name.Before(sep).View())) return;
    if (sep.len) {
        int makeError = 0;
        if (!NewDirDirective(context, name.Before(sep), &makeError, directive)) {
            // A folder that cannot be made is the file's failure, as its open's would be.
            if (makeError)
                return OutputFile(context).RefuseUnopened(
                    AString(os::JoinPath(os::SystemAbsolutePath(FileSystem(context),
                                                                name.Before(sep).View()),
                                         name.After(sep).View())
                                .c_str()),
                    makeError);
            // The refused name has been reported.
            return RefuseOutputFile(context, AString());
        }
        name = name.After(sep);
    }
    const HeapText translated(TranslateFileName(name.Text()));
    const AString translatedName(translated.get());
    if (!IsValidFileName(translatedName.Text())) {
        RefuseOutputFile(
            context,
            FormatMessage(append ? "$$APPENDFILE directive translated '%s' to '%s' (which\nis "
                                   "NG).  File not opened."
                                 : "$$newfile or .file directive translated '%s' to '%s' "
                                   "(which\nis invalid). File not opened.",
                          // A name that is only a folder: what the template gave.
                          name.IsEmpty() ? given : name, translatedName));
        return;
    }
    if (RefuseRunsOwnName(context, directive, given, translatedName.View())) return;
    if (append)
        OutputFile(context).OpenForAppend(translatedName.Text());
    else
        OutputFile(context).Open(translatedName.Text());
    DefineGlobal(context, "dsm.outfile", translatedName);
    DefineGlobal(context, "dsm.outdir", AsOutputFolder(context.run->OutputDirectory()));
}

bool NewDirDirective(VexoGenerationContext& context, const AString& args, int* makeError,
                     const char* directive) {
    // The folder part of a file's name comes trimmed with the name: a blank that ends
    // it is part of the folder's name.
    AString text = makeError ? args : TrimUnquote(args);
    text.TrimRight(PathSeparatorSet());
    TurnSlashes(text);
    // A ".." after a linked folder leads where the system takes it.
    os::FileSystem& fs = FileSystem(context);
    const AString directory(os::SystemAbsolutePath(fs, text.View()).c_str());
    if (!IsValidPathName(directory.Text())) {
        ReportError(FormatMessage(
            "%s directive translated '%s' to '%s' (which\nis NG as a directory name).  "
            "Directory not created.",
            AString(directive), text, directory));
        return false;
    }
    int created = 0;
    errno = 0;
    if (!DirExists(directory.Text(), fs)) MakeDirectoryPath(directory.Text(), created, fs);
    const int error = errno;
    if (!DirExists(directory.Text(), fs)) {
        if (makeError) {
            // Something that is no folder stands in the way.
            *makeError = error == EEXIST ? ENOTDIR : (error ? error : EIO);
            return false;
        }
        ReportError(FormatMessage(
            "$$NEWDIR directive translated '%s' to '%s' (which\nseems like a valid name), but "
            "errors occurred during the create operation: %s.",
            text, directory, AString(NoFolderReason(fs, directory.View(), error).c_str())));
        return false;
    }
    SetOutputDirectory(context, directory);
    return true;
}

void SetDirDirective(VexoGenerationContext& context, const AString& args) {
    AString text = Collapsed(args);
    TurnSlashes(text);
    AString directory = text;
    if (!text.IsEmpty() && !text.StartsWith("/") && !text.FindChar(':').len)
        directory = AString(os::JoinPath(context.run->OutputDirectory(), text.View()).c_str());
    directory = DotDots(context, directory);
    os::FileInfo info;
    const os::FsResult found = directory.IsEmpty()
                                   ? os::FsResult::Failure(ENOENT)
                                   : FileSystem(context).Stat(directory.View(), info);
    if (!found || !info.isDir) {
        // Something of that name that is no folder exists: "does not exist" would mislead.
        const std::string why =
            found.NotFound() ? "does not exist"
            : !found         ? std::string("cannot be reached: ") + os::ErrorText(found.error())
            : info.isRegular ? "is a file, not a folder"
            : info.special != os::SpecialFile::kNone
                ? std::string("is ") + os::SpecialFileName(info.special) + ", not a folder"
                : "is not a folder";
        ReportError(FormatMessage(
            "$$SETDIR directive translated '%s' to '%s' (which\n%s).  Output directory not "
            "changed.",
            text, directory, AString(why.c_str())));
        return;
    }
    SetOutputDirectory(context, directory);
}

void IncludeDirective(VexoGenerationContext& context, const AString& args) {
    AString name = Collapsed(args);
    TurnSlashes(name);
    // One path, the one the output file reads, is both tested and included.
    os::FileSystem& fs = FileSystem(context);
    const AString path = FindInputFile(
        DotDots(context, MakeOutputPath(context.run->OutputDirectory(), name.Text())).Text(), fs);
    if (name.IsEmpty()) {
        ReportError(FormatMessage("The file '%s' was not included (couldn't be opened)", name));
        return;
    }
    os::FileInfo info;
    os::FsResult found = fs.Stat(path.View(), info);
    const char* wide = nullptr;
    if (found && info.isRegular &&
        OutputFile(context).IncludeFile(os::SystemAbsolutePath(fs, path.View()).c_str(), &wide)) {
        // Copied byte by byte it would give a mark and the first byte of each character.
        if (wide)
            ReportTemplateLineError(
                context,
                FormatMessage((std::string(kWideTextFileError) + " It is not included.").c_str(),
                              name, AString(wide)));
        return;
    }
    if (found && info.special != os::SpecialFile::kNone) {
        ReportError(FormatMessage("The file '%s' was not included: %s.", name,
                                  AString(os::ErrorText(os::SpecialFileError(info.special)))));
        return;
    }
    // The reason of a file that exists but does not open is the read's.
    std::string unread;
    if (found && info.isRegular) found = fs.ReadFile(path.View(), unread);
    const std::string why = !found           ? os::ErrorText(found.error())
                            : info.isDir     ? "it is a folder"
                            : info.isRegular ? os::ErrorText(EIO)
                                             : "it is not a plain file";
    ReportError(FormatMessage("The file '%s' was not included (couldn't be opened): %s.", name,
                              AString(why.c_str())));
}

void InsertFileDirective(VexoGenerationContext& context, const AString& args) {
    AString text(args);
    text.CollapseRuns(White());
    text = TrimWhite(text);
    StrArray fields;
    fields.Split(text, White());
    AString target = fields.GetAt(0);
    AString insert = fields.GetAt(1);
    const AString& section = fields.GetAt(2);
    TurnSlashes(target);
    TurnSlashes(insert);
    target.Unquote();
    insert.Unquote();
    if (const AString refusal = RunsOwnNameRefusal("$$INSERTFILE", target, target.View());
        !refusal.IsEmpty()) {
        ReportTemplateLineError(context, refusal);
        DefineInnermostFlag(context, "file.insert_ok", false);
        return;
    }
    int ok = 1;
    // A target that cannot be written has its own message.
    std::string why;
    const bool written =
        OutputFile(context).InsertFile(target.Text(), insert.Text(), section.Text(), ok, &why);
    if (!ok && written) {
        AString text = FormatMessage(
            "$$INSERTFILE directive failed - file: '%s'  file-to-insert: '%s'  section-name: '%s'",
            fields.GetAt(0), fields.GetAt(1), section);
        // Neither file is read when one is a FIFO or a device: the line says which.
        for (const AString* name : {&target, &insert}) {
            const AString path = MakeOutputPath(context.run->OutputDirectory(), name->Text());
            const os::SpecialFile kind = FileSystem(context).SpecialInput(path.View());
            if (kind == os::SpecialFile::kNone) continue;
            why = FormatMessage("The file '%s' is %s, not a file", *name,
                                AString(os::SpecialFileName(kind)))
                      .Text();
            break;
        }
        if (!why.empty()) {
            text.AppendChar('\n');
            text.AppendText(why.c_str());
            text.AppendChar('.');
        }
        ReportError(text);
    }
    DefineInnermostFlag(context, "file.insert_ok", ok != 0);
}

void ReadFileDirective(VexoGenerationContext& context, const AString& args) {
    const AString text = TrimWhite(args);
    const StrRange gap = text.FindRunOf(White());
    if (!gap.len || context.symTable == nullptr) return;
    const AString name = text.Before(gap);
    AString file = text.After(gap);
    file.Unquote();
    TurnSlashes(file);
    const HeapText content(ReadFileText(DotDots(context, file).Text(), FileSystem(context)));
    ASymTable& table = *context.symTable;
    if (content == nullptr || *content == '\0') {
        if (ANamedSym* sym = table.FindGlobal(name)) table.GlobalScope()->Remove(sym);
        return;
    }
    table.DefineSymbol(name, AString(content.get()), 1);
}

void RemoveFileDirective(VexoGenerationContext& context, const AString& args) {
    const AString path = DotDots(context, PreparePath(args));
    if (const AString refusal =
            RunsOwnNameRefusal("$$REMOVEFILE", PreparePath(args), path.View(), true);
        !refusal.IsEmpty())
        return ReportTemplateLineError(context, refusal);
    os::FileSystem& fs = FileSystem(context);
    if (!path.IsEmpty() && fs.IsRegularFile(path.View())) fs.Unlink(path.View());
}

void FileExistsDirective(VexoGenerationContext& context, const AString& args) {
    DefineInnermostFlag(
        context, "file.exists",
        FileExists(DotDots(context, PreparePath(args)).Text(), FileSystem(context)));
}

void DirExistsDirective(VexoGenerationContext& context, const AString& args) {
    DefineInnermostFlag(context, "dir.exists",
                        DirExists(DotDots(context, PreparePath(args)).Text(), FileSystem(context)));
}

void SetShellCommandDetached(bool detached) { ShellDetached() = detached; }

int RunShellCommand(GenerationRun& run, const AString& command) {
    // What was generated so far is on disk before the command can look at it.
    GenOutputFile& out = run.outputFile;
    if (out.IsOpen()) out.Flush();
    const int status =
        run.limits.shellAllowed ? os::RunShell(std::string(command.View()), ShellDetached()) : -1;
    if (status < 0) ReportError(FormatMessage("ShellExec failed: %s", command));
    return status;
}

void ShellCmdDirective(VexoGenerationContext& context, const AString& command) {
    TraceCommand((AString("ShellCmd: ") + command).Text());
    // A failing step (a formatter, a compiler) would otherwise pass unseen.
    if (const int status = RunShellCommand(*context.run, command); status > 0)
        ReportTemplateLine(context,
                           FormatMessage("$$SHELLCMD '%s' ended with the exit status %s.", command,
                                         AString::FromInt(status)),
                           false);
}

void CopyDirDirective(VexoGenerationContext& context, const AString& command, bool tree) {
    TraceCommand((AString(tree ? "Copying Dir Tree: " : "Copying Dir: ") + command).Text());
    AString args(command);
    TurnSlashes(args);
    CopyDirectory(context.run->FileSystem(), args, tree);
}

int CopyDirectory(os::FileSystem& fs, const AString& args, bool tree) {
    CopyJob job(fs);
    job.recursive = tree;
    std::string source;
    std::string destination;
    int paths = 0;
    for (const std::string& word : CopyArguments(args)) {
        if (IsSwitch(word)) {
            if (os::EqualsFolded(word, "/s")) job.recursive = true;
            if (os::EqualsFolded(word, "/e")) job.recursive = job.keepEmpty = true;
            continue;
        }
        // ".." as every directive takes it: after a link, where the link leads.
        if (paths == 0) source = os::DotDotPath(fs, word);
        if (paths == 1) destination = os::DotDotPath(fs, word);
        ++paths;
    }
    if (destination.empty()) destination = ".";

    std::string from = source;
    job.pattern = "*";
    if (!source.empty() && !fs.IsDirectory(source)) {
        const size_t sep = source.find_last_of('/');
        const std::string last = sep == std::string::npos ? source : source.substr(sep + 1);
        const bool wildcard = last.find_first_of("*?") != std::string::npos;
        if (wildcard || fs.IsRegularFile(source)) {
            from = sep == std::string::npos ? "." : (sep == 0 ? "/" : source.substr(0, sep));
            job.pattern = last == "*.*" ? "*" : last;
        } else {
            from.clear();
        }
    }
    if (from.empty() || !fs.IsDirectory(from)) {
        ReportError(FormatMessage("The directory copy found nothing to copy at '%s'",
                                  AString(source.c_str())));
        return 0;
    }
    job.haveDestinationId = fs.GetDirId(destination, job.destinationId);
    job.cwd = os::GetCwd();
    job.destinationPath = LexicalDir(destination, job.cwd);
    CopyDirectoryLevel(job, from, destination);
    return job.copied;
}

void IndentDirective(VexoGenerationContext& context, const AString& args, bool undent) {
    const AString text = Collapsed(args);
    const int64_t n = text.IsEmpty() ? 4 : LeadingNumber(text.Text());
    int32_t& indent = context.run->indentLevel;
    int64_t level = static_cast<int64_t>(indent) + (undent ? -n : n);
    if (level < 0) level = 0;
    if (level > kMaxIndent) level = kMaxIndent;
    indent = static_cast<int32_t>(level);
}
