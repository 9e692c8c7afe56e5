// Writes the application icon into a hicolor icon tree: the SVG and a PNG
// per size. Run by the build: render_icons <folder>/hicolor

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "workbench/app_icons.h"

namespace {

// Renders the icon at `size` pixels, encodes it as PNG in memory, then writes those bytes through
// the file system, replacing any existing file. Returns false if either encoding or writing fails.
bool SavePng(os::FileSystem& fs, const std::string& path, int size) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !workbench::AppIconImage(size).save(&buffer, "PNG"))
        return false;
    return fs
        .WriteFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())),
                   os::ReadOnlyTarget::kReplace)
        .Ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_icons <hicolor folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::string scalable = root + "/scalable/apps";
    std::string svg = workbench::AppIconSvg();
    os::FileSystem& fs = os::RealFileSystem();
    bool ok = fs.MakeDirs(scalable) &&
              fs.WriteFile(scalable + "/vexo.svg", svg, os::ReadOnlyTarget::kReplace);
    // Because `ok` is chained with &&, nothing more is created after the first failure. Each size
    // gets its own "<size>x<size>/apps" folder; for example, 48 gives "48x48/apps".
    for (int size : workbench::kAppIconSizes) {
        std::string dir = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        ok = ok && fs.MakeDirs(dir) && SavePng(fs, dir + "/vexo.png", size);
    }
    // Exit code 1 means a write failed, 2 means wrong arguments, and 0 means every file was
    // written.
    if (!ok) {
        std::fprintf(stderr, "render_icons: cannot write the icons below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
