/*
 * Paints every picture from constants and synthesises the water sound, reading no input files.
 * pictures() calls one drawing function per image and pairs the result with its file name, while
 * babble() stands apart and fills a WaveSound. The helpers in the unnamed namespace paint on a
 * painter their caller has set up and leave its pen and brush changed, so each caller sets its own
 * again before drawing on. Later shapes cover earlier ones, which makes the order of the drawing
 * calls part of each picture.
 */
#include "art/Art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <random>

#include "DizizodFiles.h"

namespace dizizod::art {
namespace {

constexpr double kPi = std::numbers::pi;

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the pictures built on this one paint only part of
    // their area, so the rest must be made transparent first.
    img.fill(Qt::transparent);
    return img;
}

int clampByte(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// Deep water with soft light ripples; periodic in 32 pixels both ways.
QColor waterAt(int x, int y, double phase) {
    // Both angles make a full turn in 32 pixels and enter the sines below only in whole multiples
    // or through sin(b), so pixel 32 equals pixel 0. A factor such as 1.5 on a or b would break
    // the seam.
    const double a = 2 * kPi * x / 32.0;
    const double b = 2 * kPi * y / 32.0;
    const double ripple = std::sin(a + std::sin(b) * 1.3 + phase) * std::cos(b * 2 - a + phase) +
                          0.5 * std::sin(2 * a + 3 * b);
    // The ripple lies within -1.5 and 1.5. Troughs are cut to 0 and keep the base colour, and the
    // cube narrows the crests: 0.5 gives 2.25, 1 gives 18 and 1.5 gives 60.75, which stays below
    // 255 in each channel.
    const double light = std::pow(std::max(0.0, ripple), 3) * 18;
    return QColor(clampByte(8 + light * 0.6), clampByte(54 + light), clampByte(104 + light * 1.2));
}

void drawWindow(QPainter& p, double cx, double cy) {
    p.setPen(QPen(QColor(60, 48, 36), 1));
    p.setBrush(QColor(24, 28, 40));
    p.drawRoundedRect(QRectF(cx - 6, cy - 6, 12, 12), 2, 2);
}

// A sunken house of stone whose windows sit where the lights flash.
void drawHouse(QPainter& p, const QRectF& body, const std::vector<QPointF>& windows, QColor stone) {
    QLinearGradient g(body.topLeft(), body.topRight());
    g.setColorAt(0, stone.lighter(125));
    g.setColorAt(1, stone.darker(140));
    p.setPen(QPen(stone.darker(180), 1.5));
    p.setBrush(g);
    QPainterPath roof;
    roof.moveTo(body.left() - 8, body.top());
    // The peak stands 18 above the body: a body starting at y = 22 peaks at 4, while one starting
    // at 2 peaks at -16 and is cut by the image's edge.
    roof.lineTo(body.center().x(), body.top() - 18);
    roof.lineTo(body.right() + 8, body.top());
    roof.closeSubpath();
    p.drawRect(body);
    p.setBrush(stone.darker(150));
    p.drawPath(roof);
    // Moss on the edges.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 60, 150));
    // Six tufts at fifths of the width, so the first and last sit on the bottom corners.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(body.left() + i * body.width() / 5, body.bottom() - 2), 6, 3);
    // Windows come last because they lie on top of the wall and drawWindow replaces the pen and
    // brush.
    for (const QPointF& w : windows) drawWindow(p, w.x(), w.y());
}

void drawWeed(QPainter& p, double x, double bottom, double height, double sway, QColor c) {
    QPainterPath path;
    // The blade is 6 wide at the root and closes to a single point at the tip. The sign of sway
    // chooses the side it leans to: x = 20, bottom = 96, height = 60, sway = 3 puts the tip at
    // (24.5, 36).
    path.moveTo(x - 3, bottom);
    path.cubicTo(x - 10 + sway, bottom - height * 0.4, x + 8 + sway, bottom - height * 0.7,
                 x + sway * 1.5, bottom - height);
    path.cubicTo(x + 10 + sway, bottom - height * 0.7, x - 4 + sway, bottom - height * 0.4, x + 3,
                 bottom);
    path.closeSubpath();
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawPath(path);
}

void drawPebbles(QPainter& p, const QRectF& area, int count, unsigned seed) {
    // A fixed seed restarts the same number sequence on each call. Adding or reordering draws in
    // the loop shifts the pebbles that follow.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ux(area.left(), area.right());
    std::uniform_real_distribution<double> uy(area.top(), area.bottom());
    std::uniform_real_distribution<double> us(2, 6);
    std::uniform_int_distribution<int> shade(90, 190);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const int s = shade(gen);
        p.setBrush(QColor(s, s - 10, s - 30));
        const double r = us(gen);
        // Only the centre is kept inside the area; a pebble can reach up to 6 pixels past its
        // sides.
        p.drawEllipse(QPointF(ux(gen), uy(gen)), r, r * 0.7);
    }
}

// The arowana facing left, in a 310 x 120 box: a long silver body with large scales,
// an upturned mouth with two barbels, the long fins near the tail and a fan tail.
// frame 1 bends the tail and fins the other way.
void paintFishLeft(QPainter& p, int frame) {
    // Every moving point adds a multiple of flick, so the frames swing about one middle shape: the
    // upper tail tip is at y = 48 in frame 0 and 32 in frame 1. Points where a fin meets the body
    // leave flick out and stay joined.
    const double flick = frame == 0 ? 1 : -1;
    p.setRenderHint(QPainter::Antialiasing);

    // Tail.
    QPainterPath tail;
    // Tail and long fins are painted before the body, which then hides their roots.
    tail.moveTo(250, 60);
    tail.cubicTo(275, 40 + 6 * flick, 298, 28 + 8 * flick, 306, 40 + 8 * flick);
    tail.cubicTo(300, 56, 300, 66, 306, 82 + 8 * flick);
    tail.cubicTo(296, 94 + 8 * flick, 274, 82 + 6 * flick, 250, 64);
    tail.closeSubpath();
    QLinearGradient tg(250, 0, 306, 0);
    tg.setColorAt(0, QColor(226, 176, 80));
    tg.setColorAt(1, QColor(196, 64, 40, 220));
    p.setPen(QPen(QColor(130, 70, 30), 1.2));
    p.setBrush(tg);
    p.drawPath(tail);

    // Dorsal and anal fins, long and low, near the tail.
    QPainterPath dorsal;
    dorsal.moveTo(176, 36);
    dorsal.cubicTo(200, 22 - 3 * flick, 236, 24, 256, 52);
    dorsal.lineTo(238, 50);
    dorsal.closeSubpath();
    QPainterPath anal;
    anal.moveTo(170, 86);
    anal.cubicTo(196, 106 + 3 * flick, 232, 100, 256, 68);
    anal.lineTo(236, 72);
    anal.closeSubpath();
    p.setBrush(QColor(214, 150, 70, 230));
    p.drawPath(dorsal);
    p.drawPath(anal);

    // Body.
    QPainterPath body;
    body.moveTo(14, 50);
    body.cubicTo(40, 28, 120, 26, 190, 36);
    body.cubicTo(230, 42, 250, 54, 256, 62);
    body.cubicTo(250, 70, 230, 80, 190, 86);
    body.cubicTo(120, 96, 44, 92, 18, 70);
    // The last curve returns to the starting point, so the outline is closed without
    // closeSubpath().
    body.cubicTo(8, 64, 8, 56, 14, 50);
    QLinearGradient bg(0, 30, 0, 95);
    bg.setColorAt(0, QColor(120, 130, 110));
    bg.setColorAt(0.35, QColor(236, 232, 206));
    bg.setColorAt(0.7, QColor(246, 210, 150));
    bg.setColorAt(1, QColor(200, 150, 90));
    p.setPen(QPen(QColor(90, 80, 60), 1.5));
    p.setBrush(bg);
    p.drawPath(body);

    // Scales: rows of arcs, clipped to the body.
    p.save();
    // The clip must end with the restore() below, or the pectoral fin and the barbels, which reach
    // outside the body, would be cut off.
    p.setClipPath(body);
    p.setPen(QPen(QColor(150, 120, 70, 170), 1.2));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 5; ++row) {
        const double y = 36 + row * 12;
        for (int col = 0; col < 12; ++col) {
            // Odd rows shift by 7.5, half the column spacing of 15, so the scales interlock like
            // bricks.
            const double x = 70 + col * 15 + (row % 2) * 7.5;
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // From 90 through 180 degrees gives the left half of the circle, the side towards the
            // head.
            p.drawArc(QRectF(x - 8, y - 7, 16, 16), 90 * 16, 180 * 16);
        }
    }
    p.restore();

