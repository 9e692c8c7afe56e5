/*
 * Holds the text documents behind the model and template editors. EditorDocument numbers each new
 * document from a per-type counter and keeps that title. It records when the text last matched its
 * file and offers a reload when the file's modification time passes that point. It also warns
 * about NUL bytes. DsmDocument adds commands that hand the model to the engine: skeleton
 * insertion, formatting, code generation and two checks. Each of these saves the edited model, and
 * any edited template, before the engine reads them from disk. After a syntax error it selects the
 * bad token.
 */
#include "workbench/editor_docs.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "model/compile_options.h"
#include "model/object_model.h"
#include "platform/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"
#include "template/generation.h"
#include "template/process_cmd.h"
#include "workbench/char_check.h"
#include "workbench/command_ids.h"
#include "workbench/editor_logic.h"
#include "workbench/editor_views.h"
#include "workbench/engine_link.h"
#include "workbench/message_dialogs.h"
#include "workbench/msg_handler.h"

namespace workbench {

namespace {

// While the object lives, the busy cursor overrides the normal one. The destructor restores the
// cursor on every path out of the scope, early returns included.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The match is case-sensitive. GenerateCode lowercases the path first, while CompileForCheck tests
// two spellings instead.
bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Only ASCII capitals change; every other byte stays as it is.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Each counter is shared by all documents of its type and is never reset. The first model is
// titled "DsmFile1", the next "DsmFile2", and closing a document frees no number.
int dsmCounter = 1;
int temCounter = 1;

}  // namespace

EditorDocument::EditorDocument(const char* base, int& counter, bool ignoreFutureTimes)
    : ownTitle_(std::string(base) + std::to_string(counter++)),
      ignoreFutureTimes_(ignoreFutureTimes) {
    // A document that has never been saved has an empty Path(), so Save stays enabled for it even
    // when unmodified.
    OnCommandUpdate(ui::kIdFileSave,
                    [this](ui::CommandState& s) { s.enabled = IsModified() || Path().empty(); });
}

// The argument is ignored, so any title the framework sets is replaced by ownTitle_: the numbered
// name, or the full path after an open or save.
void EditorDocument::SetTitle(const std::string&) { ui::Document::SetTitle(ownTitle_); }

void EditorDocument::ReportNul(const std::string& path) const {
    if (Bytes().find('\0') != std::string::npos)
        ReportWarning("The file %s holds a NUL byte; it is kept whole when saved", path.c_str());
}

// The text now matches the file, so only a later modification time counts as a change on disk.
bool EditorDocument::OnOpenDocument(const std::string& path) {
    if (!TextDocument::OnOpenDocument(path)) return false;
    ReportNul(path);
    syncTime_ = std::time(nullptr);
    ownTitle_ = App().FullPath(path);
    OnStored(ownTitle_);
    return true;
}

// The deleted-file warning applies only when saving to the document's own file; Save As to another
// path skips it. Stat errors other than not-found give no warning.
bool EditorDocument::OnSaveDocument(const std::string& path) {
    // A file removed behind the editor's back is said so; the save writes it anew.
    os::FileInfo info;
    if (!Path().empty() && App().FullPath(path) == Path() &&
        WorkbenchFileSystem().Stat(path, info).NotFound())
        ReportWarning("The file %s was deleted on disk; it is written again from the editor",
                      path.c_str());
    if (!TextDocument::OnSaveDocument(path)) return false;
    // The three seconds keep this save's own write from being taken as a change made outside the
    // editor, since its time can fall slightly after now.
    syncTime_ = std::time(nullptr) + 3;
    ownTitle_ = App().FullPath(path);
    SetTitle(ownTitle_);
    OnStored(ownTitle_);
    return true;
}

// Returns null when there is no view, or when the first view is not an EditorView.
EditorView* EditorDocument::FirstView() const {
    return Views().empty() ? nullptr : dynamic_cast<EditorView*>(Views().front());
}

// The whole text is replaced by the old text plus the addition. Only the first view moves its
// caret.
void EditorDocument::AppendText(const std::string& text) {
    std::string bytes(Bytes());
    SetBytes(bytes + text);
    SetModified(true);
    if (EditorView* v = FirstView()) v->MoveCaretToEnd();
}

// The depth guard makes a call that arrives while the question dialog is open return at once. A
// modified document is never reloaded. Future times are skipped only for model documents. After
// "don't ask again", lastAnswer_ is applied silently. A "no" leaves syncTime_ as it was, so the
// same change is asked about again on the next call.
void EditorDocument::ReloadIfChangedOnDisk() {
    if (IsModified() || checkDepth_ > 0) return;
    ++checkDepth_;
    os::FileInfo info;
    if (!Path().empty() && WorkbenchFileSystem().Stat(Path(), info)) {
        std::time_t now = std::time(nullptr);
        bool future = info.mtime > now;
        if (!(future && ignoreFutureTimes_) && info.mtime > syncTime_) {
            if (askOnChange_) {
                App().Host().Beep();
                CDlgQuestion ask(App().FrameWidget(),
                                 Path() + " has been modified on disk. Reload?");
                lastAnswer_ = App().Host().RunDialog(ask) == QDialog::Accepted ? 1 : 0;
                askOnChange_ = !ask.DontAskAgain();
            }
            if (lastAnswer_ == 1) Reload();
        }
    }
    --checkDepth_;
}

// If the read fails, the text and the modified flag stay unchanged.
bool EditorDocument::Reload() {
    // A document never saved has no file to come back to.
    if (Path().empty()) return false;
    std::string bytes;
    if (!WorkbenchFileSystem().ReadFile(Path(), bytes)) return false;
    SetBytes(bytes);
    ReportNul(Path());
    syncTime_ = std::time(nullptr);
    SetModified(false);
    return true;
}

void SelectBadToken(EditorDocument& doc) {
    EditorView* v = doc.FirstView();
    if (!v) return;
    // The parser counts the bad token's line from 1, as its messages do.
    const ParseResult& bad = LastCompileResult();
    int start = LineStart(v->Text(), bad.line) + bad.offset;
    v->SelectRangeAndFocus(start, start + bad.length);
}

DsmDocument::DsmDocument() : EditorDocument("DsmFile", dsmCounter, true) {
    for (const SkeletonRow& row : kModelElements) {
        const char* text = row.text;
        OnCommand(row.id, [this, text] { AppendText(text); });
    }
    OnCommand(kIdFormatDsm, [this] { FormatDsm(); });
    OnCommand(kIdGenerateCode, [this] { GenerateCode(); });
    OnCommand(kIdCheckDsmSyntax, [this] { CheckDsmSyntax(); });
    OnCommand(kIdCheckCharacteristics, [this] { CheckCharacteristics(); });
    OnCommand(kIdReload, [this] { Reload(); });
}

bool DsmDocument::OnNewDocument() {
    if (!TextDocument::OnNewDocument()) return false;
    // The new model starts with CR LF line ends, matching stored files.
    SetBytes("-- New DSM Title\r\n-- New DSM Description\r\n\r\n");
    return true;
}

// Runs after each open and save, so the engine's model name follows the latest path.
void DsmDocument::OnStored(const std::string& path) { evar::SetModelName(path.c_str()); }

// The engine takes the text as a C string, so a NUL byte would cut it short.
void DsmDocument::FormatDsm() {
    WaitCursor wait;
    std::string text(Bytes());
    // The formatter takes the text as a C string: a NUL goes through it as a
    // byte the text does not hold, and comes back.
    char standIn = '\0';
    if (text.find('\0') != std::string::npos) {
        const std::optional<char> free = NulStandIn(text);
        // NulStandIn found no byte that is absent from the text, so formatting stops before the
        // engine sees anything.
        if (!free) {
            ReportError(
                "The DSM text formatter cannot format %s: the text holds a NUL byte and every "
                "other control character. The text is left as it is.",
                AString(Title().c_str()));
            return;
        }
        standIn = *free;
        std::replace(text.begin(), text.end(), '\0', standIn);
    }
    evar::SetObjText(text.c_str());
    process_cmd("FormatObjText");
    std::string formatted = evar::ObjText();
    if (standIn) std::replace(formatted.begin(), formatted.end(), standIn, '\0');
    // An edit like any other: Undo takes it back.
    EditBytes(formatted);
    SetModified(true);
}

// An unmodified document passes without asking. Otherwise the user's answer to the question, read
// through ContinueTx, decides whether the save runs.
bool DsmDocument::SaveBeforeCompile(const char* question) {
    if (!IsModified()) return true;
    ReportQuestion(question);
    if (!evar::ContinueTx()) return false;
    // Compiling the stale file after a failed save would report the old model.
    return DoFileSave();
}

// Only the first open, modified, already-saved editor document whose path matches is saved; a path
// comparison or SameFile counts as a match. An empty path or no match returns true.
bool SaveEditedFile(ui::Application& app, const std::string& path, const char* question) {
    if (path.empty()) return true;
    const std::string full = app.FullPath(path);
    for (ui::Document* d : app.Documents()) {
        auto* editor = dynamic_cast<EditorDocument*>(d);
        if (!editor || !editor->IsModified() || editor->Path().empty()) continue;
        if (editor->Path() != full && !WorkbenchFileSystem().SameFile(full, editor->Path()))
            continue;
        // Asked whatever an earlier Cancel silenced: the answer decides what is read.
        evar::SetSuppressMessages(false);
        ReportQuestion(question);
        // A failed save leaves the old file, which the command would read as current.
        return evar::ContinueTx() && editor->DoFileSave();
    }
    return true;
}

// The order matters: a template must be set, the model must have a name, the extension must fit,
// and both files must be saved before compiling. The code is generated only after a clean compile
// and once the output directory exists.
void DsmDocument::GenerateCode() {
    WaitCursor wait;
    if (!*evar::TemplatePath()) {
        ReportInfo("No template is currently set. To set one, use\nthe Options menu");
        return;
    }
    // A model never saved gets its name first, as Save asks for it.
    if (Path().empty() && !DoFileSave()) return;
    // The path is lowercased, so "MODEL.DSM" passes. The test looks for the text anywhere in the
    // path.
    std::string lower = Lower(Path());
    if (!Contains(lower, ".dsm") && !Contains(lower, ".xdsm") && !Contains(lower, ".xmi") &&
        !Contains(lower, ".xml")) {
        ReportError("Can only generate code from an object model (DSM/XDSM/XMI/XML file)...");
        return;
    }
    if (!SaveBeforeCompile(kUnsavedModelQuestion)) return;
    if (!SaveEditedFile(App(), evar::TemplatePath(), kUnsavedTemplateQuestion)) return;
    evar::SetModelName(Path().c_str());
    TraceFileName("-NEW-");
    CompileStatus status;
    {
        // The inner scope ends the ModelFolderOutput before EndGenerationLog runs.
        ModelFolderOutput folder(Path());
        process_cmd("CompileObjDefs");
        status = LastCompileStatus();
        if (status == CompileStatus::kOk && EnsureOutputDirectory(AString(evar::OutputDirectory())))
            process_cmd("GenerateCode");
    }
    EndGenerationLog();
    if (status == CompileStatus::kSyntaxError) {
        std::string bad = evar::BadFile();
        if (bad == Path())
            SelectBadToken(*this);
        else
            ReportError("Syntax error found in file %s", bad.c_str());
    }
}

// Unlike GenerateCode, only ".dsm" and ".DSM" pass here. The return is true after any compile, and
// callers read LastCompileStatus.
bool DsmDocument::CompileForCheck() {
    if (Path().empty() && !DoFileSave()) return false;
    if (!Contains(Path(), ".dsm") && !Contains(Path(), ".DSM")) {
        ReportError("This file needs to be an object model (DSM file)...");
        return false;
    }
    // The check reads the model from its file.
    if (!SaveBeforeCompile("You are checking an\nunsaved object model; the check reads the "
                           "saved file.  Save it and continue?"))
        return false;
    evar::SetModelName(Path().c_str());
    process_cmd("CompileObjDefs");
    return true;
}

void DsmDocument::CheckDsmSyntax() {
    WaitCursor wait;
    if (!CompileForCheck()) return;
    const CompileStatus status = LastCompileStatus();
    if (status == CompileStatus::kSyntaxError) {
        std::string bad = evar::BadFile();
        if (bad == Path()) {
            SelectBadToken(*this);
            return;
        }
        // After opening, the document's title is the file's full path, which is why the title is
        // compared with the engine's bad-file name. The token is selected in every document that
        // matches.
        App().OpenDocumentFile(bad);
        bool found = false;
        for (ui::Document* d : App().Documents()) {
            auto* e = dynamic_cast<EditorDocument*>(d);
            if (e && d->Template() == Template() && d->Title() == bad) {
                SelectBadToken(*e);
                found = true;
            }
        }
        if (!found) ReportError("Filename: %s", bad.c_str());
    } else if (status == CompileStatus::kOk) {
        // Only a clean compile is reported as correct; the engine has said the rest.
        App().MessageBox("The DSM Syntax is correct", ui::Buttons::Ok, ui::Icon::Information);
    }
}

void DsmDocument::CheckCharacteristics() {
    WaitCursor wait;
    if (!CompileForCheck()) return;
    const CompileStatus status = LastCompileStatus();
    if (status == CompileStatus::kSyntaxError) {
        std::string bad = evar::BadFile();
        if (bad == Path())
            SelectBadToken(*this);
        else
            ReportError("Syntax error found in file %s", bad.c_str());
        return;
    }
    // After a file error the engine holds no model; it has said why.
    DsmObjectModel* model = CurrentDsmModel();
    // The unused-characteristics report also runs after a semantic error, as long as the engine
    // still holds a model.
    if ((status != CompileStatus::kOk && status != CompileStatus::kSemanticError) || !model) return;
    if (!SaveEditedFile(App(), evar::TemplatePath(),
                        "You are checking the model against an\nunsaved template; the check "
                        "reads the saved file.  Save it and continue?"))
        return;
    ReportUnusedCharacteristics(*model, evar::TemplatePath());
}

// Passing false means future modification times still count as changes on disk for templates.
TemDocument::TemDocument() : EditorDocument("TemFile", temCounter, false) {}

bool TemDocument::OnNewDocument() {
    if (!TextDocument::OnNewDocument()) return false;
    SetBytes("# New Template Title\r\n# New Template Description\r\n\r\n");
    return true;
}

}  // namespace workbench
