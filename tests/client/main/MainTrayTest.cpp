// The main window in the notification area, on a real X server, with a real tray host
// and without one.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <memory>

#include "MainForm.h"
#include "MainTray.h"
#include "SetForm.h"
#include "client/main/ClientTest.h"
#include "support/Settle.h"
#include "support/XvfbSession.h"

namespace {

// Keeps the events running until done() holds or thirty seconds have passed.
bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

// The widget that the tray host shows for the icon.
QWidget* trayIconWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible())
            return w;
    return nullptr;
}

QString captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out.join(u'|');
}

const QString kNoTray = QStringLiteral(
    "タスクトレイが見つからないため、常駐できません。\nメイン画面はこのまま表示しておきます。");

class Tray : public testing_support::ClientTest {
  protected:
    void startHost() {
        host_ = std::make_unique<testing_support::TrayHost>();
        ASSERT_TRUE(waitFor([] { return MainTray::hostRunning(); })) << "trayer did not start";
    }
    void TearDown() override {
        host_.reset();
        ClientTest::TearDown();
    }
    std::unique_ptr<testing_support::TrayHost> host_;
};

TEST_F(Tray, WithoutATrayHostTheWindowNeverDisappears) {
    ASSERT_FALSE(MainTray::hostRunning());
    MainForm* f = forms::mainForm();
    for (const char* entry : {"mnutask", "mtask2"}) {
        SCOPED_TRACE(entry);
        services->messages.clear();
        f->menuAction(QString::fromLatin1(entry))->trigger();
        ASSERT_TRUE(testing_support::postedEventsHandled());
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->tray()->iconShown());
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].text, kNoTray);
    }
}

TEST_F(Tray, TheIconCarriesTheTimeAndAnswersClicks) {
    startHost();
    MainForm* f = forms::mainForm();
    f->menuAction(QStringLiteral("mnutask"))->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(f->tray()->iconShown());
    EXPECT_EQ(f->tray()->TrayControl1->toolTip(), QStringLiteral("2026/01/02 03:04:05"));
    EXPECT_FALSE(f->tray()->TrayControl1->icon().isNull());
    ASSERT_TRUE(waitFor([] { return trayIconWidget() != nullptr; })) << "the icon never docked";

    // Button, the message it gives, whether the menu opens.
    const std::tuple<Qt::MouseButton, QString, bool> clicks[] = {
        {Qt::LeftButton, QStringLiteral("右クリックを使用して下さい。"), false},
        {Qt::RightButton, QString(), true},
        {Qt::MiddleButton, QString(), false},
    };
    for (const auto& [button, message, menu] : clicks) {
        SCOPED_TRACE(int(button));
        services->messages.clear();
        // Qt makes the icon's widget anew when the tray host announces itself again (a
        // slow host can do so after the first docking), so it is looked up for each click.
        ASSERT_TRUE(waitFor([] { return trayIconWidget() != nullptr; }));
        QWidget* icon = trayIconWidget();
        QTest::mouseClick(icon, button, {}, icon->rect().center());
        ASSERT_TRUE(testing_support::postedEventsHandled());
        EXPECT_EQ(f->tray()->mnuPopup->isVisible(), menu);
        if (message.isEmpty()) {
            EXPECT_TRUE(services->messages.empty());
        } else {
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].text, message);
            EXPECT_EQ(services->messages[0].title, QStringLiteral("Tovaro"));
            EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Information);
        }
        if (menu) {
            EXPECT_EQ(captions(f->tray()->mnuPopup),
                      QStringLiteral("メイン画面表示|-|新規作成|受信|-|着信履歴|送信履歴|-|設定"));
            f->tray()->mnuPopup->close();
        }
        EXPECT_FALSE(f->isVisible());
    }

    // The first entry brings the window back; the icon stays, and hiding again sets the
    // time anew.
    f->tray()->mnu_Popup[0]->trigger();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->tray()->iconShown());
    services->clockNow = services->clockNow.addSecs(3600);
    f->menuAction(QStringLiteral("mtask2"))->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->tray()->TrayControl1->toolTip(), QStringLiteral("2026/01/02 04:04:05"));
}

TEST_F(Tray, TheLastWindowClosingWhileInTheTrayDoesNotEndTheProgram) {
    startHost();
    MainForm* f = forms::mainForm();
    f->menuAction(QStringLiteral("mnutask"))->trigger();
    ASSERT_FALSE(f->isVisible());
    // The settings from the tray: the main window stays in the tray.
    f->tray()->mnu_Popup[8]->trigger();
    ASSERT_TRUE(forms::setForm()->isVisible());
    EXPECT_FALSE(f->isVisible());
    bool lastClosed = false;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, f, [&] { lastClosed = true; });
    QTimer::singleShot(100, f, [] { forms::setForm()->close(); });
    QTimer::singleShot(1500, f, [] { QCoreApplication::exit(42); });
    EXPECT_EQ(QCoreApplication::exec(), 42) << "the program ended when its last window closed";
    EXPECT_TRUE(lastClosed) << "no window was the last one";
    EXPECT_TRUE(forms::mainFormExists());
    EXPECT_TRUE(f->tray()->iconShown());
}

TEST_F(Tray, AHostThatGoesAwayGivesTheWindowBack) {
    startHost();
    MainForm* f = forms::mainForm();
    f->menuAction(QStringLiteral("mnutask"))->trigger();
    ASSERT_FALSE(f->isVisible());
    host_->stop();
    ASSERT_TRUE(waitFor([] { return !MainTray::hostRunning(); }));
    f->Timer2_Timer();
    EXPECT_TRUE(f->isVisible());
}

}  // namespace
