/*
 * Builds and runs the MDI main frame from a FrameSpec. Create makes one QAction per command id,
 * shared by menus, toolbar and keys, plus menu-only copies where a menu names a command
 * differently, and every action dispatches its id to the Application. Each menu set is built once,
 * and the menu bar swaps to the active document type's set when the active child changes. Enabled
 * and checked states come from Application::QueryCommand when a menu opens, every 300 ms, on child
 * activation and just before a shortcut key is matched. ChildFrame owns its view, reports to the
 * frame when it goes and has the document closed once it lists no views.
 */
#include "platform/ui/mdi_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/ui_host.h"

namespace ui {

ChildFrame::ChildFrame(Application& app, std::unique_ptr<View> view)
    : app_(app), view_(std::move(view)) {
    // Closing deletes the window, and with it this object, which runs the destructor below.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view_->Widget());
}

ChildFrame::~ChildFrame() {
    // While the application is closing the frame is not told, nor is the title refreshed below.
    if (!app_.Closing())
        if (MainFrame* frame = app_.Frame()) frame->ChildGoing(*this);
    Document* doc = view_->GetDocument();
    // The widget is deleted with this window; the view must not outlive it.
    view_.reset();
    // A document that lists no views once this one is destroyed is closed through the application;
    // otherwise titles are refreshed, so "m.dsm:2" becomes "m.dsm" when one of two windows closes.
    if (doc && doc->Views().empty())
        app_.CloseDocument(doc);
    else if (MainFrame* frame = app_.Frame(); doc && frame && !app_.Closing())
        frame->UpdateTitle();  // the numbers of the windows left
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    // Only closing a document's last view asks to save; its other windows close freely, and while
    // the application is closing nothing is asked here.
    Document* doc = view_->GetDocument();
    if (doc && doc->Views().size() == 1 && !app_.Closing() && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

namespace {

// Text up to the tab: the part of a menu text that names the command.
std::string Prompt(const std::string& text, bool tooltip) {
    // Prompts hold "status\ntooltip": false gives the part before the newline, true the part
    // after; without a newline both get the whole text, so "Save the file\nSave" yields "Save the
    // file" and "Save".
    size_t nl = text.find('\n');
    if (tooltip) return nl == std::string::npos ? text : text.substr(nl + 1);
    return text.substr(0, nl);
}

}  // namespace

MainFrame::MainFrame(Application& app) : app_(app) {
    // Closing the frame does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    OnCommand(kIdWindowNew, [this] { NewWindow(); });
    // New Window is enabled only for an active view on a TextDocument with a template, the same
    // test NewWindow makes.
    OnCommandUpdate(kIdWindowNew, [this](CommandState& s) {
        View* v = ActiveView();
        s.enabled =
            v && dynamic_cast<TextDocument*>(v->GetDocument()) && v->GetDocument()->Template();
    });
    // One command per Window-menu entry: entry i stands for the i-th child in creation order and
    // is checked while that child's view is the active one.
    for (int i = 0; i < kWindowListSize; ++i) {
        OnCommand(kIdWindowFirst + i, [this, i] {
            std::vector<ChildFrame*> children = Children();
            if (i < static_cast<int>(children.size()))
                ActivateView(children[static_cast<size_t>(i)]->GetView());
        });
        OnCommandUpdate(kIdWindowFirst + i, [this, i](CommandState& s) {
            std::vector<ChildFrame*> children = Children();
            s.enabled = i < static_cast<int>(children.size());
            s.checked = s.enabled && children[static_cast<size_t>(i)]->GetView() == ActiveView();
        });
    }
}

std::string ViewTitle(const View& view) {
    const Document* doc = view.GetDocument();
    if (!doc) return {};
    const std::vector<View*>& views = doc->Views();
    // The numbers follow the order of the document's view list, so closing the first of three
    // windows renumbers the other two.
    if (views.size() < 2) return doc->Title();
    auto at = std::find(views.begin(), views.end(), &view);
    return doc->Title() + ":" + std::to_string(at - views.begin() + 1);
}

std::string WindowListText(int index, const std::string& shownTitle, bool modified) {
    // Example: index 0, "R&D", modified gives "&1 R&&D*": the digit becomes the access key, and
    // each doubled ampersand shows as one.
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (char c : shownTitle) {
        if (c == '&') text += '&';
        text += c;
    }
    if (modified) text += '*';
    return text;
}

// The windows go after the frame's own members: they must not reach back.
MainFrame::~MainFrame() {
    // Only the area's connections into this frame are cut; the area and its windows are deleted
    // later as Qt children, when a subWindowActivated would otherwise run the handlers on a
    // half-destroyed frame.
    if (mdi_) QObject::disconnect(mdi_, nullptr, this, nullptr);
}

QAction* MainFrame::Action(int id) {
    // One action per id, cached in actions_, parented to the frame and added to it so its
    // shortcuts work anywhere in the frame's window.
    auto it = actions_.find(id);
    if (it != actions_.end()) return it->second;
    auto* action = new QAction(this);
    auto p = spec_.prompts.find(id);
    if (p != spec_.prompts.end()) {
        action->setStatusTip(FromBytes(Prompt(p->second, false)));
        action->setToolTip(FromBytes(Prompt(p->second, true)));
    }
    QObject::connect(action, &QAction::triggered, this, [this, id] { app_.Dispatch(id); });
    addAction(action);
    actions_[id] = action;
    return action;
}

QAction* MainFrame::MenuAction(int id, const std::string& text) {
    // Linear search for an earlier menu-only action with this id and text, so equal entries in
    // several menus share one.
    for (const auto& [known, action] : menuActions_)
        if (known == id && action->text() == FromBytes(text)) return action;
    // Action(id) is made first so the tips can be copied from it; the copy gets no shortcut.
    QAction* main = Action(id);
    auto* action = new QAction(FromBytes(text), this);
    action->setStatusTip(main->statusTip());
    action->setToolTip(main->toolTip());
    QObject::connect(action, &QAction::triggered, this, [this, id] { app_.Dispatch(id); });
    menuActions_.emplace_back(id, action);
    return action;
}

void MainFrame::BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        if (!e.items.empty()) {
            // Items make a popup, built recursively, which connects the submenu's own aboutToShow
            // as well.
            QMenu* sub = menu->addMenu(FromBytes(e.text));
            BuildMenu(sub, e.items);
        } else if (e.id == 0 && e.text.empty()) {
            menu->addSeparator();
        } else if (e.id == kIdFileMruFirst) {
            // The recent-files entry expands into four actions, kIdFileMruFirst to kIdFileMruFirst
            // + 3, whose texts RefreshRecentActions fills.
            for (int i = 0; i < 4; ++i) menu->addAction(Action(kIdFileMruFirst + i));
        } else if (e.id == kIdWindowFirst) {
            // The window-list entry expands into a separator, kept so RefreshWindowActions can
            // hide it while no child is open, and kWindowListSize actions.
            windowSeparators_.push_back(menu->addSeparator());
            for (int i = 0; i < kWindowListSize; ++i) menu->addAction(Action(kIdWindowFirst + i));
        } else {
            QAction* a = Action(e.id);
            // The first menu that names a command sets its text.
            if (a->text().isEmpty()) a->setText(FromBytes(e.text));
            // A command that another menu names differently gets an entry of
            // its own here, without the keys, which stay on the one action.
            if (a->text() != FromBytes(e.text)) a = MenuAction(e.id, e.text);
            menu->addAction(a);
        }
    }
    // States are refreshed each time this menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
}

bool MainFrame::Create(const FrameSpec& spec) {
    spec_ = spec;
    setWindowTitle(FromBytes(spec.title));
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // Switching child may change the menu bar, the title and which commands apply.
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        UpdateMenuBar();
        UpdateTitle();
        UpdateCommandUi();
    });

    // Every menu set is built once here and kept in menuBars_; UpdateMenuBar only swaps which set
    // the bar shows.
    for (const auto& [menuId, entries] : spec.menus) {
        std::vector<QMenu*>& bar = menuBars_[menuId];
        for (const MenuEntry& top : entries) {
            auto* menu = new QMenu(FromBytes(top.text), this);
            BuildMenu(menu, top.items);
            bar.push_back(menu);
        }
    }

    // Buttons name their command while the pointer rests on them, also
    // before the frame has the keyboard focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    toolbar_ = addToolBar(QStringLiteral("Standard"));
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(true);
    for (const ToolbarButton& b : spec.toolbar) {
        if (b.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = Action(b.id);
        // Menus are built before this loop, so only a command that no menu names takes its tooltip
        // as text.
        if (a->icon().isNull()) a->setIcon(b.icon);
        if (a->text().isEmpty()) a->setText(a->toolTip());
        toolbar_->addAction(a);
    }

    messagePane_ = new QLabel(FromBytes(spec.idlePrompt));
    // Stretch 1 lets the message pane take the width the permanent panes leave.
    statusBar()->addWidget(messagePane_, 1);
    // A message covers the pane. The status bar hides it only until it lays
    // its panes out again, which would show both texts over each other.
    QObject::connect(
        statusBar(), &QStatusBar::messageChanged, messagePane_,
        [pane = messagePane_](const QString& text) { pane->setVisible(text.isEmpty()); });
    for (const std::string& name : spec.indicators) {
        auto* pane = new QLabel(FromBytes(name));
        // Indicator panes start disabled, which shows their text greyed.
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(pane);
    }

    // Keys are grouped by id so a command with several accelerators keeps them all, since
    // setShortcuts replaces the list rather than adding to it.
    std::unordered_map<int, QList<QKeySequence>> keys;
    for (const Accelerator& acc : spec.accelerators)
        keys[acc.id] << QKeySequence::fromString(QString::fromLatin1(acc.keys));
    for (auto& [id, list] : keys) Action(id)->setShortcuts(list);

    setAcceptDrops(true);
    // Menu bar and states are set once before the first activation or timer tick.
    UpdateMenuBar();
    UpdateCommandUi();

    // A key reaches its command even when the idle refresh below has not run
    // since the edit that enabled it (a long edit delays the refresh past the
    // next key), so a Save typed right after an edit is never lost.
    class FreshKeys : public QObject {
    public:
        explicit FreshKeys(MainFrame& frame) : QObject(&frame), frame_(frame) {}
        bool eventFilter(QObject*, QEvent* e) override {
            // ShortcutOverride arrives before Qt matches the key against shortcuts; returning
            // false lets every event go on unchanged.
            if (e->type() == QEvent::ShortcutOverride)
                frame_.UpdateCommandUiForKey(*static_cast<QKeyEvent*>(e));
            return false;
        }

    private:
        MainFrame& frame_;
    };
    // Installed on the application object so keys aimed at any widget pass it; parented to the
    // frame, the filter is deleted with it.
    QCoreApplication::instance()->installEventFilter(new FreshKeys(*this));

    // Buttons follow the state of their commands, as the framework's idle
    // processing kept them.
    auto* idle = new QTimer(this);
    QObject::connect(idle, &QTimer::timeout, this, [this] { UpdateCommandUi(); });
    idle->start(300);
    return true;
}

