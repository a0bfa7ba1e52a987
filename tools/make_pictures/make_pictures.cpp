// Draws Tovaro's own pictures: the main window's still picture and the toolbar icons.
//
//   make_pictures ASSETS_DIR
//
// writes ASSETS_DIR/pictures/standby.png (401 x 300), ASSETS_DIR/icons/<key>.png
// (32 x 32) and ASSETS_DIR/icons/app.png (64 x 64). See README.md beside this file.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// ---------------------------------------------------------------- palette

const QColor kInk(0x24, 0x33, 0x38);    // outlines
const QColor kPaper(0xfd, 0xfb, 0xf4);  // paper and envelopes
const QColor kPaperShade(0xe4, 0xdf, 0xd0);
const QColor kGreen(0x2f, 0x9e, 0x5b);
const QColor kGreenLight(0x6c, 0xc9, 0x8c);
const QColor kBlue(0x3d, 0x8b, 0xd9);
const QColor kBlueLight(0x8c, 0xc4, 0xf2);
const QColor kOrange(0xf0, 0x93, 0x2e);
const QColor kYellow(0xf6, 0xc7, 0x44);
const QColor kYellowDark(0xd9, 0x9a, 0x1c);
const QColor kRed(0xe0, 0x55, 0x4d);
const QColor kPurple(0x8e, 0x6b, 0xd1);
const QColor kGrey(0x8a, 0x96, 0x9c);
const QColor kGreyLight(0xc7, 0xd0, 0xd4);

// saveIcon() scales the painter, and these pen widths scale with it: 1.6 units are 1.6 pixels in a
// 32-pixel icon and would be 3.2 in a 64-pixel one.
constexpr qreal kLine = 1.6;  // outline width in icon units (32 per side)

