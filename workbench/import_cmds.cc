/*
 * Wires up the model editor's import commands. Each converter row becomes a command that asks for
 * a source file or folder, runs the named converter program from the program's folder, and puts
 * the converter's text in place of the selection with undo cleared. A separate command lists ODBC
 * data sources in a dialog, builds text from the chosen connection's schema, and inserts it the
 * same way. On either path a failure is shown in a message box and the text is left untouched.
 * GetProgramDirectory gives the converters' folder, taken from the running app or from the
 * process's own executable link.
 */
#include "workbench/import_cmds.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <optional>

#include "importers/import_common.h"
#include "importers/xml_reader.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/ui/application.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"
#include "workbench/command_ids.h"
#include "workbench/converter_run.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/engine_link.h"
#include "workbench/vexo_app.h"

namespace workbench {

namespace {

// A converter command: the program beside the workbench, and the file
// dialog's settings, or none for a folder.
struct ConverterRow {
    // The id the row is registered under; it is also compared with kIdPopulateFromXml to decide
    // whether to check for an XMI document.
    int command;
    const char* program;
    // When true, the user confirms a long run and then picks a folder. The four dialog fields
    // after this one are then empty and not read.
    bool folder;
    const char* defaultExt;
    const char* fileName;
    const char* filter;
    const char* title;
};

// RegisterImportCommands registers these rows in order. MofConvert appears twice: once for a
// single file and once for a folder.
constexpr ConverterRow kConverters[] = {
    {kIdPopulateFromXmi, "XmiConvert", false, "xmi", "*.xmi",
     "XMI Files (*.xmi)|*.xmi;*.xml|All Files (*.*)|*.*||", "Select XMI File..."},
    {kIdPopulateFromXml, "XmlConvert", false, "xml", "*.xml",
     "XML Files (*.xml)|*.xml|All Files (*.*)|*.*||", "Select XML File..."},
    {kIdPopulateFromOracleDdl, "OracleDdlConvert", false, "ddl", "*.ddl",
     "DDL Files (*.ddl)|*.ddl;*.sql|All Files (*.*)|*.*||", "Select Oracle DDL File..."},
    {kIdPopulateFromJavaTree, "JavaConvert", true, "", "", "", ""},
    {kIdPopulateFromMofFile, "MofConvert", false, "mof", "*.mof",
     "MOF Files (*.mof)|*.mof|All Files (*.*)|*.*||", "Select MOF File..."},
    {kIdPopulateFromMofFolder, "MofConvert", true, "", "", "", ""},
};

// Returns nullopt when the user declines the folder warning. Otherwise it returns whatever the
// host's folder or file dialog gives; the file dialog requires the chosen file to exist.
std::optional<std::string> ChooseSource(EditorView& view, const ConverterRow& row) {
    ui::Application& app = *ui::Application::Instance();
    if (row.folder) {
        if (app.MessageBox("This operation make take several minutes to complete: continue?",
                           ui::Buttons::YesNo) != ui::kAnswerYes)
            return std::nullopt;
        return app.Host().ChooseFolder(view.Widget(), "", "");
    }
    ui::FileDialogSpec spec;
    spec.defaultExt = row.defaultExt;
    spec.fileName = row.fileName;
    spec.filter = row.filter;
    spec.title = row.title;
    spec.mustExist = true;
    return app.Host().OpenFileName(view.Widget(), spec);
}

void RunConverterCommand(EditorView& view, const ConverterRow& row) {
    std::optional<std::string> source = ChooseSource(view, row);
    if (!source) return;
    // The wait cursor is shown only for folder runs. It lasts until the function returns, so it
    // covers both the converter run and the insertion.
    std::optional<ui::WaitCursor> wait;
    if (row.folder) wait.emplace();
    ui::Application& app = *ui::Application::Instance();
    // The chosen path is made full before it is handed to the converter program.
    ConverterOutcome out = RunConverter(GetProgramDirectory(), row.program, app.FullPath(*source));
    // A converter result with nothing to insert has its message shown with a stop icon, and the
    // selection is left as it was.
    if (!out.insert) {
        app.MessageBox(out.message, ui::Buttons::Ok, ui::Icon::Stop);
        return;
    }
    ReplaceSelectionNoUndo(view, out.text);
    // The XML import reads an XMI document as generic XML, as vexob does with an .xml name.
    if (row.command == kIdPopulateFromXml &&
        imp::HasXmiRootElement(app.FullPath(*source), WorkbenchFileSystem())) {
        std::string warning = imp::kXmiReadAsXmlWarning;
        // Puts the full source path in place of the first "%s" in the warning text.
        warning.replace(warning.find("%s"), 2, app.FullPath(*source));
        app.MessageBox(warning, ui::Buttons::Ok, ui::Icon::Exclamation);
    }
}

// Returns without any change when the dialog is cancelled or the connection string is empty.
void PopulateFromDbSchema(EditorView& view) {
    ui::Application& app = *ui::Application::Instance();
    DlgChooseDataSource dlg(view.Widget(), ListDataSources());
    if (app.Host().RunDialog(dlg) != QDialog::Accepted) return;
    std::string connection = dlg.ConnectionString();
    if (connection.empty()) return;
    ui::WaitCursor wait;
    DbImportResult result = BuildDsmFromOdbcSchema(connection);
    // An empty source is worth a warning; the other ends are errors.
    if (!result.message.empty())
        app.MessageBox(
            result.message, ui::Buttons::Ok,
            result.status == DbImportResult::NoTables ? ui::Icon::Exclamation : ui::Icon::Stop);
    // A failed or empty import leaves the text as it was.
    if (!result.text.empty()) ReplaceSelectionNoUndo(view, result.text);
}

}  // namespace

// Uses the application's own program path when the instance is a CVexoApp. Otherwise it falls back
// to the resolved /proc/self/exe link.
std::string GetProgramDirectory() {
    auto* app = dynamic_cast<CVexoApp*>(ui::Application::Instance());
    return ProgramDirectoryOf(app ? app->ProgramPath() : os::RealPath("/proc/self/exe"));
}

void RegisterImportCommands(EditorView& view) {
    for (const ConverterRow& row : kConverters)
        view.OnCommand(row.command, [&view, &row] { RunConverterCommand(view, row); });
    view.OnCommand(kIdPopulateFromDbSchema, [&view] { PopulateFromDbSchema(view); });
}

void ReplaceSelectionNoUndo(EditorView& view, const std::string& bytes) {
    // Converts the bytes' line endings to the view's own before inserting, then drops the undo
    // history so the insertion cannot be undone.
    view.Insert(ui::WithLineEnds(bytes, view.LineEnd()));
    view.ClearUndo();
}

// Lists each source by name, with its description as a tooltip. Choosing one fills the connection
// field with "DSN=<name>", which the user can still edit.
DlgChooseDataSource::DlgChooseDataSource(QWidget* parent, const std::vector<DataSource>& sources)
    : QDialog(parent), list_(new QListWidget), connection_(new QLineEdit) {
    setObjectName(QStringLiteral("DlgChooseDataSource"));
    setWindowTitle(QStringLiteral("Select Data Source"));
    list_->setObjectName(QStringLiteral("DataSources"));
    connection_->setObjectName(QStringLiteral("ConnectionString"));
    for (const DataSource& s : sources) {
        auto* item = new QListWidgetItem(ui::FromBytes(s.name), list_);
        item->setToolTip(ui::FromBytes(s.description));
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    // A label shows its '&' as a shortcut only with a buddy to take the focus.
    auto* sourcesLabel = new QLabel(QStringLiteral("&Data sources:"));
    sourcesLabel->setBuddy(list_);
    auto* connectionLabel = new QLabel(QStringLiteral("&Connection string:"));
    connectionLabel->setBuddy(connection_);
    layout->addWidget(sourcesLabel);
    layout->addWidget(list_);
    layout->addWidget(connectionLabel);
    layout->addWidget(connection_);
    layout->addWidget(box);
    // An empty name, as when no item is current, leaves the typed field as it is.
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) connection_->setText(QStringLiteral("DSN=") + name);
    });
    // A double-click accepts with whatever the field holds at that moment, normally the DSN just
    // filled in by the current-item change.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Read from the field, not the list, so a typed string wins over a picked source.
std::string DlgChooseDataSource::ConnectionString() const {
    return ui::ToBytes(connection_->text());
}

}  // namespace workbench