    // Pectoral fin.
    QPainterPath pect;
    pect.moveTo(64, 78);
    pect.cubicTo(74, 98 + 4 * flick, 96, 106 + 5 * flick, 108, 100 + 4 * flick);
    pect.cubicTo(96, 92, 82, 84, 72, 74);
    pect.closeSubpath();
    p.setPen(QPen(QColor(140, 90, 40), 1));
    p.setBrush(QColor(236, 170, 90, 220));
    p.drawPath(pect);

    // Gill, eye, mouth, barbels.
    p.setPen(QPen(QColor(110, 90, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(44, 38, 30, 46), 60 * 16, 240 * 16);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 250, 240));
    p.drawEllipse(QPointF(32, 52), 7, 7);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(31, 52), 3.5, 3.5);
    p.setPen(QPen(QColor(80, 60, 40), 1.6));
    p.drawLine(QPointF(12, 52), QPointF(30, 64));
    p.setPen(QPen(QColor(120, 100, 70), 2));
    QPainterPath barbels;
    barbels.moveTo(12, 50);
    // The two barbels take flick with opposite signs, so their tips move against each other: y =
    // 30 and 25 in frame 0, 26 and 29 in frame 1.
    barbels.cubicTo(4, 44, 2, 36, 6, 28 + 2 * flick);
    barbels.moveTo(14, 51);
    barbels.cubicTo(9, 42, 10, 34, 16, 27 - 2 * flick);
    p.drawPath(barbels);
}

}  // namespace