// Qt's default pen has square caps and bevelled joins; the round ones here keep corners such as
// the crown's points smooth at icon size. A caller still has to set the brush, since the pen
// leaves the painter's fill as it was.
QPen ink(qreal w = kLine) {
    QPen p(kInk, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// The same round pen in a free colour. Drawing one path twice, first with a wide pen and then with
// a narrower one, gives a rimmed line; iconFold() and iconPass() both rely on that.
QPen stroke(const QColor& c, qreal w) {
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// Lets a shape be written as a braced list of points. drawPolygon() joins the last point to the
// first by itself, so the first is not repeated in the list; drawPolyline() leaves the shape open.
QPolygonF poly(std::initializer_list<QPointF> pts) { return QPolygonF(QList<QPointF>(pts)); }

// ---------------------------------------------------------------- shared shapes

void envelope(QPainter& p, const QRectF& r, const QColor& body = kPaper) {
    // Changes the painter's pen and brush and does not put them back: the caller is left with the
    // ink pen and no brush, and must set its own before drawing on.
    p.setPen(ink());
    p.setBrush(body);
    p.drawRoundedRect(r, 1.8, 1.8);
    // The flap's point lies a little below the middle. For the rectangle (2.5, 6.5, 22, 16) it is
    // at x = 13.5 and y = 6.5 + 16 * 0.58 = 15.78.
    const QPointF mid(r.center().x(), r.top() + r.height() * 0.58);
    p.setBrush(Qt::NoBrush);
    QPainterPath flap;
    // The inset of 0.8 is half of kLine, which keeps the flap's ends within the rounded corners of
    // the outline.
    flap.moveTo(r.left() + 0.8, r.top() + 0.8);
    flap.lineTo(mid);
    flap.lineTo(r.right() - 0.8, r.top() + 0.8);
    p.drawPath(flap);
}

// The white ring parts the badge from whatever lies beneath it. The pen straddles the edge, so
// with rad = 7.3 the colour fills a radius of 6.6 and the ring reaches out to 8.0; leave that much
// room to the icon's border.
void badge(QPainter& p, const QPointF& c, qreal rad, const QColor& fill) {
    p.setPen(stroke(Qt::white, 1.4));
    p.setBrush(fill);
    p.drawEllipse(c, rad, rad);
}

// An arrow inside a circle, pointing down (dir = 1) or up (dir = -1).
void arrow(QPainter& p, const QPointF& c, qreal size, int dir, const QColor& col) {
    // size is the full length of the shaft, and c its middle. Because y grows downwards, dir = 1
    // puts the head at the larger y. The pen's round caps add 1.1 units at either end.
    p.setPen(stroke(col, 2.2));
    p.setBrush(Qt::NoBrush);
    const qreal h = size * 0.5;
    p.drawLine(QPointF(c.x(), c.y() - dir * h), QPointF(c.x(), c.y() + dir * h));
    QPainterPath head;
    // The head's wings go back from the tip by the same amount in x and y, so they stand at 45
    // degrees. With c = (23, 22.4), size 8 and dir 1, h is 4: the tip is at y = 26.4 and the wings
    // start at (20, 23.4) and (26, 23.4).
    head.moveTo(c.x() - h * 0.75, c.y() + dir * (h - h * 0.75));
    head.lineTo(c.x(), c.y() + dir * h);
    head.lineTo(c.x() + h * 0.75, c.y() + dir * (h - h * 0.75));
    p.drawPath(head);
}

// An in/out tray: a shallow box with a recessed slot.
void tray(QPainter& p, const QColor& fill) {
    // The position is fixed in icon units, so the caller decides by drawing order what is in the
    // tray and what is in front of it: iconTyakushin() draws the letter first and lets the tray
    // cover its lower corners, iconSoushin() draws the letter afterwards.
    QPainterPath t;
    t.moveTo(3, 18);
    t.lineTo(10, 18);
    t.lineTo(12, 22);
    t.lineTo(20, 22);
    t.lineTo(22, 18);
    t.lineTo(29, 18);
    t.lineTo(29, 27);
    t.quadTo(29, 29, 27, 29);
    t.lineTo(5, 29);
    t.quadTo(3, 29, 3, 27);
    t.closeSubpath();
    p.setPen(ink());
    p.setBrush(fill);
    p.drawPath(t);
}

// A four-pointed star with hollow sides: each side is a curve from one point to the next, pulled
// towards the centre by a control point only 0.28 of r away from it on both axes. Leaves the
// painter without a pen, so a caller that draws outlines next must set one.
void sparkle(QPainter& p, const QPointF& c, qreal r, const QColor& col) {
    QPainterPath s;
    const qreal k = r * 0.28;
    s.moveTo(c.x(), c.y() - r);
    s.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    s.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    s.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    s.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawPath(s);
}

// Returns the path unpainted, so that a caller can fill it and outline it in separate steps.
// Corners alternate between the two radii, which makes points * 2 of them.
QPainterPath star(const QPointF& c, qreal outer, qreal inner, int points = 5, qreal rot = -90) {
    QPainterPath s;
    for (int i = 0; i < points * 2; ++i) {
        // Five points give steps of 36 degrees. The default rot of -90 puts the first outer corner
        // straight up, as y grows downwards; the next corner, at -54 degrees, is an inner one.
        const qreal a = qDegreesToRadians(rot + i * 180.0 / points);
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        // A new path starts at (0, 0), so without moveTo() the star would get a line from the
        // picture's origin.
        if (i == 0)
            s.moveTo(pt);
        else
            s.lineTo(pt);
    }
    s.closeSubpath();
    return s;
}

// ---------------------------------------------------------------- icons (drawn in 32 x 32 units)

void iconNew(QPainter& p) {
    // A sheet with a folded corner and a pencil writing on it.
    QPainterPath sheet;
    sheet.moveTo(5, 4);
    sheet.lineTo(17, 4);
    sheet.lineTo(23, 10);
    sheet.lineTo(23, 28);
    sheet.lineTo(5, 28);
    sheet.closeSubpath();
    p.setPen(ink());
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.setBrush(kPaperShade);
    // The fold fills in the corner that the sheet's outline cuts off between (17, 4) and (23, 10);
    // the three places must move together. The ink pen set for the sheet is still in use.
    p.drawPolygon(poly({{17, 4}, {17, 10}, {23, 10}}));
    p.setPen(stroke(kGreyLight, 1.5));
    // The third line stops at 14.5 instead of 19.5, clear of the pencil's tip at (20, 22).
    for (qreal y : {14.0, 18.0, 22.0})
        p.drawLine(QPointF(8.5, y), QPointF(y < 20 ? 19.5 : 14.5, y));

    p.save();
    // Moves the origin to the pencil's tip and turns the x axis up and to the right, since a
    // negative angle turns anticlockwise on the screen. The pencil's parts can then be given by
    // their distance from the tip.
    p.translate(20, 22);
    p.rotate(-45);
    // pencil along +x from the tip at the origin
    p.setPen(ink(1.4));
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    p.drawPolygon(poly({{0, 0}, {5, -2.6}, {5, 2.6}}));
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    // The lead has nearly the same slope as the wood (1 in 1.9 against 2.6 in 5), so it looks like
    // the end of the same cone. It is drawn without a pen, which is why the ink pen has to be set
    // again for the shaft.
    p.drawPolygon(poly({{0, 0}, {1.9, -1}, {1.9, 1}}));
    p.setPen(ink(1.4));
    p.setBrush(kOrange);
    // The parts adjoin along x: shaft 5 to 16, metal band 16 to 18.2, rubber 18.2 to 21.4. A
    // change in one length shifts the parts after it.
    p.drawRect(QRectF(5, -2.6, 11, 5.2));
    p.setBrush(kGreyLight);
    p.drawRect(QRectF(16, -2.6, 2.2, 5.2));
    p.setBrush(QColor(0xf2, 0x8f, 0xa6));
    p.drawRoundedRect(QRectF(18.2, -2.6, 3.2, 5.2), 1.2, 1.2);
    p.restore();
}

// The order matters: the badge hides the letter's lower right corner, and the arrow goes on top of
// the badge, 0.4 units below its centre.
void iconJyushin(QPainter& p) {
    envelope(p, QRectF(2.5, 6.5, 22, 16));
    badge(p, QPointF(23, 22), 7.3, kGreen);
    arrow(p, QPointF(23, 22.4), 8, 1, Qt::white);
}

void iconTyakushin(QPainter& p) {
    // A letter settling into a blue tray, a chevron above it.
    envelope(p, QRectF(8, 9, 16, 12));
    tray(p, kBlue);
    p.setPen(stroke(kBlue, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly({{12, 2.5}, {16, 6}, {20, 2.5}}));
}

void iconSoushin(QPainter& p) {
    // A letter leaving an orange tray, an arrow going up.
    tray(p, kOrange);
    p.save();
    // The letter's rectangle is centred on the new origin, so it tilts about its own middle at
    // (16, 13). restore() has to come before the arrow, whose position is in untilted icon units.
    p.translate(16, 13);
    p.rotate(-12);
    envelope(p, QRectF(-8, -6, 16, 12));
    p.restore();
    arrow(p, QPointF(26, 8), 9, -1, kOrange);
}

void iconVip(QPainter& p) {
    QPainterPath crown;
    crown.moveTo(4, 24);
    crown.lineTo(3, 10);
    crown.lineTo(10, 16);
    crown.lineTo(16, 6);
    crown.lineTo(22, 16);
    crown.lineTo(29, 10);
    crown.lineTo(28, 24);
    crown.closeSubpath();
    p.setPen(ink());
    p.setBrush(kYellow);
    p.drawPath(crown);
    p.setBrush(kYellowDark);
    // The band starts at y = 23, one unit above the crown's foot, and so covers the lower edge of
    // the crown's outline. It keeps the ink pen set for the crown.
    p.drawRoundedRect(QRectF(4, 23, 24, 5), 1.5, 1.5);
    p.setPen(ink(1.2));
    p.setBrush(kRed);
    // The three balls have their centres on the crown's points (16, 6), (3, 10) and (29, 10); move
    // them along with the outline.
    p.drawEllipse(QPointF(16, 6), 2.2, 2.2);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(3, 10), 1.9, 1.9);
    p.drawEllipse(QPointF(29, 10), 1.9, 1.9);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(16, 18.5), 2, 2);
    sparkle(p, QPointF(9.5, 20), 1.8, Qt::white);
}

void iconAddress(QPainter& p) {
    // Tabs on the right edge, the book, its rings and a person on the cover.
    const QColor tabs[] = {kRed, kYellow, kBlue};
    // Tops at y = 6, 13 and 20. The tabs come first because the book, which ends at x = 26, has to
    // cover their left two units so that they seem to stick out from between the pages.
    for (int i = 0; i < 3; ++i) {
        p.setPen(ink(1.2));
        p.setBrush(tabs[i]);
        p.drawRoundedRect(QRectF(24, 6 + i * 7, 5, 5), 1.2, 1.2);
    }
    p.setPen(ink());
    p.setBrush(QColor(0x2f, 0x9e, 0x8f));
    p.drawRoundedRect(QRectF(6, 3, 20, 26), 2.2, 2.2);
    p.setBrush(QColor(0x25, 0x80, 0x74));
    p.setPen(Qt::NoPen);
    // Inset by 0.8, half the outline's width, so that the darker spine does not paint over the
    // inked edge of the cover.
    p.drawRect(QRectF(6.8, 3.8, 3.6, 24.4));
    p.setPen(ink(1.4));
    p.setBrush(kGreyLight);
    for (qreal y : {8.0, 15.0, 22.0}) p.drawRoundedRect(QRectF(3.5, y, 5.5, 2.6), 1.3, 1.3);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(18, 12.5), 3.4, 3.4);
    QPainterPath body;
    // Shoulders made of two mirrored curves that meet at (18, 17), 1.1 units below the head;
    // closeSubpath() draws the flat lower edge.
    body.moveTo(11.5, 23.5);
    body.quadTo(12, 17, 18, 17);
    body.quadTo(24, 17, 24.5, 23.5);
    body.closeSubpath();
    p.drawPath(body);
}

void iconFold(QPainter& p) {
    // A folder with a paper clip over it.
    QPainterPath back;
    back.moveTo(3, 8);
    back.quadTo(3, 6, 5, 6);
    back.lineTo(12, 6);
    back.lineTo(14.5, 9);
    back.lineTo(27, 9);
    back.quadTo(29, 9, 29, 11);
    back.lineTo(29, 26);
    back.quadTo(29, 28, 27, 28);
    back.lineTo(5, 28);
    back.quadTo(3, 28, 3, 26);
    back.closeSubpath();
    p.setPen(ink());
    p.setBrush(kYellowDark);
    p.drawPath(back);
    p.setBrush(kPaper);
    // The front of the folder starts at y = 14 and is painted over this sheet, so only its top 3.5
    // units stay in view.
    p.drawRect(QRectF(6, 10.5, 19, 8));
    QPainterPath front;
    // Below y = 26 this follows the same outline as the back, rounded corners included, so that
    // the two inked edges fall on each other.
    front.moveTo(3, 14);
    front.lineTo(29, 14);
    front.lineTo(29, 26);
    front.quadTo(29, 28, 27, 28);
    front.lineTo(5, 28);
    front.quadTo(3, 28, 3, 26);
    front.closeSubpath();
    p.setBrush(kYellow);
    p.drawPath(front);

    // the clip: nested rounded loops, tilted
    p.save();
    p.translate(21, 16);
    p.rotate(30);
    QPainterPath clip;
    clip.moveTo(-1.6, 5);
    clip.lineTo(-1.6, -6);
    // arcTo() counts angles anticlockwise from three o'clock, so 180 with a sweep of -180 runs
    // from the left side over the top to the right. The arc's box must fit the line before it: its
    // left middle is (-1.6, -6), where the line ended. Otherwise arcTo() adds a joining line. The
    // lower arc starts at 0 and runs round the bottom in the same way.
    clip.arcTo(QRectF(-1.6, -9.2, 6.4, 6.4), 180, -180);
    clip.lineTo(4.8, 8);
    clip.arcTo(QRectF(-4.6, 3.3, 9.4, 9.4), 0, -180);
    clip.lineTo(-4.6, -3);
    // The path is stroked twice, 4 units wide in white and then 2 wide in grey, which leaves a
    // white edge of one unit on both sides of the clip and sets it off from the yellow folder.
    QPen white = stroke(Qt::white, 4.0);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
    p.setPen(stroke(kGrey, 2.0));
    p.drawPath(clip);
    p.restore();
}

void iconFlash(QPainter& p) {
    // A bell ringing with sparkles round it.
    QPainterPath bell;
    // The outline is symmetrical about x = 16: the x values of matching points on the two sides
    // add up to 32.
    bell.moveTo(16, 5);
    bell.cubicTo(9.5, 5, 8.5, 11, 8.5, 16);
    bell.cubicTo(8.5, 20, 7, 22, 5, 23.5);
    bell.lineTo(27, 23.5);
    bell.cubicTo(25, 22, 23.5, 20, 23.5, 16);
    bell.cubicTo(23.5, 11, 22.5, 5, 16, 5);
    bell.closeSubpath();
    p.save();
    // Turns the bell about its knob at (16, 4): move that point to the origin, rotate, move back.
    // The bell can thus be drawn upright in plain icon units, and the sparkles after restore() are
    // not tilted.
    p.translate(16, 4);
    p.rotate(-12);
    p.translate(-16, -4);
    p.setPen(ink());
    p.setBrush(kYellowDark);
    // The clapper is drawn before the bell so that the bell's rim lies over its top edge.
    p.drawEllipse(QPointF(16, 26.2), 2.8, 2.8);
    p.setBrush(kYellow);
    p.drawPath(bell);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(11, 9, 2.4, 9), 1.2, 1.2);
    p.setPen(ink());
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(16, 4), 1.8, 1.8);
    p.restore();
    sparkle(p, QPointF(27, 6), 4.2, kOrange);
    sparkle(p, QPointF(4.5, 9), 3.0, QColor(0xf0, 0x6c, 0x9b));
    sparkle(p, QPointF(28.5, 16), 2.2, kBlue);
}

