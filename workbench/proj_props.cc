/*
 * Builds the modal property sheet for one project node. It has a General tab, Model and Template
 * tabs for generation rules, and an Output tab. Each tab starts with an empty placeholder.
 * ShowPage builds the real page from that tab's maker the first time the tab is shown and swaps it
 * in. Before that, every maker is called once as a probe so that all tabs get the size of the
 * largest page. Pages report edits through PropertyPage::Changed, which enables Apply only after
 * the page has finished filling itself in. OK and Apply write back only the pages already built.
 */
#include "workbench/proj_props.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_host.h"
#include "project/proj_obj.h"
#include "workbench/dialog_controls.h"
#include "workbench/file_catalogs.h"
#include "workbench/frame_logic.h"
#include "workbench/proj_view.h"
#include "workbench/selection_dialogs.h"

namespace workbench {

namespace {

// Shown in the path field and the description when a rule has no file. Apply and EditFile treat
// this text as "no path", so it is never stored.
const char kNotSet[] = "<Not Set>";

// Copies the bytes of an AString, read through View(), into a std::string.
std::string Text(const AString& s) { return std::string(s.View()); }

/// Multi-line edits give lone line feeds; stored descriptions keep CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A line feed gets a carriage return only when it has none before it, so existing CR LF
        // pairs are not doubled: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

// Base of the sheet's tabs: each page reads its node in its constructor and writes it back in
// Apply, which the sheet calls for built pages only.
class PropertyPage : public QWidget {
public:
    explicit PropertyPage(ProjPropertySheet& sheet) : sheet_(sheet) {}
    virtual void Apply() = 0;

protected:
    // Held back while initialised_ is false, so values a page puts into its own controls while
    // filling itself do not mark the sheet as changed or enable Apply.
    void Changed() {
        if (initialised_) sheet_.SetChanged();
    }
    ProjPropertySheet& sheet_;
    // Each concrete page sets this at the end of its constructor; OutputPage::Show clears it for
    // the length of a refill.
    bool initialised_ = false;
};

namespace {

/// A description edit without want-return: Enter presses the sheet's
/// default button, Ctrl+Enter breaks the line.
class DescriptionEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Return and keypad Enter are both caught, so the plain editor never inserts a line break for
    // them.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & Qt::ControlModifier)
                insertPlainText(QStringLiteral("\n"));
            else
                e->ignore();  // the dialog presses its default button
            // Returning here keeps the base class from also handling the key.
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// Edits the node's name and description. The tree item, when given, shows the new name once the
// page is applied.
class GeneralPage : public PropertyPage {
public:
    GeneralPage(ProjPropertySheet& sheet, ProjObj& node, QTreeWidgetItem* item, const char* label)
        : PropertyPage(sheet), node_(node), item_(item) {
        setObjectName(QStringLiteral("PPageGeneral"));
        auto* layout = new QVBoxLayout(this);
        auto* nameLabel = new QLabel(QString::fromLatin1(label));
        nameLabel->setObjectName(QStringLiteral("170"));
        layout->addWidget(nameLabel);
        name_ = new QLineEdit(ui::FromBytes(Text(node.name)));
        name_->setObjectName(QStringLiteral("119"));
        layout->addWidget(name_);
        layout->addWidget(new QLabel(QStringLiteral("Description:")));
        desc_ = new DescriptionEdit(ui::FromBytes(Text(node.desc)));
        desc_->setObjectName(QStringLiteral("172"));
        // Tab moves to the next control instead of inserting a tab character.
        desc_->setTabChangesFocus(true);
        layout->addWidget(desc_);
        connect(name_, &QLineEdit::textChanged, [this] { Changed(); });
        connect(desc_, &QPlainTextEdit::textChanged, [this] { Changed(); });
        initialised_ = true;
    }
    void Apply() override {
        // The description is stored with CR LF line ends, whatever the edit returns.
        node_.desc = WithCrLf(ui::ToBytes(desc_->toPlainText())).c_str();
        // The name is stored before the item's text is set, so the view's Rename sees matching
        // text and does not treat the change as a user edit.
        node_.name = ui::ToBytes(name_->text()).c_str();
        if (item_) item_->setText(0, name_->text());
    }

private:
    ProjObj& node_;
    QTreeWidgetItem* item_;
    QLineEdit* name_;
    QPlainTextEdit* desc_;
};

// Edits the output folder and generation flags. While "use settings from parent" is checked, it
// shows the parent's effective values, disabled, and leaves the node's own values alone.
class OutputPage : public PropertyPage {
public:
    OutputPage(ProjPropertySheet& sheet, ProjObj& node, ui::UiHost& host)
        : PropertyPage(sheet), node_(node) {
        setObjectName(QStringLiteral("PPageOutput"));
        auto* layout = new QVBoxLayout(this);
        defer_ = Check(layout, "184", "Use settings from &parent subsystem/project");
        layout->addWidget(new QLabel(QStringLiteral("Output Directory:")));
        // Not an auto-default button: Enter in the folder field confirms the sheet.
        browse_ = MakeButton("&Browse...", "169");
        layout->addWidget(browse_);
        dir_ = new QLineEdit;
        dir_->setObjectName(QStringLiteral("173"));
        layout->addWidget(dir_);
        auto* gen = new QGroupBox(QStringLiteral("Generation Options"));
        auto* genLayout = new QVBoxLayout(gen);
        files_ = Check(genLayout, "175", "Show Generated &Files");
        summary_ = Check(genLayout, "120", "Show Generation &Summary");
        hist_ = Check(genLayout, "177", "Save Generation &History");
        // Hidden, yet still filled by Show and written by Apply like the other boxes.
        hist_->setVisible(false);
        unix_ = Check(genLayout, "178", "Emit &UNIX End-of-line Chars");
        layout->addWidget(gen);
        auto* debug = new QGroupBox(QStringLiteral("Debug Options"));
        trace_ = Check(new QVBoxLayout(debug), "179", "&Trace Template Lines");
        layout->addWidget(debug);

        // Fills the controls before any signal is connected, and while initialised_ is still
        // false.
        Show(node.DeferUpward() != 0);
        defer_->setChecked(node.DeferUpward() != 0);
        // A project has no parent to take settings from, so its box cannot be changed.
        if (node.TypeId() == kProjTypeProject) defer_->setEnabled(false);
        for (QCheckBox* c : {files_, summary_, hist_, unix_, trace_})
            connect(c, &QCheckBox::clicked, [this] { Changed(); });
        connect(dir_, &QLineEdit::textChanged, [this] { Changed(); });
        // Toggling the box refills the controls from the parent or the node, and enables or
        // disables them to match.
        connect(defer_, &QCheckBox::clicked, [this](bool on) {
            Changed();
            Show(on);
        });
        connect(browse_, &QPushButton::clicked, [this, &host] {
            // As the other output-folder choosers: the field's folder, else the project's.
            const std::string project(node_.ProjectPath().View());
            const std::string start =
                OutputFolderStart(PathFromProject(ui::PathText(dir_), project), project);
            // An empty result, from a cancelled chooser, leaves the field and the change state as
            // they were.
            if (auto folder = host.ChooseFolder(this, "Output Directory", start)) {
                ui::SetPathText(dir_, *folder);
                Changed();
            }
        });
        initialised_ = true;
    }

