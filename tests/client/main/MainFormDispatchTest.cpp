// Every entry of the main window's menus, picture menu, toolbars, buttons and tray menu,
// triggered through its real action, against what its row says it does.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <functional>

#include "ClientState.h"
#include "MailStore.h"
#include "MainForm.h"
#include "MainTray.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "support/Bytes.h"

namespace {

using testing_support::ProgramEnded;

// Where an entry sits, how it is reached.
enum class Place { Menu, Picture, Toolbar, LeftToolbar, Button, Tray };

struct Row {
    Place place;
    const char* name;  // the entry's object name (menu entry, toolbar key, button)
    // What it does, checked after the trigger:
    //   "window X"    the window with object name X is shown
    //   "compose N"   the compose window is shown N twips wide
    //   "store N"     the list window shows the store StoreSelector N names
    //   "start P"     the program P of the data folder is started with no arguments
    //   "ask T"       a question titled T is asked
    //   "message T"   a message box says T
    //   "receive"     a receive session runs (the session's counts show after it)
    //   "List1 on", "List1 off"   the memory list is shown or hidden
    //   "minimised", "ends", "shortcut", "off" (disabled)
    const char* effect;
    // The main window is hidden in the tray before the trigger, and shown after it.
    bool fromTray = false;
    bool mainShownAfter = true;
};

const Row kRows[] = {
    // ファイル(&F)
    {Place::Menu, "mdesk", "shortcut"},
    {Place::Menu, "mshinki", "compose 7140"},
    {Place::Menu, "mnushikiadores2", "compose 9700"},
    {Place::Menu, "mjyushin", "receive"},
    {Place::Menu, "mtyakushin", "store 1"},
    {Place::Menu, "mnukin", "store 3"},
    {Place::Menu, "mnugin", "store 4"},
    {Place::Menu, "mnudou", "store 5"},
    {Place::Menu, "msouhin", "store 2"},
    {Place::Menu, "mviproom", "store 6"},  // as the toolbar key "Vip"
    {Place::Menu, "mnutenpfold", "window TenpFoldForm"},
    {Place::Menu, "maddress", "window FriendForm"},
    {Place::Menu, "mend", "ends"},
    // 設定(&T)
    {Place::Menu, "mset", "window SetForm"},
    {Place::Menu, "mnuspam", "window GekitaiForm"},
    {Place::Menu, "mnukojin", "window KojinForm"},
    {Place::Menu, "mtime", "window TimeForm"},
    {Place::Menu, "mkarenda", "window MonthForm"},
    {Place::Menu, "mdovrin", "start DATA/Adata/Dovrin"},
    {Place::Menu, "mnuair", "start DATA/Bdata/Glidor"},
    {Place::Menu, "mdizizod", "start DATA/Ddata/dizizod"},
    {Place::Menu, "mdizizodresset", "ask 確認"},
    // The entries of the toolbar keys "FLASH", "Taiki", "BackPicture" and "Stay" ("MojiColor"
    // comes last, below).
    {Place::Menu, "mflash", "window FlashForm"},
    {Place::Menu, "mtaiki", "window TaikiForm", false, false},
    {Place::Menu, "mhaikei", "none"},  // its file dialog, cancelled
    {Place::Menu, "mstay", "window StayForm"},
    {Place::Menu, "mnutask",
     "message タスクトレイが見つからないため、常駐できません。\nメイン画面はこのまま表示しておきま"
     "す。"},
    {Place::Menu, "msmall", "minimised"},
    // HELP(&H)
    {Place::Menu, "mtorisetu", "window HelpForm"},
    {Place::Menu, "mhp", "off"},  // off with "H P", no home page built in
    // メモリ(&M)
    {Place::Menu, "mmemoset", "window MemoryForm"},
    {Place::Menu, "mclean", "start DATA/Fdata/Sivrak"},
    {Place::Menu, "mshow", "List1 on"},
    {Place::Menu, "mclose", "List1 off"},
    // The picture menu.
    {Place::Picture, "mpopupshinki", "compose 7140"},
    {Place::Picture, "mpopupshinkiadrress", "compose 9700"},
    {Place::Picture, "mpopupjyushin", "receive"},
    {Place::Picture, "mpopuptyakushin", "store 1"},
    {Place::Picture, "mnukin2", "store 3"},
    {Place::Picture, "mnugin2", "store 4"},
    {Place::Picture, "mnudou2", "store 5"},
    {Place::Picture, "mpopupsoushin", "store 2"},
    {Place::Picture, "mtenpfold", "window TenpFoldForm"},
    {Place::Picture, "mpopset", "window SetForm"},
    {Place::Picture, "mtask2",
     "message タスクトレイが見つからないため、常駐できません。\nメイン画面はこのまま表示しておきま"
     "す。"},
    // The top toolbar.
    {Place::Toolbar, "New", "compose 9700"},
    {Place::Toolbar, "Jyushin", "receive"},
    {Place::Toolbar, "Tyakushin", "store 1"},
    {Place::Toolbar, "Soushin", "store 2"},
    {Place::Toolbar, "Vip", "store 6"},
    {Place::Toolbar, "Address", "window FriendForm"},
    {Place::Toolbar, "Fold", "window TenpFoldForm"},
    {Place::Toolbar, "FLASH", "window FlashForm"},
    {Place::Toolbar, "Help", "window HelpForm"},
    // The visible buttons.
    {Place::Button, "Command5", "off"},  // no home page built in
    {Place::Button, "Command6", "window VipFlashForm"},
    // The tray menu, with the main window in the tray.
    {Place::Tray, "mnu_Popup0", "none", true},
    {Place::Tray, "mnu_Popup2", "compose 9700", true},
    {Place::Tray, "mnu_Popup3", "receive", true},
    {Place::Tray, "mnu_Popup5", "store 1", true},
    {Place::Tray, "mnu_Popup6", "store 2", true},
    {Place::Tray, "mnu_Popup8", "window SetForm", true, false},
    // The left toolbar.
    {Place::LeftToolbar, "Set", "window SetForm"},
    {Place::LeftToolbar, "Taiki", "window TaikiForm", false, false},
    {Place::LeftToolbar, "Pass", "window KojinForm"},
    {Place::LeftToolbar, "BackPicture", "none"},  // its file dialog, cancelled
    {Place::LeftToolbar, "Stay", "window StayForm"},
    // Last: it stores the standby view that every later start would show.
    {Place::LeftToolbar, "MojiColor",
     "message 待ち受け画面に「フラッシュ」素材が選択されました。\n次回起動時よりもこの設定が実"
     "行されます。\n\n待ち受けのフラッシュ画面の変更は、下の「待ち受け」をクリックする事で行"
     "えます。"},
    // Its menu entry switches the stored view back.
    {Place::Menu, "mgamen",
     "message 待ち受け画面に「通常」の素材が選択されました。\n次回起動時よりもこの設定が実行さ"
     "れます。\n\n待ち受けのフラッシュ画面の変更は、下の「待ち受け」をクリックする事で行えま"
     "す。"},
};

void collect(const QMenu* menu, QStringList& into) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu())
            collect(a->menu(), into);
        else
            into << a->objectName();
    }
}

