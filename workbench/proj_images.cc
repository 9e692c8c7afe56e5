/*
 * Draws the five node images with QPainter into one RGB32 strip pre-filled with a key colour, then
 * turns that colour into a mask. Each drawing function paints in its own 16 by 15 coordinates; the
 * strip loop translates and clips it into its slot. NodeImages cuts the strip into one icon per
 * slot.
 */
#include "workbench/proj_images.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace workbench {

namespace {

// Every pixel left in this colour becomes transparent, so no drawing below may use it.
const QColor kTransparent(128, 0, 128);
constexpr int kNodeImageCount = 5;

/// A body with something on top (a handle or a tab) and a light line across.
void Container(QPainter& p, QColor outline, QColor fill, QColor shine, QRect top, bool topFilled,
               int shineY) {
    // With a one-pixel pen, the body rectangle covers x 1 to 14 and y 4 to 13, inside the 16 by 15
    // slot.
    p.setPen(outline);
    p.setBrush(fill);
    p.drawRect(1, 4, 13, 9);
    // The folder's tab is filled; the briefcase handle is only outlined.
    p.setBrush(topFilled ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRect(top);
    p.setPen(shine);
    p.drawLine(2, shineY, 13, shineY);
}

void Briefcase(QPainter& p) {
    Container(p, QColor(0, 48, 96), QColor(40, 110, 180), QColor(200, 220, 240), QRect(5, 1, 5, 3),
              false, 8);
}

void Folder(QPainter& p) {
    Container(p, QColor(128, 96, 0), QColor(240, 200, 80), QColor(255, 235, 160), QRect(1, 2, 5, 2),
              true, 5);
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
    p.drawPolygon(
        QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(2, 14)}));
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
    // The text lines fall at y 6, 8, 10 and 12, and the last one stops at x 8 instead of 11.
    for (int y = 6; y <= 12; y += 2) p.drawLine(4, y, y == 12 ? 8 : 11, y);
}

}  // namespace

QPixmap NodeImageStrip() {
    using Draw = void (*)(QPainter&);
    constexpr Draw kDraw[kNodeImageCount] = {Briefcase, Folder, Arrow, ModelPage, TemplatePage};
    // RGB32 carries no alpha, so transparency comes only from the mask made below.
    QImage strip(kNodeImageWidth * kNodeImageCount, kNodeImageHeight, QImage::Format_RGB32);
    strip.fill(kTransparent);
    {
        // No antialiasing: a blended edge would no longer be the key colour.
        QPainter p(&strip);
        // Slot i starts at x = i × 16, so the generation rule (index 2) takes x 32 to 47; the clip
        // keeps any stroke out of its neighbours, and save/restore resets the translation, clip,
        // pen and brush.
        for (int i = 0; i < kNodeImageCount; ++i) {
            p.save();
            p.translate(i * kNodeImageWidth, 0);
            p.setClipRect(0, 0, kNodeImageWidth, kNodeImageHeight);
            kDraw[i](p);
            p.restore();
        }
    }
    QPixmap pixmap = QPixmap::fromImage(strip);
    // MaskInColor makes exactly the pixels that still hold the key colour transparent.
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
