// What users of MDI programs and code editors expect of the frame, through the
// real windows: the modified mark, the Window menu's list, where child windows
// open, tooltips, Redo, F3, help without a viewer, and the small dialogs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include <filesystem>
#include <string>

#include "foundation/varmgr.h"
#include "platform/ui/find_dialog.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/ui_host.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

// Qt's own key path for a shortcut, as its test library presses keys.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace {

namespace fs = std::filesystem;

/// F3 pressed where the keyboard focus is; true when a shortcut took it.
bool PressF3() {
    // The event goes through Qt's shortcut-override path, as a real key press does, so any
    // shortcut that covers the focused widget can claim F3. Processing events afterwards lets a
    // dialog open or the focus move before the caller checks. With no focus widget, the result is
    // false.
    QWidget* w = QApplication::focusWidget();
    bool taken = w && qt_sendShortcutOverrideEvent(w, 0, Qt::Key_F3, Qt::NoModifier);
    QApplication::processEvents();
    return taken;
}
using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

using wbtest::Shoot;

class FrameConventionsTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp({"suppress_messages", "continue_tx", "ModelName", "CGenTemplate"});
        // The frame is shown, and its events are handled, before any test measures geometry or
        // focus.
        Frame().show();
        QApplication::processEvents();
    }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    // The active view is returned as an EditorView. If it is not one, dynamic_cast yields null and
    // the dereference fails.
    EditorView& Open(const std::string& path) {
        EXPECT_NE(app_->OpenDocumentFile(path), nullptr) << path;
        return *dynamic_cast<EditorView*>(Frame().ActiveView());
    }
    // Searches the frame's child windows for the one holding v; null when none does.
    ui::ChildFrame* ChildOf(ui::View& v) {
        for (ui::ChildFrame* c : Frame().Children())
            if (c->GetView() == &v) return c;
        return nullptr;
    }
    /// The Window menu's entries that list windows, as shown.
    std::vector<std::string> WindowList() {
        // UpdateCommandUi runs first so the list slots reflect the current windows. Only the
        // visible slots are listed, and the checked one is the active window. For example, an
        // entry reads "&1 /path/m.dsm* [x]".
        Frame().UpdateCommandUi();
        std::vector<std::string> list;
        for (int i = 0; i < ui::kWindowListSize; ++i) {
            QAction* a = Frame().Action(ui::kIdWindowFirst + i);
            if (a->isVisible())
                list.push_back(a->text().toStdString() + (a->isChecked() ? " [x]" : ""));
        }
        return list;
    }
};

TEST_F(FrameConventionsTest, TitlesCarryTheModifiedMarkTheQtWay) {
    std::string model = box_.dir().Write("m.dsm", "object A end;\r\n");
    EditorView& v = Open(model);
    ui::ChildFrame* child = ChildOf(v);
    ASSERT_NE(child, nullptr);
    // "[*]" is Qt's placeholder: the window system shows "*" there only while isWindowModified is
    // true. The frame's title carries the same placeholder.
    EXPECT_EQ(child->windowTitle().toStdString(), model + "[*]");
    EXPECT_FALSE(child->isWindowModified());
    EXPECT_EQ(Frame().windowTitle().toStdString(), "VEXO - " + model + "[*]");

    v.SetCaret(0);
    v.Insert("-- x\r\n");
    EXPECT_TRUE(child->isWindowModified());
    EXPECT_TRUE(Frame().isWindowModified());
    // The menu text has no placeholder, so the list shows a literal "*" for a modified text.
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + model + "* [x]"}));

    app_->Dispatch(ui::kIdFileSave);
    EXPECT_FALSE(child->isWindowModified());
    EXPECT_FALSE(Frame().isWindowModified());
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + model + " [x]"}));

    // Undo back to the saved text takes the mark away; Redo brings it back.
    v.Insert("x");
    // After "x" and "y", one undo still leaves "x" in the text. Only the second undo brings back
    // the saved text and removes the mark everywhere.
    v.Insert("y");
    app_->Dispatch(ui::kIdEditUndo);
    EXPECT_TRUE(child->isWindowModified());
    app_->Dispatch(ui::kIdEditUndo);
    EXPECT_FALSE(child->isWindowModified());
    EXPECT_FALSE(Frame().isWindowModified());
    EXPECT_FALSE(v.Doc()->IsModified());
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + model + " [x]"}));
    app_->Dispatch(ui::kIdEditRedo);
    EXPECT_TRUE(child->isWindowModified());
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + model + "* [x]"}));
    app_->Dispatch(ui::kIdFileSave);

    // A reformatted text differs from the file though its undo is empty:
    // undoing a later edit leaves it marked.
    app_->Dispatch(kIdFormatDsm);
    // The format must really change the text; otherwise the undo below would prove nothing.
    ASSERT_TRUE(v.Doc()->IsModified());
    v.Insert("-- z\r\n");
    // Undo returns to the reformatted text, not to the file's bytes, so the mark stays.
    app_->Dispatch(ui::kIdEditUndo);
    EXPECT_TRUE(v.Doc()->IsModified());
    EXPECT_TRUE(child->isWindowModified());
}

