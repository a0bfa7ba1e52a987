/*
 * Builds the tray icon with its popup menu and turns clicks on either into actions on the main
 * window. The constructor fills mnu_Popup in caption order, and that position is the one key the
 * handlers share: a triggered entry passes its index to mnu_Popup_Click. That handler first brings
 * the window forward where the entry needs it, then emits a signal for the window to act on or
 * opens a mail list itself. The icon stays unseen until showIcon gives it a picture and a tip.
 */
#include "MainTray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "TyakuForm.h"
#include "forms/Form.h"
#include "services.h"

MainTray::MainTray(QWidget* window) : QObject(window), window_(window) {
    mnuPopup = new QMenu(QStringLiteral("popup"));
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // The order here fixes the indices mnu_Popup_Click switches on: 受信 stands at 3 and emits
    // receiveAsked. A caption put in between shifts those after it.
    const char16_t* captions[] = {u"メイン画面表示", u"-",        u"新規作成", u"受信", u"-",
                                  u"着信履歴",       u"送信履歴", u"-",        u"設定"};
    for (int i = 0; i < 9; ++i) {
        QAction* a = QString::fromUtf16(captions[i]) == u"-"
                         ? mnuPopup->addSeparator()
                         : mnuPopup->addAction(QString::fromUtf16(captions[i]));
        a->setObjectName(QStringLiteral("mnu_Popup%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnu_Popup_Click(i); });
        mnu_Popup << a;
    }

    TrayControl1 = new QSystemTrayIcon(this);
    TrayControl1->setObjectName(QStringLiteral("TrayControl1"));
    // The tray shows the menu itself on a right click, where the desktop puts menus.
    TrayControl1->setContextMenu(mnuPopup);
    connect(TrayControl1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double or middle click, do nothing.
                if (reason == QSystemTrayIcon::Trigger)
                    TrayControl1_Click(0);
                else if (reason == QSystemTrayIcon::Context)
                    TrayControl1_Click(1);
            });
}

MainTray::~MainTray() {
    // The icon lets go of its menu before the menu goes.
    delete TrayControl1;
    // The menu was made without a parent, so it has to be deleted by hand.
    delete mnuPopup;
}

bool MainTray::hostRunning() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void MainTray::showIcon(const QIcon& icon, const QString& tip) {
    TrayControl1->setIcon(icon);
    TrayControl1->setToolTip(tip);
    TrayControl1->show();
}

bool MainTray::iconShown() const { return TrayControl1->isVisible(); }

void MainTray::TrayControl1_Click(int button) {
    if (button == 0) {
        platform::services().msgBox(QStringLiteral("右クリックを使用して下さい。"), QString(),
                                    platform::MsgIcon::Information);
    } else if (button == 1) {
        // The desktop may already have opened this menu through setContextMenu; the test keeps it
        // from being popped up twice.
        if (!mnuPopup->isVisible()) mnuPopup->popup(QCursor::pos());
    }
}

void MainTray::mnu_Popup_Click(int index) {
    // Every entry but the settings brings the main window back first.
    if (index != 8) {
        forms::showInFront(window_);
    }
    switch (index) {
        case 2:
            emit composeAsked();
            break;
        case 3:
            emit receiveAsked();
            break;
        case 5:
            forms::tyakuForm()->ShowStoreList(stores::Store::Received);
            break;
        case 6:
            forms::tyakuForm()->ShowStoreList(stores::Store::Sent);
            break;
        case 8:
            emit settingsAsked();
            break;
        default:
            break;
    }
}
