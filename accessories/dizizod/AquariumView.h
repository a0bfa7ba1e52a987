#pragma once
// The aquarium's client area: paints what the fish tank's image holds (water tiles,
// bottom strip, food, bubble points, lights, grumble lines), then the fish and its
// mouth bubble, stretched to their places. The strip at the top and the decoration are
// child controls above it.
//
// The aquarium runs for hours beside other work: a change repaints only the places
// where something was or now is (sceneChanged()), from a backdrop of the tiles and the
// strip drawn once and a fish scaled once per size.

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

#include "FishTank.h"

namespace dizizod {

// The picture in a plain file; an empty one for anything else or what cannot be read.
QPixmap plainPicture(const QString& path);

// A picture box without a border over the aquarium: its picture at its top left, cut to
// its size, with the water showing where the picture has none. The aquarium's repaints
// reach it many times a second in many small pieces; it draws the picture through each
// piece alone, which keeps the painter off its slow path for a region of many.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPixmap(const QPixmap& picture);
    const QPixmap& pixmap() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

class AquariumView : public QWidget {
    Q_OBJECT
  public:
    AquariumView(const FishTank& tank, const QString& dataFolder, QWidget* parent = nullptr);

    // The tank moved on: repaints what differs from what was last painted, and nothing
    // when nothing does.
    void sceneChanged();

  signals:
    // A press on the water itself (not on a control).
    void pressedOnWater();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // What a paint put on the screen, in pixels.
    struct Painted {
        bool framed = false;
        bool food = false;
        std::vector<QPoint> points;
        bool redLights = false;
        bool yellowLights = false;
        QStringList texts;
        FishPicture fish = FishPicture::None;
        QRect fishAt;
        bool bubble = false;
        QRect bubbleAt;
        QRect textAt;  // where the texts reach
    };
    Painted current() const;
    QRect textArea(const QStringList& texts) const;
    // The grumble lines as a picture the size of their area `at`.
    const QPixmap& textPicture(const QStringList& texts, const QRect& at);
    const QPixmap& fishPixmap(FishPicture picture) const;
    const QPixmap& scaledFish(FishPicture picture, QSize size);

    const FishTank& tank_;
    QPixmap tile_;
    QPixmap strip_;
    QPixmap food_;
    std::array<QPixmap, 4> swimming_;  // left 0, left 1, right 0, right 1
    QPixmap eating_;
    QPixmap bubble_;
    QPixmap none_;
    QPixmap backdrop_;  // the tiles and the strip of every frame
    struct Scaled {
        FishPicture picture = FishPicture::None;
        QPixmap pixmap;
    };
    std::array<Scaled, 6> scaled_;  // by picture, at the fish's size
    struct Lines {
        QStringList texts;
        QPixmap pixmap;
    };
    Lines text_;
    Painted painted_;
    QRegion redArea_;  // where the lights are drawn
    QRegion yellowArea_;
    // Room kept from one frame to the next.
    std::vector<QPoint> cells_;
    std::vector<QRect> runs_;
    std::vector<QPoint> points_;
};

}  // namespace dizizod