TEST_F(FrameConventionsTest, TheWindowMenuListsTheOpenWindowsAndActivatesThem) {
    std::string a = box_.dir().Write("a.dsm", "object A end;\r\n");
    std::string b = box_.dir().Write("R&D.tem", "# t\r\n");
    std::string c = box_.dir().Write("c.dsm", "object C end;\r\n");
    EditorView& va = Open(a);
    Open(b);
    Open(c);
    // In the order the windows opened; the active one checked; "&" doubled.
    std::string bShown = b;
    // An "&" in a menu entry would be read as a shortcut letter, so the list doubles it to show it
    // literally.
    bShown.replace(bShown.find('&'), 1, "&&");
    EXPECT_EQ(WindowList(),
              (std::vector<std::string>{"&1 " + a, "&2 " + bShown, "&3 " + c + " [x]"}));

    // The first list slot activates the first window opened, and the check mark moves to it.
    app_->Dispatch(ui::kIdWindowFirst);
    EXPECT_EQ(Frame().ActiveView(), &va);
    EXPECT_EQ(WindowList(),
              (std::vector<std::string>{"&1 " + a + " [x]", "&2 " + bShown, "&3 " + c}));

    // The Window menu holds the list.
    QMenu* window = nullptr;
    // The menu is found by its "&Window" text.
    for (QAction* menu : Frame().menuBar()->actions())
        if (menu->text() == QStringLiteral("&Window")) window = menu->menu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->actions().contains(Frame().Action(ui::kIdWindowFirst)));
    window->popup(Frame().mapToGlobal(QPoint(200, 40)));
    QApplication::processEvents();
    Shoot(*window, "menu_window_list");
    window->hide();

    // Closing the first window renumbers the rest, so R&D.tem becomes "&1".
    app_->Dispatch(ui::kIdFileClose);  // a.dsm
    EXPECT_EQ(WindowList().size(), 2u);
    EXPECT_EQ(WindowList()[0].rfind("&1 " + bShown, 0), 0u);
}

