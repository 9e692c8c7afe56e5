/*
 * Builds a context menu from a tree of entries and pops it up without a modal loop. Each command's
 * enabled and checked state is read from the application once, while the menu is built, and is not
 * refreshed while the menu stays open.
 */
#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"

namespace ui {

namespace {

void Fill(Application& app, QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        if (!e.items.empty()) {
            Fill(app, menu->addMenu(FromBytes(e.text)), e.items);
        } else if (e.id == 0 && e.text.empty()) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(FromBytes(e.text));
            CommandState s = app.QueryCommand(e.id);
            a->setEnabled(s.enabled);
            if (s.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            int id = e.id;
            // The id is copied into the lambda because the entry does not outlive this call. The
            // menu is the connection's context, so the connection ends when the menu is deleted.
            QObject::connect(a, &QAction::triggered, menu, [&app, id] { app.Dispatch(id); });
        }
    }
}

}  // namespace

QMenu* ShowPopupMenu(Application& app, const std::vector<MenuEntry>& entries, QWidget* owner,
                     QPoint globalPos) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Fill(app, menu, entries);
    // Moving left by half the preferred width centres the menu on the point: a 200-pixel menu
    // asked for at x 500 opens at x 400.
    QPoint at(globalPos.x() - menu->sizeHint().width() / 2, globalPos.y());
    menu->popup(at);
    return menu;
}

}  // namespace ui
