#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/astring.h"
#include "foundation/file.h"
#include "platform/file_keys.h"
#include "platform/run_journal.h"
#include "template/path_marks.h"
#include "template/preserved_section_files.h"
#include "template/written_uids.h"

class GenerationRun;

/// The one generated file of the process. At most one file is open; opening
/// the next closes the previous. Opening a file that exists first hands its
/// preserved sections to the current model and backs it up.
class GenOutputFile : public TextFile, private os::RunJournal::Host {
public:
    GenOutputFile();
    ~GenOutputFile() override;
    GenOutputFile(GenOutputFile&&) noexcept = default;
    GenOutputFile& operator=(GenOutputFile&&) noexcept = default;

    /// The run whose file system, output directory and indentation the file
    /// uses; unbound, the run in progress.
    void Bind(GenerationRun* run) { run_ = run; }

    /// Opens the file "CGenOutdir" + name for writing, after loading its old
    /// sections. A file open at the same path stays open and grows. A file
    /// with malformed sections is left alone: output goes to "noname.xxx".
    /// A file that cannot be opened is an error: its text goes nowhere.
    void Open(const char* name);
    /// Opens the file for appending: no sections, no backup, not counted.
    /// Nothing happens when that path is already open.
    void OpenForAppend(const char* name);
    /// Writes the text, with the line end when `newline` is set; indents at
    /// the start of a line; traces the template line when asked and not 0.
    /// With no file open, "noname.xxx" is opened first.
    void WriteLine(const AString& text, int newline, int32_t templateLine);
    /// WriteLine for a text the caller lends as a buffer: the line end is
    /// put behind it for the write, and taken off again.
    void WriteLineOf(AString& text, int newline, int32_t templateLine);
    /// The column at which the next character of the line will stand.
    int32_t NextColumn() const;
    /// Copies every line of the file ("CGenOutdir" + name) as generated text.
    /// False, with nothing written, when the file cannot be opened. A file in UTF-16
    /// or UTF-32 is not copied either: its encoding goes to `wide`.
    bool IncludeFile(const char* name, const char** wide = nullptr);
    /// Replaces the marked section of the target by the insert file (both
    /// under "CGenOutdir"). The current file, when open, is reopened for
    /// appending afterwards. `flag` as InsertFileSection. A target that cannot
    /// be written is reported with the system's reason and counted as a file
    /// not written: false then. A target that cannot be read is counted too.
    /// `why` as InsertFileSection.
    bool InsertFile(const char* target, const char* insert, const char* marker, int& flag,
                    std::string* why = nullptr);
    /// Closes the stream (the path stays), ends suppression, column 1.
    void Close() override;
    /// The template has run: a section that the last file written leaves open is warned of.
    void EndWrites() { uids_.End(); }
    /// After a refused file name: text goes nowhere until the next file
    /// opens, so that it never lands in the file opened before.
    void DropUntilNextOpen() { dropping_ = true; }
    /// A file that cannot be opened: reported with the system's reason and
    /// counted; its text goes nowhere until the next file opens.
    void RefuseUnopened(const AString& path, int error);
    /// Forgets which files this run has written and backed up (the start of a run).
    void StartRun();
    /// The key by which the run knows the file at `path`, whatever name reaches it.
    std::string FileKey(const AString& path);
    /// Whether this run has opened the file of `key` (FileKey) as an output.
    bool WrittenThisRun(const std::string& key);
    /// Notes a file that the run reads (its model and imports, its template and the
    /// files the template imports or includes): no backup is written over it.
    void NoteInput(const AString& path);
    /// Whether the file of `key` is one that the run reads.
    bool ReadThisRun(const std::string& key);
    /// A project run: the generations of its rules are one run for the warning
    /// about a file written again, which then names the rules.
    void StartProjectRun() {
        inProjectRun_ = true;
        projectWriters_.clear();
    }
    void EndProjectRun() {
        inProjectRun_ = false;
        projectWriters_.clear();
    }
    /// The rule of the project run whose generation follows.
    void SetProjectRule(const AString& name) { projectRule_ = name.View(); }
    /// What stood at a backup's place before the run's first backup there: nothing,
    /// a file's text (kept, as it differs from the backup), or what the backup left as
    /// it was (the same text, or something written in place, a device).
    enum class Replaced { kNothing, kText, kInPlace };
    /// Notes that the file at `path` was backed up to `backup` (known by `backupKey`);
    /// warns when another file of this run was backed up there before, as that backup is
    /// now replaced. What stood there before the run is kept (`kept`: its text): when the
    /// run writes that file later, the backup is undone first.
    /// `others`: what it replaced held another file's sections, kept in the journal.
    void NoteBackup(const AString& path, const AString& backup, const std::string& backupKey,
                    Replaced replaced, std::string kept, bool others = false);
    /// Warns that `path` gets no backup, as `backup` (known by `backupKey`) is a file
    /// that the run writes (or, `reads` set, reads); once per file and backup in a run.
    void WarnNotBackedUp(const AString& path, const AString& backup, const std::string& backupKey,
                         bool reads);
    /// Keeps the text of the file at `path`, which a backup is about to replace, in its
    /// folder's journal until the run ends.
    os::FsResult KeepReplaced(const AString& path, std::string_view bytes);
    /// Puts `kept` back at `path`, a file whose text a failed backup began to replace;
    /// `others`: that text is kept in the journal, which lets it go once it stands again.
    void PutBackReplaced(const AString& path, const std::string& kept, bool others);
    /// Whether the run refused to overwrite the file of `key` (its old text could not be
    /// read safely): no backup replaces it.
    bool RefusedThisRun(const std::string& key) const { return refused_.count(key) != 0; }
    /// Whether a backup of this run was made at the file of `key`.
    bool BackedUpThisRun(const std::string& key) const { return backupsThisRun_.count(key) != 0; }
    /// The end of a run: forgets its backups, and lets go of its folders (their journals
    /// go, then their locks).
    void EndRun();
    /// The template looked up the section `uid` of the file being written: its old text
    /// was read back.
    void NoteSectionRead(std::string_view uid) { lostSections_.NoteRead(uid); }
    /// Flushes for something outside to look at the file, which may change
    /// it: the sections it holds are then read back when it is closed.
    bool Flush();