TEST_F(FrameConventionsTest, NewWindowOpensASecondWindowOnTheSameText) {
    const std::string t = box_.dir().Write("t.tem", "# t\r\n");
    EditorView& first = Open(t);
    QMenu* window = nullptr;
    for (QAction* menu : Frame().menuBar()->actions())
        if (menu->text() == QStringLiteral("&Window")) window = menu->menu();
    ASSERT_NE(window, nullptr);
    // "New Window" must be the Window menu's first entry, and it is enabled for an editor's text.
    QAction* entry = window->actions().value(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), "&New Window");
    Frame().UpdateCommandUi();
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();

    auto& second = *dynamic_cast<EditorView*>(Frame().ActiveView());
    ASSERT_NE(&second, &first);
    // Both views share one document. Their titles get ":1" and ":2", and the frame shows the
    // active one, ":2".
    EXPECT_EQ(second.Doc(), first.Doc());
    ASSERT_EQ(Frame().Children().size(), 2u);
    EXPECT_EQ(ChildOf(first)->windowTitle().toStdString(), t + ":1[*]");
    EXPECT_EQ(ChildOf(second)->windowTitle().toStdString(), t + ":2[*]");
    EXPECT_EQ(Frame().windowTitle().toStdString(), "VEXO - " + t + ":2[*]");
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + t + ":1", "&2 " + t + ":2 [x]"}));
    window->popup(Frame().mapToGlobal(QPoint(200, 40)));
    QApplication::processEvents();
    Shoot(*window, "menu_window_new_window");
    window->hide();
    Frame().Cascade();
    Shoot(Frame(), "frame_new_window");

    // Both edit one text with one undo; both show it modified.
    second.SetCaret(second.Size());
    second.Insert("x\r\n");
    EXPECT_EQ(first.Text(), "# t\r\nx\r\n");
    EXPECT_TRUE(ChildOf(first)->isWindowModified());
    // Undo from the first view removes what the second typed, because the text and its undo
    // history are shared.
    first.Undo();
    EXPECT_EQ(second.Text(), "# t\r\n");
    second.SetCaret(0);
    second.Insert("y");

    // Closing one of them asks nothing; the one left loses its number.
    ui::ChildFrame* one = ChildOf(first);
    const size_t asked = host_.prompts.size();
    ChildOf(second)->close();
    // The closed child is deleted later; flushing the deferred deletes makes it leave Children()
    // before the count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host_.prompts.size(), asked);
    ASSERT_EQ(Frame().Children().size(), 1u);
    // Closing one window asks nothing, because the text still has a window. The remaining window
    // loses its ":1" and keeps the unsaved edit.
    EXPECT_EQ(one->windowTitle().toStdString(), t + "[*]");
    EXPECT_EQ(first.Text(), "y# t\r\n");
    EXPECT_TRUE(first.Doc()->IsModified());
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 " + t + "* [x]"}));

    // A project's tree is no shared text: it keeps one window.
    ASSERT_NE(app_->OpenDocumentFile(box_.dir().Write("p.spj", wbtest::kExampleProject)), nullptr);
    // A project's tree view cannot share its text, so New Window is disabled and dispatching it
    // opens nothing.
    EXPECT_FALSE(app_->IsEnabled(ui::kIdWindowNew));
    app_->Dispatch(ui::kIdWindowNew);
    EXPECT_EQ(Frame().Children().size(), 2u);
}

// The frame's title as the window system shows it: "*" while the active
// document differs from its file, whichever of its windows went.
TEST_F(FrameConventionsTest, TheFrameTitleShowsUnsavedChangesAfterAWindowOfTheTextCloses) {
    const std::string v = box_.dir().Write("v.dsm", "object A end;\r\n");
    // Deletes are flushed and events processed before reading the title from the window handle,
    // where the "[*]" placeholder has already become "*" or been removed.
    auto shown = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return Frame().windowHandle()->title().toStdString();
    };
    for (const bool maximised : {false, true})
        for (const bool closeNew : {true, false}) {
            // All four combinations of a maximised or normal child window and of closing the new
            // or the first window of the text.
            SCOPED_TRACE(std::to_string(maximised) + std::to_string(closeNew));
            EditorView& first = Open(v);
            if (maximised) ChildOf(first)->showMaximized();
            app_->Dispatch(ui::kIdWindowNew);
            auto& second = *dynamic_cast<EditorView*>(Frame().ActiveView());
            second.Insert("-- typed\r\n");
            EXPECT_NE(shown().find(v + ":2*"), std::string::npos) << shown();
            ChildOf(closeNew ? second : first)->close();
            EditorView& left = closeNew ? first : second;
            EXPECT_EQ(shown().find("VEXO - " + v + "*"), 0u) << shown();
            EXPECT_TRUE(Frame().isWindowModified());
            left.Insert("x");  // later edits keep it
            EXPECT_EQ(shown().find("VEXO - " + v + "*"), 0u) << shown();
            app_->Dispatch(ui::kIdFileSave);
            EXPECT_EQ(shown().find("VEXO - " + v), 0u) << shown();
            EXPECT_EQ(shown().find('*'), std::string::npos) << shown();
            // The last window closes so the next round opens the text in a fresh first window.
            app_->Dispatch(ui::kIdFileClose);
            ASSERT_TRUE(Frame().Children().empty());
            // The save above wrote the typed lines, so the file is rewritten to give every round
            // the same starting text.
            box_.dir().Write("v.dsm", "object A end;\r\n");
        }
}

