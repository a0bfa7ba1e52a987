#pragma once
// The address book window: the user's correspondents, one name and one address each,
// kept in the address book file (AddressRecord.h), which only this window writes. The
// list window offers a mail's sender for the address box before showing it, so that the
// user only adds a name and registers.

#include "forms/Form.h"

class AddressList;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

class FriendForm : public forms::Form {
    Q_OBJECT
  public:
    FriendForm();

    void load() override;

    // Rebuilds the list from the file; the count box gets the number of rows.
    void LoadAddressList();
    // Appends the name and address boxes as a new record, then reloads.
    void RegisterAddress();
    // Puts the selected row's record into the name and address boxes.
    void ShowPickedAddress();
    // Removes the selected row's record after asking, whatever the boxes hold now.
    void DeleteAddress();
    // Puts the card text in front of the address: card<address>.
    void InsertCardName();
    // An address offered from elsewhere (a mail's sender) into the address box, for the
    // user to name and register.
    void offerAddress(const QString& address);

    QTreeView* MailListView;  // "Address" and "Name", row n showing record n + 1
    QLabel* Label1;           // 名前（名称）
    QLineEdit* Text2;         // name box
    QPushButton* Command5;    // 貼付 into the name box
    QLabel* Label2;           // メールアドレス
    QLineEdit* Text4;         // address box
    QPushButton* Command1;    // 貼付 into the address box
    QLabel* Label3;           // 名刺
    QLineEdit* Text50;        // card box: a display name to put in front of the address
    QPushButton* Command38;   // 名刺挿入
    QPushButton* Command3;    // 登録
    QPushButton* Command4;    // 削除
    QPushButton* Command2;    // reload
    QLabel* Label4;           // 登録件数
    QLineEdit* Text3;         // count box
    QLabel* Label7;           // status line
    QPlainTextEdit* Text5;    // hover help

    AddressList* addressList() const { return addressList_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void hoverOver(QWidget* w);
    void showHelp(const QString& text);
    int selectedRecord() const;
    void showEntry(int record);

    AddressList* addressList_;
};

namespace forms {
FriendForm* friendForm();
bool friendFormExists();
}  // namespace forms