class MainWindowDispatch : public testing_support::ClientTest {
  protected:
    QAction* find(MainForm* f, const Row& row) {
        const QString name = QString::fromUtf8(row.name);
        switch (row.place) {
            case Place::Menu:
            case Place::Picture:
                return f->menuAction(name);
            case Place::Toolbar:
                return f->tbToolBar->findChild<QAction*>(name);
            case Place::LeftToolbar:
                return f->Toolbar1->findChild<QAction*>(name);
            case Place::Tray:
                return f->tray()->mnuPopup->findChild<QAction*>(name);
            case Place::Button:
                break;
        }
        return nullptr;
    }

    // Every window of the last row gone, as at a new start.
    void closeAllWindows() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<forms::Form*>(w)) windows.append(w);
        for (const QPointer<QWidget>& w : windows) delete w.data();
        QApplication::processEvents();
    }

    QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }

    void expectEffect(MainForm* f, const Row& row, bool ended) {
        const QString effect = QString::fromUtf8(row.effect);
        const QString word = effect.section(u' ', 0, 0);
        const QString arg = effect.section(u' ', 1);
        if (word == u"ends") {
            EXPECT_TRUE(ended);
            return;
        }
        ASSERT_FALSE(ended);
        if (word == u"window") {
            EXPECT_TRUE(shownWindow(arg)) << "not shown: " << qPrintable(arg);
        } else if (word == u"compose") {
            WriteForm* w = forms::writeForm();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->outerWidthTwips(), arg.toInt());
        } else if (word == u"store") {
            EXPECT_TRUE(shownWindow(QStringLiteral("TyakuForm")));
            EXPECT_EQ(client::state().shownStore(), arg.toInt());
        } else if (word == u"start") {
            ASSERT_EQ(services->starts.size(), 1u);
            EXPECT_EQ(services->starts[0].program, data(arg));
            EXPECT_TRUE(services->starts[0].arguments.isEmpty());
        } else if (word == u"ask") {
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_TRUE(services->messages[0].question);
            EXPECT_EQ(services->messages[0].title, arg);
        } else if (word == u"message") {
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].text, arg);
        } else if (word == u"receive") {
            // Without a server the session ends at once; its counts show all the same.
            EXPECT_FALSE(f->Picture4->isHidden());
            EXPECT_FALSE(f->receiving());
        } else if (word == u"List1") {
            EXPECT_EQ(f->List1->isVisible(), arg == u"on");
        } else if (word == u"minimised") {
            EXPECT_TRUE(f->windowState() & Qt::WindowMinimized);
        } else if (word == u"shortcut") {
            EXPECT_TRUE(QFile::exists(at(QStringLiteral("home/Desktop/Tovaro.desktop"))));
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].text,
                      QStringLiteral("Tovaroを\nデスクトップに作成しました"));
        } else if (word != u"none") {
            ADD_FAILURE() << "unknown effect " << qPrintable(effect);
        }
        EXPECT_EQ(f->isVisible(), row.mainShownAfter);
    }
};

