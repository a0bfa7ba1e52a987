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

// Twips to pixels for places that may have drifted far away (the mouth bubble keeps
// rising for as long as the program runs): kept within what a painter can take.
int px(double twips) {
    return int(std::clamp(std::lround(twips / forms::kTwipsPerPixel), -100000L, 100000L));
}

// The rising points, old and new, as the cells of a coarse grid that hold one: a region
// of a few rectangles, where one rectangle a point would make the region itself the
// costliest part of a frame.
QRegion cellsAround(const std::vector<QPoint>& was, const std::vector<QPoint>& now, QSize area) {
    constexpr int kCell = 16;
    const int columns = (area.width() + kCell - 1) / kCell;
    const int rows = (area.height() + kCell - 1) / kCell;
    std::vector<char> marked(size_t(columns) * size_t(rows), 0);
    for (const std::vector<QPoint>* points : {&was, &now})
        for (const QPoint& pt : *points)
            if (pt.x() >= 0 && pt.y() >= 0 && pt.x() < area.width() && pt.y() < area.height())
                marked[size_t(pt.y() / kCell) * size_t(columns) + size_t(pt.x() / kCell)] = 1;
    // Runs of marked cells, row by row: sorted, one height per row, never touching, as
    // a region is made from rectangles.
    std::vector<QRect> runs;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            if (!marked[size_t(row) * size_t(columns) + size_t(column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && marked[size_t(row) * size_t(columns) + size_t(column)])
                ++column;
            runs.emplace_back(first * kCell, row * kCell, (column - first) * kCell, kCell);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

QRect pxRect(const TwipsRect& r) {
    return QRect(px(r.left), px(r.top), std::max(1, px(r.width)), std::max(1, px(r.height)));
}

}  // namespace

QPixmap plainPicture(const QString& path) {
    // A pipe or a device under a picture's name would hold the window in the read.
    return QFileInfo(path).isFile() ? QPixmap(path) : QPixmap();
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
    if (now.framed != was.framed) {
        painted_ = std::move(now);
        update();
        return;
    }
    QRegion dirty;
    if (now.food != was.food) dirty += QRect(kFoodAtPx.toPoint(), QSize(41, 29));
    if (now.points != was.points) dirty += cellsAround(was.points, now.points, size());
    const int r = px(kLightRadiusTwips) + 1;
    const auto lights = [&dirty, r](const std::vector<QPointF>& centres) {
        for (const QPointF& c : centres)
            dirty += QRect(px(c.x()) - r, px(c.y()) - r, 2 * r + 1, 2 * r + 1);
    };
    if (now.redLights != was.redLights) lights(redLightCentres());
    if (now.yellowLights != was.yellowLights) lights(yellowLightCentres());
    if (now.texts != was.texts) dirty += textArea(was.texts) | textArea(now.texts);
    if (now.fish != was.fish || now.fishAt != was.fishAt) dirty += QRegion(was.fishAt) + now.fishAt;
    if (now.bubble != was.bubble || now.bubbleAt != was.bubbleAt)
        dirty += QRegion(was.bubbleAt) + now.bubbleAt;
    painted_ = std::move(now);
    if (!dirty.isEmpty()) update(dirty);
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
    const Scene& scene = tank_.scene();
    for (const QRect& r : event->region()) {
        if (scene.framed)
            p.drawPixmap(r, backdrop_, r);
        else
            p.fillRect(r, Qt::black);
    }
    if (scene.framed && scene.food && !food_.isNull())
        p.drawPixmap(kFoodAtPx, food_, QRectF(0, 0, 41, 29));
    p.setPen(Qt::white);
    for (const QPointF& pt : scene.points) p.drawPoint(px(pt.x()), px(pt.y()));
    p.setBrush(Qt::NoBrush);
    const auto lights = [&p](const std::vector<QPointF>& centres, QColor colour) {
        p.setPen(colour);
        const int r = px(kLightRadiusTwips);
        for (const QPointF& c : centres) p.drawEllipse(QPoint(px(c.x()), px(c.y())), r, r);
    };
    if (scene.redLights) lights(redLightCentres(), QColor(255, 0, 0));
    if (scene.yellowLights) lights(yellowLightCentres(), QColor(255, 255, 0));
    if (!scene.texts.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(font());
        const QFontMetrics fm(font());
        for (const QString& text : scene.texts)
            p.drawText(QPoint(px(kGrumbleTextAt.x()), px(kGrumbleTextAt.y()) + fm.ascent()), text);
    }

    const FishPicture picture = tank_.fishPicture();
    if (!fishPixmap(picture).isNull()) {
        const QRect at = pxRect(tank_.fish());
        p.drawPixmap(at.topLeft(), scaledFish(picture, at.size()));
    }
    if (tank_.mouthBubbleShown() && !bubble_.isNull())
        p.drawPixmap(pxRect(tank_.mouthBubble()), bubble_);
}

void AquariumView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Presses on the strip or the decoration reach here too; they are not the water.
    if (childAt(event->position().toPoint())) return;
    emit pressedOnWater();
}

}  // namespace dizizod
