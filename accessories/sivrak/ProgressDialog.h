#pragma once
// The cleaner's progress dialog "最適化中": a status line, a progress bar over the
// hundred slots and the cancel button "中止". Cancelling (the button, Esc or the
// close box) hides the dialog at once and leaves a request that the run picks up.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sivrak {

class ProgressDialog : public QDialog {
    Q_OBJECT
  public:
    // widestFigure: the largest MB figure the status line will show, so that the
    // dialog is made wide enough for it.
    explicit ProgressDialog(double widestFigure = 0, QWidget* parent = nullptr);

    // Status line and bar position before a block; the bar runs from 1 to 100.
    void showProgress(const QString& status, qint64 position);
    // The closing status line and the bar at the final loop counter.
    void showFinished(qint64 position);

    // Whether cancel was asked for since the last call; clears the request.
    bool takeCancelRequest();

    QLabel* statusLabel() const { return status_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

  public slots:
    void reject() override;

  private:
    void setBarPosition(qint64 position);

    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool CancelRequested = false;
};

}  // namespace sivrak