    int32_t suppressed = 0;    // set after a write error on the open file
    int32_t stripReturns = 0;  // "StripReturns" was "true" when the file was opened
    int32_t traceLines = 0;    // "TraceTemLines" was "true" when the file was opened
    int32_t slowPaths = 0;     // every piece goes through Write (model/publish_filter.h)
    int32_t column = 1;        // 1-based column of the next character
    int32_t lines = 0;         // newline characters written
    int32_t files = 0;         // files opened for writing
    int32_t unopened = 0;      // files of this run that could not be opened

private:
    /// How a rewrite of the open file that failed is undone.
    enum class Undo { kNone, kPutBack, kRemove };

    const char* LineEnd() const { return stripReturns ? "\n" : "\r\n"; }
    GenerationRun& Run() const { return *run_; }
    AString OutputPath(const char* name) const;
    /// TextFile::Open on the run's file system.
    bool OpenStream(int mode);
    /// The first write error of the open file: reported with the system's reason, and
    /// the file counted as not written.
    void ReportWriteError();
    /// Counts the open file among the files not written, and its lines out.
    void Uncount();
    /// Puts the file back as it stood before it was opened (removes it when it was
    /// made); false, with an error, when that failed or cannot be done.
    bool UndoRewrite();
    /// After the stream is closed: undoes a failed rewrite, or saves the old sections
    /// the new file dropped in ".lost"; a rewrite whose ".lost" cannot be written is undone.
    void Settle(bool failed);
    /// Takes the folder of `path` for the run (os::RunJournal::Enter); false, with the
    /// file counted as not written and its text dropped, when nothing may be written there.
    bool EnterFolder(const AString& path);
    /// EnterFolder for the target of $$INSERTFILE: false, with the target counted as not
    /// written, when nothing may be written in its folder.
    bool EnterInsertTarget(const AString& path);
    /// Notes where the old text of the file being opened is whole before its first byte
    /// is overwritten; false (reported, the file counted as not written) when it cannot be.
    bool NoteCopy(const AString& path, const std::string& oldBytes, bool backedUp);
    // os::RunJournal::Host
    bool Waiting(const std::string& folder, long holder, bool first) override;
    void Untrusted(const std::string& journal, os::RunJournal::Distrust why, int error,
                   const std::string& name) override;
    bool KeepStanding(const std::string& file, std::string_view standing, std::string_view copy,
                      os::RunJournal::Left left) override;
    void PutBack(const std::string& file, const std::string& from,
                 os::RunJournal::Left left) override;
    void NotPutBack(const std::string& file, const std::string& from, int error,
                    os::RunJournal::Left left) override;
    /// Before a line's text: opens "noname.xxx" when no file is open, writes
    /// the trace and the indentation. False when the text is to go nowhere.
    bool StartLine(int32_t templateLine);
    /// StartLine for a line that needs more than a look.
    bool PrepareLine(int32_t templateLine);
    /// Writes the bytes, into the stream's buffer when they fit there.
    bool Emit(const char* data, size_t length);
    /// Counts the line feeds of the bytes into `lines` and sets the column after them.
    void CountFeeds(const char* data, size_t length);
    /// Counts lines and columns, then emits the bytes.
    bool WriteCounted(const char* data, size_t length);
    /// Writes the text, and the line end when `newline` is set, into the stream's
    /// buffer and counts them, as either way of writing a line would when they fit
    /// there; false, with nothing done, when they do not. `feeds`: the text holds a line feed.
    bool TakeText(const char* text, size_t length, int newline, bool feeds);
    /// What both ways of writing a line do first: StartLine, the note to the
    /// written uids, TakeText. False when the bytes are still to be written.
    bool WriteFast(const char* text, size_t length, int newline, int32_t templateLine);
    /// Notes that the run writes `path` (known by `key`); warns, once per file, when opening
    /// it afresh replaces what the run wrote there before.
    void NoteWritten(const AString& path, const std::string& key, bool replaces);
    /// Before the run writes `path` (or, `reads` set, reads it): undoes a backup of this
    /// run made there, with a warning, putting back what stood there before. False when
    /// that failed (reported; nothing is to be written there).
    bool UndoBackupAt(const AString& path, const std::string& key, bool reads = false);
    /// A file whose text is kept in its folder's journal, and could not be put back: said
    /// (`error`), counted as not written; nothing is written there until the next run.
    bool RefuseKeptInJournal(const AString& path, int error);
    /// The journal of the folder of `path`.
    static AString JournalOf(const AString& path);
    /// Whether the old text of `path` waits in its folder's journal for the next run (a
    /// put-back failed): then said, and nothing is written there.
    bool KeptForNextRun(const AString& path);