std::string MainFrame::MessageText() const {
    // A temporary message wins; with none, the pane's text; empty when neither exists.
    QString temp = statusBar()->currentMessage();
    return ToBytes(temp.isEmpty() && messagePane_ ? messagePane_->text() : temp);
}

void MainFrame::ShowStatus(const std::string& text) {
    // No timeout: the message stays until another replaces or clears it, which shows the pane
    // again.
    statusBar()->showMessage(FromShownText(text));
}

QRect MainFrame::CascadeSlot(int index) const {
    const QSize area = mdi_->viewport()->size();
    // The step is the title-bar height, or 24 pixels when the style gives none.
    int step = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (step <= 0) step = 24;
    // Five steps of the cascade fit; each window takes the area that leaves.
    constexpr int kSteps = 5;
    // Example: area 1000x700, step 24 gives width 904, height 604 and room 4, so index 7 goes to
    // slot 7 % 5 = 2 at (48,48); in a 400x250 area the minimums exceed the area, room is 0 and
    // every window fills it.
    const int width = std::min(area.width(), std::max(420, area.width() - (kSteps - 1) * step));
    const int height = std::min(area.height(), std::max(300, area.height() - (kSteps - 1) * step));
    const int room = std::min((area.width() - width) / step, (area.height() - height) / step);
    const int at = room > 0 ? index % (room + 1) : 0;
    return QRect(at * step, at * step, std::max(width, 1), std::max(height, 1));
}