    void Apply() override {
        const bool defer = defer_->isChecked();
        node_.SetDeferUpward(defer ? 1 : 0);
        // A deferring subsystem stores only the flag, so its own folder and flags survive for when
        // deferring is turned off. A project writes its fields even when the flag is set.
        if (defer && node_.TypeId() != kProjTypeProject)
            return;  // the node keeps its own values for later
        node_.outDir = ui::PathText(dir_).c_str();
        node_.traceTem = trace_->isChecked();
        node_.showSummary = summary_->isChecked();
        node_.showGenFiles = files_->isChecked();
        node_.saveHist = hist_->isChecked();
        node_.emitUnixEol = unix_->isChecked();
    }

private:
    static QCheckBox* Check(QVBoxLayout* layout, const char* id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text));
        box->setObjectName(QString::fromLatin1(id));
        layout->addWidget(box);
        return box;
    }

    /// The inherited values when deferring, else the node's own.
    void Show(bool defer) {
        // SetPathText changes dir_'s text and would fire textChanged; clearing initialised_ keeps
        // a refill from counting as an edit.
        const bool saved = initialised_;
        initialised_ = false;
        // With no parent, a deferring node shows its own values.
        ProjObj* from = defer && node_.parent ? node_.parent : &node_;
        const bool own = from == &node_;
        ui::SetPathText(dir_, Text(own ? node_.outDir : from->EffectiveOutDir()));
        trace_->setChecked(own ? node_.traceTem : from->EffectiveTraceTem());
        summary_->setChecked(own ? node_.showSummary : from->EffectiveShowSummary());
        files_->setChecked(own ? node_.showGenFiles : from->EffectiveShowGenFiles());
        hist_->setChecked(own ? node_.saveHist : from->EffectiveSaveHist());
        unix_->setChecked(own ? node_.emitUnixEol : from->EffectiveEmitUnixEol());
        // Everything but the defer box is read-only while deferring.
        for (QWidget* w :
             std::initializer_list<QWidget*>{dir_, browse_, trace_, summary_, files_, hist_, unix_})
            w->setEnabled(!defer);
        initialised_ = saved;
    }

