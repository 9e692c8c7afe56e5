/*
 * Shows a project's node tree in a QTreeWidget and carries out the editing commands on it. Each
 * tree item holds a raw pointer to its ProjObj under Qt::UserRole; InsertSubtree sets it and
 * NodeOf reads it back. The filling_ flag lets Rename ignore itemChanged signals caused by the
 * code itself. Copy, cut, paste and drops from other windows all use one serialized payload under
 * the kProjItemFormat format: Payload writes it and AddFromPayload rebuilds it under a container
 * node. A plain move within this tree goes through MoveTo instead. Adding, pasting and moving are
 * checked against kMaxProjectDepth.
 */
#include "workbench/proj_view.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTreeWidget>

#include <memory>

#include "foundation/file.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/engine_link.h"
#include "workbench/msg_handler.h"
#include "workbench/proj_arch.h"
#include "workbench/proj_doc.h"
#include "workbench/proj_images.h"
#include "workbench/proj_props.h"

namespace workbench {

// The name registered as the clipboard and drag format that carries a node's payload;
// CopySelected, Paste, the drag and both drop checks all go through it.
const char kProjItemFormat[] = "VexoProjItem";

// Entry labels are file names, converted with FromFileName rather than as plain bytes; the tooltip
// shows the full text, which ElideMiddle may shorten in the tree.
void ShowEntry(QTreeWidgetItem& item, const std::string& path) {
    const QString shown = ui::FromFileName(path);
    item.setText(0, shown);
    item.setToolTip(0, shown);
}

namespace {

// A null node gives -1, so IsContainer and IsEntry are false for it.
int TypeOf(const ProjObj* node) { return node ? const_cast<ProjObj*>(node)->TypeId() : -1; }

bool IsContainer(const ProjObj* node) {
    const int t = TypeOf(node);
    return t == kProjTypeProject || t == kProjTypeSubsystem;
}

bool IsEntry(const ProjObj* node) {
    const int t = TypeOf(node);
    return t == kProjTypeDsm || t == kProjTypeTem;
}

/// Levels below the node, the node itself counting as one.
int Height(ProjObj* node) {
    int below = 0;
    ProjObjIterator it(node->children);
    for (ProjObj* child = it.First(); child; child = it.Next())
        below = std::max(below, Height(child));
    // A rule with no children gives 1; a subsystem holding one such rule gives 2.
    return below + 1;
}

// Walks up from node through its parents: true when root is node itself or one of its ancestors.
bool Contains(const ProjObj* root, const ProjObj* node) {
    for (const ProjObj* p = node; p; p = p->parent)
        if (p == root) return true;
    return false;
}

}  // namespace

/// The tree control: drags carry the node's payload, so a drop works in
/// this window and in any other project window alike.
class ProjTree : public QTreeWidget {
public:
    // Dragging is turned on here, but startDrag builds the drag itself and only for nodes that may
    // move.
    explicit ProjTree(CProjView& view) : view_(view) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
    }

