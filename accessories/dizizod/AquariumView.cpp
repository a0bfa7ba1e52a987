#include "AquariumView.h"

#include <QFileInfo>
#include <QMouseEvent>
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

void AquariumView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const Scene& scene = tank_.scene();
    if (scene.framed) {
        // 33 x 23 tiles: a little more than the area, as the frame draws them.
        if (!tile_.isNull()) p.drawTiledPixmap(QRect(0, 0, 33 * 32, 23 * 32), tile_);
        // Only the strip's left 900 pixels are copied.
        if (!strip_.isNull()) p.drawPixmap(QPoint(200, 490), strip_, QRect(0, 0, 900, 100));
        if (scene.food && !food_.isNull()) p.drawPixmap(kFoodAtPx, food_, QRectF(0, 0, 41, 29));
    }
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

    const QPixmap& fish = fishPixmap(tank_.fishPicture());
    if (!fish.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(pxRect(tank_.fish()), fish);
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
