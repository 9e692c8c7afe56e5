/*
 * Draws the application icon and the toolbar pictures from constant tables of marks, each mark
 * being a shape with a fill, a stroke and coordinates on a square grid. Render scales a QPainter
 * from a drawing's grid to the requested pixel size and paints the marks in table order, so later
 * marks cover earlier ones. AppIconSvg walks the same marks of the application drawing and emits
 * SVG elements in the grid's own units, so the image and the text cannot drift apart. ToolbarIcon
 * finds a command in kToolbarPictures, renders its drawing at two sizes and prefers the desktop
 * theme's icon when the entry names one.
 */
#include "workbench/app_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdio>
#include <span>

#include "platform/ui/command.h"
#include "workbench/command_ids.h"

namespace workbench {

namespace {

// A drawing is a list of shapes on a square grid of `grid` units, so that one
// table gives the painted images and the SVG text alike.
enum class Shape { RoundRect, Polygon, Ellipse, Line };

// One shape of a drawing. `at` is read by position: a RoundRect or Ellipse needs at least four
// values, and a RoundRect takes a fifth as its corner radius; a Polygon or Line takes consecutive
// x y pairs. For example, {8, 8, 240, 240, 44} is a 240-unit square at (8, 8) with corners of
// radius 44.
struct Mark {
    Shape shape;
    unsigned fill;                    // 0xRRGGBB, or kNone
    unsigned stroke;                  // 0xRRGGBB, or kNone
    float width;                      // of the stroke, in grid units
    std::initializer_list<float> at;  // rect/ellipse: x y w h [radius]; else x y pairs
};
// Lies outside the 24-bit colour range, so it cannot clash with any 0xRRGGBB value. Render turns
// it into no brush or no pen, and SvgColor turns it into "none".
constexpr unsigned kNone = 0xFFFFFFFFu;

// `grid` is the side of the square coordinate space the marks use. The marks are painted in order.
struct Drawing {
    float grid;
    std::span<const Mark> marks;
};

// A page with text lines and a turned corner under the orange V of Vexo.
const Mark kAppMarks[] = {
    {Shape::RoundRect, 0x24476B, kNone, 0, {8, 8, 240, 240, 44}},
    {Shape::Polygon, 0xFDFDFC, kNone, 0, {60, 36, 156, 36, 196, 76, 196, 220, 60, 220}},
    {Shape::Polygon, 0xB9C8D8, kNone, 0, {156, 36, 196, 76, 156, 76}},
    {Shape::Line, kNone, 0x9FB3C8, 10, {84, 84, 140, 84}},
    {Shape::Line, kNone, 0x9FB3C8, 10, {84, 112, 172, 112}},
    {Shape::Line, kNone, 0x9FB3C8, 10, {84, 140, 150, 140}},
    {Shape::Polygon,
     0xF28C28,
     0x24476B,
     6,
     {92, 132, 128, 132, 150, 188, 172, 132, 208, 132, 168, 232, 132, 232}},
};

// Toolbar pictures on a 16-unit grid.
const Mark kNewMarks[] = {
    {Shape::Polygon, 0xFFFFFF, 0x3C4A5A, 1, {3.5, 1.5, 9.5, 1.5, 12.5, 4.5, 12.5, 14.5, 3.5, 14.5}},
    {Shape::Polygon, 0xD5DEE8, 0x3C4A5A, 1, {9.5, 1.5, 12.5, 4.5, 9.5, 4.5}},
};
const Mark kOpenMarks[] = {
    {Shape::Polygon,
     0xE9B64A,
     0x7A5A14,
     1,
     {1.5, 3.5, 6, 3.5, 7.5, 5, 13.5, 5, 13.5, 13.5, 1.5, 13.5}},
    {Shape::Polygon, 0xF7D27A, 0x7A5A14, 1, {1.5, 13.5, 4, 7.5, 15, 7.5, 13.5, 13.5}},
};
const Mark kSaveMarks[] = {
    {Shape::RoundRect, 0x3E6A9A, 0x1F3550, 1, {1.5, 1.5, 13, 13, 1.5}},
    {Shape::RoundRect, 0xFFFFFF, kNone, 0, {4, 2, 8, 5, 0}},
    {Shape::RoundRect, 0xC9D3DE, kNone, 0, {4, 9, 8, 5, 0}},
};
const Mark kCutMarks[] = {
    {Shape::Line, kNone, 0x5A6572, 1.4f, {4, 2, 10.5, 11}},
    {Shape::Line, kNone, 0x5A6572, 1.4f, {12, 2, 5.5, 11}},
    {Shape::Ellipse, 0xFFFFFF, 0xB0302A, 1.4f, {1.5, 10, 4.5, 4.5}},
    {Shape::Ellipse, 0xFFFFFF, 0xB0302A, 1.4f, {10, 10, 4.5, 4.5}},
};
const Mark kCopyMarks[] = {
    {Shape::RoundRect, 0xE4EAF1, 0x3C4A5A, 1, {1.5, 1.5, 8, 10, 0}},
    {Shape::RoundRect, 0xFFFFFF, 0x3C4A5A, 1, {6.5, 4.5, 8, 10, 0}},
};
const Mark kPasteMarks[] = {
    {Shape::RoundRect, 0xB5834A, 0x6B4A22, 1, {2.5, 2.5, 11, 12, 1}},
    {Shape::RoundRect, 0x8C95A0, 0x3C4A5A, 1, {5.5, 1.5, 5, 2.5, 0.5}},
    {Shape::RoundRect, 0xFFFFFF, 0x3C4A5A, 1, {6.5, 6.5, 8, 8, 0}},
};
const Mark kPrintMarks[] = {
    {Shape::RoundRect, 0xFFFFFF, 0x3C4A5A, 1, {4.5, 1.5, 7, 5, 0}},
    {Shape::RoundRect, 0x8C95A0, 0x3C4A5A, 1, {1.5, 6.5, 13, 6, 1}},
    {Shape::RoundRect, 0xFFFFFF, 0x3C4A5A, 1, {4.5, 10.5, 7, 4, 0}},
};
const Mark kAboutMarks[] = {
    {Shape::Ellipse, 0x2F6DB0, 0x1F3550, 1, {1.5, 1.5, 13, 13}},
    {Shape::Ellipse, 0xFFFFFF, kNone, 0, {7, 3.5, 2, 2}},
    {Shape::RoundRect, 0xFFFFFF, kNone, 0, {7, 6.5, 2, 6, 0.5}},
};
const Mark kContextHelpMarks[] = {
    {Shape::Polygon,
     0xFFFFFF,
     0x1D2430,
     1,
     {1.5, 1.5, 1.5, 12, 4, 9.5, 6, 13.5, 7.5, 12.8, 5.6, 9, 9, 9}},
    {Shape::Ellipse, 0x2F6DB0, 0x1F3550, 1, {8.5, 1.5, 6.5, 6.5}},
    {Shape::Line, kNone, 0xFFFFFF, 1.2f, {11.75, 3.2, 11.75, 5.6}},
};
// Format DSM: lines set straight by a bracket; Generate Code: a model turning into a page.
const Mark kFormatMarks[] = {
    {Shape::Line, kNone, 0x24476B, 1.6f, {2, 3, 12, 3}},
    {Shape::Line, kNone, 0x24476B, 1.6f, {5, 6.5, 14, 6.5}},
    {Shape::Line, kNone, 0x24476B, 1.6f, {5, 10, 12, 10}},
    {Shape::Line, kNone, 0x24476B, 1.6f, {2, 13.5, 9, 13.5}},
    {Shape::Polygon, kNone, 0xF28C28, 1.4f, {3.5, 5, 2.5, 5, 2.5, 11.5, 3.5, 11.5}},
};
const Mark kGenerateMarks[] = {
    {Shape::RoundRect, 0x9FB3C8, 0x24476B, 1, {0.5, 4.5, 5, 5, 1}},
    {Shape::Polygon,
     0xF28C28,
     kNone,
     0,
     {6, 5.5, 8.5, 5.5, 8.5, 3.5, 11, 7, 8.5, 10.5, 8.5, 8.5, 6, 8.5}},
    {Shape::Polygon, 0xFFFFFF, 0x3C4A5A, 1, {10.5, 1.5, 15.5, 1.5, 15.5, 14.5, 10.5, 14.5}},
    {Shape::Line, kNone, 0x24476B, 1, {12, 12.5, 14, 12.5}},
};

// On this 256-unit grid, one unit is one pixel at size 256 and 1/16 pixel at size 16.
const Drawing kApp{256, kAppMarks};

// `command` is the id that ToolbarIcon matches. An empty `themeName` skips the theme lookup
// entirely.
struct ToolbarPicture {
    int command;
    const char* themeName;  // "" for a picture of ours only
    Drawing drawing;
};
const ToolbarPicture kToolbarPictures[] = {
    {ui::kIdFileNew, "document-new", {16, kNewMarks}},
    {ui::kIdFileOpen, "document-open", {16, kOpenMarks}},
    {ui::kIdFileSave, "document-save", {16, kSaveMarks}},
    {ui::kIdEditCut, "edit-cut", {16, kCutMarks}},
    {ui::kIdEditCopy, "edit-copy", {16, kCopyMarks}},
    {ui::kIdEditPaste, "edit-paste", {16, kPasteMarks}},
    {ui::kIdFilePrint, "document-print", {16, kPrintMarks}},
    {ui::kIdAppAbout, "help-about", {16, kAboutMarks}},
    {ui::kIdContextHelp, "help-contextual", {16, kContextHelpMarks}},
    {kIdFormatDsm, "", {16, kFormatMarks}},
    {kIdGenerateCode, "", {16, kGenerateMarks}},
};

// Only called after kNone has been ruled out, so only the low 24 bits of the value matter.
QColor Color(unsigned rgb) { return QColor::fromRgb(rgb); }

// Pairs consecutive values into points. The `i + 1 < size` test drops an odd trailing value, so a
// rect's five values give two points, which the rect and ellipse cases never use.
std::vector<QPointF> Points(const Mark& m) {
    std::vector<QPointF> pts;
    const float* v = m.at.begin();
    for (size_t i = 0; i + 1 < m.at.size(); i += 2) pts.emplace_back(v[i], v[i + 1]);
    return pts;
}

// The image is premultiplied ARGB and starts fully transparent, so any area no mark covers, such
// as the rounded corners, stays see-through.
QImage Render(const Drawing& d, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps grid units to pixels with float division. For example, grid 16 at size 24 gives a
    // factor of 1.5, so a 1-unit stroke becomes 1.5 pixels wide.
    p.scale(size / d.grid, size / d.grid);
    for (const Mark& m : d.marks) {
        // The brush and the pen are both set again for every mark, so no paint state carries over
        // from the previous mark.
        p.setBrush(m.fill == kNone ? QBrush(Qt::NoBrush) : QBrush(Color(m.fill)));
        if (m.stroke == kNone)
            p.setPen(Qt::NoPen);
        else
            p.setPen(QPen(Color(m.stroke), m.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const float* v = m.at.begin();
        std::vector<QPointF> pts = Points(m);
        switch (m.shape) {
        case Shape::RoundRect: {
            // With no fifth value the corners are square. The same radius is used on both axes.
            float r = m.at.size() > 4 ? v[4] : 0;
            p.drawRoundedRect(QRectF(v[0], v[1], v[2], v[3]), r, r);
            break;
        }
        case Shape::Ellipse: p.drawEllipse(QRectF(v[0], v[1], v[2], v[3])); break;
        case Shape::Polygon: p.drawPolygon(pts.data(), static_cast<int>(pts.size())); break;
        // A polyline stays open and is not filled, unlike drawPolygon, which closes the shape.
        case Shape::Line: p.drawPolyline(pts.data(), static_cast<int>(pts.size())); break;
        }
    }
    return image;
}

std::string SvgColor(unsigned rgb) {
    if (rgb == kNone) return "none";
    char buf[16];
    // Masks the value to 24 bits and zero-pads it to six hex digits, so 0x0000FF becomes
    // "#0000ff".
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFFu);
    return buf;
}

std::string SvgNumber(float f) {
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits, so 240 becomes "240" and 1.5
    // becomes "1.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

}  // namespace

QImage AppIconImage(int size) { return Render(kApp, size); }

QIcon AppIcon() {
    QIcon icon;
    // Adds one pixmap for each installed size, so Qt can choose the closest size instead of
    // scaling a single image.
    for (int size : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}

std::string AppIconSvg() {
    std::string g = SvgNumber(kApp.grid);
    // Width, height and viewBox all equal the grid, so the SVG uses the table's units without any
    // scaling.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + g + "\" height=\"" +
                      g + "\" viewBox=\"0 0 " + g + " " + g + "\">\n";
    for (const Mark& m : kApp.marks) {
        const float* v = m.at.begin();
        // Fill is always written, including "none", because SVG fills with black when the
        // attribute is absent. Stroke attributes are added only when there is a stroke.
        std::string paint = " fill=\"" + SvgColor(m.fill) + "\"";
        if (m.stroke != kNone)
            paint += " stroke=\"" + SvgColor(m.stroke) + "\" stroke-width=\"" + SvgNumber(m.width) +
                     "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
        std::string points;
        for (const QPointF& pt : Points(m))
            points += (points.empty() ? "" : " ") + SvgNumber(static_cast<float>(pt.x())) + "," +
                      SvgNumber(static_cast<float>(pt.y()));
        switch (m.shape) {
        case Shape::RoundRect:
            svg += "  <rect x=\"" + SvgNumber(v[0]) + "\" y=\"" + SvgNumber(v[1]) + "\" width=\"" +
                   SvgNumber(v[2]) + "\" height=\"" + SvgNumber(v[3]) + "\" rx=\"" +
                   SvgNumber(m.at.size() > 4 ? v[4] : 0) + "\"" + paint + "/>\n";
            break;
        case Shape::Ellipse:
            // Converts the table's bounding box to a centre and radii: {1.5, 1.5, 13, 13} gives cx
            // 8, cy 8, rx 6.5 and ry 6.5.
            svg += "  <ellipse cx=\"" + SvgNumber(v[0] + v[2] / 2) + "\" cy=\"" +
                   SvgNumber(v[1] + v[3] / 2) + "\" rx=\"" + SvgNumber(v[2] / 2) + "\" ry=\"" +
                   SvgNumber(v[3] / 2) + "\"" + paint + "/>\n";
            break;
        case Shape::Polygon: svg += "  <polygon points=\"" + points + "\"" + paint + "/>\n"; break;
        case Shape::Line: svg += "  <polyline points=\"" + points + "\"" + paint + "/>\n"; break;
        }
    }
    return svg + "</svg>\n";
}

QIcon ToolbarIcon(int command) {
    for (const ToolbarPicture& t : kToolbarPictures) {
        if (t.command != command) continue;
        QIcon own;
        // Both sizes are rendered from the same drawing, whose grid is scaled to each size.
        for (int size : {16, 24}) own.addPixmap(QPixmap::fromImage(Render(t.drawing, size)));
        if (!*t.themeName) return own;
        // QIcon::fromTheme returns `own` when the theme has no icon of that name.
        return QIcon::fromTheme(QString::fromLatin1(t.themeName), own);
    }
    // A command with no entry in the table gets a null icon.
    return QIcon();
}

}  // namespace workbench
