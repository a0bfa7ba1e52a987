/*
 * Drives the run through single-shot timers: each turn polls for a cancel, shows the progress
 * before a block, does one step and schedules the next turn. Once the run has ended, it shows the
 * closing line, releases the blocks and closes after 100 ms.
 */
#include "CleanerDriver.h"

#include <QTimer>

#include "CleanerTexts.h"

namespace sivrak {

CleanerDriver::CleanerDriver(CleaningRun& run, ProgressDialog* dialog, QObject* parent)
    : QObject(parent), run_(run), dialog_(dialog) {}

void CleanerDriver::start() { QTimer::singleShot(0, this, &CleanerDriver::turn); }

void CleanerDriver::turn() {
    if (dialog_ && dialog_->takeCancelRequest()) run_.cancel();
    if (!run_.finished() && run_.atBlockStart() && run_.index() < kSlotCount) {
        run_.lookBeforeBlock();
        if (dialog_)
            dialog_->showProgress(texts::progress(run_.usedMegabytes(), run_.index()),
                                  run_.index());
        emit blockShown(run_.index());
        // A cancel that came while the status was shown still stops this block.
        if (dialog_ && dialog_->takeCancelRequest()) run_.cancel();
    }
    if (!run_.finished()) {
        // Read before step(), which may itself start or finish a block and change the answer.
        const bool betweenBlocks = run_.atBlockStart();
        run_.step();
        QTimer::singleShot(betweenBlocks ? 1 : 0, this, &CleanerDriver::turn);
        return;
    }
    if (dialog_) dialog_->showFinished(run_.index());
    run_.releaseAll();
    QTimer::singleShot(100, this, &CleanerDriver::close);
}

void CleanerDriver::close() {
    // Deferred deletion lets events being handled for the dialog finish first.
    if (dialog_) dialog_->deleteLater();
    done_ = true;
    emit finished();
}

}  // namespace sivrak