void iconHelp(QPainter& p) {
    // The light centre is up and to the left of the disc's own. The disc's far edge is about 20
    // units away from it, beyond the gradient's radius of 18; there the last colour simply goes
    // on.
    QRadialGradient g(QPointF(12, 10), 18);
    g.setColorAt(0, kBlueLight);
    g.setColorAt(1, kBlue);
    p.setPen(ink());
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    // the question mark as a stroke and a dot
    QPainterPath q;
    q.moveTo(11.6, 12.4);
    q.cubicTo(11.6, 8.8, 14, 7.6, 16.2, 7.6);
    q.cubicTo(19, 7.6, 20.8, 9.4, 20.8, 11.8);
    q.cubicTo(20.8, 14.6, 16.4, 15.2, 16.4, 18.8);
    q.lineTo(16.4, 19.2);
    p.setPen(stroke(Qt::white, 3.2));
    // The mark is an open path: with the gradient brush still set, drawPath() would also fill the
    // area between the curve and its chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16.4, 23.6), 2.1, 2.1);
}

// The gear is put together as a single path before it is painted. Painting the disc and the teeth
// one by one would leave ink lines where they meet.
void iconSet(QPainter& p) {
    QPainterPath gear;
    gear.addEllipse(QPointF(16, 16), 9.2, 9.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // The tooth is drawn pointing up from the origin, from 7 to 14 units out. The disc's
        // radius is 9.2, so the tooth reaches 2.2 units into it and the union has no gap.
        tooth.addRoundedRect(QRectF(-2.9, -14, 5.8, 7), 1.2, 1.2);
        QTransform t;
        // Transform steps apply to the points in reverse order: the tooth is first turned about
        // the origin and then moved to the gear's centre. The extra 22.5 degrees put the first two
        // teeth to either side of the vertical.
        t.translate(16, 16);
        t.rotate(i * 45 + 22.5);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(16, 16), 4, 4);
    // Cutting the hole out of the path leaves it transparent in the icon and gives it an inked
    // edge of its own.
    gear = gear.subtracted(hole);
    QLinearGradient g(0, 2, 0, 30);
    g.setColorAt(0, QColor(0x9a, 0xa8, 0xb4));
    g.setColorAt(1, QColor(0x5d, 0x6c, 0x7a));
    p.setPen(ink());
    p.setBrush(g);
    p.drawPath(gear);
}

