// The program's dialogs on a real X server with a window manager (openbox): opened over a
// window that stands in a corner of the screen, each dialog stands whole on the screen
// with its buttons in reach, and the print dialog stays so once its options part opens
// below the rest.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "forms/FontPicker.h"
#include "forms/OnScreen.h"
#include "services.h"
#include "support/WindowFrames.h"

using namespace Qt::StringLiterals;

namespace {

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Waits until the manager has framed the window and the program has caught up with it.
void settle(QWidget* w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(testing_support::frameKnown(w));
    EXPECT_TRUE(testing_support::windowManagerCaughtUp());
}

// A dialog kept within the screen is moved there once the manager has placed it: it has
// until the limit to get there.
bool whole(const QWidget* dialog) {
    return QTest::qWaitFor([dialog] { return area().contains(forms::frameOf(dialog)); }, 10000);
}

std::string where(const QWidget* dialog) {
    const QRect f = forms::frameOf(dialog);
    const QRect a = area();
    return QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(a.width())
        .arg(a.height())
        .toStdString();
}

// Runs `look` on the first modal dialog that opens, then closes it.
void whenOpen(std::function<void(QDialog*)> look) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        look(dialog);
        dialog->reject();
    });
    poll->start(20);
}

class DialogFit : public testing::Test {
  protected:
    // The window the dialogs open over, its frame in one corner of the screen.
    void SetUp() override {
        owner_.setWindowTitle(u"持ち主"_s);
        owner_.resize(320, 200);
        owner_.show();
        settle(&owner_);
    }
    void putOwner(bool right, bool bottom) {
        const QRect frame = forms::frameOf(&owner_);
        const QRect a = area();
        forms::moveFrameTo(&owner_, QPoint(right ? a.right() + 1 - frame.width() : a.left(),
                                           bottom ? a.bottom() + 1 - frame.height() : a.top()));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QRect f = forms::frameOf(&owner_);
                return (bottom ? f.bottom() == a.bottom() : f.top() == a.top()) &&
                       (right ? f.right() == a.right() : f.left() == a.left());
            },
            10000))
            << where(&owner_);
        EXPECT_TRUE(testing_support::windowManagerCaughtUp());
    }
    QWidget owner_;
};

// "オプション(O) >>" opens the options part below the rest: the dialog grows downwards,
// and over a window at the foot of the screen its print and cancel buttons would leave it.
TEST_F(DialogFit, ThePrintDialogWithItsOptionsOpenStaysOnTheScreen) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "owner at the bottom right" : "owner at the bottom left");
        putOwner(right, true);
        bool looked = false;
        whenOpen([&](QDialog* dialog) {
            looked = true;
            settle(dialog);
            QPushButton* options = nullptr;
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text().startsWith(u"オプション"_s)) options = b;
            ASSERT_NE(options, nullptr);
            EXPECT_TRUE(whole(dialog)) << "closed: " << where(dialog);
            const int closed = dialog->height();
            options->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->height() > closed; }, 10000));
            settle(dialog);
            EXPECT_TRUE(whole(dialog)) << "options open: " << where(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            const QList<QAbstractButton*> all = buttons->buttons();
            ASSERT_GE(all.size(), 2);
            // The buttons' places follow the frame's once the program has heard where the
            // manager put it.
            const auto reachable = [&] {
                return std::all_of(all.begin(), all.end(), [](const QAbstractButton* b) {
                    return area().contains(onScreen(b));
                });
            };
            EXPECT_TRUE(QTest::qWaitFor(reachable, 10000)) << where(dialog);
            for (const QAbstractButton* b : all)
                EXPECT_TRUE(area().contains(onScreen(b)))
                    << b->text().toStdString() << " at " << onScreen(b).y();
        });
        QPrinter printer;
        EXPECT_FALSE(platform::services().printDialog(&owner_, printer, false));
        EXPECT_TRUE(looked);
    }
}

// Every other dialog the services open, over a window in each corner of the screen.
TEST_F(DialogFit, EveryDialogOpenedOverAWindowInACornerStandsWholeOnTheScreen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"message box",
         [] {
             platform::services().msgBox(u"受信が完了しました。"_s, u"お知らせ"_s,
                                         platform::MsgIcon::Information);
         }},
        {"question", [] { platform::services().ask(u"削除しますか？"_s, u"確認"_s); }},
        // Texts taller than the screen: in many lines, and in one line that the box
        // wraps.
        {"question of many lines",
         [] {
             QString text = u"次の宛先を削除しますか？"_s;
             for (int i = 1; i <= 300; ++i) text += u"\nuser%1@example.jp"_s.arg(i);
             platform::services().ask(text, u"確認"_s);
         }},
        {"message of one long line",
         [] {
             platform::services().msgBox(QString(20000, u'宛'), u"お知らせ"_s,
                                         platform::MsgIcon::Information);
         }},
        {"open file",
         [&, this] {
             platform::services().openFileName(&owner_, u"開く"_s, folder.path(),
                                               u"テキスト (*.txt)"_s);
         }},
        {"save file",
         [&, this] {
             platform::services().saveFileName(&owner_, u"保存"_s, folder.path(),
                                               u"テキスト (*.txt)"_s);
         }},
        {"font",
         [this] {
             QFont font = QApplication::font();
             platform::services().fontDialog(&owner_, font, 8, 24);
         }},
    };
    for (const bool right : {false, true}) {
        for (const bool bottom : {false, true}) {
            putOwner(right, bottom);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.dialog) + (bottom ? " bottom" : " top") +
                             (right ? " right" : " left"));
                bool looked = false;
                whenOpen([&](QDialog* dialog) {
                    looked = true;
                    settle(dialog);
                    EXPECT_TRUE(whole(dialog)) << where(dialog);
                });
                c.open();
                EXPECT_TRUE(looked);
            }
        }
    }
}

}  // namespace
