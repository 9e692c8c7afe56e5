#pragma once
// The model and template documents: the file's bytes, kept whole, with the
// on-disk check, reload and the model commands.

#include <ctime>
#include <string>

#include "platform/ui/document.h"

namespace workbench {

class EditorView;

class EditorDocument : public ui::TextDocument {
public:
    /// Titles are `base` + the class's counter, which every construction uses up.
    EditorDocument(const char* base, int& counter, bool ignoreFutureTimes);

    /// The frame always shows the document's own title: DsmFile1, or the full path.
    void SetTitle(const std::string& title) override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;

    EditorView* FirstView() const;
    /// Appends at the end, wherever the caret was, and leaves the caret there.
    void AppendText(const std::string& text);
    /// Run when a view gains the focus: offers a reload of a file changed on disk.
    void ReloadIfChangedOnDisk();
    /// Reads the file again; false (text kept) when it cannot be read.
    bool Reload();

    std::time_t SyncTime() const { return syncTime_; }
    /// Whether the next check asks; false after "Don't ask again".
    bool AsksOnChange() const { return askOnChange_; }

protected:
    virtual void OnStored(const std::string& /*path*/) {}

private:
    void ReportNul(const std::string& path) const;

    std::string ownTitle_;
    std::time_t syncTime_ = 0;
    bool askOnChange_ = true;
    int lastAnswer_ = 0;
    int checkDepth_ = 0;
    bool ignoreFutureTimes_;
};

class DsmDocument : public EditorDocument {
public:
    DsmDocument();
    bool OnNewDocument() override;

    void FormatDsm();
    void GenerateCode();
    void CheckDsmSyntax();
    /// The model-template compatibility check of the active template.
    void CheckCharacteristics();

protected:
    void OnStored(const std::string& path) override;

private:
    /// The unsaved-model question (which says what the model is saved for) and the
    /// save; false when the user declines.
    bool SaveBeforeCompile(const char* question);
    /// The checks' shared start: path tests, the save question, the compile.
    bool CompileForCheck();
};

class TemDocument : public EditorDocument {
public:
    TemDocument();
    bool OnNewDocument() override;
};

/// Before a command reads the file at `path` from disk: an editor that holds it with
/// unsaved edits asks `question` and saves them. False when the user declines or the
/// save fails, and the command stops.
bool SaveEditedFile(ui::Application& app, const std::string& path, const char* question);

/// The questions before a generation from a model or a template with unsaved edits.
inline constexpr char kUnsavedModelQuestion[] =
    "You are generating code from an\nunsaved object model.  Save it and continue?";
inline constexpr char kUnsavedTemplateQuestion[] =
    "You are generating code from an\nunsaved template.  Save it and continue?";

/// Selects the engine's bad token ("BadTokenLine", "BadTokenOffset",
/// "BadTokenLength") in the document's first view.
void SelectBadToken(EditorDocument& doc);

}  // namespace workbench
