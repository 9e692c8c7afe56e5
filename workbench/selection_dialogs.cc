/*
 * Picks a file by its title from a catalog that each dialog owns, and lets the user extend or
 * rebuild that catalog from a chosen folder. The constructor builds the widgets, then FillList
 * loads and lists the titles and ShowSelected shows the description and path of the current one,
 * keeping chosenPath_ in step with the combo box. AddFiles browses, saves and relists, then shows
 * the selection itself, because the list is refilled with signals blocked. RunSelectionDialog
 * builds the subclass for a catalog kind and returns chosenPath_ only after OK.
 */
#include "workbench/selection_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/os_path.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"
#include "workbench/dialog_controls.h"
#include "workbench/info_files.h"

namespace workbench {

using ui::FromBytes;
using ui::ToBytes;

namespace {

// Shown in the description and path fields when the catalog has no titles after an add or rebuild.
constexpr char kNotSetText[] = "NOT SET";

ui::Application& App() { return *ui::Application::Instance(); }

}  // namespace

bool BrowseAndAdd(FileCatalog& catalog, bool rebuild) {
    std::optional<std::string> folder = App().Host().ChooseFolder(App().FrameWidget(), "", "");
    // Cancel returns before the wait cursor is shown, so the catalog is left untouched.
    if (!folder) return false;
    ui::WaitCursor wait;
    if (rebuild)
        catalog.RebuildFrom(*folder);
    else
        catalog.AddDirectory(*folder);
    return true;
}

DlgSelectByTitle::DlgSelectByTitle(QWidget* owner, std::unique_ptr<FileCatalog> catalog,
                                   const char* name, const char* caption, const char* locationLabel)
    : QDialog(owner), catalog_(std::move(catalog)) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(caption));
    titles_ = new QComboBox;
    titles_->setObjectName(QStringLiteral("130"));
    titles_->setEditable(false);
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("131"));
    description_->setReadOnly(true);
    description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pathText_ = new QLabel;
    pathText_->setObjectName(QStringLiteral("214"));
    pathText_->setTextFormat(Qt::PlainText);
    location_ = new QLabel;
    location_->setObjectName(QStringLiteral("162"));
    location_->setTextFormat(Qt::PlainText);

    QPushButton* ok = MakeButton("OK", "1");
    ok->setDefault(true);
    QPushButton* cancel = MakeButton("Cancel", "2");
    QPushButton* info = MakeButton("More Info...", "5");
    QPushButton* rebuild = MakeButton("&Rebuild index...", "213");
    QPushButton* add = MakeButton("&Add files to index...", "183");

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel("Title:", titles_), 0, 0);
    grid->addWidget(titles_, 0, 1);
    grid->addWidget(MakeLabel("Description:", description_), 1, 0, Qt::AlignTop);
    grid->addWidget(description_, 1, 1);
    grid->addWidget(MakeLabel("Filepath:"), 2, 0);
    grid->addWidget(pathText_, 2, 1);
    grid->addWidget(MakeLabel(locationLabel), 3, 0, 1, 2);
    grid->addWidget(location_, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, cancel, info, rebuild, add}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(info, &QPushButton::clicked, [this] { MoreInfo(); });
    connect(rebuild, &QPushButton::clicked, [this] { AddFiles(true); });
    connect(add, &QPushButton::clicked, [this] { AddFiles(false); });
    // Each change of selection by the user redisplays the entry; FillList and AddFiles block this
    // signal while they change the list, so they must show the entry themselves.
    connect(titles_, &QComboBox::currentIndexChanged, [this] { ShowSelected(); });

    // FillList selects the first title with the signal blocked, so ShowSelected is called here to
    // fill the description and path the first time.
    FillList();
    ShowSelected();
    titles_->setFocus();
}

void DlgSelectByTitle::FillList() {
    if (catalog_->Entries().empty()) catalog_->Load(true);
    // Where the index file is, which is the program folder unless that is read-only.
    location_->setText(ui::FromFileName(os::DirectoryPart(catalog_->GetCatalogIndexPath())));
    // Blocks currentIndexChanged while the list is cleared and refilled, so ShowSelected does not
    // run for each intermediate index.
    const QSignalBlocker block(titles_);
    titles_->clear();
    // Titles are added in entry order, so a combo index is also an index into Entries(), which
    // ShowSelected relies on.
    for (const FileDesc& e : catalog_->Entries()) titles_->addItem(FromBytes(e.title));
    titles_->setCurrentIndex(titles_->count() > 0 ? 0 : -1);
}