    ProjObj& node_;
    QCheckBox* defer_;
    QPushButton* browse_;
    QLineEdit* dir_;
    QCheckBox *files_, *summary_, *hist_, *unix_, *trace_;
};

class GenSpecPage : public PropertyPage {
public:
    /// A `probe` page only has its controls, to measure: it reads and writes no catalog.
    GenSpecPage(ProjPropertySheet& sheet, ProjObjGenRule& rule, QTreeWidgetItem* entry, int kind,
                ui::UiHost& host, bool probe)
        : PropertyPage(sheet), rule_(rule), entry_(entry), kind_(kind), host_(host), probe_(probe) {
        setObjectName(kind == 1 ? QStringLiteral("PPageGenSpecModel")
                                : QStringLiteral("PPageGenSpecTemplate"));
        if (kind == 1)
            catalog_ = std::make_unique<VexoDsmCatalog>();
        else
            catalog_ = std::make_unique<VexoTemCatalog>();
        QPushButton* rebuild = MakeButton("&Rebuild index...", "213");
        QPushButton* add = MakeButton("&Add files to index...", "183");
        titles_ = new QComboBox;
        titles_->setObjectName(QStringLiteral("185"));
        // Its width does not follow the titles, so the sheet keeps one size.
        titles_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        titles_->setMinimumContentsLength(32);
        path_ = MakeEdit("182", QString());
        QPushButton* select = MakeButton("&Select File Directly...", "184");
        QPushButton* edit = MakeButton("&Edit File...", "186");
        desc_ = new QPlainTextEdit;
        desc_->setObjectName(QStringLiteral("172"));
        desc_->setReadOnly(true);
        auto* grid = new QGridLayout(this);
        grid->addWidget(rebuild, 0, 0);
        grid->addWidget(add, 0, 1);
        grid->addWidget(MakeLabel("&Title:", titles_), 1, 0);
        grid->addWidget(titles_, 1, 1, 1, 2);
        grid->addWidget(MakeLabel("&Description:", desc_), 2, 0, Qt::AlignTop);
        grid->addWidget(desc_, 2, 1, 1, 2);
        grid->addWidget(MakeLabel("&Filepath:", path_), 3, 0);
        grid->addWidget(path_, 3, 1, 1, 2);
        grid->addWidget(select, 4, 1);
        grid->addWidget(edit, 4, 2);

        // A probe stops here: the catalog is never loaded, no signals are connected, and
        // initialised_ stays false, so the destructor does not save.
        if (probe_) return;
        catalog_->Load(false);
        FillTitles();
        // Shows the rule's stored path for this kind; an empty path shows kNotSet.
        ShowPath(Text(kind == 1 ? rule.ModelPath() : rule.TemplatePath()));

        connect(titles_, &QComboBox::currentIndexChanged, [this] { Selected(); });
        // Typing a path changes the rule as much as choosing one.
        connect(path_, &QLineEdit::textEdited, [this] { Changed(); });
        connect(add, &QPushButton::clicked, [this] { AddFiles(false); });
        connect(rebuild, &QPushButton::clicked, [this] { AddFiles(true); });
        connect(select, &QPushButton::clicked, [this] { SelectDirectly(); });
        connect(edit, &QPushButton::clicked, [this] { EditFile(); });
        initialised_ = true;
    }
    // Files catalogued while the sheet was open stay catalogued, OK or Cancel.
    ~GenSpecPage() override {
        if (!probe_) catalog_->Save();
    }

    void Apply() override {
        const std::string text = ui::PathText(path_);
        // With no file chosen, the rule and its tree entry stay as they were.
        if (text == kNotSet) return;
        // As the project describes its files: below its folder, relative to it.
        const std::string stored = PathForProject(text, ProjectFile());
        if (kind_ == 1)
            rule_.SetModelPath(stored.c_str());
        else
            rule_.SetTemplatePath(stored.c_str());
        // entry_ is the rule's model or template child item, if the tree gave one; its label
        // follows the stored path.
        if (entry_) ShowEntry(*entry_, stored);
    }

private:
    // Signals are blocked so that clearing and refilling do not run Selected; index -1 leaves no
    // title chosen until ShowPath picks one.
    void FillTitles() {
        const QSignalBlocker block(titles_);
        titles_->clear();
        for (const FileDesc& e : catalog_->Entries()) titles_->addItem(ui::FromBytes(e.title));
        titles_->setCurrentIndex(-1);
    }

