#include "AquariumView.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "DizizodFiles.h"
#include "forms/Twips.h"
#include "paths/ProgramFolder.h"

namespace dizizod {
namespace {

// The side of the cells in which the rising points are repainted, in pixels.
constexpr int kPointCell = 8;

// Twips to pixels for places that may have drifted far away (the mouth bubble keeps
// rising for as long as the program runs): kept within what a painter can take.
int px(double twips) {
    return int(std::clamp(std::lround(twips / forms::kTwipsPerPixel), -100000L, 100000L));
}

// The rising points, old and new, as cells of a grid that hold one: a region of a few
// rectangles, sorted, one height per row and never touching, as a region is made from
// rectangles (one union a point would make the region itself the costliest part of a
// frame). cells and runs are room kept from one frame to the next.
QRegion cellsAround(const std::vector<QPoint>& was, const std::vector<QPoint>& now, QSize area,
                    std::vector<QPoint>& cells, std::vector<QRect>& runs) {
    cells.clear();
    for (const std::vector<QPoint>* points : {&was, &now})
        for (const QPoint& pt : *points)
            if (pt.x() >= 0 && pt.y() >= 0 && pt.x() < area.width() && pt.y() < area.height())
                cells.emplace_back(pt.x() / kPointCell, pt.y() / kPointCell);
    std::sort(cells.begin(), cells.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    runs.clear();
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t j = i + 1;
        while (j < cells.size() && cells[j].y() == cells[i].y() &&
               cells[j].x() == cells[j - 1].x() + 1)
            ++j;
        runs.emplace_back(cells[i].x() * kPointCell, cells[i].y() * kPointCell,
                          int(j - i) * kPointCell, kPointCell);
        i = j;
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

// Where the lights of one colour are drawn, a pixel more all round.
QRegion lightsArea(const std::vector<QPointF>& centres) {
    const int r = px(kLightRadiusTwips) + 1;
    QRegion area;
    for (const QPointF& c : centres)
        area += QRect(px(c.x()) - r, px(c.y()) - r, 2 * r + 1, 2 * r + 1);
    return area;
}

// A picture is drawn through one rectangle of a repaint at a time: through the whole of a
// region of many, the painter takes a slow path that hands the rows out to other threads.
void drawPiecewise(QPainter& p, const QRegion& region, const QRect& at, const QPixmap& picture,
                   const QRect& source) {
    for (const QRect& r : region& at) {
        p.setClipRect(r);
        p.drawPixmap(at, picture, source);
    }
    p.setClipping(false);
}

QRect pxRect(const TwipsRect& r) {
    return QRect(px(r.left), px(r.top), std::max(1, px(r.width)), std::max(1, px(r.height)));
}

}  // namespace

QPixmap plainPicture(const QString& path) {
    // A pipe or a device under a picture's name would hold the window in the read.
    return QFileInfo(path).isFile() ? QPixmap(path) : QPixmap();
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setPixmap(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) return;
    QPainter p(this);
    drawPiecewise(p, event->region(), picture_.rect(), picture_, picture_.rect());
}

AquariumView::AquariumView(const FishTank& tank, const QString& dataFolder, QWidget* parent)
    : QWidget(parent), tank_(tank) {
    const auto load = [&dataFolder](const QString& name) {
        return plainPicture(paths::resolveUnder(dataFolder, name));
    };
    tile_ = load(files::waterTile()).copy(0, 0, 32, 32);
    strip_ = load(files::bottomStrip());
    food_ = load(files::food());
    swimming_ = {load(files::fishLeft(0)), load(files::fishLeft(1)), load(files::fishRight(0)),
                 load(files::fishRight(1))};
    eating_ = load(files::fishEating());
    bubble_ = load(files::bubble());
    setFixedSize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));
    setAttribute(Qt::WA_OpaquePaintEvent);
    redArea_ = lightsArea(redLightCentres());
    yellowArea_ = lightsArea(yellowLightCentres());

    // 33 x 23 tiles: a little more than the area, as the frame draws them; only the
    // strip's left 900 pixels are copied.
    backdrop_ = QPixmap(size());
    backdrop_.fill(Qt::black);
    QPainter p(&backdrop_);
    if (!tile_.isNull()) p.drawTiledPixmap(QRect(0, 0, 33 * 32, 23 * 32), tile_);
    if (!strip_.isNull()) p.drawPixmap(QPoint(200, 490), strip_, QRect(0, 0, 900, 100));
}

AquariumView::Painted AquariumView::current() const {
    const Scene& scene = tank_.scene();
    Painted now;
    now.framed = scene.framed;
    now.food = scene.framed && scene.food && !food_.isNull();
    now.points.reserve(scene.points.size());
    for (const QPointF& pt : scene.points) now.points.emplace_back(px(pt.x()), px(pt.y()));
    now.redLights = scene.redLights;
    now.yellowLights = scene.yellowLights;
    now.texts = scene.texts;
    now.fish = fishPixmap(tank_.fishPicture()).isNull() ? FishPicture::None : tank_.fishPicture();
    if (now.fish != FishPicture::None) now.fishAt = pxRect(tank_.fish());
    now.bubble = tank_.mouthBubbleShown() && !bubble_.isNull();
    if (now.bubble) now.bubbleAt = pxRect(tank_.mouthBubble());
    return now;
}

QRect AquariumView::textArea(const QStringList& texts) const {
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString& text : texts) width = std::max(width, fm.horizontalAdvance(text));
    // Glyphs may reach a little past their advance.
    return QRect(px(kGrumbleTextAt.x()) - 4, px(kGrumbleTextAt.y()) - 2, width + 8,
                 fm.height() + 4);
}

