// vexo: the windowed workbench.

#include <QApplication>

#include "workbench/vexo_app.h"

// The QApplication must exist before CVexoApp is built and run. Run's result becomes the exit
// code.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VEXO"));
    workbench::CVexoApp app;
    app.SetCommandLine(workbench::JoinCommandLine(argc, argv));
    return app.Run();
}
