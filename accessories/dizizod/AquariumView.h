#pragma once
// The aquarium's client area: paints what the fish tank's image holds (water tiles,
// bottom strip, food, bubble points, lights, grumble lines), then the fish and its
// mouth bubble, stretched to their places. The strip at the top and the decoration are
// child controls above it.

#include <QPixmap>
#include <QWidget>
#include <array>

#include "FishTank.h"

namespace dizizod {

// The picture in a plain file; an empty one for anything else or what cannot be read.
QPixmap plainPicture(const QString& path);

class AquariumView : public QWidget {
    Q_OBJECT
  public:
    AquariumView(const FishTank& tank, const QString& dataFolder, QWidget* parent = nullptr);

  signals:
    // A press on the water itself (not on a control).
    void pressedOnWater();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    const QPixmap& fishPixmap(FishPicture picture) const;

    const FishTank& tank_;
    QPixmap tile_;
    QPixmap strip_;
    QPixmap food_;
    std::array<QPixmap, 4> swimming_;  // left 0, left 1, right 0, right 1
    QPixmap eating_;
    QPixmap bubble_;
    QPixmap none_;
};

}  // namespace dizizod