std::vector<QRect> CascadeRects(QSize area, int step, const std::vector<QSize>& sizes) {
    std::vector<QRect> rects;
    rects.reserve(sizes.size());
    int offset = 0;
    for (QSize size : sizes) {
        // Example: area 500x400, step 24, all sizes 450x350 gives offsets 0, 24 and 48; at 72 the
        // right edge is passed, so the fourth window starts at 0 again.
        if (offset > 0 &&
            (offset + size.width() > area.width() || offset + size.height() > area.height()))
            offset = 0;
        // Cut to what the area leaves from the offset, never below one pixel.
        const int width = std::max(1, std::min(size.width(), area.width() - offset));
        const int height = std::max(1, std::min(size.height(), area.height() - offset));
        rects.emplace_back(offset, offset, width, height);
        offset += step;
    }
    return rects;
}

void MainFrame::Cascade() {
    std::vector<QMdiSubWindow*> windows;
    std::vector<QSize> sizes;
    // Stacking order lists the back-most first, so the front-most gets the last offset and, raised
    // last, stays in front.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isHidden() || w->isMinimized()) continue;
        auto* child = dynamic_cast<ChildFrame*>(w);
        windows.push_back(w);
        // A window that is not a ChildFrame, or has no recorded size, keeps its current size.
        sizes.push_back(child && child->FirstSize().isValid() ? child->FirstSize() : w->size());
    }
    int step = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (step <= 0) step = 24;
    const std::vector<QRect> rects = CascadeRects(mdi_->viewport()->size(), step, sizes);
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(rects[i]);
        windows[i]->raise();
    }
    // New windows open normal from now on, not maximised.
    childrenMaximized_ = false;
}

