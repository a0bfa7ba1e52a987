#pragma once
// A text cursor that blinks for ever repaints its box twice a second, also while its program
// is left alone for hours. As desktops do, the cursor stops blinking and stays lit once
// nothing has been typed, pressed or focused for a while, and blinks again at the next key,
// press or change of focus.

#include <QObject>
#include <QTimer>

class QCoreApplication;

namespace forms {

// How long the cursor blinks after the last key, press or change of focus.
inline constexpr int kCaretRestMs = 10000;

class CaretRest : public QObject {
    Q_OBJECT
  public:
    // Watches the whole application from now on; the blink time the platform gives is
    // kept and given back at each wake.
    explicit CaretRest(QCoreApplication& app, int restAfterMs = kCaretRestMs);
    ~CaretRest() override;

    bool resting() const { return resting_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void wake();
    void rest();

    QTimer idle_;
    int blinkMs_ = 0;
    bool resting_ = false;
};

}  // namespace forms
