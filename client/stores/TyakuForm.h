#pragma once
// The mail-list window: one of the six mail stores as a list of its mails above the
// reading boxes of subject, sender, date and body. Receiving stages every incoming mail
// in those boxes before filing it, so the window is often loaded without being shown.
//
// TyakuForm.cpp builds the window, loads, unloads and lays it out; TyakuFormStores.cpp
// opens stores into it and reads the clicked mail; TyakuFormHover.cpp holds what the
// pointer does over it (help, copy pick, scrolling the body); TyakuFormActions.cpp and
// TyakuFormExports.cpp hold the buttons' actions on the shown mail.

#include <QHash>
#include <QList>
#include <array>
#include <optional>

#include "EditorCommands.h"
#include "MailStore.h"
#include "forms/Form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeView;
class StoreList;

class TyakuForm : public forms::Form {
    Q_OBJECT
  public:
    TyakuForm();

    void load() override;
    void unload() override;

    // The toolbar strip.
    QWidget* Picture1 = nullptr;
    QToolBar* tbToolBar = nullptr;    // the editor's keys
    QLabel* Label1 = nullptr;         // "文字Size"
    QLabel* Label4 = nullptr;         // "件数"
    QLineEdit* Text2 = nullptr;       // count box: the number of rows
    QPushButton* Command2 = nullptr;  // "TextSave"
    QWidget* Picture3 = nullptr;
    QCheckBox* Check1 = nullptr;  // close this window after a reply has been sent
    QLabel* Label3 = nullptr;     // Check1's text
    // The action strip.
    QWidget* Picture5 = nullptr;
    QWidget* Picture2 = nullptr;  // the scroll pad
    // Scrolling the body while the pointer moves over them: 0 "↑" a line up, 1 "↓" a
    // line down, 2 "↑↑" a page up, 3 "↓↓" a page down.
    std::array<QPushButton*, 4> Command10{};
    QPushButton* Command9 = nullptr;   // "STOP": a place to rest the pointer
    QPushButton* Command3 = nullptr;   // delete the selected mail
    QPushButton* Command4 = nullptr;   // add the sender to the address book
    QPushButton* Command5 = nullptr;   // reply
    QPushButton* Command11 = nullptr;  // vertical view
    QPushButton* Command6 = nullptr;   // delete every mail of the store
    QPushButton* Command7 = nullptr;   // move the shown mail into a vault
    QPushButton* Command8 = nullptr;   // open a vault
    QPushButton* Command12 = nullptr;  // body font
    // The list and the reading boxes.
    QTreeView* MailListView = nullptr;  // one row per record of the shown store
    QLineEdit* Text7 = nullptr;         // subject
    QLineEdit* Text8 = nullptr;         // sender (the recipient in the sent store)
    QLineEdit* Text9 = nullptr;         // date
    QPlainTextEdit* rtfEd = nullptr;    // body
    QPlainTextEdit* Text4 = nullptr;    // hover help
    // The bottom edge.
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* Command1 = nullptr;  // copies Text6 to the clipboard
    QLineEdit* Text6 = nullptr;       // copy pick: the header text last pointed at
    // Hidden state that the actions read.
    QLineEdit* Text5 = nullptr;   // row-selected flag: "1" after a row's mail was read
    QLineEdit* Text11 = nullptr;  // body of the last clicked mail

    // The rows of MailListView.
    StoreList* storeList() const { return storeList_; }

    // The editor's menus, by the names of their entries.
    QMenuBar* menuBar() const { return menuBar_; }
    QAction* menuAction(const QString& name) const { return actions_.value(name); }

    // Opens one of the six stores in this window (shown): its caption, list colour and
    // vault buttons, StoreSelector, then its rows.
    void ShowStoreList(stores::Store store);
    // Lists every record of the store, in record order; the reading boxes get the last
    // record and Text2 the number of rows. The store is the one StoreSelector names.
    void FillStoreList(stores::Store store);
    // The same, except that an empty store leaves the boxes showing what they showed.
    void FillStoreListKeepingTexts(stores::Store store);
    // The row click: reads the selected row's record of the store StoreSelector names
    // into the reading boxes and Text11, and sets Text5 to "1".
    void ShowSelectedMail();
    // The main window's received and sent counts, and while a vault is shown, its count
    // in OpenForm; runs on every change of Text2.
    void RefreshStoreCounts();
    // One scroll step of the body: 0 a line up, 1 a line down, 2 a page up, 3 a page down.
    void HoverScroll(int element);