ChildFrame* MainFrame::AddView(std::unique_ptr<View> view) {
    View* v = view.get();
    // The count before adding picks the cascade slot: the n-th window goes to slot n modulo the
    // slots that fit.
    const int index = static_cast<int>(Children().size());
    auto* child = new ChildFrame(app_, std::move(view));
    mdi_->addSubWindow(child);
    if (Document* doc = v->GetDocument()) {
        // Only a view with a document gets a title here.
        child->setWindowTitle(FromFileName(ViewTitle(*v)) + QStringLiteral("[*]"));
        child->setWindowModified(doc->IsModified());
    }
    // The default place first: a view may place its window itself.
    child->setGeometry(CascadeSlot(index));
    v->OnInitialUpdate();
    // The size after the view's own placing is what Cascade gives back later.
    child->SetFirstSize(child->size());
    // As the window the user works in, or as the last one closed.
    if (QMdiSubWindow* current = mdi_->currentSubWindow(); current && current != child)
        childrenMaximized_ = current->isMaximized();
    if (childrenMaximized_)
        child->showMaximized();
    else
        child->show();
    mdi_->setActiveSubWindow(child);
    UpdateMenuBar();
    UpdateTitle();
    return child;
}

ChildFrame* MainFrame::NewWindow() {
    View* active = ActiveView();
    // Only a text is shared by its windows as one editor document.
    auto* doc = active ? dynamic_cast<TextDocument*>(active->GetDocument()) : nullptr;
    if (!doc || !doc->Template()) return nullptr;
    // The new view comes from the document's template and is attached to the same document, so
    // ViewTitle numbers both windows.
    std::unique_ptr<View> view = doc->Template()->CreateView();
    view->Attach(doc);
    return AddView(std::move(view));
}

