#pragma once
// The workbench's own pictures: the application icon and the toolbar's
// images. Standard commands take the desktop theme's icon where there is one.

#include <QIcon>

#include <string>

namespace workbench {

/// The application icon for the frame and every child window, at 16 to 256 pixels.
QIcon AppIcon();
/// The application icon as an image of size x size pixels.
QImage AppIconImage(int size);
/// The application icon as SVG text (the same drawing as AppIconImage).
std::string AppIconSvg();
/// The sizes the icon is installed at.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

/// The toolbar image of a command: the theme's icon of its freedesktop name
/// when the theme has one, else our own, drawn at 16 and 24 pixels. A null
/// icon for a command without a picture.
QIcon ToolbarIcon(int command);

}  // namespace workbench
