#pragma once
// The standby window: a small clock above every other window that stands in for the
// main window while the main window is hidden; "復帰" brings the main window back.
// Closing it ends the program at once, without the main window's shutdown.

#include "forms/Form.h"

class QLineEdit;
class QPushButton;
class QTimer;

class TaikiForm : public forms::Form {
    Q_OBJECT
  public:
    TaikiForm();

    // Puts the window on top at the screen's corner, shows it and starts the clock.
    void load() override;
    // Never returns: the program ends here.
    bool queryUnload() override;

    void Command1_Click();
    void Timer1_Timer();

    QLineEdit* Text1;       // the time, green on black
    QPushButton* Command1;  // "復帰"
    QTimer* Timer1;

  signals:
    // "復帰": the main window comes back in front, before this window hides.
    void standbyEnded();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // At least the design's width, or leastWidthPx; the button at the right edge.
    void layOut(int leastWidthPx);
    // Grows the window so that its manager's title bar shows the whole caption.
    void fitCaptionToFrame();
};

namespace forms {
TaikiForm* taikiForm();
bool taikiFormExists();
}  // namespace forms
