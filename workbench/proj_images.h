#pragma once
// The images of project tree nodes, drawn here so the program ships no
// bitmap of its own.

#include <QIcon>
#include <QPixmap>

#include <vector>

namespace workbench {

inline constexpr int kNodeImageWidth = 16;
inline constexpr int kNodeImageHeight = 15;

/// One strip of the five node images in type-id order (project, subsystem,
/// generation rule, model entry, template entry), each 16 by 15 pixels;
/// the colour red 128, green 0, blue 128 is transparent.
QPixmap NodeImageStrip();

/// The strip cut into one icon per node type, indexed by type id.
std::vector<QIcon> NodeImages();

}  // namespace workbench