void AquariumView::sceneChanged() {
    Painted now = current();
    const Painted& was = painted_;
    now.textAt = now.texts == was.texts ? was.textAt : textArea(now.texts);
    if (now.framed != was.framed) {
        painted_ = std::move(now);
        update();
        return;
    }
    QRegion dirty;
    if (now.food != was.food) dirty += QRect(kFoodAtPx.toPoint(), QSize(41, 29));
    if (now.points != was.points)
        dirty += cellsAround(was.points, now.points, size(), cells_, runs_);
    if (now.redLights != was.redLights) dirty += redArea_;
    if (now.yellowLights != was.yellowLights) dirty += yellowArea_;
    if (now.texts != was.texts) dirty += was.textAt | now.textAt;
    if (now.fish != was.fish || now.fishAt != was.fishAt) dirty += QRegion(was.fishAt) + now.fishAt;
    if (now.bubble != was.bubble || now.bubbleAt != was.bubbleAt)
        dirty += QRegion(was.bubbleAt) + now.bubbleAt;
    painted_ = std::move(now);
    // What lies under the strip is never seen; repainting it would repaint the strip's
    // controls too.
    for (const QObject* child : children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w && w->isVisible() && w->autoFillBackground() &&
            w->palette().color(w->backgroundRole()).alpha() == 255)
            dirty -= w->geometry();
    }
    if (!dirty.isEmpty()) update(dirty);
}

const QPixmap& AquariumView::textPicture(const QStringList& texts, const QRect& at) {
    if (text_.texts != texts || text_.pixmap.size() != at.size()) {
        // The lines are drawn once into a clear picture of their own: shaping them at
        // every repaint that touches them (the fish swims across them) costs more than
        // the rest of that repaint.
        text_.texts = texts;
        text_.pixmap = QPixmap(at.size());
        text_.pixmap.fill(Qt::transparent);
        QPainter p(&text_.pixmap);
        p.setPen(Qt::white);
        p.setFont(font());
        const QPoint origin(px(kGrumbleTextAt.x()) - at.left(),
                            px(kGrumbleTextAt.y()) - at.top() + QFontMetrics(font()).ascent());
        for (const QString& text : texts) p.drawText(origin, text);
    }
    return text_.pixmap;
}

const QPixmap& AquariumView::fishPixmap(FishPicture picture) const {
    switch (picture) {
        case FishPicture::Left0:
            return swimming_[0];
        case FishPicture::Left1:
            return swimming_[1];
        case FishPicture::Right0:
            return swimming_[2];
        case FishPicture::Right1:
            return swimming_[3];
        case FishPicture::Eating:
            return eating_;
        case FishPicture::None:
            break;
    }
    return none_;
}

const QPixmap& AquariumView::scaledFish(FishPicture picture, QSize size) {
    Scaled& kept = scaled_[size_t(picture)];
    if (kept.picture != picture || kept.pixmap.size() != size) {
        kept.picture = picture;
        kept.pixmap =
            fishPixmap(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return kept.pixmap;
}

void AquariumView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRegion& region = event->region();
    const Scene& scene = tank_.scene();
    for (const QRect& r : region) {
        if (scene.framed)
            p.drawPixmap(r, backdrop_, r);
        else
            p.fillRect(r, Qt::black);
    }
    const auto drawPicture = [&p, &region](const QRect& at, const QPixmap& picture,
                                           const QRect& source) {
        drawPiecewise(p, region, at, picture, source);
    };
    if (scene.framed && scene.food && !food_.isNull())
        drawPicture(QRect(kFoodAtPx.toPoint(), QSize(41, 29)), food_, QRect(0, 0, 41, 29));
    if (!scene.points.empty()) {
        points_.clear();
        for (const QPointF& pt : scene.points) points_.emplace_back(px(pt.x()), px(pt.y()));
        p.setPen(Qt::white);
        p.drawPoints(points_.data(), int(points_.size()));
    }
    p.setBrush(Qt::NoBrush);
    const auto lights = [&p, &region](const std::vector<QPointF>& centres, const QRegion& area,
                                      QColor colour) {
        if (!region.intersects(area)) return;
        p.setPen(colour);
        const int r = px(kLightRadiusTwips);
        for (const QPointF& c : centres) p.drawEllipse(QPoint(px(c.x()), px(c.y())), r, r);
    };
    if (scene.redLights) lights(redLightCentres(), redArea_, QColor(255, 0, 0));
    if (scene.yellowLights) lights(yellowLightCentres(), yellowArea_, QColor(255, 255, 0));
    if (!scene.texts.isEmpty()) {
        const QRect at = scene.texts == painted_.texts ? painted_.textAt : textArea(scene.texts);
        if (region.intersects(at)) {
            const QPixmap& lines = textPicture(scene.texts, at);
            drawPicture(at, lines, lines.rect());
        }
    }

    const FishPicture picture = tank_.fishPicture();
    if (!fishPixmap(picture).isNull()) {
        const QRect at = pxRect(tank_.fish());
        if (region.intersects(at)) {
            const QPixmap& fish = scaledFish(picture, at.size());
            drawPicture(at, fish, fish.rect());
        }
    }
    if (tank_.mouthBubbleShown() && !bubble_.isNull()) {
        const QRect at = pxRect(tank_.mouthBubble());
        if (region.intersects(at)) drawPicture(at, bubble_, bubble_.rect());
    }
}

void AquariumView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Presses on the strip or the decoration reach here too; they are not the water.
    if (childAt(event->position().toPoint())) return;
    emit pressedOnWater();
}

}  // namespace dizizod
