#pragma once
// The notice board: one line of text above every other window for a moment. It has no
// logic of its own; whoever has something to announce fills Text1, shows the board,
// waits and unloads it (showNotice() does all four).

#include "forms/Form.h"

class QLineEdit;
class QTimer;

class Msg2Form : public forms::Form {
    Q_OBJECT
  public:
    Msg2Form();

    // Loading already puts the board on top and shows it.
    void load() override;

    // Widens the board to show Text1's whole text on its one line.
    void fitText();

    QLineEdit* Text1;  // the notice, in blue, centred

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Moves the board off every dialog that shows (a message box above all), so that it
    // never hides a dialog's text or buttons.
    void keepClearOfDialogs();

    QTimer* look_ = nullptr;
};

namespace forms {
Msg2Form* msg2Form();
bool msg2FormExists();
}  // namespace forms

// Shows text on the notice board for holdMs milliseconds, then unloads the board. The
// program's events go on during the hold. The board is one shared window: a notice
// given during another's hold writes into the same board, and whichever hold ends
// first takes the board away.
// A notice longer than the board's usual line widens the board and is held longer,
// as long as it takes to read (noticeHoldMs).
void showNotice(const QString& text, int holdMs);
int noticeHoldMs(const QString& text, int holdMs);
