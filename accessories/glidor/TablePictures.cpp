/*
 * Paints the table, the two paddles and the puck into fresh images of fixed size, using only
 * QPainter and no picture files. The table is built up in layers, so later fills cover earlier
 * ones: dark ground, ice, goal bands, then the centre markings. Both paddles go through one mallet
 * routine that takes the body's rectangle and a base colour, so they differ in place, width and
 * tint only.
 */
#include "TablePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace glidor {
namespace {

// The goal lines' bands in pixels, from the twips the table is designed in.
constexpr int kGreenTop = 36, kGreenBottom = 53;        // 540 to 795 twips
// Both ends of a band are inclusive pixel rows, at 15 twips to a pixel: 5025 / 15 = 335 and 5265 /
// 15 = 351, which makes 17 rows.
constexpr int kMagentaTop = 335, kMagentaBottom = 351;  // 5025 to 5265 twips
constexpr int kCentreLine = 182;                        // 2730 twips

const QColor kRim(16, 22, 40);
const QColor kIce(226, 240, 248);
const QColor kAirHole(190, 210, 224);

QImage transparentImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the area round a shape would
    // show garbage.
    img.fill(Qt::transparent);
    return img;
}

// A mallet seen from above at an angle: a ring, a dished face and a knob, lit from the
// top left.
void drawMallet(QPainter& p, const QRectF& body, const QColor& base) {
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits a fifth of the body up and left of the middle, which puts the
    // light at the top left.
    QRadialGradient rim(body.center() - QPointF(body.width() / 5, body.height() / 5),
                        body.width() * 0.7);
    rim.setColorAt(0, base.lighter(150));
    rim.setColorAt(1, base.darker(160));
    p.setPen(QPen(base.darker(250), 1));
    p.setBrush(rim);
    p.drawEllipse(body);
    // The insets are fractions of the body, so the mallet keeps its proportions at either width: a
    // body 32 wide gets a face of about 23 and a knob of about 11.
    const QRectF face = body.adjusted(body.width() * 0.14, body.height() * 0.14,
                                      -body.width() * 0.14, -body.height() * 0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(115));
    p.drawEllipse(face);
    const QRectF knob = body.adjusted(body.width() * 0.33, body.height() * 0.3,
                                      -body.width() * 0.33, -body.height() * 0.3);
    QRadialGradient shine(knob.topLeft() + QPointF(knob.width() / 3, knob.height() / 3),
                          knob.width());
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(0.35, base.lighter(130));
    shine.setColorAt(1, base.darker(140));
    p.setPen(QPen(base.darker(220), 1));
    p.setBrush(shine);
    p.drawEllipse(knob);
}

}  // namespace

QImage tablePicture() {
    QImage img(275, 392, QImage::Format_RGB32);
    img.fill(kRim);
    QPainter p(&img);

    // The ice fills the rows strictly between the bands, 54 to 334, and leaves the dark fill
    // showing above the green and below the magenta.
    const QRect ice(0, kGreenBottom + 1, img.width(), kMagentaTop - kGreenBottom - 1);
    p.fillRect(ice, kIce);
    // The air holes of the surface, a faint grid.
    for (int y = ice.top() + 6; y < ice.bottom(); y += 12)
        for (int x = 6; x < img.width(); x += 12) p.fillRect(x, y, 1, 1, kAirHole);
    // The side boards.
    p.fillRect(0, ice.top(), 2, ice.height(), kRim);
    p.fillRect(img.width() - 2, ice.top(), 2, ice.height(), kRim);

    p.fillRect(QRect(0, kGreenTop, img.width(), kGreenBottom - kGreenTop + 1), QColor(0, 200, 0));
    p.fillRect(QRect(0, kMagentaTop, img.width(), kMagentaBottom - kMagentaTop + 1),
               QColor(230, 0, 230));

    p.fillRect(0, kCentreLine, img.width(), 1, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel centres the circle on the middle of the one-pixel line, at y 182.5.
    const QPointF middle(img.width() / 2.0, kCentreLine + 0.5);
    p.drawEllipse(middle, 22, 22);
    p.setBrush(Qt::black);
    p.drawEllipse(middle, 3, 3);
    return img;
}

QImage playerPaddlePicture() {
    QImage img = transparentImage(39, 35);
    QPainter p(&img);
    // Over the hit box, which lies 8 pixels below the picture's top and is 32 wide.
    drawMallet(p, QRectF(0.5, 8.5, 32, 25), QColor(40, 170, 60));
    return img;
}

QImage computerPaddlePicture() {
    QImage img = transparentImage(39, 35);
    QPainter p(&img);
    // With its one-pixel outline this body spans exactly the 39 columns, 0 to 39; a wider one
    // would be clipped.
    drawMallet(p, QRectF(0.5, 0.5, 38, 25), QColor(190, 40, 190));
    return img;
}

QImage puckPicture() {
    QImage img = transparentImage(19, 19);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset lets the outline fall on whole pixels, and the last row and column
    // stay transparent.
    const QRectF disc(0.5, 0.5, 17, 17);
    QRadialGradient g(QPointF(6, 6), 14);
    g.setColorAt(0, QColor(230, 60, 50));
    g.setColorAt(1, QColor(110, 10, 10));
    p.setPen(QPen(QColor(50, 0, 0), 1));
    p.setBrush(g);
    p.drawEllipse(disc);
    p.setPen(QPen(QColor(255, 180, 170, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(4, 4, -4, -4));
    return img;
}

}  // namespace glidor
