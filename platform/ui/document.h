#pragma once
// Documents, their views and the document templates that make them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/command.h"

class QWidget;
class QsciScintilla;

namespace ui {

class Application;
class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// The full path; "" for a document never saved.
    const std::string& Path() const { return path_; }
    /// Sets the path and takes the title from its file name.
    void SetPath(const std::string& path);
    const std::string& Title() const { return title_; }
    virtual void SetTitle(const std::string& title);
    bool IsModified() const { return modified_; }
    virtual void SetModified(bool modified);

    DocTemplate* Template() const { return template_; }
    const std::vector<View*>& Views() const { return views_; }
    void AddView(View* view);
    void RemoveView(View* view);
    /// Calls OnUpdate of every view but the sender.
    void UpdateAllViews(View* sender);

    virtual bool OnNewDocument();
    /// Reads the file; false (after its own message) when it cannot.
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);

    /// Saves under the path, or asks for one (Save As) when it is empty.
    bool DoSave(const std::string& path);
    /// Save: the current path, or Save As for a document never saved.
    bool DoFileSave() { return DoSave(path_); }
    /// When modified, asks "Save changes to <title>?" with Yes, No and
    /// Cancel; true when the document may close.
    virtual bool SaveModified();

    Application& App() const;

private:
    friend class DocTemplate;
    std::string path_;
    std::string title_;
    bool modified_ = false;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
};

/// A document that keeps its file's bytes, as they are, in one editor
/// document that all its views show.
class TextDocument : public Document {
public:
    TextDocument();
    ~TextDocument() override;

    /// The text; valid until the next edit.
    std::string_view Bytes() const;
    /// Replaces the text, which is not an undo step; every view shows it at
    /// once. Valid UTF-8 shows as UTF-8, anything else as Latin-1, and typed
    /// or pasted text takes the line end the bytes use most.
    void SetBytes(std::string_view bytes, View* sender = nullptr);
    /// Replaces the text as one undo step, as an edit in a view does: only the
    /// bytes between the part both texts begin with and the part both end with.
    void EditBytes(std::string_view bytes);
    /// The line end of typed text: "\r\n", "\n" or "\r".
    std::string_view LineEnd() const { return lineEnd_; }
    /// The hidden editor that owns the text; views share its document.
    QsciScintilla& Store() const { return *store_; }
    void SetModified(bool modified) override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    /// Writes the text beside the file and renames it over, so a failed
    /// write never leaves half a file.
    bool OnSaveDocument(const std::string& path) override;

private:
    /// Empties the text with the undo history off; the load's inserts follow.
    void BeginLoad();
    /// Takes the code page and line end from the loaded bytes, starts the undo
    /// history and the save point there, and shows the text in every view.
    void EndLoad(View* sender);

    std::unique_ptr<QsciScintilla> store_;
    // Kept here: a view taking the document on sets its own line end on it.
    std::string_view lineEnd_ = "\r\n";
    bool loading_ = false;
    // Whether the editor's save point holds the text as last loaded or saved.
    bool savePointSaved_ = true;
};

class View : public CommandTarget {
public:
    ~View() override;
    virtual QWidget* Widget() = 0;
    Document* GetDocument() const { return document_; }
    /// The view class named by the document type ("" without a document).
    const std::string& Kind() const;

    void Attach(Document* document);
    virtual void OnInitialUpdate() { OnUpdate(nullptr); }
    virtual void OnUpdate(View* /*sender*/) {}

private:
    Document* document_ = nullptr;
};

/// What the document string of a document type holds.
struct DocTemplateSpec {
    int resourceId = 0;  // also names the type's menu
    std::string windowTitle;
    std::string docName;  // base of the titles of new documents
    std::string newName;  // shown in File New
    std::string filterName;
    std::string extension;  // ".dsm"
    std::string typeId;
    std::string typeName;
    std::string viewKind;  // the view class, for commands that ask
};

class DocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<Document>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    DocTemplate(DocTemplateSpec spec, DocFactory makeDocument, ViewFactory makeView);
    ~DocTemplate();

    const DocTemplateSpec& Spec() const { return spec_; }
    /// True when the path ends in the extension, ignoring ASCII case.
    bool MatchesExtension(const std::string& path) const;
    /// The open document with this full path, or null.
    Document* FindOpen(const std::string& fullPath) const;
    const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }

    Document* CreateDocument();
    std::unique_ptr<View> CreateView() const { return makeView_(); }
    /// Destroys the document.
    void RemoveDocument(Document* document);
    /// The next untitled name: docName followed by 1, 2, ...
    std::string NextUntitledTitle();

private:
    DocTemplateSpec spec_;
    DocFactory makeDocument_;
    ViewFactory makeView_;
    std::vector<std::unique_ptr<Document>> documents_;
    int untitled_ = 0;
};

}  // namespace ui
