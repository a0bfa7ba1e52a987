// The progress dialog on a made-up machine, driven from the event loop as the program
// drives it: what it shows, and that cancelling in any way ends the run with every
// block given back.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "CleanerDriver.h"
#include "CleanerTexts.h"
#include "FakeMemory.h"
#include "ProgressDialog.h"
#include "support/CaptionFit.h"

using namespace sivrak;
using namespace sivrak_testing;

namespace {

// Plays whole cleaning runs on fake memory and watches them through the dialog and the driver's
// signals. The run looks at FakeProbe and takes its blocks from FakeAllocator, whose count of
// written bytes lowers what the probe reports next. The driver moves the run along from the event
// loop, and after start() a test has to let that loop turn, which the spy's wait does here for at
// most 30 seconds. A driver that is already done is caught first, since its finished signal would
// not come again. A timeout fails the test but returns from this helper alone.
void waitForEnd(CleanerDriver& driver) {
    if (driver.isDone()) return;
    QSignalSpy spy(&driver, &CleanerDriver::finished);
    ASSERT_TRUE(spy.wait(30000));
}

}  // namespace

TEST(SivrakProgressDialog, LooksAsDesigned) {
    ProgressDialog dialog(24103.0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("最適化中"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("中止"));
    EXPECT_TRUE(dialog.cancelButton()->isDefault());
    EXPECT_EQ(dialog.progressBar()->minimum(), 1);
    EXPECT_EQ(dialog.progressBar()->maximum(), 100);
    // A value below the minimum is how QProgressBar represents a bar with nothing filled in yet.
    EXPECT_LT(dialog.progressBar()->value(), 1) << "the bar starts empty";
    EXPECT_TRUE(dialog.statusLabel()->text().isEmpty());

    // Tries a long and a short caption, as the label must have room for either without cutting it
    // off.
    for (const auto& [figure, position] : {std::pair{24103.0, 100}, std::pair{0.0, 0}}) {
        dialog.showProgress(texts::progress(figure, position), position);
        EXPECT_EQ(dialog.statusLabel()->text(), texts::progress(figure, position));
        EXPECT_TRUE(testing_support::clippedCaptions(&dialog).isEmpty())
            << qPrintable(testing_support::clippedCaptions(&dialog).join(u'\n'));
    }
    dialog.showFinished(102);  // a step of 3 ends the counter past the bar's end
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("最適化処理が終了しました"));
    // QProgressBar ignores a value outside its range, so 102 handed on unchanged would leave the
    // bar where the loop above left it instead of full.
    EXPECT_EQ(dialog.progressBar()->value(), 100);
    EXPECT_TRUE(testing_support::clippedCaptions(&dialog).isEmpty());
}

TEST(SivrakProgressDialog, ShowsEachBlockAndEndsWithEveryBlockBack) {
    FakeAllocator memory;
    FakeProbe probe(8 * kGiB, 6 * kGiB, memory);
    CleaningRun run({3, 50, true, 0}, probe, memory);
    // The dialog is deleted as part of the run, and a QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<ProgressDialog> dialog = new ProgressDialog(8192.0);
    dialog->show();
    CleanerDriver driver(run, dialog);
    QList<qint64> shown;
    QStringList lines;
    QList<int> positions;
    // The lambda runs inside the signal, so it reads the label and bar as they stand for this
    // block, before the next one changes them.
    QObject::connect(&driver, &CleanerDriver::blockShown, [&](qint64 i) {
        shown << i;
        lines << dialog->statusLabel()->text();
        positions << dialog->progressBar()->value();
    });
    driver.start();
    waitForEnd(driver);

    // A step of 3 gives the positions 0, 3, ... 99, which makes 34 blocks.
    ASSERT_EQ(shown.size(), 34);
    for (int k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], 3 * k);
    // Memory in use is what the machine had in use before each block: 2 GiB, then more.
    EXPECT_EQ(lines.first(), QStringLiteral("物理メモリ2048.0MB    0%"));
    // The first block has been written by now, so the probe reports that much less available and
    // the use rises from 2048 MB by one block, converted at 1048576 bytes per MB.
    EXPECT_EQ(lines[1], texts::progress(2048.0 + double(run.blockBytes()) / 1048576.0, 3));
    EXPECT_LT(positions.first(), 1);
    EXPECT_EQ(positions.last(), 99);
    EXPECT_EQ(run.end(), RunEnd::Completed);
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.releases, 34);
    // The deletion is only posted, and deferred deletes do not run by themselves once the test is
    // back outside the event loop, so they are delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog outlives the run";
}

TEST(SivrakProgressDialog, CancelWhileABlockIsTakenStopsAndGivesEverythingBack) {
    const std::pair<const char*, std::function<void(ProgressDialog&)>> ways[] = {
        {"button", [](ProgressDialog& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }},
        {"Esc", [](ProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](ProgressDialog& d) { d.close(); }},
    };
    for (const auto& [what, cancel] : ways) {
        SCOPED_TRACE(what);
        FakeAllocator memory;
        FakeProbe probe(64 * kGiB, 64 * kGiB, memory);
        CleaningRun run({1, 50, true, 0}, probe, memory);
        QPointer<ProgressDialog> dialog = new ProgressDialog(65536.0);
        dialog->show();
        CleanerDriver driver(run, dialog);
        // Block 4 is being written when the user cancels.
        bool hiddenAtOnce = false;
        memory.onTouch = [&](void*) {
            // takes counts from 1 and blocks from 0, so the fifth take is block 4. The visibility
            // check keeps the cancel to one time even if the block is written in several pieces.
            if (memory.takes == 5 && dialog && dialog->isVisible()) {
                cancel(*dialog);
                // Read while the write is still going on, so it shows that the dialog disappears
                // at once and not when the run has wound up.
                hiddenAtOnce = !dialog->isVisible();
            }
        };
        driver.start();
        waitForEnd(driver);
        EXPECT_TRUE(hiddenAtOnce);
        EXPECT_EQ(run.end(), RunEnd::Cancelled);
        EXPECT_EQ(memory.takes, 5) << "a block was taken after the cancel";
        EXPECT_TRUE(memory.live.empty());
        // The block being written when the cancel came is given back along with the four before
        // it.
        EXPECT_EQ(memory.releases, 5);
    }
}

TEST(SivrakProgressDialog, WithoutDialogTheSameRunGoesOn) {
    FakeAllocator memory;
    FakeProbe probe(8 * kGiB, 6 * kGiB, memory);
    CleaningRun run({1, 50, false, 0}, probe, memory);
    CleanerDriver driver(run, nullptr);
    // Connected before start() so that no early signal is missed. With a step of 1 the positions
    // run from 0 to 99, hence 100 signals and 100 releases.
    QSignalSpy shown(&driver, &CleanerDriver::blockShown);
    driver.start();
    waitForEnd(driver);
    EXPECT_EQ(shown.size(), 100);
    EXPECT_EQ(run.end(), RunEnd::Completed);
    EXPECT_EQ(memory.releases, 100);
    EXPECT_TRUE(memory.live.empty());
}