void iconMojiColor(QPainter& p) {
    auto frame = [&](const QRectF& r, const QColor& bar, const QColor& body) {
        p.setPen(ink());
        p.setBrush(body);
        p.drawRoundedRect(r, 2, 2);
        QPainterPath top;
        top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), 5), 2, 2);
        top.addRect(QRectF(r.left(), r.top() + 3, r.width(), 2));
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        p.drawPath(top.simplified());
        p.setPen(ink());
        p.setBrush(Qt::NoBrush);
        // The outline is drawn a second time because the title bar, painted without a pen, has
        // covered the inner half of it along the top.
        p.drawRoundedRect(r, 2, 2);
        p.drawLine(QPointF(r.left(), r.top() + 5), QPointF(r.right(), r.top() + 5));
    };
    frame(QRectF(3, 4, 18, 15), kBlue, QColor(0xe3, 0xf0, 0xfb));
    // Drawn second, so this window lies in front of the blue one. The text lines below belong to
    // it: its bar ends at y = 17 and they are at 21 and 24.
    frame(QRectF(11, 12, 18, 15), kGreen, QColor(0xe5, 0xf6, 0xea));
    p.setPen(stroke(kGreenLight, 1.6));
    p.drawLine(QPointF(14, 21), QPointF(25, 21));
    p.drawLine(QPointF(14, 24), QPointF(21, 24));
}

void iconTaiki(QPainter& p) {
    QPainterPath moon;
    moon.addEllipse(QPointF(14, 17), 11, 11);
    QPainterPath bite;
    bite.addEllipse(QPointF(20.5, 12), 9.5, 9.5);
    // The crescent is cut out as a path instead of being painted over, as the icon's background is
    // transparent. The bite at the upper right also makes room for the stars.
    moon = moon.subtracted(bite);
    p.setPen(ink());
    p.setBrush(kYellow);
    p.drawPath(moon);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawPath(star(QPointF(24.5, 16), 3.8, 1.6));
    p.drawPath(star(QPointF(28, 8), 2.4, 1.0));
    p.setPen(ink(1.1));
    p.setBrush(Qt::NoBrush);
    // The outline of the larger star filled above. The path is built anew, so centre and radii
    // must be kept the same in both calls.
    p.drawPath(star(QPointF(24.5, 16), 3.8, 1.6));
    // a small "z"
    p.setPen(stroke(kBlue, 1.6));
    p.drawPolyline(poly({{17, 4}, {21, 4}, {17, 8.5}, {21, 8.5}}));
}