    std::string ProjectFile() const { return Text(rule_.ProjectPath()); }

    /// Shows a stored path (relative to the project, or not); the catalog
    /// knows the file by its full path.
    void ShowPath(const std::string& stored) {
        if (stored.empty()) {
            ui::SetPathText(path_, kNotSet);
            desc_->setPlainText(QString::fromLatin1(kNotSet));
            return;
        }
        // The field shows the project-relative form, while the catalog is searched by the full
        // path built from the project file.
        ui::SetPathText(path_, PathForProject(stored, ProjectFile()));
        const std::string p = PathFromProject(stored, ProjectFile());
        long found = catalog_->FindEntryIndex(p);
        if (found >= 0) {
            const QSignalBlocker block(titles_);
            titles_->setCurrentIndex(static_cast<int>(found));
            desc_->setPlainText(DisplayText(catalog_->Entries()[size_t(found)].description));
            return;
        }
        // A file the catalog does not yet know is added to it, and its title is appended to the
        // list and chosen. Selected then fills the description and path from the new entry.
        size_t added = catalog_->AddFile(p);
        {
            const QSignalBlocker block(titles_);
            titles_->addItem(ui::FromBytes(catalog_->Entries()[added].title));
            titles_->setCurrentIndex(static_cast<int>(added));
        }
        Selected();
    }

    /// The selected entry fills the description and the path.
    void Selected() {
        const int index = titles_->currentIndex();
        // The title list is -1 after FillTitles; such an index, or one past the catalog, changes
        // nothing.
        if (index < 0 || static_cast<size_t>(index) >= catalog_->Entries().size()) return;
        const FileDesc& e = catalog_->Entries()[static_cast<size_t>(index)];
        desc_->setPlainText(DisplayText(e.description));
        ui::SetPathText(path_, PathForProject(e.path, ProjectFile()));
        // Calls the sheet directly rather than through Changed, so it is not held back by
        // initialised_; this includes the call from ShowPath inside the constructor.
        sheet_.SetChanged();
    }

    // The catalog is saved at once, and the title list is rebuilt, which clears the choice. The
    // path still in the field is then shown again so that its entry is chosen anew.
    void AddFiles(bool rebuild) {
        BrowseAndAdd(*catalog_, rebuild);
        catalog_->Save();
        FillTitles();
        const std::string text = ui::PathText(path_);
        if (!text.empty() && text != kNotSet) ShowPath(text);
    }

    void SelectDirectly() {
        ui::FileDialogSpec spec;
        spec.title = kind_ == 1 ? "Select Object Model..." : "Select Template...";
        spec.fileName = kind_ == 1 ? "*.dsm" : "*.tem";
        // Description and pattern pairs separated by '|', ending in "||".
        spec.filter = kind_ == 1 ? "VEXO Obj Model (*.dsm)|*.dsm|All Files (*.*)|*.*||"
                                 : "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||";
        spec.mustExist = true;
        // An empty result, from a cancelled dialog, leaves the page unchanged.
        if (auto chosen = host_.OpenFileName(this, spec)) {
            ShowPath(*chosen);
            sheet_.SetChanged();
        }
    }

    void EditFile() {
        std::string path = ui::PathText(path_);
        if (path == kNotSet) return;
        // A project-relative path is made full against the project file before it is handed to the
        // editor.
        if (IsRelativePath(path.c_str())) path = PathFromProject(path, ProjectFile());
        const std::string editor = evar::Editor();
        if (editor.empty()) {
            ReportError("Need Tools->Editor to be set to allow editor launch...");
            return;
        }
        // Runs the configured editor with the file through the application's shell.
        ui::Application::Instance()->GetShell().Start(EditorArgv(editor, path));
    }

    ProjObjGenRule& rule_;
    QTreeWidgetItem* entry_;
    int kind_;
    ui::UiHost& host_;
    bool probe_;
    std::unique_ptr<FileCatalog> catalog_;
    QComboBox* titles_;
    QLineEdit* path_;
    QPlainTextEdit* desc_;
};

}  // namespace