    /// The item of a drag that began here and is still under way.
    QTreeWidgetItem* Dragged() const {
        // An invalid index, either after the drag or because MoveTo replaced the item, gives null;
        // callers take that to mean the drag came from elsewhere.
        return dragged_.isValid() ? itemFromIndex(dragged_) : nullptr;
    }

protected:
    void startDrag(Qt::DropActions) override {
        QTreeWidgetItem* item = currentItem();
        ProjObj* node = CProjView::NodeOf(item);
        // The root and model or template entries cannot be dragged.
        if (!node || !item->parent() || IsEntry(node)) return;
        auto* drag = new QDrag(this);
        {
            // Serializing a large subtree can take a while, so the wait cursor covers only that
            // step.
            ui::WaitCursor wait;
            drag->setMimeData(ui::MakeMimeData(ui::RegisterClipboardFormat(kProjItemFormat),
                                               CProjView::Payload(*node)));
        }
        drag->setPixmap(CProjView::DragImage(*item));
        // The hot spot is the middle of the icon horizontally and of the image vertically.
        drag->setHotSpot(QPoint(kNodeImageWidth / 2, drag->pixmap().height() / 2));
        // A persistent index: an in-view move recreates the item, which ends it.
        dragged_ = indexFromItem(item);
        // RunDrag returns when the drop ends. A move within this tree has already happened in
        // MoveTo, which replaced the item, so Dragged() is null then and nothing is deleted twice.
        const Qt::DropAction done = view_.GetDocument()->App().Host().RunDrag(*drag);
        // A move to another window takes the node away from this one.
        if (done == Qt::MoveAction)
            if (QTreeWidgetItem* left = Dragged()) {
                setCurrentItem(left);
                view_.DeleteItem(left);
            }
        // Clearing the index ensures that later drags from other windows are not taken as this
        // tree's own.
        dragged_ = QPersistentModelIndex();
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Focus moves to the tree so that the current item, which dragMoveEvent sets, is shown
        // under the cursor.
        setFocus();
        if (e->mimeData()->hasFormat(
                QString::fromStdString(ui::RegisterClipboardFormat(kProjItemFormat))))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        QTreeWidgetItem* over = itemAt(e->position().toPoint());
        // A drag of this view may end on any item: a drop where the node
        // does not fit beeps.
        if (view_.AcceptsDrop(e->mimeData(), over, Dragged()) || (over && Dragged())) {
            setCurrentItem(over);
            // Ctrl makes the drop a copy; otherwise it is a move.
            e->setDropAction(e->modifiers() & Qt::ControlModifier ? Qt::CopyAction
                                                                  : Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    void dropEvent(QDropEvent* e) override {
        QTreeWidgetItem* over = itemAt(e->position().toPoint());
        const bool copy = (e->modifiers() & Qt::ControlModifier) != 0;
        // Drop chooses between moving within this tree and adding a copy from the payload.
        if (view_.Drop(e->mimeData(), over, Dragged(), copy)) {
            e->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Del is the Delete command under its own enabling rule.
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            // The key acts only when kIdEditClear's update handler reports it enabled, the same
            // rule as for the menu.
            ui::CommandState state;
            if (view_.UpdateCommand(ui::kIdEditClear, state) && state.enabled)
                view_.RunCommand(ui::kIdEditClear);
            e->accept();
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }

private:
    CProjView& view_;
    QPersistentModelIndex dragged_;
};

// Builds the tree and registers every command, together with the update handler that enables it.
CProjView::CProjView() : images_(NodeImages()), tree_(new ProjTree(*this)) {
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kNodeImageWidth, kNodeImageHeight));
    tree_->setColumnCount(1);
    // Labels can be edited with the edit key or by clicking a selected item; each edit comes back
    // through itemChanged to Rename.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tree_->setObjectName(QStringLiteral("CProjView"));
    // A long path loses its middle, never its file name.
    tree_->setTextElideMode(Qt::ElideMiddle);
    QObject::connect(tree_, &QTreeWidget::itemChanged,
                     [this](QTreeWidgetItem* item, int) { Rename(item); });

    // Makes an update handler that enables a command when the test passes for the current item's
    // node; a null node is passed through to the test.
    auto selected = [this](bool (*ok)(const ProjObj*)) {
        return [this, ok](ui::CommandState& s) { s.enabled = ok(SelectedNode()); };
    };
    OnCommand(kIdAddSubsystem, [this] { AddNode(kProjTypeSubsystem); });
    OnCommand(kIdAddGenRule, [this] { AddNode(kProjTypeGenRule); });
    OnCommandUpdate(kIdAddSubsystem, selected(IsContainer));
    OnCommandUpdate(kIdAddGenRule, selected(IsContainer));
    OnCommand(ui::kIdEditClear, [this] { DeleteSelected(); });
    // The project root passes this test, but DeleteItem still refuses it because it has no parent
    // item.
    OnCommandUpdate(ui::kIdEditClear, selected([](const ProjObj* n) { return n && !IsEntry(n); }));
    OnCommand(ui::kIdEditCopy, [this] { CopySelected(); });
    OnCommandUpdate(ui::kIdEditCopy,
                    selected([](const ProjObj* n) { return n && TypeOf(n) != kProjTypeProject; }));
    OnCommand(ui::kIdEditCut, [this] {
        // The node goes only once the clipboard holds it.
        if (CopySelected()) DeleteSelected();
    });
    // Cut is offered only for subsystems and generation rules; TypeOf gives -1 for no selection.
    OnCommandUpdate(ui::kIdEditCut, selected([](const ProjObj* n) {
                        return TypeOf(n) == kProjTypeSubsystem || TypeOf(n) == kProjTypeGenRule;
                    }));
    OnCommand(ui::kIdEditPaste, [this] { Paste(); });
    // Paste also needs the node format on the clipboard, checked each time the command is updated.
    OnCommandUpdate(ui::kIdEditPaste, [this](ui::CommandState& s) {
        s.enabled = IsContainer(SelectedNode()) &&
                    ui::ClipboardHasFormat(ui::RegisterClipboardFormat(kProjItemFormat));
    });
    OnCommand(kIdProperties, [this] { Properties(); });
    OnCommandUpdate(kIdProperties, selected([](const ProjObj* n) { return n && !IsEntry(n); }));
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* item, int) {
        // A double-click that did not land on the current item does nothing.
        if (item != tree_->currentItem()) return;
        if (IsEntry(NodeOf(item)))
            OpenEntry(NodeOf(item));
        else
            Properties();
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree_, &QTreeWidget::customContextMenuRequested, [this](const QPoint& at) {
        QTreeWidgetItem* item = tree_->itemAt(at);
        if (!item) return;
        tree_->setCurrentItem(item);
        const std::vector<ContextEntry> entries = ContextMenuFor(NodeOf(item)->TypeId());
        // Entries and unknown node types have no menu.
        if (entries.empty()) return;
        QMenu menu(tree_);
        for (const ContextEntry& e : entries) {
            QAction* action = menu.addAction(QString::fromLatin1(e.text));
            // Each action is enabled by asking the application, so the menu follows the same
            // update handlers as the main menus.
            action->setEnabled(GetDocument()->App().IsEnabled(e.id));
            const int id = e.id;
            QObject::connect(action, &QAction::triggered,
                             [this, id] { GetDocument()->App().Dispatch(id); });
        }
        // Centred horizontally on the cursor.
        menu.exec(tree_->viewport()->mapToGlobal(at) - QPoint(menu.sizeHint().width() / 2, 0));
    });
    OnCommand(kIdGenerateCode, [this] { Generate(); });
    // Generation works from any selected node, the project included.
    OnCommandUpdate(kIdGenerateCode, selected([](const ProjObj* n) { return n != nullptr; }));
}

// The widget belongs to its window; the window deletes it.
CProjView::~CProjView() = default;

QWidget* CProjView::Widget() { return tree_; }

// The document of this view is taken to be a CProjView document; Doc() relies on that cast.
CProjDoc* CProjView::Doc() const { return static_cast<CProjDoc*>(GetDocument()); }

// The item does not own the node; a null item gives a null node.
ProjObj* CProjView::NodeOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<ProjObj*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

ProjObj* CProjView::SelectedNode() const { return NodeOf(tree_->currentItem()); }

// A linear walk over all items, returning the first whose node matches.
QTreeWidgetItem* CProjView::ItemOf(const ProjObj* node) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (NodeOf(*it) == node) return *it;
    return nullptr;
}