    bool dropping_ = false;    // a refused name: text is dropped until the next open
    AString waitText_;         // what the run waits for, while it waits for a folder
    bool counted_ = false;     // the open file counts in `files`
    int32_t linesAtOpen_ = 0;  // `lines` before the open file's
    Undo undo_ = Undo::kNone;
    bool undone_ = false;      // the failed rewrite was put back when it was reported
    bool undoFailed_ = false;  // the open file could not be put back: its copy stays noted
    std::string copyAt_;       // where the open file's old text is whole (backup or journal)
    AString lastBackup_;       // the backup NoteBackup was told of last
    std::string oldBytes_;     // the open file as it stood, for Undo::kPutBack
    std::string openKey_;      // the open file's key, whatever name it is opened by
    /// Files written in this run, by key: whether the second-write warning was given.
    PathMarks writtenThisRun_;
    /// The files the run reads, by key.
    std::unordered_set<std::string> inputs_;
    /// The files warned of as getting no backup, with their backups, by key.
    std::unordered_set<std::string> notBackedUp_;
    /// The keys of the files of the run (written, backed up, read), which tell one file
    /// under two names.
    os::FileKeys keys_;
    /// The "noname.xxx" files of this run, by absolute path: the files whose
    /// text each holds, quoted and separated by ", " (empty: stray text only).
    std::unordered_map<std::string, std::string> noNameHolds_;
    struct BackupMade {
        std::string of;                          // the file last backed up there
        std::string spelled;                     // the backup's path as spelled for that file
        Replaced replaced = Replaced::kNothing;  // what stood there before the run
        std::string kept;                        // its text
        bool others = false;  // it held another file's sections, kept in the journal
    };
    /// The backups made in this run, in the order made; an undone one is left empty.
    std::vector<BackupMade> backupsMade_;
    /// Their places in backupsMade_, by the backup's key.
    std::unordered_map<std::string, size_t> backupsThisRun_;
    bool inProjectRun_ = false;
    std::string projectRule_;
    /// The files the rules of the project run wrote afresh, by key: the last rule.
    std::unordered_map<std::string, std::string> projectWriters_;
    /// The files the run refused to overwrite, by key.
    std::unordered_set<std::string> refused_;
    /// The run's folders, their locks and journals.
    os::RunJournal journal_;
    LostSectionKeeper lostSections_;  // old sections of the file being rewritten
    WrittenUids uids_;                // the section markers written into it, for both
    GenerationRun* run_ = nullptr;
};

/// The output file of the run in progress.
GenOutputFile& theGenOutputFile();

/// Blanks put in front of each generated line of the run in progress
/// ("$$INDENT", "$$UNDENT"); Open resets it to 0.
int32_t& GenIndentLevel();

/// The output path of `name`: the name unchanged when the directory is null
/// or empty, or the name holds a '\\' or begins with '/'; otherwise the
/// directory, a '/' unless it already ends with '/' or '\\', and the name.
AString MakeOutputPath(const char* directory, const char* name);

/// The backup path of a generated file: beside it, its last extension
/// replaced through the (extension, backup extension) word pairs of `map`,
/// ".bak" when no pair matches.
AString MakeBackupPath(const AString& path, const char* map);

/// Reads the preserved sections of the old file at `path`, hands them to the
/// run's model (the run in progress when none is given) and makes the backup when asked. False when
/// the sections are malformed (reported). Lines of a section are joined with `lineEnd`. The keeper,
/// when given, receives every section as it stood in the file. A backup that fails is
/// reported; `backupFailed`, when given, is then set, and the file must not be replaced.
bool LoadUidSections(const AString& path, const char* lineEnd, LostSectionKeeper* keeper = nullptr);
bool LoadUidSections(GenerationRun& run, const AString& path, const char* lineEnd,
                     LostSectionKeeper* keeper, bool* backupFailed = nullptr);

/// A host's way to end a run that cannot go on; the default exits with code 2.
/// A file that cannot be opened does not call it: only its own text is dropped.
using GenOutputFatalHandler = void (*)();
void SetGenOutputFatalHandler(GenOutputFatalHandler handler);
