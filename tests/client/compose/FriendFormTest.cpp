// The address book window, driven through its real widgets against a real address
// book file, and the commands of other windows that open it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>

#include "AddressList.h"
#include "AddressRecord.h"
#include "ComposeWindows.h"
#include "FriendForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "TyakuForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/Hover.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

const QString kDeleteQuestion = u"選択された（行、青色）データを削除します。よろしいですか"_s;

// A record as the layout says, from raw field bytes.
QByteArray record(const QByteArray& name, const QByteArray& address) {
    // Pads with blanks to the field width of 90. The width counts encoded bytes, not characters,
    // so callers pass text already in CP932 and no more than 90 bytes of it; longer input would
    // come out unpadded and shift everything after it.
    const auto field = [](const QByteArray& b) { return b + QByteArray(90 - b.size(), ' '); };
    // The length 4 is spelled out because the separator ends in a zero byte, which a plain C
    // string would lose. One record is 90 + 4 + 90 = 184 bytes, name first, although the list
    // shows the address first.
    return field(name) + QByteArray("\r\n\x01\x00", 4) + field(address);
}

QByteArray cp932(const QString& s) { return text::encodeCp932(s); }

// Typing, a character a key press, as an input method delivers Japanese text.
void type(QWidget* box, const QString& s) {
    // Goes by UTF-16 unit, so a character outside the basic plane would arrive as two halves. The
    // event can live on the stack because sendEvent returns after it has been handled.
    for (const QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Tests here follow one pattern: write the book if records are wanted, open the window, act on its
// widgets, then compare the raw file bytes, the list rows and the messages collected in services.
// A reply to a question has to be placed in services->answers before the click that raises it.
class AddressBookWindow : public testing_support::ClientTest {
  protected:
    QString bookPath() const { return data(u"kvldata20.data"_s); }

    // Records a test wants to see at once must be in the book before this call; a later change to
    // the file needs a press of Command2 to show.
    FriendForm* open() {
        FriendForm* f = forms::friendForm();
        f->show();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Rows count from 0. The events go to the viewport, since that is the widget in which an item
    // view takes mouse input and whose coordinates visualRect uses. The row has to be laid out and
    // in view, or there is no cell to hit.
    static void pressRow(FriendForm* f, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTreeView* list = f->MailListView;
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mousePress(list->viewport(), button, {}, cell.center());
        QTest::mouseRelease(list->viewport(), button, {}, cell.center());
    }

    // Gives each row as "address|name", read from the list model in row order, so one comparison
    // covers content, order and number of rows.
    static QStringList rows(FriendForm* f) {
        QStringList out;
        const AddressList* list = f->addressList();
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->text(r, AddressList::AddressColumn) + u'|' +
                       list->text(r, AddressList::NameColumn);
        return out;
    }

    // Tests compare the whole vector, so an unexpected extra message fails as surely as a missing
    // one.
    std::vector<QString> messageTexts() {
        std::vector<QString> out;
        for (const auto& m : services->messages) out.push_back(m.text);
        return out;
    }
};

TEST_F(AddressBookWindow, AnEmptyBookOpensWithItsControlsWhole) {
    FriendForm* f = open();
    EXPECT_EQ(f->windowTitle(), u"アドレス帳"_s);
    EXPECT_EQ(f->Command3->text(), u"登録"_s);
    EXPECT_EQ(f->Command4->text(), u"削除"_s);
    EXPECT_EQ(f->Command38->text(), u"名刺挿入"_s);
    EXPECT_EQ(f->Command1->text(), u"貼付"_s);
    EXPECT_EQ(f->Command5->text(), u"貼付"_s);
    EXPECT_EQ(f->Command2->text(), u"Command2"_s);
    EXPECT_EQ(f->Label1->text(), u"名前（名称）"_s);
    EXPECT_EQ(f->Label2->text(), u"メールアドレス"_s);
    EXPECT_EQ(f->Label3->text(), u"名刺"_s);
    EXPECT_EQ(f->Label4->text(), u"登録件数"_s);

    const int width = f->MailListView->width();
    // Both column widths drop their fraction. For a list 500 wide they would be 250 and 210 (500 /
    // 2.38 = 210.08).
    EXPECT_EQ(f->MailListView->header()->sectionSize(0), width / 2);
    EXPECT_EQ(f->MailListView->header()->sectionSize(1), int(width / 2.38));
    EXPECT_EQ(f->MailListView->model()->headerData(0, Qt::Horizontal).toString(), u"Address"_s);
    EXPECT_EQ(f->MailListView->model()->headerData(1, Qt::Horizontal).toString(), u"Name"_s);

    EXPECT_EQ(f->Text3->text(), u"0"_s);
    EXPECT_TRUE(f->Label7->text().isEmpty());
    ASSERT_TRUE(QFile::exists(bookPath())) << "the first load creates the book empty";
    // QFile::size also gives 0 for a file that doesn't exist, so the existence check has to come
    // first.
    EXPECT_EQ(QFile(bookPath()).size(), 0);
    EXPECT_TRUE(testing_support::clippedCaptions(f).isEmpty())
        << qPrintable(testing_support::clippedCaptions(f).join(u'\n'));
    EXPECT_TRUE(testing_support::narrowCountBoxes(f).isEmpty())
        << qPrintable(testing_support::narrowCountBoxes(f).join(u'\n'));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(AddressBookWindow, RegisteringAppendsTheBoxesAsTheyStand) {
    FriendForm* f = open();
    type(f->Text2, u"山田太郎"_s);
    f->Text4->setText(u" taro@example.jp "_s);
    click(f->Command3);
    // The leading blank of the typed address is gone from the expected bytes, which shows the
    // trim. A trailing blank would prove nothing, as it looks the same as the padding.
    EXPECT_EQ(readBytes(bookPath()), record(cp932(u"山田太郎"_s), "taro@example.jp"));
    EXPECT_EQ(f->Label7->text(), u"　登録が完了しました。"_s);

    // No test for empty boxes or duplicates: both are stored, in order.
    click(f->Command3);
    f->Text2->clear();
    f->Text4->clear();
    click(f->Command3);
    // The second identical record depends on the boxes keeping their text after a registration.
    // The third is blank in both fields but still takes its full 184 bytes, so the file is 552
    // bytes long.
    EXPECT_EQ(readBytes(bookPath()),
              record(cp932(u"山田太郎"_s), "taro@example.jp").repeated(2) + record("", ""));
    EXPECT_EQ(rows(f),
              (QStringList{u"taro@example.jp|山田太郎"_s, u"taro@example.jp|山田太郎"_s, u"|"_s}));
    EXPECT_EQ(f->Text3->text(), u"3"_s);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(AddressBookWindow, TextWithoutACp932FormIsRefusedAndKept) {
    FriendForm* f = open();
    f->Text2->setText(u"Łukasz"_s);
    f->Text4->setText(u"lukasz@example.pl"_s);
    click(f->Command3);
    // Fatal, because the next line indexes the first message and would read past the end of an
    // empty vector.
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.contains(u"Ł"_s));
    EXPECT_EQ(QFile(bookPath()).size(), 0);
    EXPECT_EQ(f->Text2->text(), u"Łukasz"_s);
    EXPECT_TRUE(f->Label7->text().isEmpty());
}

TEST_F(AddressBookWindow, TypingStopsAtTheLimitButTextFromCodeStaysWhole) {
    FriendForm* f = open();
    // The limit counts characters, not bytes: 35 full-width characters are cut to 30, which is 60
    // bytes in CP932 and well inside the 90-byte field.
    type(f->Text2, QString(35, u'名'));
    EXPECT_EQ(f->Text2->text(), QString(30, u'名'));
    QTest::keyClicks(f->Text4, QString(70, u'a'));
    EXPECT_EQ(f->Text4->text(), QString(60, u'a'));

    // A sender handed over by the list window may be longer; the user can shorten it.
    const QString sender = QString(70, u'b') + u"@example.jp"_s;
    // The sender is 70 + 11 = 81 characters, past the 60 that typing allows, and setText must not
    // cut it.
    f->Text4->setText(sender);
    EXPECT_EQ(f->Text4->text(), sender);
    f->Text4->setFocus();
    // Moves the cursor to the end without selecting, so that Backspace takes off exactly one
    // character, leaving 80. That is still over 60, so the typed "xy" must be dropped.
    f->Text4->end(false);
    QTest::keyClick(f->Text4, Qt::Key_Backspace);
    EXPECT_EQ(f->Text4->text(), sender.chopped(1));
    QTest::keyClicks(f->Text4, u"xy"_s);
    EXPECT_EQ(f->Text4->text(), sender.chopped(1)) << "over the limit it may only get shorter";
}

TEST_F(AddressBookWindow, PressingARowShowsItsRecordTrimmed) {
    writeBytes(bookPath(),
               record("  one  ", "1@example.jp") + record(cp932(u"二郎"_s), "  2@x.jp"));
    FriendForm* f = open();
    EXPECT_EQ(f->Text3->text(), u"2"_s);
    // The right button must select as the left one does. Row 1 goes first so that the later press
    // on row 0 has to replace values already in the boxes.
    pressRow(f, 1, Qt::RightButton);
    EXPECT_EQ(f->Text2->text(), u"二郎"_s);
    EXPECT_EQ(f->Text4->text(), u"2@x.jp"_s);
    EXPECT_EQ(f->Label7->text(), u"　選択しました。"_s);
    pressRow(f, 0);
    EXPECT_EQ(f->Text2->text(), u"one"_s);
    EXPECT_EQ(f->Text4->text(), u"1@example.jp"_s);
}

TEST_F(AddressBookWindow, DeletingRemovesTheSelectedRowsRecordOnYesOnly) {
    const QByteArray one = record("one", "1@example.jp");
    const QByteArray two = record(cp932(u"二郎"_s), "2@example.jp");
    const QByteArray three = record("three", "3@example.jp");
    writeBytes(bookPath(), one + two + three);
    FriendForm* f = open();

    // No: every byte stays, and the boxes are emptied all the same.
    pressRow(f, 1);
    // Filled by hand so that the check further down can tell an emptied card box from one that was
    // never used.
    f->Text50->setText(u"card"_s);
    services->answers = {false};
    click(f->Command4);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, kDeleteQuestion);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(readBytes(bookPath()), one + two + three);
    EXPECT_TRUE(f->Text2->text().isEmpty());
    EXPECT_TRUE(f->Text4->text().isEmpty());
    EXPECT_TRUE(f->Text50->text().isEmpty());
    EXPECT_EQ(f->Text3->text(), u"3"_s);

    // Yes removes the selected row's record, whatever the address box says meanwhile.
    pressRow(f, 1);
    // No record holds this address, so a deletion that searched by address would find nothing to
    // remove.
    f->Text4->setText(u"someone@else.jp"_s);
    services->answers = {true};
    click(f->Command4);
    // The middle record occupies bytes 184 to 367; the ones on either side must close up with
    // their bytes unchanged.
    EXPECT_EQ(readBytes(bookPath()), one + three);
    EXPECT_EQ(rows(f), (QStringList{u"1@example.jp|one"_s, u"3@example.jp|three"_s}));
    EXPECT_EQ(f->Text3->text(), u"2"_s);
    EXPECT_EQ(f->Label7->text(), u"削除が完了しました"_s);
    EXPECT_TRUE(f->Text4->text().isEmpty());
    // A finished deletion must leave no temporary file behind in the data folder.
    EXPECT_FALSE(QFile::exists(data(u"KVLDATA20.TMP"_s)));
}

// Each click lacks one of the two conditions: first the box holds a stored address but no row is
// selected, then a row is selected but the box is empty. The exact message list also shows that
// the confirmation question never came up.
TEST_F(AddressBookWindow, DeletingNeedsASelectedRowAndAnAddress) {
    writeBytes(bookPath(), record("one", "1@example.jp"));
    FriendForm* f = open();
    f->Text4->setText(u"1@example.jp"_s);
    click(f->Command4);  // no row selected
    pressRow(f, 0);
    f->Text4->clear();
    click(f->Command4);  // no address
    EXPECT_EQ(messageTexts(), (std::vector<QString>{u"データが選択されていません"_s,
                                                    u"データが選択されていません"_s}));
    EXPECT_EQ(readBytes(bookPath()), record("one", "1@example.jp"));
}

TEST_F(AddressBookWindow, TheCardGoesInFrontOfTheAddress) {
    FriendForm* f = open();
    // The blanks are trimmed before the brackets go round the text, and an address without "@" is
    // accepted.
    f->Text4->setText(u" abc "_s);
    f->Text50->setText(u"営業部"_s);
    click(f->Command38);
    EXPECT_EQ(f->Text4->text(), u"営業部<abc>"_s);
    // The wrap repeats because the first press leaves the card in Text50.
    click(f->Command38);
    EXPECT_EQ(f->Text4->text(), u"営業部<営業部<abc>>"_s) << "a second press wraps again";
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(QFile(bookPath()).size(), 0) << "nothing is stored before registering";
}

TEST_F(AddressBookWindow, TheCardButtonRefusesWhatItCannotDo) {
    struct Case {
        const char* name;
        QString address, card, message;
    };
    // Each case leaves exactly one box empty, so the message shows which check refused it.
    const Case cases[] = {
        {"no address", QString(), u"営業部"_s, u"メールアドレスが入力されていません"_s},
        {"no card", u"abc"_s, QString(), u"名詞が入力されていません"_s},
    };
    FriendForm* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, as the comparison below expects this case's message alone.
        services->messages.clear();
        f->Text4->setText(c.address);
        f->Text50->setText(c.card);
        click(f->Command38);
        EXPECT_EQ(messageTexts(), std::vector<QString>{c.message});
        EXPECT_EQ(f->Text4->text(), c.address);
        EXPECT_EQ(f->Text50->text(), c.card);
    }

    // A card that would push the address past its 90 bytes: 40 full-width characters
    // (80 bytes) + "<" + 9 + ">" is 91 bytes, one too many; 8 fit exactly.
    services->messages.clear();
    f->Text50->setText(QString(40, u'営'));
    f->Text4->setText(u"a@b.co.jp"_s);
    click(f->Command38);
    ASSERT_EQ(services->messages.size(), 1u);
    // The refusal tells the user the length in bytes that the result would have had.
    EXPECT_TRUE(services->messages[0].text.contains(u"91"_s))
        << qPrintable(services->messages[0].text);
    EXPECT_EQ(f->Text4->text(), u"a@b.co.jp"_s);
    f->Text4->setText(u"a@b.co.j"_s);
    click(f->Command38);
    // Still the one message from the refused press, so this press went through silently.
    EXPECT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(f->Text4->text(), QString(40, u'営') + u"<a@b.co.j>"_s);
    click(f->Command3);
    // 80 + 10 bytes fill the address field exactly and leave no padding, while the empty name is
    // stored as 90 blanks.
    EXPECT_EQ(readBytes(bookPath()), record("", cp932(QString(40, u'営')) + "<a@b.co.j>"));
}

// Command1 and Command5 carry the same caption, so the test tells them apart by the box each one
// fills. The clipboard text changes in between, which shows that it is read at the press.
TEST_F(AddressBookWindow, PasteButtonsFillTheirBoxesFromTheClipboard) {
    FriendForm* f = open();
    QGuiApplication::clipboard()->setText(u"copied@example.jp"_s);
    click(f->Command1);
    EXPECT_EQ(f->Text4->text(), u"copied@example.jp"_s);
    QGuiApplication::clipboard()->setText(u"花子"_s);
    click(f->Command5);
    EXPECT_EQ(f->Text2->text(), u"花子"_s);
}

TEST_F(AddressBookWindow, ReloadShowsWhatTheFileHoldsNow) {
    FriendForm* f = open();
    // Written behind the open window's back, so the list is out of date until Command2 reads the
    // file again.
    writeBytes(bookPath(), record("one", "1@example.jp"));
    click(f->Command2);
    EXPECT_EQ(rows(f), QStringList{u"1@example.jp|one"_s});
    EXPECT_EQ(f->Text3->text(), u"1"_s);
}

TEST_F(AddressBookWindow, HoverHelpFollowsThePointerWhenTheSwitchIsOn) {
    // Set before the window opens, because the position of the help box, checked right after
    // opening, depends on this switch.
    forms::mainForm()->Check1->setChecked(true);
    FriendForm* f = open();
    EXPECT_EQ(pxToTwips(f->Text5->y()), 3240);
    struct Step {
        const char* over;
        QWidget* control;
        QPoint at;
        QString help;  // empty: hidden
    };
    // The order matters: the background comes after a button with help, so the box has to go from
    // shown to hidden, and the next button has to bring it back.
    const Step steps[] = {
        {"貼付 (address)", f->Command1, {}, u"コピーして来たメールアドレスを貼り付けます。"_s},
        {"the background", f, QPoint(f->width() - 3, f->height() - 3), QString()},
        {"登録",
         f->Command3,
         {},
         u"登録を行います。これにより新規作成でのメールアドレスの一発入力が可能になります。"_s},
        {"削除", f->Command4, {}, u"不要になったメールアドレスを削除します。"_s},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.over);
        testing_support::hover(s.control, s.at);
        EXPECT_EQ(f->Text5->isVisible(), !s.help.isEmpty());
        // The text is compared just for steps that show help; what a hidden box still contains is
        // left open.
        if (!s.help.isEmpty()) {
            EXPECT_EQ(f->Text5->toPlainText(), s.help);
        }
    }
    testing_support::hover(f->Command38);
    EXPECT_TRUE(f->Text5->toPlainText().startsWith(
        u"名詞の挿入を行います。例えばあなたのメールアドレスが "_s));
    EXPECT_TRUE(f->Text5->toPlainText().endsWith(
        u"表示されます。\n\n必要なければ挿入する必要はありません。"_s));
    // This relies on the hover over Command38 just before, which left the box showing.
    testing_support::hover(f->Command5);
    EXPECT_TRUE(f->Text5->isVisible()) << "貼付 of the name box has no help and leaves it";
}

TEST_F(AddressBookWindow, WithoutTheSwitchTheHelpBoxIsOffTheWindow) {
    forms::mainForm()->Check1->setChecked(false);
    FriendForm* f = open();
    EXPECT_EQ(f->Text5->y(), forms::twipsToPx(-4000));
    // A child's geometry is given in its parent's coordinates, so it can be compared with the
    // window's own rect directly.
    EXPECT_FALSE(f->rect().intersects(f->Text5->geometry()));
}

TEST_F(AddressBookWindow, TheMainWindowsEntriesShowTheBook) {
    MainForm* m = forms::mainForm();
    const std::function<void()> openers[] = {
        [m] { m->menuAction(u"maddress"_s)->trigger(); },
        [m] {
            // The action is found by its object name. If none matched, nothing would be triggered
            // and the existence check below would fail.
            for (QAction* a : m->tbToolBar->actions())
                if (a->objectName() == u"Address") a->trigger();
        },
        [m] { m->Label10_Click(); },
    };
    for (const auto& openBook : openers) {
        openBook();
        // Checked before friendForm() is called, because that call creates the window when there
        // is none and would hide an opener that did nothing.
        ASSERT_TRUE(forms::friendFormExists());
        EXPECT_TRUE(forms::friendForm()->isVisible());
        // The window must really be gone before the next round, or the existence check would pass
        // on the one left over from this opener.
        ASSERT_TRUE(forms::friendForm()->unloadForm());
    }
}

// Follows a sender from a stored mail to the address box. The mail has to be in the store before
// the list is shown, and Command4 is expected to be enabled once the list has a record.
TEST_F(AddressBookWindow, TheListWindowHandsTheSenderOver) {
    stores::MailRecord mail;
    mail.fill(u"件名"_s, u"2026/01/02 03:04:05"_s, u"佐藤 <sato@example.jp>"_s, u"本文"_s);
    ASSERT_TRUE(stores::AppendRecord(stores::storePath(stores::Store::Received), mail));
    // The list window reaches the address book as it does once the main window exists.
    compose::linkComposeWindows();
    TyakuForm* list = forms::tyakuForm();
    list->ShowStoreList(stores::Store::Received);
    ASSERT_TRUE(list->Command4->isEnabled());

    // Without a row clicked since the last action, nothing is handed over.
    list->Text5->clear();
    click(list->Command4);
    EXPECT_EQ(messageTexts(), std::vector<QString>{u"データが選択されていません"_s});
    EXPECT_FALSE(forms::friendFormExists());

    // Records count from 1 here: the single mail stored above is number 1.
    list->selectRecord(1);
    // The leading blank is put in on purpose. It must arrive in the address box, which shows that
    // the text comes from Text8 as it stands and that trimming is left to registering.
    list->Text8->setText(u" 佐藤 <sato@example.jp>"_s);
    click(list->Command4);
    ASSERT_TRUE(forms::friendFormExists());
    FriendForm* f = forms::friendForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Text4->text(), u" 佐藤 <sato@example.jp>"_s) << "untrimmed";
    EXPECT_TRUE(list->Text5->text().isEmpty()) << "the row is used up";
    EXPECT_EQ(QFile(bookPath()).size(), 0) << "nothing stored before registering";
}

}  // namespace