TEST_F(MainWindowDispatch, EveryEntryDoesWhatItsRowSays) {
    qputenv("HOME", QFile::encodeName(at(QStringLiteral("home"))));
    qunsetenv("XDG_DESKTOP_DIR");
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        closeAllWindows();
        services->messages.clear();
        services->starts.clear();
        client::state().setShownStore(0);
        MainForm* f = forms::mainForm();
        services->messages.clear();
        services->starts.clear();
        if (row.fromTray) f->hide();
        // "mclose" hides what is in view.
        if (QByteArray(row.name) == "mclose") f->List1->show();

        QAction* action = find(f, row);
        QPushButton* button = nullptr;
        if (row.place == Place::Button)
            button = QByteArray(row.name) == "Command5" ? f->Command5 : f->Command6;
        ASSERT_TRUE(action || button);
        const bool enabled = action ? action->isEnabled() : button->isEnabled();
        if (QByteArray(row.effect) == "off") {
            EXPECT_FALSE(enabled);
            continue;
        }
        ASSERT_TRUE(enabled);
        bool ended = false;
        try {
            if (action)
                action->trigger();
            else
                button->click();
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QApplication::processEvents();
        expectEffect(f, row, ended);
    }
    qunsetenv("HOME");
}

// A new entry without a row is a command nobody checked.
TEST_F(MainWindowDispatch, TheTableNamesEveryEntry) {
    MainForm* f = forms::mainForm();
    QStringList entries;
    for (QAction* top : f->menuBar()->actions()) collect(top->menu(), entries);
    collect(f->pictureMenu(), entries);
    for (QAction* a : f->tbToolBar->actions()) entries << a->objectName();
    for (QAction* a : f->Toolbar1->actions()) entries << a->objectName();
    for (QAction* a : f->tray()->mnuPopup->actions())
        if (!a->isSeparator()) entries << a->objectName();
    entries << QStringLiteral("Command5") << QStringLiteral("Command6");
    QStringList rows;
    for (const Row& row : kRows) rows << QString::fromUtf8(row.name);
    entries.sort();
    rows.sort();
    EXPECT_EQ(rows, entries);
}

}  // namespace