void iconPass(QPainter& p) {
    // A dark stroke of 5.6 with a light one of 2.6 on top leaves a rim of 1.5 on each side. The
    // shackle's open ends at y = 15 are hidden by the lock's body, which starts at 13.5 and must
    // therefore be drawn later.
    p.setPen(stroke(kInk, 5.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(10, 15);
    shackle.lineTo(10, 10);
    shackle.arcTo(QRectF(10, 3.5, 12, 13), 180, -180);
    shackle.lineTo(22, 15);
    p.drawPath(shackle);
    p.setPen(stroke(kGreyLight, 2.6));
    p.drawPath(shackle);
    QLinearGradient g(0, 13, 0, 29);
    g.setColorAt(0, kYellow);
    g.setColorAt(1, kOrange);
    p.setPen(ink());
    p.setBrush(g);
    p.drawRoundedRect(QRectF(5.5, 13.5, 21, 15), 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(16, 19.5), 2.3, 2.3);
    p.drawPolygon(poly({{15, 20}, {17, 20}, {17.8, 25}, {14.2, 25}}));
}

void iconBackPicture(QPainter& p) {
    p.setPen(ink());
    QLinearGradient wood(0, 4, 0, 28);
    wood.setColorAt(0, QColor(0xc4, 0x8a, 0x52));
    wood.setColorAt(1, QColor(0x9a, 0x62, 0x34));
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 23), 2, 2);
    // The picture's opening, 4 units inside the wooden frame on all four sides. Sky, hills and the
    // inner edge take their limits from it.
    const QRectF in(6.5, 8.5, 19, 15);
    QLinearGradient sky(0, in.top(), 0, in.bottom());
    sky.setColorAt(0, kBlueLight);
    sky.setColorAt(1, QColor(0xe6, 0xf4, 0xfc));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(in);
    p.save();
    // Keeps the sun and the hills within the opening. The clip is undone by restore() before the
    // inner edge is drawn, or the outer half of that line would be cut away.
    p.setClipRect(in);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(20.5, 12.5), 2.3, 2.3);
    QPainterPath hill;
    hill.moveTo(in.left(), 20);
    hill.quadTo(11, 14.5, 16, 18.5);
    hill.quadTo(21, 15, in.right(), 19);
    hill.lineTo(in.right(), in.bottom());
    hill.lineTo(in.left(), in.bottom());
    hill.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hill);
    p.restore();
    p.setPen(ink(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(in);
}

void iconStay(QPainter& p) {
    p.setPen(ink());
    p.setBrush(QColor(0x4a, 0x58, 0x66));
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 19), 2.4, 2.4);
    // The screen leaves an even border of 2.5 units within the case.
    const QRectF scr(5, 7, 22, 14);
    QLinearGradient g(0, scr.top(), 0, scr.bottom());
    g.setColorAt(0, QColor(0x2c, 0x3d, 0x7a));
    g.setColorAt(1, QColor(0x5a, 0x8e, 0xd6));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(scr);
    p.setBrush(kYellow);
    p.setPen(ink(1.0));
    p.drawPath(star(QPointF(16, 14.4), 5.4, 2.3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8.5, 9.8), 0.8, 0.8);
    p.drawEllipse(QPointF(24, 18.5), 0.7, 0.7);
    p.drawEllipse(QPointF(23.5, 9.5), 0.6, 0.6);
    // stand
    p.setPen(ink());
    p.setBrush(QColor(0x4a, 0x58, 0x66));
    // The neck starts at y = 23.5, on the lower edge of the case, and the foot drawn next covers
    // its last half unit.
    p.drawPolygon(poly({{13, 23.5}, {19, 23.5}, {20.5, 27.5}, {11.5, 27.5}}));
    p.drawRoundedRect(QRectF(8.5, 27, 15, 2.5), 1.2, 1.2);
}

