#pragma once
// The tree view of a project document: the one place where the project
// tree is edited.

#include <QIcon>
#include <QPixmap>

#include <string>
#include <vector>

#include "platform/ui/document.h"
#include "workbench/command_ids.h"

class ProjObj;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace workbench {

class CProjDoc;

/// The clipboard and drag format of project nodes.
extern const char kProjItemFormat[];

/// Labels a model or template entry with its path, shown as the editors
/// show names; the whole path is also its tooltip.
void ShowEntry(QTreeWidgetItem& item, const std::string& path);

/// The size of a project window when it opens.
inline constexpr int kProjFrameWidth = 300;
inline constexpr int kProjFrameHeight = 400;

class CProjView : public ui::View {
public:
    CProjView();
    ~CProjView() override;

    QWidget* Widget() override;
    QTreeWidget* Tree() const { return tree_; }
    CProjDoc* Doc() const;

    void OnInitialUpdate() override;
    /// Shows the files' paths as the tree now stores them.
    void OnUpdate(ui::View* sender) override;

    static ProjObj* NodeOf(const QTreeWidgetItem* item);
    ProjObj* SelectedNode() const;
    QTreeWidgetItem* ItemOf(const ProjObj* node) const;

    /// The payload of a node: its type record, then its own records.
    static std::string Payload(ProjObj& node);
    /// Reads a payload under the target; false (after a message) when the
    /// bytes hold no subsystem or rule that fits.
    bool AddFromPayload(const std::string& bytes, QTreeWidgetItem* target);
    /// Moves the dragged node under the drop item; beeps and changes nothing
    /// when the drop is not allowed.
    bool MoveTo(QTreeWidgetItem* dragged, QTreeWidgetItem* drop);
    /// True when the node may be dropped on the item of this view.
    bool CanDrop(const ProjObj* dragged, const QTreeWidgetItem* drop) const;
    /// True when a drop of the data on the item would add or move a node;
    /// `dragged` is the item when the drag began in this view.
    bool AcceptsDrop(const QMimeData* data, const QTreeWidgetItem* over,
                     const QTreeWidgetItem* dragged) const;
    /// A drop: moves the dragged item of this view, else adds the payload.
    bool Drop(const QMimeData* data, QTreeWidgetItem* over, QTreeWidgetItem* dragged, bool copy);
    struct ContextEntry {
        int id;
        const char* text;
    };
    /// The right-click menu of a node type; empty for model and template entries.
    static std::vector<ContextEntry> ContextMenuFor(int typeId);
    /// Deletes the node of the item, unless it is the root or an entry.
    void DeleteItem(QTreeWidgetItem* item);
    /// What a drag of the item shows at the cursor: its image and label.
    static QPixmap DragImage(const QTreeWidgetItem& item);

private:
    void AddNode(int typeId);
    void DeleteSelected();
    bool CopySelected();
    void Paste();
    void Generate();
    void Properties();
    void OpenEntry(ProjObj* entry);
    void Rename(QTreeWidgetItem* item);
    QTreeWidgetItem* InsertSubtree(QTreeWidgetItem* parent, ProjObj* node);
    /// Moves the window to the next cascade position, 300 by 400 pixels.
    void PlaceFrame();
    void Changed();

    std::vector<QIcon> images_;  // by node type id
    QTreeWidget* tree_;
    bool filling_ = false;
};

}  // namespace workbench