TEST_F(FrameConventionsTest, ChildWindowsCascadeInsideTheFrameAndOpenMaximisedAfterAMaximisedOne) {
    QWidget* area = Frame().MdiArea()->viewport();
    const QRect inside(QPoint(0, 0), area->size());
    std::vector<QRect> places;
    // Eight windows are enough to check whether later ones still land inside the area.
    for (int i = 0; i < 8; ++i) {
        EditorView& v =
            Open(box_.dir().Write("m" + std::to_string(i) + ".dsm", "object A end;\r\n"));
        places.push_back(ChildOf(v)->geometry());
    }
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(inside.contains(places[i]))
            << i << ": " << places[i].x() << "," << places[i].y() << " " << places[i].width();
        // Most of the area, not a small corner of it.
        EXPECT_GE(places[i].width(), std::min(inside.width(), 420)) << i;
        // Each window must be at least two thirds of the area's width. For example, a 900-pixel
        // area needs windows of 600 pixels or more.
        EXPECT_GE(places[i].width() * 3, inside.width() * 2) << i;
    }
    // Successive windows step by the same offset down and to the right.
    EXPECT_EQ(places[1].topLeft() - places[0].topLeft(), places[2].topLeft() - places[1].topLeft());
    EXPECT_GT(places[1].x(), places[0].x());
    Shoot(Frame(), "frame_cascade");

    ChildOf(*Frame().ActiveView())->showMaximized();
    EditorView& next = Open(box_.dir().Write("max.dsm", "object A end;\r\n"));
    // Once a window is maximised, the next one opens maximised too.
    EXPECT_TRUE(ChildOf(next)->isMaximized());
    // Closing every maximised window does not forget it.
    while (!Frame().Children().empty()) app_->Dispatch(ui::kIdFileClose);
    // With every window closed, the maximised state is still remembered for the next open;
    // showNormal then turns it off for the one after.
    EditorView& again = Open(box_.dir().Write("again.dsm", "object A end;\r\n"));
    EXPECT_TRUE(ChildOf(again)->isMaximized());
    ChildOf(again)->showNormal();
    EditorView& normal = Open(box_.dir().Write("normal.dsm", "object A end;\r\n"));
    EXPECT_FALSE(ChildOf(normal)->isMaximized());
}

TEST_F(FrameConventionsTest, CascadeGivesTheWindowsTheirFirstSizeInsideTheFrame) {
    QWidget* area = Frame().MdiArea()->viewport();
    const QRect inside(QPoint(0, 0), area->size());
    std::vector<ui::ChildFrame*> children;
    std::vector<QSize> first;
    for (int i = 0; i < 7; ++i) {
        EditorView& v =
            Open(box_.dir().Write("c" + std::to_string(i) + ".dsm", "object A end;\r\n"));
        children.push_back(ChildOf(v));
        first.push_back(children.back()->size());
    }
    // The user shrinks one, moves one off to a corner and maximises the last.
    children[0]->resize(200, 150);
    children[1]->move(inside.width() - 50, inside.height() - 50);
    children.back()->showMaximized();
    QApplication::processEvents();

    app_->Dispatch(ui::kIdWindowCascade);
    QApplication::processEvents();
    std::vector<QRect> placed;
    for (size_t i = 0; i < children.size(); ++i) {
        const QRect g = children[i]->geometry();
        placed.push_back(g);
        EXPECT_FALSE(children[i]->isMaximized()) << i;
        EXPECT_TRUE(inside.contains(g))
            << i << ": " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        // Their first size, or what the area leaves of it from their place.
        EXPECT_EQ(g.width(), std::min(first[i].width(), inside.width() - g.x())) << i;
        EXPECT_EQ(g.height(), std::min(first[i].height(), inside.height() - g.y())) << i;
        EXPECT_GE(g.width() * 3, inside.width() * 2) << i;
    }
    EXPECT_EQ(placed[0].topLeft(), QPoint(0, 0));
    EXPECT_GT(placed[1].x(), placed[0].x());
    EXPECT_EQ(placed[2].topLeft() - placed[1].topLeft(), placed[1].topLeft() - placed[0].topLeft());
    // The window the user worked in stays in front.
    EXPECT_EQ(Frame().MdiArea()->subWindowList(QMdiArea::StackingOrder).back(), children.back());
    Shoot(Frame(), "frame_window_cascade");
}

