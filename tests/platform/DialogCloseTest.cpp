// A file dialog on a real X server with a window manager: when the choice comes back, the
// window the dialog stood over already shows its own picture where the dialog was, so that
// the work the choice starts (reading a large file) does not leave the dialog's picture on
// the screen for as long as it takes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "forms/OnScreen.h"
#include "services.h"
#include "support/WindowFrames.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kOwnColour(0x20, 0xa0, 0x60);

// A window all in one colour, so that any other picture on it shows.
class Plain : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kOwnColour); }
};

// Chooses `name` in the first file dialog that opens and remembers where its frame stood.
void chooseWhenOpen(const QString& name, QRect* frame) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, frame] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowExposed(dialog) ||
            !testing_support::frameKnown(dialog))
            return;
        poll->stop();
        poll->deleteLater();
        // Drawn whole before it goes, as a person sees it before pressing Enter.
        (void)testing_support::windowManagerCaughtUp();
        QTest::qWait(200);
        *frame = forms::frameOf(dialog);
        auto* line = dialog->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setText(name);
        QTest::keyClick(line, Qt::Key_Return);
    });
    poll->start(20);
}

// Pixels of the screen inside `area` (the owner's inside) that are not the owner's colour.
int foreignPixels(const QRect& area) {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    int foreign = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (QColor(screen.pixel(x, y)) != kOwnColour) ++foreign;
    return foreign;
}

class DialogClose : public testing::Test {
  protected:
    // A file of this name in the dialogs' folder, and a window that stands framed on the
    // screen, large enough for the dialog to open over it.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(u"大きな文書.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static void showFramed(QWidget* owner) {
        owner->resize(700, 560);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
        ASSERT_TRUE(testing_support::frameKnown(owner));
        ASSERT_TRUE(testing_support::windowManagerCaughtUp());
    }
    QTemporaryDir folder;
};

TEST_F(DialogClose, TheWindowUnderAFileDialogShowsItsOwnPictureWhenTheChoiceComesBack) {
    Plain owner;
    owner.setWindowTitle(u"持ち主"_s);
    showFramed(&owner);

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        // A new name for the save, which would otherwise ask before overwriting.
        const QString name = save ? u"新しい文書.txt"_s : u"大きな文書.txt"_s;
        QRect frame;
        chooseWhenOpen(name, &frame);
        const QString chosen = save ? platform::services().saveFileName(
                                          &owner, u"保存"_s, folder.path(), u"テキスト (*.txt)"_s)
                                    : platform::services().openFileName(
                                          &owner, u"開く"_s, folder.path(), u"テキスト (*.txt)"_s);
        // What the screen shows at once, before the program runs its event loop again.
        const QRect inside(owner.mapToGlobal(QPoint(0, 0)), owner.size());
        const QRect covered = frame.intersected(inside);
        const int foreign = foreignPixels(covered);
        EXPECT_EQ(chosen, folder.filePath(name));
        ASSERT_FALSE(covered.isEmpty()) << "the dialog stood beside the window";
        EXPECT_EQ(foreign, 0) << "pixels not the window's own where the dialog stood, of about "
                              << covered.width() * covered.height() / 4 << " looked at";
    }
}

// A window asked to close while the choice waits for the windows under the dialog to be
// drawn closes after the choice has reached its caller, which then still has its window.
TEST_F(DialogClose, AWindowAskedToCloseMeanwhileClosesOnlyAfterTheChoiceIsHandedBack) {
    QPointer<Plain> owner = new Plain;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    showFramed(owner);

    // The first exposure after the dialog has gone asks the window to close at once.
    struct CloseOnExpose : QObject {
        QPointer<Plain> owner;
        bool armed = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (armed && e->type() == QEvent::Expose && owner) {
                armed = false;
                QTimer::singleShot(0, owner, [w = owner] { w->close(); });
            }
            return false;
        }
    } closer;
    closer.owner = owner;
    owner->windowHandle()->installEventFilter(&closer);

    QRect frame;
    chooseWhenOpen(u"大きな文書.txt"_s, &frame);
    QTimer arm;
    QObject::connect(&arm, &QTimer::timeout, &arm, [&] {
        if (QApplication::activeModalWidget()) return;
        // The dialog has gone: from now on an exposure is the one it leaves.
        closer.armed = !frame.isNull();
        if (closer.armed) arm.stop();
    });
    arm.start(0);
    const QString chosen =
        platform::services().openFileName(owner, u"開く"_s, folder.path(), u"テキスト (*.txt)"_s);
    arm.stop();
    EXPECT_EQ(chosen, folder.filePath(u"大きな文書.txt"_s));
    ASSERT_FALSE(owner.isNull()) << "the window was deleted before the choice reached it";
    EXPECT_TRUE(owner->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isNull(); }, 10000))
        << "the close asked for meanwhile was lost";
}

}  // namespace
