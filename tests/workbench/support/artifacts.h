#pragma once
// Pictures of the tests' windows, kept in the build's artifacts/ folder for a
// person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <string>

namespace wbtest {

inline std::filesystem::path ArtifactsDir() {
    return std::filesystem::path(VEXO_BUILD_DIR) / "artifacts";
}

/// Shows the widget and saves its picture as artifacts/NAME.png.
inline void Shoot(QWidget& w, const std::string& name) {
    std::filesystem::create_directories(ArtifactsDir());
    // Showing a shown window again would show the status bar's panes that a
    // message hides.
    if (!w.isVisible()) w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((ArtifactsDir() / (name + ".png")).string())))
        << name;
}

}  // namespace wbtest