// Marks the document as modified; every edit here that changes the node tree ends with this call.
void CProjView::Changed() { GetDocument()->SetModified(true); }

QTreeWidgetItem* CProjView::InsertSubtree(QTreeWidgetItem* parent, ProjObj* node) {
    // A rule with no children gets empty model and template paths before it is shown.
    if (node->TypeId() == kProjTypeGenRule && node->ChildCount() == 0) {
        auto* rule = static_cast<ProjObjGenRule*>(node);
        rule->SetModelPath("");
        rule->SetTemplatePath("");
    }
    // Setting the text, data, icon and flags would each fire itemChanged; filling_ keeps Rename
    // from acting on them.
    filling_ = true;
    auto* item = new QTreeWidgetItem;
    if (IsEntry(node))
        ShowEntry(*item, std::string(node->name.View()));
    else
        item->setText(0, ui::FromBytes(std::string(node->name.View())));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // A type id with no image in images_ leaves the item without an icon.
    if (const size_t type = static_cast<size_t>(node->TypeId()); type < images_.size())
        item->setIcon(0, images_[type]);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(item);
    else
        tree_->addTopLevelItem(item);
    // Cleared before recursing; each nested call sets it again around its own item.
    filling_ = false;
    ProjObjIterator it(node->children);
    for (ProjObj* child = it.First(); child; child = it.Next())
        if (!dynamic_cast<ProjObjUnknown*>(child)) InsertSubtree(item, child);
    item->setExpanded(true);
    return item;
}

