#pragma once
// The analog clock: a dial with hour, minute and second hands redrawn ten times a
// second, above every other window. The dial is a shipped picture; without it the
// clock draws a plain face of its own, so that its black hands always show.

#include <QPixmap>
#include <QPoint>
#include <array>

#include "forms/Form.h"

class QTimer;

// The picture box: the dial with the hands of the last tick over it.
class ClockFace : public QWidget {
    Q_OBJECT
  public:
    explicit ClockFace(QWidget* parent = nullptr);

    void setDial(const QPixmap& dial) { dial_ = dial; }
    const QPixmap& dial() const { return dial_; }
    void setHands(const std::array<QPoint, 3>& ends) { ends_ = ends; }
    // Hour, minute and second hand ends, in the box's pixels.
    const std::array<QPoint, 3>& hands() const { return ends_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap dial_;
    std::array<QPoint, 3> ends_{};
};

class TimeForm : public forms::Form {
    Q_OBJECT
  public:
    TimeForm();

    // Puts the window on top, shows it and loads the dial.
    void load() override;

    void Timer1_Timer();

    ClockFace* picMain;
    QTimer* Timer1;

  protected:
    bool event(QEvent* event) override;

  private:
    // At least the design's width, or leastWidthPx; the dial in the middle.
    void layOut(int leastWidthPx);
};

namespace forms {
TimeForm* timeForm();
bool timeFormExists();
}  // namespace forms

// The face drawn when the shipped dial is missing or unreadable: light, so that the
// black hands show on it.
QPixmap plainClockFace(int size);
