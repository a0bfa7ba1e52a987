#pragma once
// Runs a cleaning run from the event loop, one chunk per turn, so that the progress
// dialog paints and its cancel button is seen between any two chunks. Between blocks
// it pauses a millisecond, which gives the system time to trim other processes.
// Without a dialog the same run goes on unseen and cannot be cancelled.

#include <QObject>
#include <QPointer>

#include "CleaningRun.h"
#include "ProgressDialog.h"

namespace sivrak {

class CleanerDriver : public QObject {
    Q_OBJECT
  public:
    CleanerDriver(CleaningRun& run, ProgressDialog* dialog, QObject* parent = nullptr);

    void start();
    bool isDone() const { return done_; }

  signals:
    // After the closing line was shown, every block given back and the short pause
    // before the dialog goes.
    void finished();
    // Each time the progress is shown before a block (for the pictures and tests).
    void blockShown(qint64 index);

  private:
    void turn();
    void close();

    CleaningRun& run_;
    QPointer<ProgressDialog> dialog_;
    bool done_ = false;
};

}  // namespace sivrak