View* MainFrame::ActiveView() const {
    auto* child = dynamic_cast<ChildFrame*>(mdi_ ? mdi_->activeSubWindow() : nullptr);
    if (!child) {
        // Without window-system focus the area reports no active window;
        // the front-most child is the one the user works in.
        auto list = mdi_ ? mdi_->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
        // Walks from the front-most back to the first child that still holds a view.
        for (auto it = list.rbegin(); it != list.rend() && !child; ++it)
            if (auto* c = dynamic_cast<ChildFrame*>(*it); c && c->GetView()) child = c;
    }
    return child ? child->GetView() : nullptr;
}

void MainFrame::ActivateView(View* view) {
    // Nothing is activated when no child holds the view, but the menu bar and title are still
    // refreshed.
    for (ChildFrame* c : Children())
        if (c->GetView() == view) {
            mdi_->setActiveSubWindow(c);
            c->raise();
        }
    UpdateMenuBar();
    UpdateTitle();
}

void MainFrame::ChildGoing(ChildFrame& child) {
    // Called from ChildFrame's destructor before its view is reset, so the going child is still in
    // this list.
    std::vector<ChildFrame*> children = Children();
    if (!child.isMaximized()) {
        // Closing the only window while it is not maximised resets the flag; closing another
        // unmaximised one leaves the flag as it was.
        if (children.size() == 1 && children.front() == &child) childrenMaximized_ = false;
        return;
    }
    // As in every MDI frame, the windows left stay maximised with it.
    childrenMaximized_ = true;
    // Minimised windows are left as they are.
    for (ChildFrame* c : children)
        if (c != &child && !c->isMinimized() && !c->isMaximized()) c->showMaximized();
}

std::vector<ChildFrame*> MainFrame::Children() const {
    std::vector<ChildFrame*> out;
    if (!mdi_) return out;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto* c = dynamic_cast<ChildFrame*>(w); c && c->GetView()) out.push_back(c);
    return out;
}

void MainFrame::UpdateMenuBar() {
    int id = spec_.frameMenu;
    // A document type with menus of its own shows them; any other view, or none, falls back to
    // frameMenu.
    if (View* v = ActiveView())
        if (Document* d = v->GetDocument();
            d && d->Template() && menuBars_.count(d->Template()->Spec().resourceId))
            id = d->Template()->Spec().resourceId;
    if (id == shownMenuId_) return;
    shownMenuId_ = id;
    // clear removes only the bar's entries; the QMenus are children of the frame and are added
    // back from menuBars_.
    menuBar()->clear();
    shownMenu_.clear();
    for (QMenu* m : menuBars_[id]) {
        menuBar()->addMenu(m);
        if (!shownMenu_.empty()) shownMenu_ += '|';
        // Titles are joined with "|", as in "&File|&Edit", which MenuTitles returns.
        shownMenu_ += ToBytes(m->title());
    }
}

void MainFrame::RefreshRecentActions() {
    RecentFileList* recent = app_.RecentFiles();
    int count = recent ? recent->Count() : 0;
    std::string cwd = ToBytes(QDir::currentPath());
    for (int i = 0; i < 4; ++i) {
        auto it = actions_.find(kIdFileMruFirst + i);
        if (it == actions_.end()) continue;
        QAction* a = it->second;
        if (i < count) {
            // Entry i reads "&" and i + 1 before the name, so the second file gets "&2 " and the
            // digit as mnemonic.
            std::string text = "&" + std::to_string(i + 1) + " " + recent->DisplayName(i, cwd);
            a->setText(FromFileName(text));
            a->setVisible(true);
        } else {
            // With fewer files only the first entry stays, as a placeholder; its enabled state
            // comes from the routing like any other.
            a->setText(QStringLiteral("Recent File"));
            a->setVisible(i == 0);
        }
    }
}