QImage waterTile() {
    // No fill is needed, since the loops set every pixel. Each tile restarts x at 0 and therefore
    // wraps on its own.
    QImage img(160, 32, QImage::Format_ARGB32_Premultiplied);
    // Five tiles side by side, the first is the one drawn; the others are lighter phases
    // of the same ripples.
    for (int tile = 0; tile < 5; ++tile)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                img.setPixelColor(tile * 32 + x, y, waterAt(x, y, tile * 0.9));
    return img;
}

QImage bottomStrip() {
    QImage img(940, 100, QImage::Format_ARGB32_Premultiplied);
    // The same colour waterAt gives where there is no light, so the strip's background matches the
    // dark water.
    img.fill(QColor(8, 54, 104));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Sand rising to the front.
    QPainterPath sand;
    sand.moveTo(0, 100);
    sand.lineTo(0, 60);
    // The two waves keep the crest between y = 52 and 72. The step of 20 divides 940, so the last
    // point falls exactly on the right edge.
    for (int x = 0; x <= 940; x += 20)
        sand.lineTo(x, 62 + 6 * std::sin(x / 37.0) + 4 * std::sin(x / 11.0));
    sand.lineTo(940, 100);
    sand.closeSubpath();
    QLinearGradient sg(0, 55, 0, 100);
    sg.setColorAt(0, QColor(194, 170, 120));
    sg.setColorAt(1, QColor(130, 104, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawPath(sand);
    drawPebbles(p, QRectF(0, 70, 940, 30), 160, 7);

    // The village: the windows are where the red and yellow lights flash.
    drawHouse(p, QRectF(58, 2, 90, 70), {{73, 13}, {133, 13}, {73, 43}, {133, 43}},
              QColor(150, 120, 100));
    // Window centres are absolute, not relative to the body: 393 and 453 are 15 in from the sides
    // at 378 and 468. Moving a house means moving its windows as well.
    drawHouse(p, QRectF(378, 22, 90, 62), {{393, 37}, {453, 37}, {393, 67}, {453, 67}},
              QColor(120, 130, 150));
    drawHouse(p, QRectF(485, 22, 90, 66), {{500, 37}, {560, 37}, {500, 70}, {560, 70}},
              QColor(160, 110, 90));

    // A coral tree with its lights at the tips of its tiers.
    p.setPen(QPen(QColor(120, 40, 40), 1));
    p.setBrush(QColor(210, 90, 80));
    // The trunk goes first and the tiers cover most of it; only y = 82 to 88 stays visible.
    p.drawRect(QRectF(239, 62, 8, 26));
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers start 27 apart but are 34 high, so each overlaps the one above by 7: the first
        // ends at 28 and the second begins at 21.
        const double top = -6 + tier * 27;
        const double half = 8 + tier * 6;
        QPainterPath t;
        t.moveTo(243, top);
        t.lineTo(243 - half - 4, top + 34);
        t.lineTo(243 + half + 4, top + 34);
        t.closeSubpath();
        p.setBrush(QColor(220 - tier * 20, 100 + tier * 10, 90));
        p.drawPath(t);
    }

    // Weed along the bottom.
    const double weeds[][3] = {{20, 60, 3},  {190, 70, -4}, {300, 64, 5}, {340, 50, -3},
                               {610, 76, 4}, {660, 58, -5}, {720, 68, 3}, {800, 72, -4},
                               {870, 60, 5}, {910, 66, -3}};
    // Height also sets the green, 216 for the tallest here. A weed higher than 115 would push it
    // past 255.
    for (const auto& w : weeds) drawWeed(p, w[0], 96, w[1], w[2], QColor(50, 140 + int(w[1]), 70));
    return img;
}

QImage frog() {
    QImage img = blank(41, 29);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 20), 1));
    p.setBrush(QColor(70, 170, 60));
    // Legs, body, head and eyes, seen from above.
    p.drawEllipse(QRectF(2, 16, 12, 8));
    p.drawEllipse(QRectF(27, 16, 12, 8));
    p.drawEllipse(QRectF(5, 4, 9, 7));
    p.drawEllipse(QRectF(27, 4, 9, 7));
    p.drawEllipse(QRectF(10, 6, 21, 20));
    p.setBrush(QColor(110, 200, 90));
    p.drawEllipse(QRectF(13, 2, 15, 12));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(12, 1, 7, 7));
    p.drawEllipse(QRectF(22, 1, 7, 7));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(14.5, 3, 3, 3));
    p.drawEllipse(QRectF(24.5, 3, 3, 3));
    p.setBrush(QColor(40, 110, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(16, 16, 4, 3));
    p.drawEllipse(QRectF(22, 19, 3, 3));
    return img;
}