// Uses greens of its own and draws its letter itself, since envelope() would give it the dark ink
// outline. Later parts cover earlier ones: tile, shine, letter, folds, seal.
void iconApp(QPainter& p) {
    // 32-unit drawing scaled to 64 by the caller: a green tile with a white envelope.
    QLinearGradient g(0, 1, 0, 31);
    g.setColorAt(0, QColor(0x4c, 0xbf, 0x77));
    g.setColorAt(1, QColor(0x1d, 0x7a, 0x45));
    p.setPen(QPen(QColor(0x0f, 0x4d, 0x2a), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    QPainterPath shine;
    shine.moveTo(2, 14);
    shine.quadTo(16, 9, 30, 12);
    shine.lineTo(30, 8);
    shine.quadTo(30, 2, 24, 2);
    shine.lineTo(8, 2);
    shine.quadTo(2, 2, 2, 8);
    shine.closeSubpath();
    p.drawPath(shine);

    const QRectF env(6.5, 9.5, 19, 14);
    // A shadow of the letter's own shape, 1.2 units lower; the letter then covers all but a strip
    // along the bottom.
    p.setBrush(QColor(0, 40, 15, 70));
    p.drawRoundedRect(env.translated(0, 1.2), 1.6, 1.6);
    p.setBrush(kPaper);
    p.drawRoundedRect(env, 1.6, 1.6);
    p.setPen(stroke(QColor(0x1d, 0x7a, 0x45), 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath flap;
    flap.moveTo(env.left() + 0.6, env.top() + 0.6);
    // The flap's point is at y = 17.7, and the seal, centred at 17.9, covers it.
    flap.lineTo(env.center().x(), env.top() + 8.2);
    flap.lineTo(env.right() - 0.6, env.top() + 0.6);
    p.drawPath(flap);
    p.setPen(stroke(QColor(0x9d, 0xd9, 0xb2), 1.0));
    p.drawLine(QPointF(env.left() + 1, env.bottom() - 0.8),
               QPointF(env.left() + 6.5, env.top() + 7.5));
    p.drawLine(QPointF(env.right() - 1, env.bottom() - 0.8),
               QPointF(env.right() - 6.5, env.top() + 7.5));
    // a small seal
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(env.center().x(), env.top() + 8.4), 2.1, 2.1);
}

// Gives every drawing function the same 32-unit space whatever the size in pixels: for size 64 the
// painter is scaled by 2. The directory must exist, as saving does not create it. A failure is
// printed and returned, so that the caller can go on with the other icons.
bool saveIcon(const QString& dir, const QString& key, int size,
              const std::function<void(QPainter&)>& draw) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, leftovers of memory would show where
    // an icon does not paint.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    // The painter has to let go of the image before the image is converted and saved.
    p.end();
    const QString path = dir + "/" + key + ".png";
    const bool ok = img.convertToFormat(QImage::Format_ARGB32).save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// ---------------------------------------------------------------- the still picture (401 x 300)

void drawStandby(QPainter& p) {
    // Must agree with the size of the image made in main(). The mountains and hills below have the
    // right edge written out as 401, so a new width means changing those points too.
    const qreal W = 401, H = 300;

    // sky: soft teal above, warm cream at the horizon
    QLinearGradient sky(0, 0, 0, 190);
    // The gradient ends at y = 190 and its last colour continues below; the hills later cover that
    // part.
    sky.setColorAt(0.0, QColor(0x8f, 0xc4, 0xb6));
    sky.setColorAt(0.55, QColor(0xd8, 0xea, 0xd6));
    sky.setColorAt(1.0, QColor(0xf6, 0xeb, 0xcc));
    p.fillRect(QRectF(0, 0, W, H), sky);

    // low sun with a wide glow
    QRadialGradient glow(QPointF(292, 128), 110);
    glow.setColorAt(0, QColor(255, 246, 214, 230));
    glow.setColorAt(0.25, QColor(255, 240, 200, 120));
    // The glow fades to full transparency at the same radius, 110, as the ellipse that carries it,
    // so no rim shows.
    glow.setColorAt(1, QColor(255, 240, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(292, 128), 110, 110);
    p.setBrush(QColor(0xff, 0xf6, 0xdc));
    p.drawEllipse(QPointF(292, 128), 22, 22);

    // soft clouds
    auto cloud = [&](qreal x, qreal y, qreal s, int a) {
        // a is the opacity and s the scale. The three ellipses are painted one by one, so a cloud
        // is denser where they overlap. Like the other helpers that set only a brush, this needs
        // the painter to be without a pen.
        p.setBrush(QColor(255, 255, 255, a));
        p.drawEllipse(QPointF(x, y), 30 * s, 8 * s);
        p.drawEllipse(QPointF(x - 10 * s, y - 6 * s), 14 * s, 10 * s);
        p.drawEllipse(QPointF(x + 8 * s, y - 8 * s), 12 * s, 10 * s);
    };
    cloud(90, 52, 1.2, 150);
    cloud(214, 34, 0.8, 120);
    cloud(356, 70, 0.9, 130);

    // far mountains
    QPainterPath far;
    far.moveTo(0, 168);
    far.lineTo(40, 140);
    far.lineTo(70, 152);
    far.lineTo(118, 118);
    far.lineTo(162, 150);
    far.lineTo(196, 138);
    far.lineTo(236, 160);
    far.lineTo(330, 132);
    far.lineTo(372, 148);
    far.lineTo(401, 138);
    far.lineTo(401, 200);
    far.lineTo(0, 200);
    far.closeSubpath();
    p.setBrush(QColor(0xa6, 0xc9, 0xb6));
    p.drawPath(far);
    // snow tips
    p.setBrush(QColor(255, 255, 255, 170));
    // The first point is the mountain's peak at (118, 118) in the path above; the two must move
    // together.
    p.drawPolygon(
        poly({{118, 118}, {108, 125.5}, {114, 124}, {119, 128}, {124, 123.5}, {129, 126}}));

    // rolling hills, far to near
    auto hill = [&](qreal y0, std::initializer_list<QPointF> ctrl, const QColor& c) {
        QPainterPath h;
        h.moveTo(0, y0);
        const QList<QPointF> pts(ctrl);
        // Points are taken in threes: two control points and the end of the curve. Six points give
        // two curves; points left over that do not make a full three are dropped, so with eight
        // the last two have no effect.
        for (int i = 0; i + 2 < pts.size() + 1; i += 3) {
            if (i + 2 >= pts.size()) break;
            h.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        }
        // Each hill is filled right down to the bottom of the picture and paints over what is
        // there. The calls must therefore go from far to near, with the lake and the trees drawn
        // between the hills they stand among.
        h.lineTo(W, H);
        h.lineTo(0, H);
        h.closeSubpath();
        p.setBrush(c);
        p.drawPath(h);
    };
    hill(178, {{80, 160}, {150, 168}, {210, 176}, {270, 184}, {340, 160}, {401, 170}},
         QColor(0x86, 0xb8, 0x96));
    // a lake caught between the hills
    QLinearGradient lake(0, 186, 0, 204);
    lake.setColorAt(0, QColor(0xe9, 0xf1, 0xde));
    lake.setColorAt(1, QColor(0xa9, 0xcf, 0xc4));
    p.setBrush(lake);
    p.drawEllipse(QRectF(214, 184, 150, 20));
    p.setPen(stroke(QColor(255, 255, 255, 160), 1.2));
    p.drawLine(QPointF(262, 191), QPointF(300, 191));
    p.drawLine(QPointF(276, 196), QPointF(322, 196));
    // The next hill and the trees set only a brush; with the white ripple pen still in place they
    // would get outlines.
    p.setPen(Qt::NoPen);
    hill(206, {{70, 190}, {140, 194}, {190, 204}, {250, 214}, {330, 196}, {401, 200}},
         QColor(0x62, 0x9c, 0x78));

    // round trees on the middle hill
    auto tree = [&](qreal x, qreal y, qreal s) {
        // (x, y) is the top of the trunk, not its foot. The crown reaches from 10 * s above that
        // to 6 * s below it, so of the trunk's 8 * s only the lowest quarter shows.
        p.setBrush(QColor(0x5b, 0x45, 0x35));
        p.drawRect(QRectF(x - 1.2 * s, y, 2.4 * s, 8 * s));
        p.setBrush(QColor(0x3e, 0x7c, 0x59));
        p.drawEllipse(QPointF(x, y - 2 * s), 7 * s, 8 * s);
        p.setBrush(QColor(0x52, 0x95, 0x6c));
        p.drawEllipse(QPointF(x - 2 * s, y - 4 * s), 3.5 * s, 4 * s);
    };
    tree(336, 190, 1.0);
    tree(352, 192, 0.8);
    tree(372, 188, 1.1);
    tree(40, 186, 0.9);

    hill(240, {{90, 226}, {160, 230}, {230, 242}, {300, 252}, {350, 232}, {401, 236}},
         QColor(0x45, 0x82, 0x5f));
    hill(270, {{100, 258}, {200, 262}, {260, 272}, {320, 280}, {370, 266}, {401, 268}},
         QColor(0x2c, 0x66, 0x47));

    // the envelope with a letter rising out of it
    p.save();
    // From here to restore(), the origin is on the envelope's middle line, and everything tilts
    // with it. The order makes the depth: shadow, back, open flap, letter, front pocket, seal.
    p.translate(136, 218);
    p.rotate(-5);
    const QRectF body(-78, -44, 156, 92);
    // shadow
    p.setBrush(QColor(0, 40, 10, 60));
    p.drawRoundedRect(body.translated(5, 7), 6, 6);
    // back of the envelope and the open flap
    p.setBrush(QColor(0xe8, 0xdc, 0xc2));
    p.drawRoundedRect(body, 6, 6);
    QPainterPath flap;
    flap.moveTo(body.left() + 2, body.top() + 2);
    flap.lineTo(0, body.top() - 52);
    flap.lineTo(body.right() - 2, body.top() + 2);
    flap.closeSubpath();
    p.setBrush(QColor(0xf1, 0xe7, 0xd0));
    p.setPen(QPen(QColor(0xd6, 0xc7, 0xa7), 1.2));
    p.drawPath(flap);
    p.setPen(Qt::NoPen);

    // the letter
    const QRectF letter(-62, -96, 124, 110);
    // The letter ends at y = 14 in these coordinates, below the pocket's lowest opening at y = 8.
    // If it were more than 6 units shorter, its lower edge would show in the opening.
    p.setBrush(QColor(0, 40, 10, 35));
    p.drawRect(letter.translated(2, 2));
    QLinearGradient paper(0, letter.top(), 0, letter.bottom());
    paper.setColorAt(0, QColor(0xff, 0xff, 0xfb));
    paper.setColorAt(1, QColor(0xf4, 0xf0, 0xe4));
    p.setBrush(paper);
    p.drawRect(letter);
    p.setPen(QPen(QColor(0xd9, 0xe6, 0xdc), 1.0));
    for (int i = 0; i < 4; ++i) {
        // Lines at y = -46, -34, -22 and -10. The last one is 40 units shorter, like the end of a
        // paragraph, and the pocket drawn later hides its left end.
        const qreal y = letter.top() + 50 + i * 12;
        p.drawLine(QPointF(letter.left() + 12, y),
                   QPointF(letter.right() - 12 - (i == 3 ? 40 : 0), y));
    }
    // the name, hand-lettered feel
    QFont f("DejaVu Serif");
    f.setItalic(true);
    // A size in pixels keeps the lettering independent of the screen's resolution. The font itself
    // comes from the system: where the family is not installed, Qt takes another and the picture
    // comes out different.
    f.setPixelSize(27);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(f);
    p.setPen(QColor(0x2d, 0x6b, 0x4c));
    p.drawText(QRectF(letter.left(), letter.top() + 6, letter.width(), 36), Qt::AlignCenter,
               "Tovaro");
    p.setPen(QPen(QColor(0xd9, 0x9a, 0x1c), 1.4));
    QPainterPath swash;
    swash.moveTo(letter.left() + 28, letter.top() + 40);
    swash.cubicTo(letter.left() + 52, letter.top() + 35, letter.right() - 52, letter.top() + 45,
                  letter.right() - 28, letter.top() + 38);
    // Without this the paper gradient would fill the space between the swash and its chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(swash);
    p.setPen(Qt::NoPen);

    // front pocket of the envelope
    QPainterPath front;
    front.moveTo(body.left(), body.top() + 6);
    // The lowest point of the opening, y = 8 on the middle line. The seal and the leaf repeat
    // body.top() + 52 to sit on it, so the three must be changed together.
    front.lineTo(0, body.top() + 52);
    front.lineTo(body.right(), body.top() + 6);
    front.lineTo(body.right(), body.bottom() - 6);
    front.quadTo(body.right(), body.bottom(), body.right() - 6, body.bottom());
    front.lineTo(body.left() + 6, body.bottom());
    front.quadTo(body.left(), body.bottom(), body.left(), body.bottom() - 6);
    front.closeSubpath();
    QLinearGradient env(0, body.top(), 0, body.bottom());
    env.setColorAt(0, QColor(0xff, 0xfb, 0xef));
    env.setColorAt(1, QColor(0xef, 0xe6, 0xd2));
    p.setBrush(env);
    p.drawPath(front);
    p.setPen(QPen(QColor(0xdc, 0xce, 0xb0), 1.2));
    p.drawLine(QPointF(body.left() + 3, body.bottom() - 3), QPointF(-16, body.top() + 56));
    p.drawLine(QPointF(body.right() - 3, body.bottom() - 3), QPointF(16, body.top() + 56));
    p.setPen(Qt::NoPen);
    // a green leaf seal
    p.setBrush(QColor(0x3a, 0x8a, 0x5c));
    p.drawEllipse(QPointF(0, body.top() + 52), 9, 9);
    p.setBrush(QColor(0xb9, 0xe0, 0xc2));
    QPainterPath leaf;
    leaf.moveTo(-4.5, 3.5);
    leaf.cubicTo(-4, -3, 1, -5.5, 5, -5);
    leaf.cubicTo(5, 0, 1, 4.5, -4.5, 3.5);
    // Moves the path, not the painter: the leaf is designed round the origin and then shifted to
    // the seal's centre.
    leaf.translate(0, body.top() + 52);
    p.drawPath(leaf);
    p.restore();

    // a paper plane with its dotted path toward the sun
    QPainterPath trail;
    trail.moveTo(210, 150);
    trail.cubicTo(232, 110, 196, 96, 222, 78);
    trail.cubicTo(236, 68, 250, 74, 258, 64);
    QPen dots(QColor(255, 255, 255, 200), 1.6, Qt::DotLine, Qt::RoundCap);
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);
    p.save();
    // The origin is now a point inside the plane, whose nose points along x before the turn. The
    // dotted trail ends at (258, 64), just behind the tail.
    p.translate(266, 58);
    p.rotate(-28);
    p.setPen(QPen(QColor(0x6f, 0x93, 0x88), 0.8));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawPolygon(poly({{12, 0}, {-10, -7}, {-5, 0}}));
    p.setBrush(QColor(0xdf, 0xe9, 0xe4));
    // Shares the edge from the nose to (-5, 0) with the white wing; the greyer fill makes it look
    // folded away.
    p.drawPolygon(poly({{12, 0}, {-5, 0}, {-9, 6}}));
    p.restore();

    // wild flowers in the foreground grass
    auto flower = [&](qreal x, qreal y, const QColor& c) {
        p.setPen(QPen(QColor(0x5f, 0x9e, 0x6a), 1.0));
        // The stem comes first so that the petals cover its upper end. The flower's centre is at
        // (x, y) and the stem ends 8 lower, so y has to stay under 292 to fit the picture.
        p.drawLine(QPointF(x, y), QPointF(x, y + 8));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 5; ++i) {
            // Five petals 72 degrees apart, the first straight above the centre at y - 2.2.
            const qreal a = qDegreesToRadians(i * 72.0 - 90);
            p.drawEllipse(QPointF(x + 2.2 * qCos(a), y + 2.2 * qSin(a)), 1.8, 1.8);
        }
        p.setBrush(QColor(0xf6, 0xc7, 0x44));
        p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    };
    flower(262, 272, QColor(0xff, 0xf6, 0xea));
    flower(284, 282, QColor(0xf7, 0xc6, 0xd4));
    flower(322, 276, QColor(0xff, 0xf6, 0xea));
    flower(356, 286, QColor(0xd9, 0xcc, 0xf4));
    flower(380, 274, QColor(0xff, 0xf6, 0xea));
    flower(236, 290, QColor(0xf7, 0xc6, 0xd4));

    // a gentle vignette into the window's dark green
    QRadialGradient vig(QPointF(W / 2, H / 2), 260);
    // Clear up to 0.55 * 260 = 143 pixels from the middle, then darker outwards. The corners are
    // about 250 pixels away and get an opacity of about 110 out of 255. It has to be painted last
    // to tint the whole scene.
    vig.setColorAt(0.55, QColor(0, 64, 0, 0));
    vig.setColorAt(1.0, QColor(0, 64, 0, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(vig);
    p.drawRect(QRectF(0, 0, W, H));
}

}  // namespace

int main(int argc, char** argv) {
    // Needed before any text is drawn, as fonts depend on it. It also takes Qt's own options out
    // of argc and argv, so the check below sees what is left for the program.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures ASSETS_DIR\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const QString icons = assets + "/icons";
    const QString pictures = assets + "/pictures";
    // Creates missing parent directories too, and is content if the path exists. The result is not
    // looked at here; without the directory the saves below fail and are reported.
    QDir().mkpath(icons);
    QDir().mkpath(pictures);

    // Gathered with &=, which always evaluates its right side: after a failed file the rest are
    // still written, and the exit status is 1 at the end.
    bool ok = true;
    // One row per toolbar icon: key becomes the file name as it stands, capitals included, and
    // draw paints in 32-unit space.
    const struct {
        const char* key;
        void (*draw)(QPainter&);
    } list[] = {
        {"New", iconNew},
        {"Jyushin", iconJyushin},
        {"Tyakushin", iconTyakushin},
        {"Soushin", iconSoushin},
        {"Vip", iconVip},
        {"Address", iconAddress},
        {"Fold", iconFold},
        {"FLASH", iconFlash},
        {"Help", iconHelp},
        {"Set", iconSet},
        {"MojiColor", iconMojiColor},
        {"Taiki", iconTaiki},
        {"Pass", iconPass},
        {"BackPicture", iconBackPicture},
        {"Stay", iconStay},
    };
    for (const auto& item : list) ok &= saveIcon(icons, item.key, 32, item.draw);
    ok &= saveIcon(icons, "app", 64, iconApp);

    // This format has no transparency and the image is not cleared first; that works because
    // drawStandby() begins by filling the whole area with sky.
    QImage still(401, 300, QImage::Format_RGB32);
    QPainter p(&still);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawStandby(p);
    p.end();
    const QString stillPath = pictures + "/standby.png";
    const bool stillOk = still.save(stillPath);
    std::printf("%s %s\n", stillOk ? "wrote" : "FAILED", qPrintable(stillPath));
    ok &= stillOk;
    return ok ? 0 : 1;
}