void DlgSelectByTitle::ShowSelected() {
    int index = titles_->currentIndex();
    // Index -1 (an empty list) or an index past the entries leaves the shown description, path and
    // chosenPath_ as they were.
    if (index < 0 || static_cast<size_t>(index) >= catalog_->Entries().size()) return;
    const FileDesc& e = catalog_->Entries()[static_cast<size_t>(index)];
    description_->setPlainText(DisplayText(e.description));
    pathText_->setText(ui::FromFileName(e.path));
    chosenPath_ = e.path;
}

void DlgSelectByTitle::AddFiles(bool rebuild) {
    // A rebuild that is cancelled or finds nothing leaves the entries as
    // they were, so they are never saved away.
    BrowseAndAdd(*catalog_, rebuild);
    // The catalog is saved whether or not a folder was chosen, and then listed again from its
    // entries.
    catalog_->Save();
    FillList();
    const std::string title = ToBytes(titles_->currentText());
    // An empty current text means the refilled list has no titles: both fields show NOT SET and
    // nothing is chosen, so ChosenPath() returns an empty string.
    if (title.empty()) {
        description_->setPlainText(QString::fromLatin1(kNotSetText));
        pathText_->setText(QString::fromLatin1(kNotSetText));
        chosenPath_.clear();
        return;
    }
    // The entry is looked up again by its title text rather than by index; a title with no entry
    // leaves the display unchanged.
    const FileDesc* e = catalog_->FindEntryByTitle(title);
    if (!e) return;
    {
        // Reselecting with signals blocked avoids a second redisplay through ShowSelected;
        // MatchFixedString compares the title without regard to case.
        const QSignalBlocker block(titles_);
        titles_->setCurrentIndex(titles_->findText(FromBytes(title), Qt::MatchFixedString));
    }
    description_->setPlainText(DisplayText(e->description));
    pathText_->setText(ui::FromFileName(e->path));
    chosenPath_ = e->path;
}

void DlgSelectByTitle::MoreInfo() { FileMoreInfo(chosenPath_, App().GetShell()); }

DlgSelectDsm::DlgSelectDsm(QWidget* owner)
    : DlgSelectByTitle(owner, std::make_unique<VexoDsmCatalog>(), "DlgSelectDsm",
                       "Select DSM File by Title", "Dsm Index File Location:") {}

DlgSelectTemplate::DlgSelectTemplate(QWidget* owner)
    : DlgSelectByTitle(owner, std::make_unique<VexoTemCatalog>(), "DlgSelectTemplate",
                       "Select Template by Title", "Template Index File Location:") {}

// Templates use their own information display for the chosen path instead of the one for plain
// files.
void DlgSelectTemplate::MoreInfo() { TemplateMoreInfo(ChosenPath(), App().GetShell()); }

DlgSelectProj::DlgSelectProj(QWidget* owner)
    : DlgSelectByTitle(owner, std::make_unique<VexoProjCatalog>(), "DlgSelectProj",
                       "Select Proj File by Title", "Project Index File Location:") {}

std::optional<std::string> RunSelectionDialog(QWidget* owner, Catalog catalog) {
    std::unique_ptr<DlgSelectByTitle> dlg;
    switch (catalog) {
    case Catalog::Models: dlg = std::make_unique<DlgSelectDsm>(owner); break;
    case Catalog::Templates: dlg = std::make_unique<DlgSelectTemplate>(owner); break;
    case Catalog::Projects: dlg = std::make_unique<DlgSelectProj>(owner); break;
    }
    // Any result but Accepted, such as Cancel, yields nullopt even when a title is selected.
    if (App().Host().RunDialog(*dlg) != QDialog::Accepted) return std::nullopt;
    return dlg->ChosenPath();
}

}  // namespace workbench