QImage decoration() {
    QImage img = blank(223, 74);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double weeds[][3] = {{18, 64, 4}, {40, 50, -3}, {176, 60, 5}, {205, 70, -4}};
    // Weeds before rocks, so the rocks hide their roots.
    for (const auto& w : weeds) drawWeed(p, w[0], 74, w[1], w[2], QColor(40, 150, 80));
    // Rocks.
    const QRectF rocks[] = {{30, 38, 80, 40}, {90, 30, 70, 48}, {140, 46, 60, 32}, {0, 50, 44, 28}};
    for (const QRectF& r : rocks) {
        // The bright centre sits up and to the left of the middle, as if lit from there: the first
        // rock has its middle at (70, 58) and its highlight at (54, 48).
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 4), r.width() / 1.5);
        g.setColorAt(0, QColor(170, 160, 150));
        g.setColorAt(1, QColor(70, 66, 70));
        p.setPen(QPen(QColor(50, 46, 50), 1));
        p.setBrush(g);
        p.drawEllipse(r);
    }
    drawPebbles(p, QRectF(4, 66, 215, 8), 40, 11);
    return img;
}

QImage fish(bool facingRight, int frame) {
    QImage img = blank(310, 120);
    {
        // The inner block ends the painter, so drawing is complete before the image is mirrored or
        // returned.
        QPainter p(&img);
        paintFishLeft(p, frame);
    }
    return facingRight ? img.mirrored(true, false) : img;
}

QImage fishEating() {
    QImage img = blank(266, 193);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The fish rising head first to the frog, seen at an angle: the same fish turned up.
    p.translate(133, 104);
    p.rotate(32);
    p.scale(0.82, 1.15);
    // The transform calls act on a point in reverse order: shift, stretch, turn, then move into
    // place. The fish's (150, 60) becomes the pivot at (133, 104), and its mouth at (14, 50) lands
    // near (44, 35), beside the origin used for the legs below.
    p.translate(-150, -60);
    paintFishLeft(p, 0);
    p.resetTransform();
    // The frog's legs still showing from the mouth.
    p.translate(40, 34);
    p.rotate(-50);
    p.setPen(QPen(QColor(20, 70, 20), 1));
    p.setBrush(QColor(70, 170, 60));
    p.drawEllipse(QRectF(-18, -8, 18, 6));
    p.drawEllipse(QRectF(-18, 2, 18, 6));
    p.drawEllipse(QRectF(-24, -10, 7, 4));
    p.drawEllipse(QRectF(-24, 6, 7, 4));
    return img;
}