void CProjView::OnInitialUpdate() {
    tree_->clear();
    QTreeWidgetItem* root = InsertSubtree(nullptr, &Doc()->Project());
    tree_->setCurrentItem(root);
    PlaceFrame();
    // Filling the tree is not an edit, so the document starts unmodified.
    GetDocument()->SetModified(false);
}

// Refreshes only the entry labels, under filling_ so Rename ignores them; other items are not
// redrawn.
void CProjView::OnUpdate(ui::View*) {
    filling_ = true;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (const ProjObj* node = NodeOf(*it); IsEntry(node))
            ShowEntry(**it, std::string(node->name.View()));
    filling_ = false;
}

void CProjView::PlaceFrame() {
    // Every project window shown in this process steps 30 pixels further.
    static int shown = 0;
    // The counter is shared by every view in the process and never goes back to zero.
    ++shown;
    QWidget* frame = tree_->parentWidget();
    while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
    // A tree not inside an MDI subwindow is left where it is.
    if (!frame) return;
    // The cascade starts again at the top before a window would run off
    // the area's right edge.
    int steps = 1 << 20;
    if (QWidget* area = frame->parentWidget())
        steps = std::max(1, (area->width() - kProjFrameWidth - 10) / 30 + 1);
    const int at = 10 + 30 * ((shown - 1) % steps);
    frame->setGeometry(at, at, kProjFrameWidth, kProjFrameHeight);
}

QPixmap CProjView::DragImage(const QTreeWidgetItem& item) {
    const QFontMetrics metrics(item.treeWidget() ? item.treeWidget()->font() : QFont());
    const QString label = item.text(0);
    const int gap = 3;
    const int height = std::max(kNodeImageHeight, metrics.height());
    // The width is the icon, a 3-pixel gap, the label's advance and 2 extra pixels; the height is
    // the taller of the icon and the text.
    QPixmap image(kNodeImageWidth + gap + metrics.horizontalAdvance(label) + 2, height);
    image.fill(Qt::transparent);
    QPainter p(&image);
    item.icon(0).paint(
        &p, QRect(0, (height - kNodeImageHeight) / 2, kNodeImageWidth, kNodeImageHeight));
    p.setPen(Qt::black);
    p.drawText(QRect(kNodeImageWidth + gap, 0, image.width(), height), Qt::AlignVCenter, label);
    return image;
}

void CProjView::AddNode(int typeId) {
    QTreeWidgetItem* target = tree_->currentItem();
    ProjObj* parent = NodeOf(target);
    if (!IsContainer(parent)) return;
    // At the depth limit nothing is added, and the host beeps.
    if (parent->Depth() >= kMaxProjectDepth) {
        GetDocument()->App().Host().Beep();
        return;
    }
    ProjObj* node = typeId == kProjTypeSubsystem ? static_cast<ProjObj*>(new ProjObjSubsystem)
                                                 : static_cast<ProjObj*>(new ProjObjGenRule);
    // A new subsystem keeps the name its class gives it.
    if (typeId == kProjTypeGenRule) node->name = "New Gen Rule";
    node->SetParent(parent);
    InsertSubtree(target, node);
    target->setExpanded(true);
    Changed();
}