// Sets the caption, the name label and which tabs appear from the node's type id. Builds only the
// General page at once; the rest wait until their tab is first shown.
ProjPropertySheet::ProjPropertySheet(ProjObj& node, QTreeWidgetItem* item, ui::UiHost& host)
    : node_(node), tabs_(new QTabWidget) {
    const int type = node.TypeId();
    setObjectName(QStringLiteral("ProjPropertySheet"));
    const char* caption = type == kProjTypeProject     ? "Project Properties"
                          : type == kProjTypeSubsystem ? "Subsystem Properties"
                                                       : "Generation Rule Properties";
    const char* label = type == kProjTypeProject     ? "Project Name:"
                        : type == kProjTypeSubsystem ? "Subsystem Name:"
                                                     : "Generation Rule Name:";
    setWindowTitle(QString::fromLatin1(caption));
    // Keeps three lists in step, indexed by tab: the placeholder in tabs_, the maker in makers_,
    // and a null slot in pages_.
    auto add = [this](const char* title, std::function<PropertyPage*(bool)> make) {
        tabs_->addTab(new QWidget, QString::fromLatin1(title));
        makers_.push_back(std::move(make));
        pages_.push_back(nullptr);
    };
    add("General",
        [this, &node, item, label](bool) { return new GeneralPage(*this, node, item, label); });
    if (type == kProjTypeGenRule) {
        auto& rule = static_cast<ProjObjGenRule&>(node);
        // The rule's first and second child items are its model and template entries, when the
        // tree has them; otherwise those pages update no item.
        QTreeWidgetItem* model = item && item->childCount() > 0 ? item->child(0) : nullptr;
        QTreeWidgetItem* tem = item && item->childCount() > 1 ? item->child(1) : nullptr;
        add("Model", [this, &rule, model, &host](bool probe) {
            return new GenSpecPage(*this, rule, model, 1, host, probe);
        });
        add("Template", [this, &rule, tem, &host](bool probe) {
            return new GenSpecPage(*this, rule, tem, 2, host, probe);
        });
    }
    add("Output", [this, &node, &host](bool) { return new OutputPage(*this, node, host); });
    // Every tab gets the room of the largest page, so the sheet keeps one
    // size whichever tab is shown; the pages measured are thrown away.
    for (const auto& make : makers_) {
        // Each probe is built without a parent and freed as soon as its sizeHint is read.
        std::unique_ptr<PropertyPage> probe(make(true));
        pageSize_ = pageSize_.expandedTo(probe->sizeHint());
    }
    // The placeholders get the same minimum size as the real pages, so swapping one in does not
    // resize the sheet.
    for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setMinimumSize(pageSize_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    // Apply waits for a page to report a change, and waits again once applied.
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, [this] {
        // Pages are written before the dialog closes; Cancel closes without writing.
        ApplyPages();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, [this] { reject(); });
    connect(apply_, &QPushButton::clicked, [this] {
        ApplyPages();
        apply_->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // Made default once inside the sheet, OK is what the sheet falls back to
    // when the focus leaves a button that took the default for a while.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(tabs_, &QTabWidget::currentChanged, [this](int index) { ShowPage(index); });
    // The General tab is built now, as currentChanged is not emitted for the first tab.
    ShowPage(0);
}

ProjPropertySheet::~ProjPropertySheet() = default;

// Both Apply buttons and the OK path lead here: changed_ stays true for the caller, while only
// apply_ is turned off again after Apply.
void ProjPropertySheet::SetChanged() {
    changed_ = true;
    apply_->setEnabled(true);
}

void ProjPropertySheet::ShowPage(int index) {
    // Out-of-range indexes and tabs whose page is already built are ignored, so each page is made
    // at most once.
    if (index < 0 || static_cast<size_t>(index) >= pages_.size() ||
        pages_[static_cast<size_t>(index)])
        return;
    PropertyPage* page = makers_[static_cast<size_t>(index)](false);
    page->setMinimumSize(pageSize_);
    pages_[static_cast<size_t>(index)] = page;
    QWidget* placeholder = tabs_->widget(index);
    const QString title = tabs_->tabText(index);
    // Removing and inserting a tab moves the current index; with signals blocked, that does not
    // re-enter ShowPage for another tab.
    const bool blocked = tabs_->blockSignals(true);
    tabs_->removeTab(index);
    tabs_->insertTab(index, page, title);
    // Keeps the newly built tab showing after the remove and insert.
    tabs_->setCurrentIndex(index);
    tabs_->blockSignals(blocked);
    // removeTab does not delete the widget, so the placeholder is freed here once it is out of the
    // tab widget.
    delete placeholder;
}

void ProjPropertySheet::ApplyPages() {
    // Pages are applied in tab order. Pages never shown keep their node's values untouched.
    for (PropertyPage* page : pages_)
        if (page) page->Apply();
}

}  // namespace workbench
