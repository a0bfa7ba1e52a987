#pragma once
// The client's main window: the counters, the picture area and every command.
// Loading it is the client's start-up (MainFormStartup.cpp); unloading it ends
// the process. The values it shares with other windows live in the client state
// (ClientState.h), not in hidden boxes.

#include <QHash>
#include <QList>
#include <QPixmap>
#include <functional>

#include "Status.h"
#include "forms/Form.h"

namespace receive {
struct ReceiveOutcome;
}
namespace accessories {
enum class Program;
}

class BrowserView;
class MainTray;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolBar;

class MainForm : public forms::Form {
    Q_OBJECT
  public:
    MainForm();
    ~MainForm() override;

    void load() override;
    bool queryUnload() override;
    void unload() override;

    // Top strip.
    QWidget* Picture1 = nullptr;
    QToolBar* tbToolBar = nullptr;
    QListWidget* List1 = nullptr;     // memory figures
    QPushButton* Command5 = nullptr;  // "H P"
    // Left panel.
    QWidget* Picture3 = nullptr;
    QLineEdit* Text3 = nullptr;   // received count
    QLineEdit* Text4 = nullptr;   // sent count
    QLineEdit* Text15 = nullptr;  // VIP count
    QToolBar* Toolbar1 = nullptr;
    QCheckBox* Check1 = nullptr;      // show hover help in the other windows
    QPushButton* Command6 = nullptr;  // "VIP受信用フラッシュ"
    // New-mail counts over the still picture and over the browser.
    QWidget* Picture4 = nullptr;
    QLineEdit* Text22 = nullptr;
    QLineEdit* Text21 = nullptr;
    QLineEdit* Text20 = nullptr;
    QWidget* Picture2 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text16 = nullptr;
    QLineEdit* Text17 = nullptr;
    // Picture area.
    QLabel* Image1 = nullptr;
    QWidget* Picture5 = nullptr;
    BrowserView* WebBrowser1 = nullptr;
    // Bottom left.
    QCheckBox* Check5 = nullptr;  // open the VIP room on VIP mail
    QCheckBox* Check6 = nullptr;  // switch to the new-mail page on new mail
    QLabel* Label2 = nullptr;     // beside Check5; also the receive status
    QLabel* Label3 = nullptr;     // beside Check6

    // Hidden commands; the values other windows share are in the client state.
    QPushButton* Command2 = nullptr;  // "切断"
    QPushButton* Command3 = nullptr;  // "Start"
    QPushButton* Command4 = nullptr;  // "待機"
    QPushButton* Command7 = nullptr;  // "設定"
    QPushButton* Command8 = nullptr;  // "vip"
    QPushButton* Command9 = nullptr;  // "画像切り替え"
    QLabel* timeLabel1 = nullptr;
    QLabel* Label6 = nullptr;   // "送信履歴"
    QLabel* Label7 = nullptr;   // "着信履歴"
    QLabel* Label8 = nullptr;   // "受信"
    QLabel* Label9 = nullptr;   // "新規作成"
    QLabel* Label10 = nullptr;  // "アドレス帳"
    QTimer* Timer1 = nullptr;   // automatic check
    QTimer* Timer2 = nullptr;   // memory watch and date-time text
    int AutoCheckSeconds = 0;

    // Menus, by the names of their entries.
    QMenuBar* menuBar() const { return menuBar_; }
    QAction* menuAction(const QString& name) const { return actions_.value(name); }
    QMenu* pictureMenu() const { return mpopup_; }
    // The icon in the notification area and its menu.
    MainTray* tray() const { return tray_; }

    // Command procedures other windows call.
    void Command4_Click();  // the standby window in place of this one
    void comeBackFromStandby();
    void Command7_Click();  // open the settings window
    void showHelp();        // the help window
    void Command8_Click();  // the VIP room
    void Label8_Click();    // receive, then recount the received store
    void Label9_Click();    // show the compose window with its address list in view
    void Label10_Click();   // show the address book
    void Timer1_Timer();    // the automatic check, once a second
    void Timer2_Timer();    // the date-time text and the memory watch, once a second
    // The memory cleaner when the client starts it by itself (start-up, receiving, the
    // memory watch): a failure is told once a run, not at every tick.
    void startMemoryCleaner();

    // A change of a store that asks a question first (deleting, moving into a
    // vault): a receive session that would start meanwhile waits until it ends.
    void beginStoreOperation();
    void endStoreOperation();

    // One receive session and its follow-up.
    void ReceiveMail();
    bool receiving() const { return receiving_; }
    // A change of a store asked for while a session runs waits until it ends:
    // true when it was put off and will run then.
    bool putOffUntilSessionEnds(std::function<void()> change);
    // The received, sent and VIP counts from the stores.
    void RefreshStoreCounts();
    void ShowArrivalPage(int vipCount);
    // Opens page "1" … "5" of the folder Flash or Stay in the browser; any other
    // text opens nothing and the browser keeps what it shows.
    void showPage(const QString& folder, const QString& page);
    void ToggleStandbyView();
    bool StandbyViewToggle = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void placeAtScreenCorner();
    void buildMenus();
    void buildClientArea();
    void buildToolbars();
    void connectCommands();
    void connectWindowCommands();
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption);
    // An entry that runs what a toolbar key runs, for a command no other entry gives.
    QAction* addKeyEntry(QMenu* menu, const QString& name, const QString& caption,
                         QToolBar* toolbar, const char16_t* key);

    void afterReceiving(const receive::ReceiveOutcome& out, bool staged);
    void refreshListAfterReceiving(const receive::ReceiveOutcome& out);
    void endReceiving();
    void showNotice(const QString& text, int ms);
    void tbToolBar_ButtonClick(const QString& key);
    void Toolbar1_ButtonClick(const QString& key);
    void switchStandbyView();
    void chooseBackgroundPicture();
    // The picture in a plain file, or a null picture; a pipe or a device under the name
    // is not waited for.
    static QPixmap readPicture(const QString& path);
    void makeDesktopShortcut();
    void openHomePage();
    void hideToTray();
    void startAccessory(accessories::Program program);
    void cleanMemoryNow();

    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    QMenu* mpopup_ = nullptr;
    QHash<QString, QAction*> actions_;
    bool receiving_ = false;
    bool passwordLost_ = false;  // the session's saved password could not be recovered
    int storeOperations_ = 0;
    bool receivePending_ = false;
    bool cornerPending_ = false;
    bool cutOffSendTold_ = false;  // the last run's cut-off send, told at the first showing
    QList<std::function<void()>> afterSession_;
    MainTray* tray_ = nullptr;
    bool cleanerFailureTold_ = false;
};

namespace forms {
MainForm* mainForm();
bool mainFormExists();
}  // namespace forms