TEST(CascadeRectsTest, StepsDownTheAreaAndStartsAgainAtTheTop) {
    const QSize area(500, 400);
    struct Case {
        std::vector<QSize> sizes;
        std::vector<QRect> rects;
    } cases[] = {
        {{{300, 200}, {300, 200}}, {{0, 0, 300, 200}, {20, 20, 300, 200}}},
        // Cut to the area; the next one would not fit from 20 and starts at 0.
        {{{800, 100}, {500, 100}}, {{0, 0, 500, 100}, {0, 0, 500, 100}}},
        {{{480, 380}, {480, 380}, {480, 380}},
         {{0, 0, 480, 380}, {20, 20, 480, 380}, {0, 0, 480, 380}}},
        {{}, {}},
    };
    // The step is 20. In the second case, 800 is cut to 500, and a second window at x = 20 would
    // end at 520 > 500, so it starts again at 0. In the third case, 480x380 at (20, 20) just fits
    // at 500x400, but a third window at 40 would not, so it goes back to (0, 0). No sizes give no
    // rectangles.
    for (const Case& c : cases) EXPECT_EQ(ui::CascadeRects(area, 20, c.sizes), c.rects);
}

TEST_F(FrameConventionsTest, ToolbarButtonsHaveTooltipsAndEditOffersRedo) {
    // With this Qt attribute, tooltips show even while the frame is not the active window.
    EXPECT_TRUE(Frame().testAttribute(Qt::WA_AlwaysShowToolTips));
    for (QAction* a : Frame().ToolBar()->actions()) {
        if (a->isSeparator()) continue;
        QWidget* button = Frame().ToolBar()->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->toolTip().isEmpty()) << a->text().toStdString();
        // Every toolbar button needs a tooltip of exactly one line.
        EXPECT_EQ(button->toolTip().indexOf(QLatin1Char('\n')), -1)
            << button->toolTip().toStdString();
    }
    EXPECT_EQ(Frame().Action(ui::kIdFileNew)->toolTip().toStdString(), "New");
    EXPECT_EQ(Frame().Action(kIdGenerateCode)->toolTip().toStdString(), "Generate Code");

    QList<QKeySequence> keys = Frame().Action(ui::kIdEditRedo)->shortcuts();
    EXPECT_TRUE(keys.contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    EXPECT_TRUE(keys.contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    EditorView& v = Open(box_.dir().Write("t.tem", "abc\r\n"));
    // Redo is enabled only between an undo and the next change. Once redone, there is nothing left
    // to redo.
    EXPECT_FALSE(app_->IsEnabled(ui::kIdEditRedo));
    v.SetCaret(3);
    v.Insert("d");
    app_->Dispatch(ui::kIdEditUndo);
    EXPECT_EQ(v.Bytes(), "abc\r\n");
    EXPECT_TRUE(app_->IsEnabled(ui::kIdEditRedo));
    app_->Dispatch(ui::kIdEditRedo);
    EXPECT_EQ(v.Bytes(), "abcd\r\n");
    EXPECT_FALSE(app_->IsEnabled(ui::kIdEditRedo));
}

TEST_F(FrameConventionsTest, F3OpensFindEveryTimeAndWorksInTheFindDialogToo) {
    // The remembered search text is cleared, so what an earlier test searched for does not change
    // what F3 does here.
    DsmView::ClassState().lastFindNext.clear();
    EditorView& v = Open(box_.dir().Write("m.dsm", "object A end;\r\nobject B end;\r\n"));
    auto focusEditor = [&] {
        Frame().activateWindow();
        v.Editor()->setFocus();
        QApplication::processEvents();
    };
    // Three rounds check that F3 opens the dialog again after it was closed or rejected, and that
    // each time the find field gets the keyboard.
    for (int round = 0; round < 3; ++round) {
        v.SetCaret(0);
        focusEditor();
        ASSERT_TRUE(PressF3()) << round;
        ui::FindReplaceDialog* find = ui::TheFindReplaceState().dialog;
        ASSERT_NE(find, nullptr) << round;
        EXPECT_TRUE(find->isVisible()) << round;
        EXPECT_EQ(QApplication::focusWidget(), find->FindField()) << round;
        // Pressed again in the dialog, F3 still reaches the view.
        EXPECT_TRUE(PressF3()) << round;
        EXPECT_EQ(ui::TheFindReplaceState().dialog, find);
        EXPECT_TRUE(find->isVisible());
        if (round == 1) {
            // The dialog stays open; F3 from the editor brings it back to the keyboard.
            focusEditor();
            ASSERT_TRUE(PressF3());
            EXPECT_EQ(QApplication::focusWidget(), find->FindField());
        }
        // Closed with Cancel, or sent away with Escape.
        if (round % 2 == 0)
            find->close();
        else
            find->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui::TheFindReplaceState().dialog, nullptr) << round;
    }

    // With a word selected, F3 in the dialog finds its next occurrence.
    v.Select({0, 6});
    focusEditor();
    app_->Dispatch(ui::kIdEditFind);
    QApplication::processEvents();
    ASSERT_TRUE(PressF3());
    EXPECT_EQ(v.Selection().start, 15);
    EXPECT_EQ(v.Selection().end, 21);
    ui::TheFindReplaceState().dialog->close();
}

