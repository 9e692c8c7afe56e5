#include "workbench/proj_images.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace workbench {

namespace {

const QColor kTransparent(128, 0, 128);
constexpr int kNodeImageCount = 5;

void Briefcase(QPainter& p) {
    p.setPen(QColor(0, 48, 96));
    p.setBrush(QColor(40, 110, 180));
    p.drawRect(1, 4, 13, 9);
    p.setBrush(Qt::NoBrush);
    p.drawRect(5, 1, 5, 3);
    p.setPen(QColor(200, 220, 240));
    p.drawLine(2, 8, 13, 8);
}

void Folder(QPainter& p) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 2, 5, 2);
    p.drawRect(1, 4, 13, 9);
    p.setPen(QColor(255, 235, 160));
    p.drawLine(2, 5, 13, 5);
}

void Arrow(QPainter& p) {
    p.setPen(QColor(0, 90, 30));
    p.setBrush(QColor(40, 170, 70));
    p.drawPolygon(QPolygon({QPoint(1, 5), QPoint(7, 5), QPoint(7, 1), QPoint(14, 7), QPoint(7, 13),
                            QPoint(7, 9), QPoint(1, 9)}));
}

void Page(QPainter& p) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon(
        {QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(2, 14)}));
    p.drawPolyline(QPolygon({QPoint(10, 0), QPoint(10, 3), QPoint(13, 3)}));
}

void ModelPage(QPainter& p) {
    Page(p);
    p.setPen(QColor(0, 0, 160));
    p.drawLine(6, 6, 9, 10);
    p.setBrush(QColor(90, 140, 230));
    p.drawRect(4, 4, 3, 3);
    p.drawRect(8, 9, 3, 3);
}

void TemplatePage(QPainter& p) {
    Page(p);
    p.setPen(QColor(160, 40, 40));
    p.drawLine(4, 4, 8, 4);
    p.setPen(QColor(90, 90, 90));
    for (int y = 6; y <= 12; y += 2) p.drawLine(4, y, y == 12 ? 8 : 11, y);
}

}  // namespace

QPixmap NodeImageStrip() {
    using Draw = void (*)(QPainter&);
    constexpr Draw kDraw[kNodeImageCount] = {Briefcase, Folder, Arrow, ModelPage, TemplatePage};
    QImage strip(kNodeImageWidth * kNodeImageCount, kNodeImageHeight, QImage::Format_RGB32);
    strip.fill(kTransparent);
    {
        // No antialiasing: a blended edge would no longer be the key colour.
        QPainter p(&strip);
        for (int i = 0; i < kNodeImageCount; ++i) {
            p.save();
            p.translate(i * kNodeImageWidth, 0);
            p.setClipRect(0, 0, kNodeImageWidth, kNodeImageHeight);
            kDraw[i](p);
            p.restore();
        }
    }
    QPixmap pixmap = QPixmap::fromImage(strip);
    pixmap.setMask(pixmap.createMaskFromColor(kTransparent, Qt::MaskInColor));
    return pixmap;
}

std::vector<QIcon> NodeImages() {
    const QPixmap strip = NodeImageStrip();
    std::vector<QIcon> icons;
    icons.reserve(kNodeImageCount);
    for (int i = 0; i < kNodeImageCount; ++i)
        icons.emplace_back(strip.copy(i * kNodeImageWidth, 0, kNodeImageWidth, kNodeImageHeight));
    return icons;
}

}  // namespace workbench
