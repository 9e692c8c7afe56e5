// Writes the application icon into a hicolor icon tree: the SVG and a PNG
// per size. Run by the build: render_icons <folder>/hicolor

#include <QImage>
#include <QString>

#include <cstdio>
#include <string>

#include "platform/os_file.h"
#include "workbench/app_icons.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons <hicolor folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::string scalable = root + "/scalable/apps";
    std::string svg = workbench::AppIconSvg();
    std::FILE* f = os::MakeDirs(scalable) ? os::OpenFile(scalable + "/vexo.svg", "wb") : nullptr;
    bool ok = f && std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    for (int size : workbench::kAppIconSizes) {
        std::string dir = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        ok = ok && os::MakeDirs(dir) &&
             workbench::AppIconImage(size).save(QString::fromStdString(dir + "/vexo.png"), "PNG");
    }
    if (!ok) {
        std::fprintf(stderr, "render_icons: cannot write the icons below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