TEST_F(FrameConventionsTest, HelpWithoutAViewerSaysWhereThePageIs) {
    const std::string page = box_.dir().Write("bin/doc/VexoOverview.htm", "<html></html>");
    theVarMgr().SetVar("ExePath", (box_.dir() / "bin/vexo").c_str());
    const std::string none = "No program to open HTML pages was found.\r\nThe help page is " + page;
    // Each case scripts the fake shell's start result and exit status. Only a viewer that starts
    // and exits with 0 makes no message.
    struct Case {
        bool started;  // the viewer could be started
        int status;    // its exit status
        std::string message;
    } cases[] = {
        {false, 0, none},
        {true, 3, none},  // xdg-open found no program for HTML pages
        {true, 4,
         "The program that opens HTML pages failed (xdg-open ended with status 4).\r\n"
         "The help page is " +
             page},
        {true, 0, ""},
    };
    for (const Case& c : cases) {
        shell_.result = c.started;
        shell_.exitStatus = c.status;
        const size_t before = MessageCount();
        app_->Dispatch(kIdHelpOverview);
        EXPECT_EQ(shell_.started.back(), (std::vector<std::string>{"xdg-open", page}));
        if (c.message.empty()) {
            EXPECT_EQ(MessageCount(), before) << c.status;
            continue;
        }
        // Each failure adds one Information box that ends with the page's full path.
        ASSERT_EQ(MessageCount(), before + 1) << c.status;
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Information);
    }
}

TEST_F(FrameConventionsTest, TheSmallDialogsLabelTheirFieldsAndListsAndLineUpTheirButtons) {
    DlgRegExpSearch search(&Frame(), "a+b");
    auto* field = search.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    bool labelled = false;
    for (QLabel* l : search.findChildren<QLabel*>()) labelled |= l->buddy() == field;
    EXPECT_TRUE(labelled);
    QPushButton *find = nullptr, *cancel = nullptr;
    // Any button not labelled Cancel is taken as the find button, so the dialog is expected to
    // have just these two.
    for (QPushButton* b : search.findChildren<QPushButton*>())
        (b->text() == QStringLiteral("Cancel") ? cancel : find) = b;
    ASSERT_TRUE(find && cancel);
    search.show();
    QApplication::processEvents();
    // On the same row, with Find to the left of Cancel.
    EXPECT_EQ(find->y(), cancel->y());
    EXPECT_LT(find->x(), cancel->x());
    Shoot(search, "dialog_regexp_search");

    // File New names its list.
    app_->Dispatch(ui::kIdFileNew);
    ASSERT_FALSE(host_.prompts.empty());
    EXPECT_EQ(host_.prompts.back().kind, Kind::List);
    EXPECT_EQ(host_.prompts.back().text, "&New");
    std::unique_ptr<QInputDialog> chooser =
        ui::MakeListChooser(&Frame(), "New", "&New", {"VEXO Model", "VEXO Template"});
    EXPECT_EQ(chooser->labelText().toStdString(), "&New");
    EXPECT_EQ(chooser->textValue().toStdString(), "VEXO Model");
    QLabel* label = chooser->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->buddy(), nullptr);
    Shoot(*chooser, "dialog_file_new");
}

TEST_F(FrameConventionsTest, AnAltKeyThatNoMenuTakesTypesNothing) {
    EditorView& v = Open(box_.dir().Write("k.dsm", "object A end;\r\n"));
    QWidget* edit = v.Editor();
    edit->setFocus();
    v.SetCaret(0);
    const std::string before(v.Text());
    // press returns true when a shortcut takes the key; only otherwise is the key sent to the
    // editor as a key press.
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        // The shortcut path first, as a real key takes it.
        if (qt_sendShortcutOverrideEvent(edit, 0, key, mods, text)) return true;
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit, &e);
        return false;
    };
    // Alt with a letter or digit that no menu claims must be taken by no shortcut and must type
    // nothing. Shift+Alt must not type the capital either.
    for (auto [key, text] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_Q, "q"}, {Qt::Key_1, "1"}}) {
        EXPECT_FALSE(press(key, Qt::AltModifier, QString::fromLatin1(text))) << text;
        EXPECT_EQ(v.Text(), before) << text;
    }
    press(Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, QStringLiteral("A"));
    EXPECT_EQ(v.Text(), before);
    // Without Alt the letter is typed.
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(v.Text(), "a" + before);
}

