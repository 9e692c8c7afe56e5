#pragma once
// "Characteristics Used in Active Template": a modeless window listing, by
// element type, the characteristics that the active template reads, for
// copying to the clipboard or dragging into the model text.

#include <QDialog>
#include <string>

#include "foundation/strarray.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QMimeData;

namespace workbench {

class DlgBrowseUsedCharacteristics : public QDialog {
public:
    explicit DlgBrowseUsedCharacteristics(QWidget* parent);

    /// Takes the template's names and shows the first element type; `shown`
    /// tells whether there was a path.
    void LoadTemplate(const char* path, bool& shown);
    /// The names of the selected element type, after its prefix, sorted.
    void FillList();
    /// Double-click: the selected item's text to the clipboard, and a message.
    void CopySelected();
    /// The drag payload: the selected item's text ("" without a selection).
    QMimeData* DragData() const;

    QComboBox* ElementTypes() const { return types_; }
    QListWidget* List() const { return list_; }
    QLineEdit* PathField() const { return path_; }

private:
    std::string SelectedText() const;

    QListWidget* list_;
    QComboBox* types_;
    QLineEdit* path_;
    StrSet names_;
};

/// The process's one window, made on first use with the frame as parent and
/// loaded with the template; shown when loading says so. False when not shown.
bool ShowCharacteristicsWindow(QWidget* frame, const std::string& templatePath);
/// The window, or null before its first use.
DlgBrowseUsedCharacteristics* CharacteristicsWindow();

}  // namespace workbench
