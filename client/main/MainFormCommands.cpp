// The main window's commands: menus, toolbars and buttons.

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

#include "Accessories.h"
#include "BrowserView.h"
#include "ClientState.h"
#include "ComposeWindows.h"
#include "DesktopEntry.h"
#include "FlashForm.h"
#include "FriendForm.h"
#include "GekitaiForm.h"
#include "HomePage.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "MainTray.h"
#include "MemoryForm.h"
#include "Msg2Form.h"
#include "SetForm.h"
#include "Settings.h"
#include "StayForm.h"
#include "TenpFoldForm.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "WriteForm.h"
#include "dialup/HangUp.h"
#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"
#include "services.h"

// Every entry, button and tray signal of the main window is tied here to the method or window that
// carries it out, so one command reached from several places runs the same code. The entries are
// looked up by name in actions_, so the menus, buttons, Timer1 and List1 must exist before this
// runs. It has to run only once: a second pass would connect each handler again and make another
// tray icon. The handlers below mostly show a window, while those that change the display or a
// setting also update the client state and report failures in a message box.
void MainForm::connectCommands() {
    auto on = [this](const char16_t* name, auto handler) {
        // A name missing from actions_ gives a null pointer here; Qt then logs a warning and
        // connects nothing, so a misspelt name shows up as an entry that does nothing when chosen.
        QAction* a = actions_.value(QString::fromUtf16(name));
        connect(a, &QAction::triggered, this, handler);
    };
    on(u"mdesk", [this] { makeDesktopShortcut(); });
    on(u"mend", [] {
        // The compose side is asked first, and a false answer leaves the program running.
        if (compose::mayEndProgram()) platform::endProgramNow();
    });
    on(u"msmall", [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    on(u"mset", [this] { Command7_Click(); });
    on(u"mpopset", [this] { Command7_Click(); });
    on(u"mnukojin", [] { forms::showInFront(forms::kojinForm()); });
    on(u"mmemoset", [] { forms::showInFront(forms::memoryForm()); });
    on(u"mjyushin", [this] {
        Label2->setText(QStringLiteral("メールを受信します。"));
        ReceiveMail();
    });
    on(u"mpopupjyushin", [this] { Label8_Click(); });
    on(u"mnuspam", [] { forms::showInFront(forms::gekitaiForm()); });
    on(u"maddress", [this] { Label10_Click(); });
    // The compose window, shown first and then given the width that shows or hides its
    // address list.
    const auto compose = [](int widthTwips) {
        // The width is captured by value because the handler runs long after the outer call has
        // returned. 7140 leaves the address list out of view and 9700 brings it in; the height is
        // read back from the window, so only the width changes.
        return [widthTwips] {
            WriteForm* w = forms::writeForm();
            forms::showInFront(w);
            w->setOuterSizeTwips(widthTwips, w->outerHeightTwips());
        };
    };
    on(u"mshinki", compose(7140));
    on(u"mpopupshinki", compose(7140));
    // The stores, each opened in the list window.
    auto openStore = [](stores::Store store) {
        // The list window is fetched at each click rather than once here, and the handler keeps
        // only its own copy of the store value.
        return [store] { forms::tyakuForm()->ShowStoreList(store); };
    };
    on(u"mtyakushin", openStore(stores::Store::Received));
    on(u"mpopuptyakushin", openStore(stores::Store::Received));
    on(u"msouhin", openStore(stores::Store::Sent));
    on(u"mpopupsoushin", openStore(stores::Store::Sent));
    on(u"mnukin", openStore(stores::Store::GoldVault));
    on(u"mnukin2", openStore(stores::Store::GoldVault));
    on(u"mnugin", openStore(stores::Store::SilverVault));
    on(u"mnugin2", openStore(stores::Store::SilverVault));
    on(u"mnudou", openStore(stores::Store::BronzeVault));
    on(u"mnudou2", openStore(stores::Store::BronzeVault));
    on(u"mnushikiadores2", compose(9700));
    on(u"mpopupshinkiadrress", compose(9700));
    // The accessory programs, the fish's growth and the memory list.
    on(u"mdovrin", [this] { startAccessory(accessories::Program::Dovrin); });
    on(u"mnuair", [this] { startAccessory(accessories::Program::Glidor); });
    on(u"mdizizod", [this] { startAccessory(accessories::Program::Dizizod); });
    on(u"mdizizodresset", [] { accessories::resetPetGrowth(); });
    on(u"mclean", [this] { cleanMemoryNow(); });
    on(u"mshow", [this] { List1->show(); });
    on(u"mclose", [this] { List1->hide(); });
    // The notification area.
    tray_ = new MainTray(this);
    // The tray's requests go to the same methods as the window's own commands, so a change to one
    // of those methods changes the tray too.
    connect(tray_, &MainTray::composeAsked, this, &MainForm::Label9_Click);
    connect(tray_, &MainTray::receiveAsked, this, &MainForm::Label8_Click);
    connect(tray_, &MainTray::settingsAsked, this, &MainForm::Command7_Click);
    on(u"mnutask", [this] { hideToTray(); });
    on(u"mtask2", [this] { hideToTray(); });
    on(u"mnutenpfold", [] { forms::showInFront(forms::tenpFoldForm()); });
    on(u"mtenpfold", [] { forms::showInFront(forms::tenpFoldForm()); });
    connect(Command6, &QPushButton::clicked, this,
            [] { forms::showInFront(forms::vipFlashForm()); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command2, &QPushButton::clicked, this, [] { dialup::hangUpDialUpConnections(); });
    connect(Timer1, &QTimer::timeout, this, &MainForm::Timer1_Timer);

    // Without an address set at build time the home-page button has nothing to open.
    Command5->setEnabled(!QStringLiteral(TOVARO_HOMEPAGE).isEmpty());
    // The menu entry copies the button's state, so both are on or both off. The result of the
    // lookup is used directly, so "mhp" must already be in actions_.
    actions_.value(QStringLiteral("mhp"))->setEnabled(Command5->isEnabled());
}

// Keys are compared exactly, and a key that matches no branch does nothing.
void MainForm::tbToolBar_ButtonClick(const QString& key) {
    if (key == u"New") {
        Label9_Click();
    } else if (key == u"Jyushin") {
        // The still picture shows while receiving when the standby view is the page.
        if (settings::readInt(settings::keys::standbyView) == 1) {
            // The page is hidden before the session starts. With the setting at 0 this block is
            // skipped and the picture area stays as it is.
            Picture5->hide();
            WebBrowser1->hide();
            Image1->show();
        }
        ReceiveMail();
    } else if (key == u"FLASH") {
        forms::showInFront(forms::flashForm());
    } else if (key == u"Tyakushin") {
        forms::tyakuForm()->ShowStoreList(stores::Store::Received);
    } else if (key == u"Soushin") {
        forms::tyakuForm()->ShowStoreList(stores::Store::Sent);
    } else if (key == u"Vip") {
        Command8_Click();
    } else if (key == u"Address") {
        Label10_Click();
    } else if (key == u"Fold") {
        forms::showInFront(forms::tenpFoldForm());
    } else if (key == u"Help") {
        showHelp();
    }
}

void MainForm::Label9_Click() {
    WriteForm* w = forms::writeForm();
    forms::showInFront(w);
    // This is the same sequence as the compose entries given 9700: show first, then widen, keeping
    // the height.
    w->setOuterSizeTwips(9700, w->outerHeightTwips());
}

void MainForm::Label10_Click() { forms::showInFront(forms::friendForm()); }

// The leading :: picks the free function. Without it the name would find this member again and the
// call would never end.
void MainForm::showNotice(const QString& text, int ms) { ::showNotice(text, ms); }

void MainForm::Toolbar1_ButtonClick(const QString& key) {
    if (key == u"Set")
        Command7_Click();
    else if (key == u"Pass")
        forms::showInFront(forms::kojinForm());
    else if (key == u"Stay")
        forms::showInFront(forms::stayForm());
    else if (key == u"MojiColor")
        switchStandbyView();
    else if (key == u"BackPicture")
        chooseBackgroundPicture();
    else if (key == u"Taiki")
        Command4_Click();
}

// Switches between the still picture (0) and the page (1), and does nothing for another value.
// From 0, toPage is true: Image1 is hidden, the browser is shown, the state becomes 1 and "1" is
// saved. From 1 the reverse happens and "0" is saved.
void MainForm::switchStandbyView() {
    const int view = client::state().standbyView();
    if (view != 0 && view != 1) return;
    const bool toPage = view == 0;
    platform::services().msgBox(
        (toPage ? QStringLiteral("待ち受け画面に「フラッシュ」素材が選択されました。")
                : QStringLiteral("待ち受け画面に「通常」の素材が選択されました。")) +
            QStringLiteral(
                "\n次回起動時よりもこの設定が実行されます。\n\n"
                "待ち受けのフラッシュ画面の変更は、下の「待ち受け」をクリックする事で行えます。"),
        QString(), platform::MsgIcon::Information);
    // Hidden in both directions, so counts from the earlier view don't stay over the new one.
    Picture2->hide();
    if (toPage) {
        Image1->hide();
        Picture5->show();
        WebBrowser1->show();
        // Offline mode is set before the page is opened, so the page loads under it; the other
        // branch turns it off again.
        WebBrowser1->setOffline(true);
        // A chosen page outside "1" to "5" opens nothing, and the browser then shows what it held
        // before.
        showPage(QStringLiteral("Flash"), forms::stayForm()->chosenPage());
    } else {
        Image1->show();
        Picture5->hide();
        WebBrowser1->setOffline(false);
        WebBrowser1->hide();
    }
    // The state changes before the save, so when saving fails the new view still holds for this
    // run and only the stored value stays old.
    client::state().setStandbyView(toPage ? 1 : 0);
    if (platform::Status s = settings::write(settings::keys::standbyView,
                                             QString::number(client::state().standbyView()));
        !s)
        platform::services().msgBox(QStringLiteral("この設定を保存できませんでした。\n") +
                                    s.message());
}

// Returns a null picture for a file that can't be read, exceeds the limit of 67,108,864 bytes or
// can't be decoded, so callers need only test isNull().
QPixmap MainForm::readPicture(const QString& path) {
    // Far above any picture the area shows; a larger file is no background picture.
    constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
    QPixmap picture;
    // Decoding goes by the bytes, not the file name's extension. When the read gives nothing, the
    // picture stays null.
    if (const auto bytes = files::readPlainFile(path, kMaxPictureBytes))
        picture.loadFromData(*bytes);
    return picture;
}

// All checks come before the first change, so a refusal leaves the picture, the client state and
// the settings as they were.
void MainForm::chooseBackgroundPicture() {
    // A cancelled dialog changes nothing; a file that is no picture is refused.
    const QString file = platform::services().openFileName(this, QString(), QString(), QString());
    if (file.isEmpty()) return;
    // A path the settings file cannot hold as it is would name another file at the next
    // start: the picture is refused before it is shown.
    if (platform::Status s = settings::storable(QStringLiteral("背景画"), file); !s) {
        platform::services().msgBox(s.message() + QStringLiteral("\n背景画は変わりません。\n") +
                                    file);
        return;
    }
    const QPixmap picture = readPicture(file);
    // Tested before setPixmap, since a null picture would blank the area.
    if (picture.isNull()) {
        platform::services().msgBox(QStringLiteral("このファイルは画像として読み込めません。\n") +
                                    file);
        return;
    }
    Image1->setPixmap(picture);
    client::state().setBackground(file);
    // A failed save is reported but not undone: the new picture stays for this run.
    if (platform::Status s = settings::write(settings::keys::backgroundPicture, file); !s)
        platform::services().msgBox(QStringLiteral("背景画の設定を保存できませんでした。\n") +
                                    s.message());
}

void MainForm::Command7_Click() { forms::showInFront(forms::setForm()); }

void MainForm::makeDesktopShortcut() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt returns an empty string when it can't determine the desktop folder; the usual folder
    // under the home directory is used then.
    if (desktop.isEmpty()) desktop = QDir::homePath() + QStringLiteral("/Desktop");
    const QString program = paths::programDir() + QStringLiteral("/Tovaro");
    const QString entry =
        shortcut::desktopEntryText(program, paths::programDir() + QStringLiteral("/icons/app.png"));
    const QString path = desktop + QStringLiteral("/Tovaro.desktop");
    // mkpath also succeeds when the folder already exists, so the failure text is used only when
    // it can't be created. Both outcomes end in one status, tested once below.
    const platform::Status written =
        QDir().mkpath(desktop)
            ? files::writeAtomically(path, entry.toUtf8())
            : platform::Status::failure(QStringLiteral("デスクトップのフォルダがありません。"));
    if (!written) {
        platform::services().msgBox(QStringLiteral("ショートカットを作成できませんでした。\n") +
                                    written.message());
        return;
    }
    // Many desktops start such an entry only if it is executable. The owner's execute bit is added
    // to the permissions the file already has, for example 0644 becomes 0744.
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    platform::services().msgBox(QStringLiteral("Tovaroを\nデスクトップに作成しました"));
}

// Failure is told in two stages: an address that gives no URL is shown back to the user and
// nothing is opened, while a valid one that the desktop can't hand to a browser gets its own
// message.
void MainForm::openHomePage() {
    const QString address = QStringLiteral(TOVARO_HOMEPAGE);
    const std::optional<QUrl> url = homepage::homePageUrl(address);
    if (!url) {
        platform::services().msgBox(
            QStringLiteral("ホームページのアドレスが正しくないため開けません。\n") + address);
        return;
    }
    if (!QDesktopServices::openUrl(*url))
        platform::services().msgBox(
            QStringLiteral("ホームページを開くブラウザを起動できませんでした。"));
}
