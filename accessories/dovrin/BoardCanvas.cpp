/*
 * Paints into one kept image, taking positions and sizes in twips. Each drawing call opens its own
 * painter, so only pixels carry over from one call to the next. Shapes go through a scaled
 * painter, while text converts its position and draws at pixel size. resize() has to run first,
 * because a painter cannot draw on the null image that exists before it.
 */
#include "BoardCanvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "forms/Twips.h"

namespace {

constexpr double kScale = 1.0 / forms::kTwipsPerPixel;

QFont windowFont(bool bold) {
    QFont f = QApplication::font();
    f.setBold(bold);
    return f;
}

}  // namespace

void BoardCanvas::resize(int widthPx, int heightPx, QColor background) {
    // A new image replaces the old one, so everything drawn so far is lost.
    image_ = QImage(widthPx, heightPx, QImage::Format_RGB32);
    image_.fill(background);
}

void BoardCanvas::clear(QColor colour) { image_.fill(colour); }

void BoardCanvas::ellipse(int cx, int cy, int rx, int ry, QColor fill, QColor outline) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale; width 1 would mean one twip here.
    p.setPen(QPen(outline, 0));
    p.setBrush(fill);
    p.drawEllipse(QPointF(cx, cy), rx, ry);
}

void BoardCanvas::line(int x1, int y1, int x2, int y2, QColor colour) {
    QPainter p(&image_);
    p.scale(kScale, kScale);
    p.setPen(QPen(colour, 0));
    p.drawLine(x1, y1, x2, y2);
}

void BoardCanvas::box(int x1, int y1, int x2, int y2, QColor fill, QColor outline) {
    QPainter p(&image_);
    p.scale(kScale, kScale);
    p.setPen(QPen(outline, 0));
    p.setBrush(fill);
    p.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

void BoardCanvas::outline(int x1, int y1, int x2, int y2, QColor colour) {
    QPainter p(&image_);
    p.scale(kScale, kScale);
    p.setPen(QPen(colour, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

void BoardCanvas::text(int x, int y, const QString& text, QColor colour, bool bold) {
    QPainter p(&image_);
    p.setFont(windowFont(bold));
    p.setPen(colour);
    const QFontMetrics fm(p.font());
    // drawText expects the baseline, so the ascent is added to make y the top of the text.
    p.drawText(forms::twipsToPx(x), forms::twipsToPx(y) + fm.ascent(), text);
}

int BoardCanvas::textWidth(const QString& text, bool bold) const {
    return forms::pxToTwips(QFontMetrics(windowFont(bold)).horizontalAdvance(text));
}

int BoardCanvas::textHeight(bool bold) const {
    return forms::pxToTwips(QFontMetrics(windowFont(bold)).height());
}

void BoardCanvas::DrawPanel(int a, int b, int c, int d, int e, QColor f, QColor g, int h,
                            const QString& caption, QColor l) {
    // A strip height of 0 makes the top border as thick as the others.
    const int m = h == 0 ? e : h;
    box(a, b, c, d, f, f);
    box(a + e, b + m, c - e, d - e, g, Qt::black);
    outline(a, b, c, d, Qt::black);
    // White replaces the black outline at the top and left, which raises the frame; the inner box
    // gets white at the bottom and right, which sinks it.
    line(a, b, c, b, Qt::white);
    line(a, b, a, d, Qt::white);
    line(a + e, d - e, c - e, d - e, Qt::white);
    line(c - e, b + m, c - e, d - e, Qt::white);
    if (caption.isEmpty()) return;
    text((a + c - textWidth(caption, true)) / 2, b + (m - textHeight(true)) / 2, caption, l, true);
}