QImage bubble() {
    QImage img = blank(29, 31);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre matches the circle drawn below, and opacity grows from 40 to 200 towards the rim,
    // which makes the bubble look hollow.
    QRadialGradient g(QPointF(14.5, 15.5), 14);
    g.setColorAt(0, QColor(180, 220, 255, 40));
    g.setColorAt(0.8, QColor(200, 235, 255, 90));
    g.setColorAt(1, QColor(240, 250, 255, 200));
    p.setPen(QPen(QColor(230, 245, 255, 220), 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 2, 27, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QRectF(7, 7, 7, 5));
    return img;
}

std::vector<Picture> pictures() {
    // Each call paints all ten pictures afresh.
    return {
        {files::waterTile(), waterTile()},
        {files::bottomStrip(), bottomStrip()},
        {files::food(), frog()},
        {files::decoration(), decoration()},
        {files::fishLeft(0), fish(false, 0)},
        {files::fishLeft(1), fish(false, 1)},
        {files::fishRight(0), fish(true, 0)},
        {files::fishRight(1), fish(true, 1)},
        {files::fishEating(), fishEating()},
        {files::bubble(), bubble()},
    };
}

WaveSound babble() {
    constexpr int rate = 22050;
    constexpr int seconds = 4;
    constexpr int n = rate * seconds;
    std::mt19937 gen(20261217);
    std::uniform_real_distribution<double> white(-1, 1);

    // A low murmur: white noise through a one-pole low-pass run twice round the buffer,
    // so its end flows into its start and the loop has no seam.
    std::vector<double> noise(n);
    for (double& v : noise) v = white(gen);
    std::vector<double> murmur(n);
    // Kept outside the pass loop on purpose: the second pass overwrites the first, starting from
    // the state the first ended with. Resetting it would make the sound start from 0 again.
    double state = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            state += 0.04 * (noise[i] - state);
            murmur[i] = state;
        }

    // Bubbles: short tones whose pitch rises as they shrink, dying away quickly.
    std::vector<double> mix(n, 0.0);
    // The latest start is 85554 and a bubble lasts 2205 samples, so the last write is at 87758,
    // inside the 88200 samples, and no bubble crosses the loop's seam.
    std::uniform_real_distribution<double> startAt(0, n - rate * 0.12);
    std::uniform_real_distribution<double> pitch(300, 900);
    std::uniform_real_distribution<double> loud(0.15, 0.4);
    for (int b = 0; b < 26; ++b) {
        const int s = int(startAt(gen));
        const double f0 = pitch(gen);
        const double amp = loud(gen);
        double phase = 0;
        const int len = int(rate * 0.1);
        for (int i = 0; i < len; ++i) {
            const double t = double(i) / rate;
            const double f = f0 * (1 + 6 * t);
            // The phase is summed step by step because the pitch changes, from f0 to about 1.6
            // times f0; computing it from t and the current pitch would bend the tone further.
            phase += 2 * kPi * f / rate;
            // Added rather than assigned, as bubbles may overlap. The decay has reached about 1
            // percent at the end, so the cut is not heard as a click.
            mix[s + i] += amp * std::exp(-t * 45) * std::sin(phase);
        }
    }

    WaveSound sound;
    sound.sample = WaveSound::Sample::Int16;
    sound.channels = 1;
    sound.sampleRate = rate;
    sound.bytesPerFrame = 2;
    sound.data.resize(n * 2);
    for (int i = 0; i < n; ++i) {
        // The clamp bounds the sum before it is halved, so samples stay within 16384 either way
        // and fit qint16.
        const double v = std::clamp(murmur[i] * 1.6 + mix[i], -1.0, 1.0) * 0.5;
        // Wave files store PCM samples in little-endian order, whatever the host uses.
        qToLittleEndian(qint16(std::lround(v * 32767)), sound.data.data() + 2 * i);
    }
    return sound;
}

}  // namespace dizizod::art
