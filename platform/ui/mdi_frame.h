#pragma once
// The MDI main frame: menus per document type, toolbar, status bar and the
// child windows. Every menu entry, button and key is a command id that the
// application routes.

#include <QIcon>
#include <QMainWindow>
#include <QMdiSubWindow>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/command.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace ui {

class Application;
class Document;
class View;

/// A menu entry: a popup when it has items, a separator when id and text are
/// both empty. Text after a tab is the shortcut shown.
struct MenuEntry {
    int id = 0;
    std::string text;
    std::vector<MenuEntry> items;
};

struct ToolbarButton {
    int id = 0;  // 0: separator
    QIcon icon;
};

struct Accelerator {
    const char* keys;  // "Ctrl+S", portable key-sequence text
    int id;
};

struct FrameSpec {
    std::string title;
    int frameMenu = 0;                            // the menu with no document open
    std::map<int, std::vector<MenuEntry>> menus;  // by menu id
    std::vector<ToolbarButton> toolbar;
    std::vector<Accelerator> accelerators;
    std::unordered_map<int, std::string> prompts;  // "prompt\ntooltip"
    std::string idlePrompt;
    std::vector<std::string> indicators;  // status-bar panes after the message pane
};

/// The MDI child window that holds one view.
class ChildFrame : public QMdiSubWindow {
public:
    ChildFrame(Application& app, std::unique_ptr<View> view);
    ~ChildFrame() override;
    View* GetView() const { return view_.get(); }
    /// The size the window opened with; Cascade gives it back.
    QSize FirstSize() const { return firstSize_; }
    void SetFirstSize(QSize size) { firstSize_ = size; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Application& app_;
    std::unique_ptr<View> view_;
    QSize firstSize_;
};

class MainFrame : public QMainWindow, public CommandTarget {
public:
    explicit MainFrame(Application& app);
    ~MainFrame() override;

    /// Builds menus, toolbar, status bar and keys; false when a part fails.
    virtual bool Create(const FrameSpec& spec);

    /// The action of a command id (made on first use); it carries the key.
    QAction* Action(int id);
    /// The entries of menus that name a command otherwise than Action(id).
    const std::vector<std::pair<int, QAction*>>& MenuActions() const { return menuActions_; }
    QMdiArea* MdiArea() const { return mdi_; }
    QToolBar* ToolBar() const { return toolbar_; }
    /// The message pane's text (the idle prompt when nothing else is shown).
    std::string MessageText() const;
    /// Shows the text in the message pane until the next prompt replaces it.
    void ShowStatus(const std::string& text);
    const std::string& MenuTitles() const { return shownMenu_; }
    int ShownMenu() const { return shownMenuId_; }

    /// Opens a child window for the view, activates it and returns it.
    ChildFrame* AddView(std::unique_ptr<View> view);
    /// Window > New Window: one more window on the active text document,
    /// which all its windows show and edit; null without one.
    ChildFrame* NewWindow();
    View* ActiveView() const;
    void ActivateView(View* view);
    /// The child windows, in creation order.
    std::vector<ChildFrame*> Children() const;
    /// A child window is about to go; the last one tells how the next opens.
    void ChildGoing(ChildFrame& child);
    /// Window > Cascade: the shown windows, front-most last, each a step down
    /// the area with the size it opened with (what the area leaves of it).
    void Cascade();

    /// Shows the menu bar of the active document's type.
    void UpdateMenuBar();
    /// Sets enabled and checked state of every action from the routing.
    void UpdateCommandUi();
    /// The same for the actions that a key is a shortcut of, before the key
    /// is matched: an edit made just before may have enabled one.
    void UpdateCommandUiForKey(const QKeyEvent& key);
    void UpdateTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

    Application& app_;

private:
    void BuildMenu(QMenu* menu, const std::vector<MenuEntry>& entries);
    QAction* MenuAction(int id, const std::string& text);
    void UpdateAction(int id, QAction* action);
    void RefreshRecentActions();
    void RefreshWindowActions();
    /// Where a new child window goes: a step down the cascade, inside the area.
    QRect CascadeSlot(int index) const;

    FrameSpec spec_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* messagePane_ = nullptr;
    std::unordered_map<int, QAction*> actions_;
    std::vector<std::pair<int, QAction*>> menuActions_;
    std::map<int, std::vector<QMenu*>> menuBars_;
    std::string shownMenu_;
    int shownMenuId_ = -1;
    std::vector<QAction*> windowSeparators_;
    // A child window opens maximised when the last one the user touched was.
    bool childrenMaximized_ = false;
};

/// Where Cascade puts windows of these sizes, in order, in an area: each a
/// step below and right of the one before, at the top again when it would
/// not fit from there, and cut to what the area leaves.
std::vector<QRect> CascadeRects(QSize area, int step, const std::vector<QSize>& sizes);

/// The number of window entries the Window menu lists.
inline constexpr int kWindowListSize = 9;

/// A window's title: the document's, and when the document has several
/// windows, ":" and the window's number among them ("m.dsm:2").
std::string ViewTitle(const View& view);

/// The Window menu's text of an open window: its number as mnemonic, the
/// title with its ampersands doubled, and "*" when modified.
std::string WindowListText(int index, const std::string& shownTitle, bool modified);

}  // namespace ui