TEST_F(FrameConventionsTest, SetAsActiveSaysWhichTemplateIsActive) {
    const std::string tem = box_.dir().Write("rules.tem", "# t\r\n");
    Open(tem);
    // The active template is the path stored in CGenTemplate. The status bar names it, and the
    // command shows as checked.
    app_->Dispatch(kIdSetActiveTemplate);
    EXPECT_EQ(theVarMgr().GetVar("CGenTemplate"), tem);
    EXPECT_EQ(Frame().MessageText(), "Active template: " + tem);
    // Over the idle prompt, not beside it, also once the bar lays out again.
    QApplication::processEvents();
    for (QLabel* pane : Frame().statusBar()->findChildren<QLabel*>())
        EXPECT_FALSE(pane->isVisible() && pane->text() == "For Help, Press F1");
    EXPECT_TRUE(app_->IsChecked(kIdSetActiveTemplate));
    Shoot(Frame(), "frame_set_as_active");
}

TEST_F(FrameConventionsTest, TheOutputFolderChooserStartsInTheOutputFolderElseTheModels) {
    const std::string out = box_.dir().Mkdir("out");
    const std::string model = box_.dir().Write("models/m.dsm", "object A end;\r\n");
    Open(model);
    // The scripted host cancels the folder prompt, so nothing changes between calls. The prompt's
    // starting folder is returned.
    auto startOf = [&] {
        host_.AnswerFolder(std::nullopt);
        app_->Dispatch(kIdOutputDirectory);
        EXPECT_EQ(host_.prompts.back().kind, Kind::Folder);
        return host_.prompts.back().file.fileName;
    };
    theVarMgr().SetVar("CGenOutdir", out.c_str());
    EXPECT_EQ(startOf(), out);
    theVarMgr().SetVar("CGenOutdir", (box_.dir() / "not-yet").c_str());
    // The output folder does not exist, so the chooser starts in the folder of the open model.
    EXPECT_EQ(startOf(), box_.dir() / "models");
}

TEST_F(FrameConventionsTest, TheFolderChooserTakesANewFolderName) {
    const std::string base = box_.dir().Mkdir("out");
    box_.dir().Mkdir("out/old");
    struct Case {
        const char* typed;
        std::string folder;
    } cases[] = {{"fresh", base + "/fresh"}, {"old", base + "/old"}};
    for (const Case& c : cases) {
        ui::FolderDialog dlg(&Frame(), QStringLiteral("Output Directory"));
        dlg.setDirectory(QString::fromStdString(base));
        dlg.show();
        QApplication::processEvents();
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromLatin1(c.typed));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dlg.Folder(), c.folder);
        EXPECT_FALSE(fs::exists(base + "/fresh"));  // made by the generation, not here
    }
}

}  // namespace

namespace {

// The idle refresh of the actions' states may not have run between a key
// and the next one: Ctrl+S right after the first edit still saves.
TEST_F(FrameConventionsTest, CtrlSRightAfterAnEditSaves) {
    const std::string model = box_.dir().Write("s.dsm", "object A end;\r\n");
    EditorView& v = Open(model);
    QWidget* edit = v.Editor();
    edit->setFocus();
    // Command states are refreshed once, while Save is still disabled. The keys then arrive with
    // no refresh in between, as fast typing can make them.
    app_->MainFrame()->UpdateCommandUi();
    ASSERT_FALSE(app_->MainFrame()->Action(ui::kIdFileSave)->isEnabled());
    v.SetCaret(0);
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        if (qt_sendShortcutOverrideEvent(edit, 0, key, mods, text)) return;
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit, &e);
    };
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    press(Qt::Key_S, Qt::ControlModifier, QString());
    // Ctrl+S saved even though the Save action was last seen disabled, and the file holds the
    // typed "x".
    EXPECT_FALSE(v.Doc()->IsModified());
    EXPECT_EQ(TempDir::Read(model), "xobject A end;\r\n");
}

}  // namespace
