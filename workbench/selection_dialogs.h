#pragma once
// The dialogs that pick a model, template or project by its title from a
// catalog of its own, which they can extend or rebuild; and the folder
// chooser that extends a catalog.

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "workbench/file_catalogs.h"
#include "workbench/frame_dialogs.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace workbench {

/// Asks for a folder (owned by the main window) and adds every catalogued
/// file below it under the wait cursor; a rebuild keeps only those files,
/// unless there are none. Nothing is saved. False on Cancel.
bool BrowseAndAdd(FileCatalog& catalog, bool rebuild);

class DlgSelectByTitle : public QDialog {
public:
    /// The path of the selected entry; "" when none is selected.
    const std::string& ChosenPath() const { return chosenPath_; }
    FileCatalog& GetCatalog() { return *catalog_; }

protected:
    DlgSelectByTitle(QWidget* owner, std::unique_ptr<FileCatalog> catalog, const char* name,
                     const char* caption, const char* locationLabel);
    virtual void MoreInfo();

private:
    /// Loads the catalog when it is empty and lists its titles, the first selected.
    void FillList();
    void ShowSelected();
    void AddFiles(bool rebuild);

    std::unique_ptr<FileCatalog> catalog_;
    QLabel* pathText_;
    QLabel* location_;
    QComboBox* titles_;
    QPlainTextEdit* description_;
    std::string chosenPath_;
};

class DlgSelectDsm : public DlgSelectByTitle {
public:
    explicit DlgSelectDsm(QWidget* owner);
};

class DlgSelectTemplate : public DlgSelectByTitle {
public:
    explicit DlgSelectTemplate(QWidget* owner);

protected:
    void MoreInfo() override;
};

class DlgSelectProj : public DlgSelectByTitle {
public:
    explicit DlgSelectProj(QWidget* owner);
};

/// Runs the catalog's selection dialog; the chosen path after OK.
std::optional<std::string> RunSelectionDialog(QWidget* owner, Catalog catalog);

}  // namespace workbench
