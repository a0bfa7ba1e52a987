#pragma once
// The Cc window: the extra recipients of the mail being composed. While it is open the
// compose window sends to every address of its list (CcMode); its list is mirrored row
// for row in the Cc file (CcRecord.h), which the send reads. The list lives only while
// the window is open: loading and unloading empty it.

#include "forms/Form.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

class CcForm : public forms::Form {
    Q_OBJECT
  public:
    CcForm();

    void load() override;
    void unload() override;

    void AddCcAddress();  // Command2 and the menu's リストに追加
    void ClearCcList();   // Command1 and the menu's リストクリア; every unload

    // The compose window's side: an address picked in its address list goes through
    // the staging box Text2 onto the list and into the Cc file, as a typed one does.
    void AddPickedAddress(const QString& address);
    // The compose window's two ways in: addresses typed here, or picked in its list.
    void EnterByHand();
    void EnterFromAddressBook();

    QMenuBar* menuBar() const { return menuBar_; }
    QAction* action(const QString& name) const;

    QGroupBox* Frame1;      // 手動入力
    QGroupBox* Frame2;      // 手動・アドレス帳、共通
    QLineEdit* Text5;       // the address typed by hand
    QPushButton* Command2;  // リストに追加
    QLabel* Label3;         // mode line: how the compose window opened this window
    QListWidget* List3;     // one row per address; row k shows record k + 1
    QLabel* Label1_1;       // 件数
    QLineEdit* Text3;       // the count after the last addition, empty after a clear
    QPushButton* Command1;  // リストクリア
    QPushButton* Command3;  // 取り消し（画面消去）
    QCheckBox* Check1;      // help switch
    QLabel* Label1_0;       // 簡単操作説明表示
    QLabel* Label2;         // 説明
    QLineEdit* Text2;       // hidden staging box for a picked address
    QPlainTextEdit* Text1;  // help box

  signals:
    // The unload has begun: Cc mode ends, and the compose window takes input again.
    void ccModeEnding();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildMenus();
    bool addToList(const QString& address);
    void hoverOver(QWidget* w);
    void showHelp(const QString& help, bool place);

    QMenuBar* menuBar_;
    QWidget* client_;
};

namespace forms {
CcForm* ccForm();
bool ccFormExists();
}  // namespace forms