    // The store changes (TyakuFormActions.cpp): deleting the selected mail or every
    // mail of the store, and the move-into-a-vault button.
    void DeleteSelectedMail();
    void DeleteAllMail();
    void Command7_Click();
    // Moves the shown mail into a vault after asking, then closes the vault window.
    void MoveShownMailToVault(stores::Store vault);
    // Hands the shown mail's sender to the address book's address box and shows the
    // address book, where the user adds a name and registers.
    void AddSenderToAddressBook();
    // Fills the reply window with the shown mail ("Re:" and two blanks before the
    // subject, the sender, the body as the row click read it) and shows it.
    void ReplyToShownMail();
    // A reply has gone out: the window closes when Check1 asks for it.
    void ReplySent();

    // The hand-overs (TyakuFormExports.cpp): the body to the vertical-text viewer, the
    // body font into newini.ini after the font dialog, the shown mail into a text file
    // named after its subject.
    void ShowInVerticalViewer();
    void ChooseBodyFont();
    void QuickSaveAsText();

    // What the last row click read: the store and the record number in it. Staging and
    // every fill of the list forget it (nothing, 0), since the boxes no longer show it.
    std::optional<stores::Store> shownStore;
    int shownRecord = 0;
    // The store that the rows were read from, nothing before the first fill.
    std::optional<stores::Store> listedStore() const { return listedStore_; }
    // The selected row's record number, 0 when no row is selected.
    int selectedRecord() const;
    // Selects record n's row and reads it, as a click on it does.
    void selectRecord(int n);

    // Puts an incoming mail into the boxes. The row-selected flag is cleared:
    // the boxes no longer show the row that was read.
    void stage(const QString& subject, const QString& from, const QString& date,
               const QString& body);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    void buildToolbar();
    void buildActionStrip();
    void buildReadingArea();
    void applyBodyFont();
    // Places the menu bar and the client area, then the controls that follow the size.
    void Form_Resize();
    void Text2_Change();
    void Command1_Click();  // the copy pick onto the clipboard

    // Hover (TyakuFormHover.cpp).
    void watchPointer();
    void hoverOver(QWidget* w);
    void showHelp(const QString& text);
    void placeCopyControls(int text6Top, int command1Top);
    void setCopyFace(const QColor& face);

    void showReadingBoxes(const stores::MailRecord& record);
    // Fills the subject, sender and date boxes, each showing the start of its text.
    void showHeaderBoxes(const QString& subject, const QString& from, const QString& date);
    void forgetShownMail();
    // The actions on the shown mail need a row click since the last of them: without
    // one the user is told and it gives false; with one the row is used up.
    bool takeRow();

    // A store change pressed during a receive session waits for the session's end and
    // then acts on what was shown at the press: the store, and the mail then selected.
    struct PressedChange {
        enum class Kind { Delete, DeleteAll, Move } kind;
        stores::Store store;
        int record = 0;  // the selected row's record; 0 for DeleteAll
        stores::Store vault = stores::Store::GoldVault;  // where Move puts the mail
        bool operator==(const PressedChange&) const = default;
    };
    // True when the change is put off until the session ends, or the same change of
    // the same mail waits already: a press runs at most one change.
    bool putOffUntilSessionEnds(const PressedChange& change);
    void runPressedChange(const PressedChange& change, const QByteArray& pressedRecord,
                          int changesAhead);
    // The changes themselves, once no session runs.
    void deleteMail(stores::Store store, int record);
    void deleteEveryMail(stores::Store store);
    void moveShownMail(stores::Store vault);
    // Shows the press's store and selects its mail; false, after telling the user, when
    // the mail is no longer there.
    bool showPressedMail(const PressedChange& change, const QByteArray& pressedRecord,
                         int changesAhead);

    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    StoreList* storeList_ = nullptr;
    QHash<QString, QAction*> actions_;
    std::optional<editing::EditorCommands> editor_;  // the editor over rtfEd
    std::optional<stores::Store> listedStore_;
    QList<PressedChange> waitingChanges_;  // put off until the receive session ends
};

namespace forms {
TyakuForm* tyakuForm();
bool tyakuFormExists();
}  // namespace forms

namespace stores {
// The windows beside the list window reach it through the window links from now on.
void linkListWindow();
}  // namespace stores
