#pragma once
// Context menus: entries as in the frame's menus, each item running its
// command through the application's routing, enabled as the routing says.
// Shown without a modal loop.

#include <QPoint>

#include <vector>

#include "platform/ui/mdi_frame.h"

class QMenu;
class QWidget;

namespace ui {

class Application;

/// Builds the menu of `entries` for `owner` and shows it centred
/// horizontally on `globalPos`; the menu deletes itself when it closes.
QMenu* ShowPopupMenu(Application& app, const std::vector<MenuEntry>& entries, QWidget* owner,
                     QPoint globalPos);

}  // namespace ui