void MainFrame::RefreshWindowActions() {
    std::vector<ChildFrame*> children = Children();
    const int count = static_cast<int>(children.size());
    for (QAction* separator : windowSeparators_) separator->setVisible(count > 0);
    // Only the first kWindowListSize children in creation order are listed.
    for (int i = 0; i < kWindowListSize; ++i) {
        auto it = actions_.find(kIdWindowFirst + i);
        if (it == actions_.end()) continue;
        QAction* a = it->second;
        a->setVisible(i < count);
        // Only the active window's entry carries a mark.
        const bool active =
            i < count && children[static_cast<size_t>(i)]->GetView() == ActiveView();
        // Only the active entry is made checkable, so the others show no check mark at all.
        a->setCheckable(active);
        a->setChecked(active);
        if (i >= count) continue;
        View* v = children[static_cast<size_t>(i)]->GetView();
        Document* d = v->GetDocument();
        std::string title = FromFileName(ViewTitle(*v)).toStdString();
        a->setText(QString::fromStdString(WindowListText(i, title, d && d->IsModified())));
    }
}

void MainFrame::UpdateAction(int id, QAction* action) {
    CommandState s = app_.QueryCommand(id);
    action->setEnabled(s.enabled);
    // Checkable is switched on only when the routed state differs from the shown one, so a command
    // never reported checked stays plain.
    if (s.checked != action->isChecked()) {
        action->setCheckable(true);
        action->setChecked(s.checked);
    }
}

void MainFrame::UpdateCommandUi() {
    // Texts and visibility of the recent and window entries first, then the state of every action
    // and of every menu-only copy.
    RefreshRecentActions();
    RefreshWindowActions();
    for (auto& [id, action] : actions_) UpdateAction(id, action);
    for (auto& [id, action] : menuActions_) UpdateAction(id, action);
}

void MainFrame::UpdateCommandUiForKey(const QKeyEvent& key) {
    // The whole key with its modifiers counts as one chord, so only a shortcut of exactly that one
    // chord matches; menu-only actions carry no keys and are skipped.
    const QKeySequence pressed(key.keyCombination());
    for (auto& [id, action] : actions_)
        for (const QKeySequence& keys : action->shortcuts())
            if (keys == pressed) UpdateAction(id, action);
}

void MainFrame::UpdateTitle() {
    // "[*]" is where Qt shows the modified mark.
    QString title = FromFileName(spec_.title);
    bool modified = false;
    if (View* v = ActiveView())
        if (Document* d = v->GetDocument()) {
            title += QStringLiteral(" - ") + FromFileName(ViewTitle(*v)) + QStringLiteral("[*]");
            modified = d->IsModified();
        }
    setWindowTitle(title);
    setWindowModified(modified);
    // Every child's title as well, since opening or closing a window renumbers its siblings.
    for (ChildFrame* c : Children())
        if (Document* d = c->GetView()->GetDocument()) {
            c->setWindowTitle(FromFileName(ViewTitle(*c->GetView())) + QStringLiteral("[*]"));
            c->setWindowModified(d->IsModified());
        }
    RefreshWindowActions();
}

// A child window that goes clears the frame's modified mark (Qt does so for
// one that was ever maximised); the mark is the active document's.
void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ModifiedChange || app_.Closing()) return;
    const View* v = ActiveView();
    const Document* d = v ? v->GetDocument() : nullptr;
    const bool modified = d && d->IsModified();
    // Setting it only on a difference keeps the ModifiedChange that setWindowModified sends from
    // coming back here without end.
    if (isWindowModified() != modified) setWindowModified(modified);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A refused save keeps the frame and every document open.
    if (!app_.SaveAllModified()) {
        event->ignore();
        return;
    }
    app_.CloseAllDocuments();
    QMainWindow::closeEvent(event);
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here; which of them open is decided on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event) {
    // Only local files open; encodeName gives the path in the file system's 8-bit encoding.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            app_.OpenDocumentFile(QFile::encodeName(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
}

}  // namespace ui
