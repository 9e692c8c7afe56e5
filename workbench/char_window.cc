/*
 * A modeless dialog that lists the characteristics a template reads, filtered by the element-type
 * prefix chosen in a combo box. Only one dialog is kept, through the QPointer in Window().
 * ShowCharacteristicsWindow creates the dialog under the frame on the first call and reloads it on
 * every call. LoadTemplate scans the template into names_ and resets the combo box. FillList takes
 * the prefix in parentheses, strips it from the matching names and sorts the result. A
 * double-click copies the selected name to the clipboard, and a drag carries it as plain text.
 */
#include "workbench/char_window.h"

#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ui_host.h"
#include "workbench/char_check.h"

namespace workbench {

namespace {

// FillList reads the prefix between the parentheses: "Attributes (attr.)" gives "attr.".
constexpr const char* kElementTypes[] = {
    "Objects (obj.)",
    "Parent Objects (parent.)",
    "Attributes (attr.)",
    "Functions (ftn.)",
    "Function Parameters (param.)",
    "Function Return Type (rtype.)",
    "States (state.)",
    "State Transitions (tx.)",
    "State Actions (state_action.)",
    "Processes (proc.)",
    "Flows (flow.)",
    "Foreign Types (foreign.)",
    "Object Instances (inst.)",
    "Overall Data Model (dsm.)",
};

// Folds only ASCII letters; any other byte is compared unchanged.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The list's ascending order: letter case ignored, ties by bytes.
bool ListOrder(const std::string& a, const std::string& b) {
    auto folded = [](char x, char y) { return Fold(x) < Fold(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
    return a < b;
}

// Drags hand the model editor plain text; the list itself never changes.
class CharacteristicsList : public QListWidget {
public:
    explicit CharacteristicsList(DlgBrowseUsedCharacteristics& owner) : owner_(owner) {
        setViewMode(QListView::ListMode);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // The requested actions are ignored. The drag offers copy or move, and copy is the default.
    void startDrag(Qt::DropActions) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(owner_.DragData());
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }

private:
    DlgBrowseUsedCharacteristics& owner_;
};

// The QPointer becomes null when the dialog is deleted, so the next show creates a new one.
QPointer<DlgBrowseUsedCharacteristics>& Window() {
    static QPointer<DlgBrowseUsedCharacteristics> window;
    return window;
}

}  // namespace

DlgBrowseUsedCharacteristics::DlgBrowseUsedCharacteristics(QWidget* parent)
    : QDialog(parent), list_(new CharacteristicsList(*this)), types_(new QComboBox),
      path_(new QLineEdit) {
    setObjectName(QStringLiteral("DlgBrowseUsedCharacteristics"));
    setWindowTitle(QStringLiteral("Characteristics Used in Active Template"));
    setModal(false);
    path_->setReadOnly(true);
    for (const char* t : kElementTypes) types_->addItem(QString::fromLatin1(t));
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* layout = new QVBoxLayout(this);
    // Each label's mnemonic moves to its control; "&&" shows one ampersand.
    auto label = [layout](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setBuddy(buddy);
        layout->addWidget(l);
        layout->addWidget(buddy);
    };
    label("Active &Template Path:", path_);
    label("&Element Type:", types_);
    label(
        "&Characteristics (drag && drop into DSM edititor window or dbl-click to copy to "
        "clipboard):",
        list_);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { CopySelected(); });
}

void DlgBrowseUsedCharacteristics::LoadTemplate(const char* path, bool& shown) {
    shown = path != nullptr;
    names_.Clear();
    if (path) ScanFileForCharacteristics(path, names_);
    path_->setText(ui::FromFileName(path ? path : ""));
    // Signals are blocked so that changing the index does not run FillList a second time, in
    // addition to the explicit call below.
    types_->blockSignals(true);
    types_->setCurrentIndex(0);
    types_->blockSignals(false);
    FillList();
    types_->setFocus();
}

void DlgBrowseUsedCharacteristics::FillList() {
    list_->clear();
    if (types_->currentIndex() < 0) return;
    std::string item = ui::ToBytes(types_->currentText());
    size_t open = item.find('(');
    size_t close = item.find(')');
    // A combo entry without a well-formed "(...)" leaves the list empty.
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    std::string prefix = item.substr(open + 1, close - open - 1);
    std::vector<std::string> shown;
    for (int i = 0; i < names_.Count(); ++i) {
        std::string_view name = names_.GetAt(i).View();
        // Strips the prefix, so "obj.color" is shown as "color" under Objects.
        if (name.substr(0, prefix.size()) == prefix) shown.emplace_back(name.substr(prefix.size()));
    }
    // The placeholder is sorted like any other entry and can be copied or dragged like one.
    if (shown.empty()) shown.emplace_back("=> none <=");
    std::sort(shown.begin(), shown.end(), ListOrder);
    for (const std::string& s : shown) list_->addItem(ui::FromBytes(s));
}

std::string DlgBrowseUsedCharacteristics::SelectedText() const {
    QList<QListWidgetItem*> selected = list_->selectedItems();
    // Selection mode is single, so the first selected item is the only one.
    return selected.isEmpty() ? std::string() : ui::ToBytes(selected.front()->text());
}

void DlgBrowseUsedCharacteristics::CopySelected() {
    if (list_->selectedItems().isEmpty()) return;
    std::string text = SelectedText();
    ui::SetClipboardText(text);
    ui::Application* app = ui::Application::Instance();
    // The confirmation appears only when an application instance exists; the text is copied either
    // way.
    if (app)
        app->Host().MessageBox(this, "Copied '" + text + "' to the clipboard", app->Title(),
                               ui::Buttons::Ok, ui::Icon::Information);
}

QMimeData* DlgBrowseUsedCharacteristics::DragData() const {
    // QDrag::setMimeData takes ownership of this object.
    auto* data = new QMimeData;
    data->setText(ui::FromBytes(SelectedText()));
    return data;
}

bool ShowCharacteristicsWindow(QWidget* frame, const std::string& templatePath) {
    QPointer<DlgBrowseUsedCharacteristics>& window = Window();
    // The frame becomes the parent only when the dialog is created; later calls reuse it as it is.
    if (!window) window = new DlgBrowseUsedCharacteristics(frame);
    bool shown = false;
    window->LoadTemplate(templatePath.c_str(), shown);
    if (shown) window->show();
    return shown;
}

DlgBrowseUsedCharacteristics* CharacteristicsWindow() { return Window(); }

}  // namespace workbench