void CProjView::DeleteSelected() { DeleteItem(tree_->currentItem()); }

void CProjView::DeleteItem(QTreeWidgetItem* item) {
    ProjObj* node = NodeOf(item);
    // Nothing happens without a node, for the root (which has no parent item), or for entries.
    if (!node || !item->parent() || IsEntry(node)) return;
    // The item is deleted before the node, while NodeOf still points at a live node; deleting the
    // item also removes its child items.
    delete item;
    delete node;
    Changed();
}

std::string CProjView::Payload(ProjObj& node) {
    std::string bytes;
    MfcTextArch arch(bytes, AString());
    // The type id goes first so that AddFromPayload can choose the class before reading the rest.
    arch.WriteInt(node.TypeId(), "typeID");
    node.Serialize(arch, 1);
    return bytes;
}

bool CProjView::CopySelected() {
    ProjObj* node = SelectedNode();
    // The project root cannot be copied, so a cut of it removes nothing.
    if (!node || TypeOf(node) == kProjTypeProject) return false;
    const std::string format = ui::RegisterClipboardFormat(kProjItemFormat);
    const std::string bytes = Payload(*node);
    // Other formats stay on the clipboard.
    if (!ui::AddClipboardData(format, bytes)) {
        GetDocument()->App().MessageBox("Failed to open Clipboard!", ui::Buttons::Ok,
                                        ui::Icon::Stop);
        return false;
    }
    return true;
}

void CProjView::Paste() {
    QTreeWidgetItem* target = tree_->currentItem();
    if (!IsContainer(NodeOf(target))) return;
    const std::string format = ui::RegisterClipboardFormat(kProjItemFormat);
    if (!ui::ClipboardHasFormat(format)) return;
    // The payload is read fresh from the clipboard on each paste, so one copy can be pasted many
    // times.
    AddFromPayload(ui::ClipboardData(format), target);
}

