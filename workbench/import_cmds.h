#pragma once
// The model editor's import commands: converters for XMI, XML, Oracle DDL,
// Java and MOF sources, and the database schema through ODBC. Each inserts
// what it gets in place of the selection; the insertion cannot be undone.

#include <QDialog>
#include <string>
#include <vector>

#include "workbench/db_import.h"

class QLineEdit;
class QListWidget;

namespace workbench {

class EditorView;

/// The running program's folder, without a trailing separator.
std::string GetProgramDirectory();

/// Adds the seven import commands to a model view.
void RegisterImportCommands(EditorView& view);

/// Replaces the view's selection (the caret when none) by the bytes and
/// clears the editor's undo history.
void ReplaceSelectionNoUndo(EditorView& view, const std::string& bytes);

/// The choice of a data source: the driver manager's data sources, or any
/// connection string typed in. Nothing typed here is kept.
class DlgChooseDataSource : public QDialog {
public:
    DlgChooseDataSource(QWidget* parent, const std::vector<DataSource>& sources);
    QListWidget* List() const { return list_; }
    QLineEdit* ConnectionField() const { return connection_; }
    std::string ConnectionString() const;

private:
    QListWidget* list_;
    QLineEdit* connection_;
};

}  // namespace workbench