bool CProjView::AddFromPayload(const std::string& bytes, QTreeWidgetItem* target) {
    ProjObj* parent = NodeOf(target);
    if (!IsContainer(parent)) return false;
    std::unique_ptr<ProjObj> node;
    try {
        MfcTextArch arch{std::string_view(bytes), AString()};
        int type = -1;
        arch.ReadInt(type);
        // Only subsystems and generation rules can be rebuilt; any other type raises the same
        // ArchiveError as a broken payload and is reported below.
        if (type == kProjTypeSubsystem)
            node = std::make_unique<ProjObjSubsystem>();
        else if (type == kProjTypeGenRule)
            node = std::make_unique<ProjObjGenRule>();
        else
            throw ArchiveError(ArchiveError::kBadFormat,
                               "It holds no subsystem and no generation rule.");
        node->Serialize(arch, 1);
        if (arch.IsBroken()) return false;  // the tree has said why
    } catch (const ArchiveError& e) {
        GetDocument()->App().MessageBox(
            std::string("The project item cannot be pasted:\r\n") + e.what(), ui::Buttons::Ok,
            ui::Icon::Stop);
        return false;
    }
    // A node at depth 3 with a pasted subtree of height 2 reaches 5; any sum above
    // kMaxProjectDepth is refused.
    if (parent->Depth() + Height(node.get()) > kMaxProjectDepth) {
        GetDocument()->App().MessageBox(
            "The project item cannot be pasted:\r\nIt would nest the project deeper than 64 "
            "levels.",
            ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    // The node leaves the unique_ptr only after every check has passed; a refused or broken
    // payload is freed.
    ProjObj* added = node.release();
    added->SetParent(parent);
    InsertSubtree(target, added);
    target->setExpanded(true);
    Changed();
    // The other views of the document are refreshed; this one has already inserted the subtree
    // itself.
    GetDocument()->UpdateAllViews(this);
    return true;
}

// Refuses targets that are not containers, and targets inside the dragged subtree: a subsystem
// cannot move into its own child subsystem.
bool CProjView::CanDrop(const ProjObj* dragged, const QTreeWidgetItem* drop) const {
    const ProjObj* target = NodeOf(drop);
    if (!dragged || !IsContainer(target)) return false;
    return !Contains(dragged, target);
}

bool CProjView::MoveTo(QTreeWidgetItem* dragged, QTreeWidgetItem* drop) {
    ProjObj* node = NodeOf(dragged);
    ProjObj* target = NodeOf(drop);
    // Each refusal beeps and returns false, so dropEvent ignores the drop.
    if (!dragged || !dragged->parent() || IsEntry(node) || !CanDrop(node, drop) ||
        target->Depth() + Height(node) > kMaxProjectDepth) {
        GetDocument()->App().Host().Beep();
        return false;
    }
    // The node is moved first, then its old item and the items below it are dropped and rebuilt
    // under the target.
    node->SetParent(target);
    delete dragged;
    QTreeWidgetItem* moved = InsertSubtree(drop, node);
    // Collapses the moved item and all items below it; the walk stops at the first item beyond the
    // node's subtree.
    for (QTreeWidgetItemIterator it(moved); *it && (*it == moved || Contains(node, NodeOf(*it)));
         ++it)
        (*it)->setExpanded(false);
    Changed();
    return true;
}

bool CProjView::AcceptsDrop(const QMimeData* data, const QTreeWidgetItem* over,
                            const QTreeWidgetItem* dragged) const {
    if (!over || !data ||
        !data->hasFormat(QString::fromStdString(ui::RegisterClipboardFormat(kProjItemFormat))))
        return false;
    if (!IsContainer(NodeOf(over))) return false;
    // A drop from another window is checked only by the target's type; this tree's own drag must
    // also pass CanDrop.
    return !dragged || CanDrop(NodeOf(dragged), over);
}

bool CProjView::Drop(const QMimeData* data, QTreeWidgetItem* over, QTreeWidgetItem* dragged,
                     bool copy) {
    // A move within this tree keeps the same nodes; every other drop adds a copy built from the
    // payload.
    if (dragged && !copy) return MoveTo(dragged, over);
    if (!AcceptsDrop(data, over, dragged)) {
        GetDocument()->App().Host().Beep();
        return false;
    }
    std::string bytes;
    if (!ui::ReadMimeData(data, ui::RegisterClipboardFormat(kProjItemFormat), bytes)) return false;
    // The target becomes current, matching what a paste would use.
    tree_->setCurrentItem(over);
    return AddFromPayload(bytes, over);
}

void CProjView::Rename(QTreeWidgetItem* item) {
    // Ignores the signals fired while the code itself sets item text.
    if (filling_) return;
    ProjObj* node = NodeOf(item);
    if (!node) return;
    const std::string name(node->name.View());
    // An entry's label is a file name: unedited, it gives back its own bytes.
    const std::string text =
        IsEntry(node) ? ui::ToFileName(item->text(0), name) : ui::ToBytes(item->text(0));
    // An unchanged name, including an entry label given back as its own bytes, does nothing.
    if (text == name) return;
    // Restoring or reformatting the label fires itemChanged again; filling_ stops that from
    // re-entering.
    filling_ = true;
    // An empty name is refused: the old label is put back and the document stays unmodified.
    if (text.empty()) {
        if (IsEntry(node))
            ShowEntry(*item, name);
        else
            item->setText(0, ui::FromBytes(name));
    } else {
        node->name = text.c_str();
        if (IsEntry(node)) ShowEntry(*item, text);
    }
    filling_ = false;
    if (!text.empty()) Changed();
}

// Offers cut, copy, paste and delete to projects, subsystems and generation rules; only containers
// also get the two add commands. Any other type gets an empty list.
std::vector<CProjView::ContextEntry> CProjView::ContextMenuFor(int typeId) {
    std::vector<ContextEntry> entries;
    if (typeId != kProjTypeProject && typeId != kProjTypeSubsystem && typeId != kProjTypeGenRule)
        return entries;
    entries = {{ui::kIdEditCut, "Cu&t"},
               {ui::kIdEditCopy, "&Copy"},
               {ui::kIdEditPaste, "&Paste"},
               {ui::kIdEditClear, "&Delete"}};
    if (typeId != kProjTypeGenRule) {
        entries.push_back({kIdAddSubsystem, "Add &Subsystem..."});
        entries.push_back({kIdAddGenRule, "Add Generation &Rule..."});
    }
    entries.push_back({kIdGenerateCode, "&Generate Code"});
    entries.push_back({kIdProperties, "P&roperties..."});
    return entries;
}

namespace {

// The file a model or template entry names, as a rule's run finds it: a relative
// name beside the project file.
std::string EntryFile(ProjObj& entry) {
    std::string path(entry.name.View());
    if (path.empty()) return path;
    if (IsRelativePath(path.c_str())) {
        const std::string project(entry.ProjectPath().View());
        const size_t cut = project.find_last_of("\\/");
        // For a project at "d\proj" and an entry "m.dsm", the path becomes "d\m.dsm"; with no
        // separator in the project path, the name is used as it stands.
        if (cut != std::string::npos) path = project.substr(0, cut + 1) + path;
    }
    // Stored paths keep their backslashes; the file system gets its own form.
    return std::string(FindInputFile(path.c_str(), WorkbenchFileSystem()).View());
}

// The rules below `node` read their models and templates from disk: an editor that
// holds one of them with unsaved edits asks first.
bool SaveEditedInputs(ui::Application& app, ProjObj& node) {
    // A rule checks its model and then its template; the walk then goes down into the children,
    // depth first, and stops at the first file the user declines to settle.
    if (auto* rule = dynamic_cast<ProjObjGenRule*>(&node)) {
        if (rule->modelNode &&
            !SaveEditedFile(app, EntryFile(*rule->modelNode), kUnsavedModelQuestion))
            return false;
        if (rule->templateNode &&
            !SaveEditedFile(app, EntryFile(*rule->templateNode), kUnsavedTemplateQuestion))
            return false;
    }
    ProjObjIterator it(node.children);
    for (ProjObj* child = it.First(); child; child = it.Next())
        if (!SaveEditedInputs(app, *child)) return false;
    return true;
}

}  // namespace

void CProjView::OpenEntry(ProjObj* entry) {
    const std::string path = EntryFile(*entry);
    // An entry with no name opens nothing.
    if (!path.empty()) GetDocument()->App().OpenDocumentFile(path);
}

void CProjView::Properties() {
    QTreeWidgetItem* item = tree_->currentItem();
    ProjObj* node = NodeOf(item);
    if (!node || IsEntry(node)) return;
    ui::Application& app = GetDocument()->App();
    ProjPropertySheet sheet(*node, item, app.Host());
    // The document is marked modified only when the sheet ends with OK after a reported change;
    // values written by Apply before a Cancel do not mark it.
    if (app.Host().RunDialog(sheet) == QDialog::Accepted && sheet.Changed()) Changed();
}

void CProjView::Generate() {
    ProjObj* node = SelectedNode();
    if (!node || !SaveEditedInputs(GetDocument()->App(), *node)) return;
    ui::WaitCursor wait;
    TraceFileName("-NEW-");
    // A node that defers to its parent takes the parent's effective summary flag; the project
    // root, having no parent, uses its own.
    const int32_t summary = node->DeferUpward() == 0 || !node->parent
                                ? node->showSummary
                                : node->parent->EffectiveShowSummary();
    RuleTally tally;
    GenerateWithSummary(*node, summary != 0, tally);
    EndGenerationLog();
}

}  // namespace workbench
