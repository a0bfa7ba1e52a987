// The compose window, driven through its real widgets against a real program folder:
// its load and unload with the settings file, the layout, the address list and its
// picks, the bulk send, Cc mode, the subject list, and one send to an SMTP sink.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "AddressRecord.h"
#include "BackForm.h"
#include "CcForm.h"
#include "CcRecord.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "GreetingBox.h"
#include "MailStore.h"
#include "MainForm.h"
#include "SendJournal.h"
#include "SetForm.h"
#include "Settings.h"
#include "SubjectList.h"
#include "SubjectRegistry.h"
#include "TaikiForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "client/main/ReceiveRunning.h"
#include "files/AtomicFile.h"
#include "forms/Twips.h"
#include "mail/MailServer.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/Hover.h"
#include "support/Settle.h"
#include "support/mail/LineClient.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/SmtpSink.h"
#include "support/mail/TestMails.h"

using namespace Qt::StringLiterals;
using forms::pxToTwips;
using testing_support::hover;
using testing_support::readBytes;

namespace {

QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

const QString kFortuneHelp =
    u"コンピュータがアトランダムにチョイスする占いを本文後に添付します。"_s;
const QColor kLocked(213, 239, 255);

class ComposeWindow : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        compose::AddressPanelToggle = 0;
        client::state().setCcMode(0);
    }

    QString ini() const { return QString::fromUtf8(readBytes(data(u"ini.ini"_s))); }
    static void store(const settings::Key& key, int value) {
        ASSERT_TRUE(settings::write(key, QString::number(value)));
    }
    static void book(std::initializer_list<std::pair<QString, QString>> entries) {
        for (const auto& [name, address] : entries)
            ASSERT_TRUE(stores::WriteAddressRecord(name, address));
    }

    WriteForm* open() {
        WriteForm* f = forms::writeForm();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    static void press(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mousePress(list->viewport(), button, Qt::NoModifier, at.center());
        QTest::mouseRelease(list->viewport(), button, Qt::NoModifier, at.center());
    }
    static void click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
};

TEST_F(ComposeWindow, LoadTakesTheStoredHeightAndFontSizeAndOpensAtFullWidth) {
    store(settings::keys::composeFontSize, 12);
    store(settings::keys::composeWindowWidth, 5000);
    store(settings::keys::composeWindowHeight, 9000);
    WriteForm* f = forms::writeForm();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), u"新規作成・送信 （フォームのストレッチ、最大化が可能です）"_s);
    EXPECT_EQ(f->outerWidthTwips(), 9700);
    EXPECT_EQ(f->outerHeightTwips(), 9000);
    EXPECT_EQ(f->HScroll1->value(), 12);
    EXPECT_EQ(f->Text10->text(), u"12"_s);
    for (QWidget* w : {static_cast<QWidget*>(f->ToText), static_cast<QWidget*>(f->SubjectText),
                       static_cast<QWidget*>(f->Text14), static_cast<QWidget*>(f->rtfEd)})
        EXPECT_EQ(w->font().pointSize(), 12) << w->objectName().toStdString();

    // The rest starts afresh: no list, no hold panel, no modes, an empty book.
    EXPECT_TRUE(f->List3->isHidden());
    EXPECT_TRUE(f->Picture3->isHidden());
    EXPECT_TRUE(f->Text2->isHidden());
    EXPECT_FALSE(f->Option2->isChecked());
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_TRUE(f->ToText->isEnabled());
    EXPECT_EQ(client::state().ccMode(), 0);
    EXPECT_EQ(f->ComposeListMode, WriteForm::kListLoaded);
    EXPECT_EQ(f->Text1->text(), u"0"_s);
    EXPECT_TRUE(QFile::exists(data(u"kvldata20.data"_s)));
    EXPECT_EQ(f->Command17->text(), u"保留分呼出"_s);
    EXPECT_GT(f->Combo1->count(), 0) << "the greeting phrases";
    // The help box stands off the window while the main window's switch is off.
    EXPECT_EQ(f->Text14->y(), forms::twipsToPx(-4000));
}

TEST_F(ComposeWindow, TheStoredWidthNeverShowsAndAMissingHeightTakesTheDesignHeight) {
    struct Case {
        int width, height;  // stored; 0 stands for a missing key
        int shownHeight;
    };
    const Case cases[] = {{0, 9000, 9000}, {30000, 7000, 7000}, {9700, 0, 8400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        store(settings::keys::composeWindowWidth, c.width);
        store(settings::keys::composeWindowHeight, c.height);
        WriteForm* f = forms::writeForm();
        EXPECT_EQ(f->outerWidthTwips(), 9700);
        EXPECT_EQ(f->outerHeightTwips(), c.shownHeight);
        f->unloadForm();
    }
}

TEST_F(ComposeWindow, AFontSizeTheSliderCannotShowLeavesTheDesignSize) {
    const std::pair<int, int> cases[] = {{0, 9}, {7, 9}, {8, 8}, {24, 24}, {25, 9}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        store(settings::keys::composeFontSize, stored);
        WriteForm* f = forms::writeForm();
        EXPECT_EQ(f->HScroll1->value(), shown);
        EXPECT_EQ(f->Text10->text(), QString::number(shown));
        f->unloadForm();
    }
}

TEST_F(ComposeWindow, UnloadWritesSizeAndFontAsPlainNumbers) {
    store(settings::keys::composeWindowWidth, 1234);
    WriteForm* f = open();
    f->setOuterSizeTwips(9700, 8000);
    f->HScroll1->setValue(14);
    EXPECT_EQ(f->rtfEd->font().pointSize(), 14);
    f->Label6_Click();
    ASSERT_EQ(client::state().ccMode(), 1);
    ASSERT_TRUE(f->unloadForm());
    EXPECT_FALSE(forms::writeFormExists());
    EXPECT_EQ(client::state().ccMode(), 0);
    EXPECT_TRUE(forms::ccFormExists()) << "the unload leaves the Cc window open";
    const QString written = ini();
    EXPECT_TRUE(written.contains(u"NUMBER5=14"_s)) << written.toStdString();
    EXPECT_TRUE(written.contains(u"NUMBER23=9700"_s)) << written.toStdString();
    EXPECT_TRUE(written.contains(u"NUMBER24=8000"_s)) << written.toStdString();
    EXPECT_EQ(settings::readInt(settings::keys::composeWindowHeight), 8000);

    WriteForm* again = forms::writeForm();
    EXPECT_EQ(again->outerWidthTwips(), 9700);
    EXPECT_EQ(again->outerHeightTwips(), 8000);
    EXPECT_EQ(again->Text10->text(), u"14"_s);
}

TEST_F(ComposeWindow, ResizeFollowsTheWindowOnlyFromTheOpenWidthOn) {
    WriteForm* f = open();
    f->setOuterSizeTwips(12000, 9000);
    // Positions land on whole pixels: within one pixel of the twips asked for.
    const int pixel = forms::kTwipsPerPixel;
    EXPECT_NEAR(pxToTwips(f->Picture5->x()), 9400, pixel);
    EXPECT_NEAR(pxToTwips(f->Picture5->height()), 8200, pixel);
    EXPECT_NEAR(pxToTwips(f->Picture6->y()), 7800, pixel);
    EXPECT_NEAR(pxToTwips(f->Frame4->y()), 7400, pixel);
    EXPECT_NEAR(pxToTwips(f->rtfEd->width()), 12000 - 2400 - 600, pixel);
    // The body ends just above the status strip.
    EXPECT_NEAR(pxToTwips(f->rtfEd->y() + f->rtfEd->height()), 7800 - 25, pixel);
    EXPECT_LT(f->rtfEd->y() + f->rtfEd->height(), f->Picture6->y());
    EXPECT_LT(f->List1->y() + f->List1->height(), f->Frame4->y());

    const QRect panel = f->Picture5->geometry();
    const QRect body = f->rtfEd->geometry();
    f->setOuterSizeTwips(9000, 6000);
    EXPECT_EQ(f->Picture5->geometry(), panel) << "narrower than 9400 nothing moves";
    EXPECT_EQ(f->rtfEd->geometry(), body);
    f->setOuterSizeTwips(9700, 4500);
    EXPECT_EQ(f->rtfEd->height(), body.height()) << "at 4500 and less the heights stay";
    EXPECT_NEAR(pxToTwips(f->Picture6->y()), 4500 - 1200, pixel);
}

TEST_F(ComposeWindow, TheAddressListShowsTheNamesAsStoredAndItsButtonAlternates) {
    book({{u"山田太郎"_s, u"taro@example.jp"_s},
          {u"佐藤"_s, u"sato@example.jp"_s},
          {u"Suzuki"_s, u"suzuki@example.jp"_s}});
    // A name stored with line breaks (each stored as CR LF) still takes one row, its
    // breaks shown as blanks.
    book({{u"営業部\r\n田中\n様"_s, u"tanaka@example.jp"_s}});
    WriteForm* f = open();
    // Each name fills its 90-byte field with blanks, and the list keeps them.
    EXPECT_EQ(
        rows(f->List1),
        (QStringList{u"山田太郎"_s + QString(82, u' '), u"佐藤"_s + QString(86, u' '),
                     u"Suzuki"_s + QString(84, u' '), u"営業部 田中 様"_s + QString(74, u' ')}));
    EXPECT_EQ(f->Text1->text(), u"4"_s);
    EXPECT_EQ(f->ListRecordMap, (QList<std::int16_t>{1, 2, 3, 4, 0}));

    // The first click of a program run closes the list although it is open.
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    EXPECT_EQ(f->outerWidthTwips(), 7100);
    book({{u"新人"_s, u"new@example.jp"_s}});
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    EXPECT_EQ(f->outerWidthTwips(), 9700);
    EXPECT_EQ(f->List1->count(), 5);
    EXPECT_EQ(f->Text1->text(), u"5"_s);
    EXPECT_EQ(f->ComposeListMode, WriteForm::kListAddresses);

    // The count goes on in the next composition: its first click closes again.
    f->unloadForm();
    WriteForm* next = open();
    QTest::mouseClick(next->Command5, Qt::LeftButton);
    EXPECT_EQ(next->outerWidthTwips(), 7100);
    EXPECT_EQ(compose::AddressPanelToggle, 3);
}

TEST_F(ComposeWindow, APickPutsTheWholeAddressIntoTheToBox) {
    const QString longAddress = QString(58, u'a') + u"@example.jp"_s + u"x"_s;
    ASSERT_EQ(longAddress.size(), 70);
    book({{u"長い"_s, u"  "_s + longAddress + u" "_s}, {u"短い"_s, u"b@example.jp"_s}});
    WriteForm* f = open();
    press(f->List1, 0);
    EXPECT_EQ(f->ToText->toPlainText(), longAddress) << "a picked address is never cut";
    EXPECT_EQ(f->Text2->text(), u"1"_s);
    EXPECT_TRUE(f->subjectRegistry().pickFlag());
    press(f->List1, 1, Qt::RightButton);
    EXPECT_EQ(f->ToText->toPlainText(), u"b@example.jp"_s) << "any button picks";
    EXPECT_TRUE(services->messages.empty());

    // Typing stops at 60 characters.
    f->ToText->clear();
    f->ToText->setFocus();
    QTest::keyClicks(f->ToText, QString(65, u'z'));
    EXPECT_EQ(f->ToText->toPlainText(), QString(60, u'z'));

    // A press beside the rows picks nothing and says so.
    f->List1->clearSelection();
    f->List1->setCurrentRow(-1);
    f->List1_MouseDown();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"データが選択されていません"_s);
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(f->ToText->toPlainText(), QString(60, u'z'));
}

// A paste that does not fit the To box is refused whole with a word, never cut inside
// an address; one that fits goes in.
TEST_F(ComposeWindow, APasteTooLongForTheToBoxIsRefusedAndLeavesItAsItWas) {
    WriteForm* f = open();
    f->ToText->setPlainText(u"keep@example.jp"_s);
    QStringList hundred;
    for (int i = 1; i <= 100; ++i) hundred << u"user%1@example.jp"_s.arg(i, 3, 10, QChar(u'0'));
    QApplication::clipboard()->setText(hundred.join(u", "_s));
    f->ToText->selectAll();
    f->ToText->paste();
    EXPECT_EQ(f->ToText->toPlainText(), u"keep@example.jp"_s);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.startsWith(u"宛先に入力できるのは 60 文字までです。"_s))
        << services->messages[0].text.toStdString();

    // Forty-five characters fit where the selection of fifteen goes.
    QApplication::clipboard()->setText(QString(40, u'a') + u"@b.jp"_s);
    f->ToText->selectAll();
    f->ToText->paste();
    EXPECT_EQ(f->ToText->toPlainText(), QString(40, u'a') + u"@b.jp"_s);
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(ComposeWindow, TheCcLabelsOpenTheCcWindowAndPicksLandOnItsList) {
    book({{u"一"_s, u"one@example.jp"_s},
          {u"二"_s, u"two@example.jp"_s},
          {u"三"_s, u"three@example.jp"_s}});
    WriteForm* f = open();
    f->ToText->setPlainText(u"typed@example.jp"_s);

    click(f->Label6);
    CcForm* cc = forms::ccForm();
    EXPECT_TRUE(cc->isVisible());
    EXPECT_EQ(client::state().ccMode(), 1);
    EXPECT_EQ(cc->Label3->text(), u"アドレス帳から入力が選択されました"_s);
    EXPECT_EQ(cc->Label3->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(cc->Text5->text(), u"新規作成のアドレス帳をクリック"_s);
    EXPECT_FALSE(cc->Text5->isEnabled());
    EXPECT_FALSE(cc->Command2->isEnabled());
    EXPECT_TRUE(f->List1->isEnabled());
    EXPECT_TRUE(f->ToText->toPlainText().isEmpty());
    EXPECT_FALSE(f->ToText->isEnabled());
    EXPECT_EQ(base(f->ToText), kLocked);

    for (int row : {0, 1, 2}) press(f->List1, row);
    EXPECT_EQ(rows(cc->List3),
              (QStringList{u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s}));
    EXPECT_EQ(stores::readCcAddresses().value(), rows(cc->List3));
    EXPECT_EQ(cc->Text3->text(), u"3"_s);
    EXPECT_EQ(f->ToText->toPlainText(), u"three@example.jp"_s) << "shown though disabled";

    // By hand: the list takes no picks, the Cc list stays.
    click(f->Label5);
    EXPECT_EQ(cc->Label3->text(), u"手動で入力が選択されました"_s);
    EXPECT_EQ(cc->Label3->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(cc->Text5->text(), u"ここにアドレスを手動で入力。"_s);
    EXPECT_TRUE(cc->Text5->isEnabled());
    EXPECT_TRUE(cc->Command2->isEnabled());
    EXPECT_FALSE(f->List1->isEnabled());
    EXPECT_EQ(cc->List3->count(), 3);

    // Closing the Cc window ends Cc mode and gives the To box back.
    QTest::mouseClick(cc->Command3, Qt::LeftButton);
    EXPECT_FALSE(forms::ccFormExists());
    EXPECT_EQ(client::state().ccMode(), 0);
    EXPECT_TRUE(f->ToText->isEnabled());
    EXPECT_TRUE(f->ToText->toPlainText().isEmpty());
    EXPECT_EQ(base(f->ToText), QColor(Qt::white));
    EXPECT_TRUE(f->List1->isEnabled());
    EXPECT_EQ(QFile(data(u"kvldata100.data"_s)).size(), 0);
}

TEST_F(ComposeWindow, ACcWindowLeftOpenIsFollowedByTheNextComposeWindow) {
    WriteForm* f = open();
    click(f->Label5);
    ASSERT_TRUE(f->unloadForm());
    ASSERT_TRUE(forms::ccFormExists());
    f = open();
    f->ToText->setPlainText(u"typed@example.jp"_s);
    QTest::mouseClick(forms::ccForm()->Command3, Qt::LeftButton);
    EXPECT_FALSE(forms::ccFormExists());
    EXPECT_TRUE(f->ToText->toPlainText().isEmpty()) << "the Cc window's unload did not reach it";
    EXPECT_TRUE(f->ToText->isEnabled());
}

TEST_F(ComposeWindow, StopClosesTheCcWindowAndThenTheWindow) {
    WriteForm* f = open();
    click(f->Label5);
    ASSERT_TRUE(forms::ccFormExists());
    QTest::mouseClick(f->Command3, Qt::LeftButton);
    EXPECT_FALSE(forms::ccFormExists());
    EXPECT_FALSE(forms::writeFormExists());
    EXPECT_EQ(client::state().ccMode(), 0);
}

TEST_F(ComposeWindow, TheBulkSendAsksAndAnsweringNoLeavesTheToBoxLocked) {
    WriteForm* f = open();
    f->ToText->setPlainText(u"a@example.jp"_s);
    services->answers = {false};
    QTest::mouseClick(f->Option2, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_TRUE(services->messages[0].text.startsWith(
        u"アドレス帳に登録しているメールアドレスすべてに同様の件名、本文で送信します。\n\n"_s));
    EXPECT_FALSE(f->Option2->isChecked());
    EXPECT_FALSE(f->Option1->isChecked());
    EXPECT_TRUE(f->ToText->toPlainText().isEmpty());
    EXPECT_FALSE(f->ToText->isEnabled());
    EXPECT_EQ(base(f->ToText), QColor(Qt::white));
    EXPECT_EQ(base(f->List1), QColor(Qt::white));

    QTest::mouseClick(f->Option1, Qt::LeftButton);
    EXPECT_TRUE(f->ToText->isEnabled());

    services->answers = {true};
    QTest::mouseClick(f->Option2, Qt::LeftButton);
    EXPECT_TRUE(f->Option2->isChecked());
    EXPECT_FALSE(f->Option1->isChecked());
    EXPECT_EQ(base(f->List1), QColor(0, 128, 0));
    EXPECT_EQ(base(f->ToText), kLocked);

    // The clear unticks the bulk send but leaves the To box locked until 取消.
    f->SubjectText->setText(u"件名"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    f->Check1->setChecked(true);
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    EXPECT_FALSE(f->Option2->isChecked());
    EXPECT_FALSE(f->ToText->isEnabled());
    EXPECT_TRUE(f->SubjectText->text().isEmpty());
    EXPECT_TRUE(f->rtfEd->toPlainText().isEmpty());
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_EQ(base(f->List1), QColor(Qt::white));
}

TEST_F(ComposeWindow, HoverShowsHelpAndTheSubjectList) {
    for (const char16_t* s : {u"会議", u"週末の予定"})
        ASSERT_TRUE(compose::SubjectRegistry().WriteSubjectRecord(QString::fromUtf16(s)));
    // With hover help off the box would stay hidden out of sight.
    forms::mainForm()->Check1->setChecked(true);
    WriteForm* f = open();

    for (QLabel* label : f->Label2) {
        SCOPED_TRACE(label->text().toStdString());
        f->Text14->hide();
        hover(label);
        EXPECT_TRUE(f->Text14->isVisibleTo(f));
        EXPECT_EQ(f->Text14->toPlainText(), kFortuneHelp);
    }
    hover(f->Command3);
    EXPECT_EQ(f->Text14->toPlainText(), u"送信を中止します。"_s);

    hover(f->Label5);
    EXPECT_EQ(f->Label5->font().pointSize(), 10);
    EXPECT_EQ(f->Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(f->Text14->toPlainText().startsWith(u"件名、本文が同様の内容のメールを"_s));
    hover(f->Label6);
    EXPECT_EQ(f->Label5->font().pointSize(), 9);
    EXPECT_EQ(f->Label6->font().pointSize(), 10);

    // Over the subject box the list drops open with the registry's rows.
    hover(f->SubjectText);
    EXPECT_TRUE(f->List3->isVisibleTo(f));
    EXPECT_EQ(f->List3->count(), 2);
    EXPECT_EQ(f->Label6->font().pointSize(), 9);
    EXPECT_EQ(f->Label6->palette().color(QPalette::WindowText), QColor(Qt::black));
    press(f->List3, 1);
    EXPECT_EQ(f->SubjectText->text(), u"週末の予定"_s);
    EXPECT_EQ(f->Text2->text(), u"1"_s);
    EXPECT_TRUE(f->subjectRegistry().pickFlag());

    // Register and delete through the window's buttons.
    f->SubjectText->setText(u"新しい件名"_s);
    QTest::mouseClick(f->Command6, Qt::LeftButton);
    EXPECT_EQ(f->List3->count(), 3);
    EXPECT_TRUE(f->List3->item(2)->text().startsWith(u"新しい件名"_s));

    // The body's corner, beside the help box that lies over the body.
    hover(f->rtfEd->viewport(), QPoint(2, 2));
    EXPECT_FALSE(f->List3->isVisibleTo(f));
    EXPECT_FALSE(f->Text14->isVisibleTo(f));

    hover(f->SubjectText);
    hover(f->Label5);
    hover(f->clientArea(), QPoint(f->clientArea()->width() - 2, f->clientArea()->height() - 2));
    EXPECT_FALSE(f->List3->isVisibleTo(f));
    EXPECT_EQ(f->Label5->font().pointSize(), 9);
    EXPECT_EQ(f->Label5->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(ComposeWindow, TheSubjectListDroppedOnTheBackgroundMovesThere) {
    ASSERT_TRUE(compose::SubjectRegistry().WriteSubjectRecord(u"会議"_s));
    WriteForm* f = open();
    hover(f->SubjectText);
    const QPoint pressPx(7, 5);
    QTest::mousePress(f->List3->viewport(), Qt::LeftButton, {},
                      f->List3->viewport()->mapFrom(f->List3, pressPx));
    QTest::mouseRelease(f->List3->viewport(), Qt::LeftButton, {},
                        f->List3->viewport()->mapFrom(f->List3, pressPx));
    const QSize size = f->List3->size();

    struct Drop {
        const char* name;
        QPoint at;  // in the window's client area, pixels
        bool moves;
    };
    QWidget* client = f->clientArea();
    const QPoint body = f->rtfEd->geometry().center();
    const QPoint background(40, client->height() - 6);
    const Drop drops[] = {{"on the body", body, false}, {"on the background", background, true}};
    EXPECT_TRUE(client->acceptDrops());
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        const QPoint before = f->List3->pos();
        QMimeData data;
        data.setData(SubjectList::dragMimeType(), QByteArrayLiteral("1"));
        QDropEvent drop(QPointF(d.at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(f->List3->takeBackgroundDrop(&drop)) << "the client area is its background";
        if (d.moves) {
            EXPECT_NEAR(f->List3->x(), d.at.x() - pressPx.x(), 1);
            EXPECT_NEAR(f->List3->y(), d.at.y() - pressPx.y(), 1);
        } else {
            EXPECT_EQ(f->List3->pos(), before);
        }
        EXPECT_EQ(f->List3->size(), size);
    }
}

TEST_F(ComposeWindow, CaptionsMenusAndCaptionsShowWhole) {
    WriteForm* f = open();
    const std::pair<QPushButton*, QString> buttons[] = {
        {f->Command1, u"送信"_s},         {f->Command3, u"     送信中止"_s},
        {f->Command5, u"    アドレス"_s}, {f->Command8, u"     絵文字"_s},
        {f->Command7, u"下書き"_s},       {f->Command11, u"     クリア"_s},
        {f->Command12, u"HELP"_s},        {f->Command6, u"登録"_s},
        {f->Command18, u"削除"_s},        {f->Command13, u"保存"_s},
        {f->Command14, u"呼出"_s},        {f->Command15, u"削除"_s}};
    for (const auto& [b, caption] : buttons) EXPECT_EQ(b->text(), caption);
    EXPECT_EQ(f->Label5->text(), u"         手動で入力"_s);
    EXPECT_EQ(f->Label6->text(), u"    アドレス帳から入力"_s);
    EXPECT_EQ(f->Option2->text(), u"一括送信"_s);
    EXPECT_EQ(f->Option1->text(), u"取消"_s);
    const std::pair<QString, QString> entries[] = {
        {u"mend"_s, u"終了"_s},
        {u"msouhin"_s, u"送信"_s},
        {u"mstop"_s, u"送信中止"_s},
        {u"mclire"_s, u"クリア"_s},
        {u"mato"_s, u"後で送信（保留）"_s},
        {u"mkao"_s, u"顔・絵文字"_s},
        {u"mhelpsetu"_s, u"取り扱い説明"_s},
        {u"mccsyudo"_s, u"Cc：手動で入力(&M)"_s},
        {u"mccaddress"_s, u"Cc：アドレス帳から入力(&A)"_s}};
    for (const auto& [name, caption] : entries) {
        ASSERT_TRUE(f->action(name)) << name.toStdString();
        EXPECT_EQ(f->action(name)->text(), caption);
    }
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    f->action(u"mend"_s)->trigger();
    EXPECT_FALSE(forms::writeFormExists());
}

// At the window's default size the greeting phrases show whole in their drop-down, and
// every status of a send on its strip: a long one takes a second line, the strip growing
// upwards from where the design has its foot, and the body giving up as much.
TEST_F(ComposeWindow, GreetingsAndStatusesShowWholeAtTheDefaultSize) {
    WriteForm* f = open();
    f->Combo1->showPopup();
    QAbstractItemView* list = f->Combo1->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int margins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    ASSERT_EQ(f->Combo1->count(), 8);
    for (int i = 0; i < f->Combo1->count(); ++i) {
        const QString phrase = f->Combo1->itemText(i);
        const QRect row = list->visualRect(list->model()->index(i, 0));
        EXPECT_GE(row.width(), list->fontMetrics().horizontalAdvance(phrase) + margins)
            << phrase.toStdString();
        EXPECT_LE(row.right(), list->viewport()->rect().right()) << phrase.toStdString();
    }
    f->Combo1->hidePopup();

    const int pixel = forms::kTwipsPerPixel;
    const int foot = f->Picture6->y() + f->Picture6->height();
    EXPECT_NEAR(pxToTwips(foot), f->outerHeightTwips() - 1200 + 375, pixel);
    const QString statuses[] = {
        u"メールを送信中です。しばらくお待ち下さい。"_s,
        u"送信完了です。"_s,
        u"送信できなかった宛先が 12 件あります。もう一度「送信」を押すと、その宛先にだけ送信します。"_s,
        u"送信できなかった宛先に送信中です（120 通中 120 通目）。しばらくお待ち下さい。"_s,
    };
    for (const QString& status : statuses) {
        SCOPED_TRACE(status.toStdString());
        f->Label7->setText(status);
        QCoreApplication::processEvents();
        EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
        EXPECT_EQ(f->Picture6->y() + f->Picture6->height(), foot) << "the strip keeps its foot";
        EXPECT_LT(f->rtfEd->y() + f->rtfEd->height(), f->Picture6->y()) << "the body above it";
    }
    f->Label7->clear();
    QCoreApplication::processEvents();
    EXPECT_NEAR(pxToTwips(f->Picture6->height()), 375, pixel) << "back to one line";
    EXPECT_NEAR(pxToTwips(f->rtfEd->y() + f->rtfEd->height()), pxToTwips(f->Picture6->y()) - 25,
                pixel);
}

TEST_F(ComposeWindow, TheMainWindowsCommandsOpenItAtTheirWidths) {
    MainForm* main = forms::mainForm();
    QAction* entry = main->findChild<QAction*>(u"mshinki"_s);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_TRUE(forms::writeFormExists());
    EXPECT_TRUE(forms::writeForm()->isVisible());
    EXPECT_EQ(forms::writeForm()->outerWidthTwips(), 7140);
    for (QAction* a : main->tbToolBar->actions()) {
        if (a->objectName() != u"New") continue;
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    EXPECT_EQ(forms::writeForm()->outerWidthTwips(), 9700);
}

TEST_F(ComposeWindow, ASendGoesToTheServerAndClosesTheWindow) {
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    MainForm* main = forms::mainForm();
    client::state().setOwnAddress(u"me@example.jp"_s);
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    f->SubjectText->setText(u"週末の予定"_s);
    f->rtfEd->setPlainText(u"土曜日はいかがですか。"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);

    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].rcptTos, QList<QByteArray>{"friend@example.jp"});
    EXPECT_FALSE(forms::writeFormExists());
    EXPECT_EQ(main->Text4->text(), u"1"_s);
}

TEST_F(ComposeWindow, ABulkSendGoesToEveryAddressOfTheBook) {
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    book({{u"一"_s, u"one@example.jp"_s}, {u"二"_s, u"two@example.jp"_s}});
    WriteForm* f = open();
    services->answers = {true};
    QTest::mouseClick(f->Option2, Qt::LeftButton);
    f->SubjectText->setText(u"お知らせ"_s);
    f->rtfEd->setPlainText(u"皆様へ"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);

    ASSERT_EQ(sink.messages().size(), 2);
    EXPECT_EQ(sink.messages()[0].rcptTos, QList<QByteArray>{"one@example.jp"});
    EXPECT_EQ(sink.messages()[1].rcptTos, QList<QByteArray>{"two@example.jp"});
    EXPECT_FALSE(forms::writeFormExists());
}

TEST_F(ComposeWindow, AFailedSendKeepsTheMail) {
    testing_support::SmtpSink sink;
    sink.rejectRecipient("nobody@example.jp");
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    WriteForm* f = open();
    f->ToText->setPlainText(u"nobody@example.jp"_s);
    f->SubjectText->setText(u"件名"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);

    ASSERT_TRUE(forms::writeFormExists());
    EXPECT_EQ(f->ToText->toPlainText(), u"nobody@example.jp"_s);
    EXPECT_EQ(f->SubjectText->text(), u"件名"_s);
    EXPECT_EQ(f->rtfEd->toPlainText(), u"本文"_s);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(f->Label7->text(), u"メールを送信できませんでした。"_s);
    ASSERT_FALSE(services->messages.empty());
    EXPECT_EQ(services->messages.back().title, u"送信エラー"_s);
    EXPECT_TRUE(services->messages.back().text.contains(u"nobody@example.jp"_s))
        << services->messages.back().text.toStdString();
}

// The texts the status line showed, one after the other, while a press of "送信" ran,
// looked at every pollMs.
QStringList statusesOfSend(WriteForm* f, int pollMs = 50) {
    QStringList statuses;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (statuses.isEmpty() || statuses.last() != f->Label7->text())
            statuses << f->Label7->text();
    });
    poll.start(pollMs);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    return statuses;
}

// A bulk or Cc send with one recipient refused at RCPT keeps the mail and says who got
// it; pressing "送信" again sends to the refused one only, and says so. Each address
// ends with exactly one mail.
TEST_F(ComposeWindow, ASecondPressSendsOnlyToWhoDidNotGetTheMail) {
    const QStringList addresses = {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s};
    client::state().setOwnAddress(u"me@example.jp"_s);
    for (const bool cc : {false, true}) {
        SCOPED_TRACE(cc ? "Cc" : "bulk");
        testing_support::SmtpSink sink;
        sink.rejectRecipient("two@example.jp");
        account::current().SmtpServer = sink.server();
        QFile::remove(stores::addressBookPath());
        ASSERT_TRUE(stores::clearCcFile());
        for (const QString& a : addresses)
            ASSERT_TRUE(cc ? stores::WriteCcRecord(a) : stores::WriteAddressRecord(u"名"_s, a));
        WriteForm* f = open();
        services->messages.clear();
        if (cc) {
            client::state().setCcMode(1);
        } else {
            services->answers = {true};
            QTest::mouseClick(f->Option2, Qt::LeftButton);
            services->messages.clear();  // the bulk question
        }
        f->SubjectText->setText(u"お知らせ"_s);
        f->rtfEd->setPlainText(u"皆様へ"_s);
        QTest::mouseClick(f->Command1, Qt::LeftButton);

        ASSERT_TRUE(forms::writeFormExists());
        EXPECT_EQ(f->SubjectText->text(), u"お知らせ"_s);
        ASSERT_EQ(services->messages.size(), 1u);
        const QString told = services->messages[0].text;
        EXPECT_EQ(services->messages[0].title, u"送信エラー"_s);
        EXPECT_TRUE(told.contains(u"\ntwo@example.jp\n"_s)) << told.toStdString();
        EXPECT_TRUE(told.contains(u"送信済み：one@example.jp、three@example.jp"_s));
        EXPECT_TRUE(f->Label7->text().contains(u"その宛先にだけ送信します"_s));

        sink.acceptAll();
        // The status of the one mail left goes by quickly.
        const QStringList statuses = statusesOfSend(f, 1);

        EXPECT_FALSE(forms::writeFormExists()) << "every recipient has the mail now";
        QMap<QByteArray, int> received;
        for (const testing_support::SmtpSink::Message& m : sink.messages())
            for (const QByteArray& r : m.rcptTos) ++received[r];
        EXPECT_EQ(received,
                  (QMap<QByteArray, int>{
                      {"one@example.jp", 1}, {"two@example.jp", 1}, {"three@example.jp", 1}}));
        EXPECT_TRUE(statuses.contains(
            u"送信できなかった宛先に送信中です（1 通中 1 通目）。しばらくお待ち下さい。"_s))
            << statuses.join(u" | "_s).toStdString();
    }
}

// "設定" puts the own address typed in the settings window in force at once: the next
// compose send and the next reply go out from it, on a first run (no account file) as
// after a change.
TEST_F(ComposeWindow, TheOwnAddressSetInTheSettingsWindowSendsAtOnce) {
    testing_support::SmtpSink sink;
    forms::mainForm();
    auto setAccount = [&](const QString& address) {
        SetForm* settings = forms::setForm();
        settings->SmtpText->setText(sink.server());
        settings->MailText->setText(address);
        QTest::mouseClick(settings->OkCommand, Qt::LeftButton);
    };
    auto compose = [&] {
        WriteForm* f = open();
        f->ToText->setPlainText(u"friend@example.jp"_s);
        f->SubjectText->setText(u"件名"_s);
        f->rtfEd->setPlainText(u"本文"_s);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
    };

    setAccount(u"first@example.jp"_s);
    compose();
    ASSERT_EQ(sink.messages().size(), 1) << services->messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(sink.messages()[0].mailFrom, "first@example.jp");

    setAccount(u"second@example.jp"_s);
    compose();
    BackForm* reply = forms::backForm();
    reply->ToText->setText(u"friend@example.jp"_s);
    reply->SubjectText->setText(u"Re:  件名"_s);
    reply->rtfEd->setPlainText(u"返事"_s);
    QTest::mouseClick(reply->Command2, Qt::LeftButton);
    ASSERT_EQ(sink.messages().size(), 3) << services->messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(sink.messages()[1].mailFrom, "second@example.jp");
    EXPECT_EQ(sink.messages()[2].mailFrom, "second@example.jp");
    EXPECT_TRUE(readBytes(at(u"korvel.ini"_s)).contains("\r\nMAIL=second@example.jp\r\n"));
}

// Ending the program while a send runs asks first, on every road by which it ends:
// "いいえ" keeps the program and the send running; "はい" ends it once the send's journal
// is on disk, which tells the next start who may not have the mail.
TEST_F(ComposeWindow, EndingTheProgramDuringASendAsksFirst) {
    testing_support::SmtpSink sink;
    constexpr int kMails = 5;
    for (int i = 1; i <= kMails; ++i)
        ASSERT_TRUE(stores::WriteAddressRecord(u"名"_s, u"user%1@example.jp"_s.arg(i)));
    MainForm* main = forms::mainForm();
    BackForm* reply = forms::backForm();
    TaikiForm* standby = forms::taikiForm();

    // A bulk send that waits at its third mail's MAIL FROM until the sink resumes.
    sink.pauseAfter(2);
    compose::SendSnapshot in;
    in.server = sink.server();
    in.ownAddress = u"me@example.jp"_s;
    in.mode = compose::SendMode::Bulk;
    in.subject = u"お知らせ"_s;
    in.body = u"皆様へ"_s;
    compose::SendOutcome out;
    std::thread send([&] {
        compose::SendHost host;
        out = compose::ComposeSend(in, host).run();
    });
    // However the test ends, the send is let go and waited for.
    struct LetGo {
        testing_support::SmtpSink& sink;
        std::thread& send;
        ~LetGo() {
            sink.resume();
            if (send.joinable()) send.join();
        }
    } letGo{sink, send};
    auto mailCommands = [&] {
        int n = 0;
        for (const QByteArray& c : sink.commands()) n += c.startsWith("MAIL FROM") ? 1 : 0;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(mailCommands() == 3, 30000);
    ASSERT_EQ(mailCommands(), 3);
    ASSERT_TRUE(compose::ComposeSend::sending());

    struct Road {
        const char* name;
        std::function<void()> take;
    };
    // The main window's close box last: once it has ended, its window is half unloaded.
    const Road roads[] = {
        {"the main window's 終了", [&] { main->menuAction(u"mend"_s)->trigger(); }},
        {"the standby window's closing", [&] { standby->unloadForm(); }},
        {"the reply window's 終了", [&] { reply->action(u"mend"_s)->trigger(); }},
        {"the main window's close box", [&] { main->unloadForm(); }},
    };
    auto askedOnce = [&] {
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].question);
        EXPECT_EQ(services->messages[0].title, u"確認"_s);
        EXPECT_EQ(services->messages[0].text,
                  u"メールを送信中です。\n今終了すると、SMTP "
                  "サーバーにまだ渡していないメールは送信されません。\n\n終了しますか？"_s);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        services->messages.clear();
        services->answers = {false};
        EXPECT_NO_THROW(road.take());
        askedOnce();
        EXPECT_TRUE(compose::ComposeSend::sending());
    }
    EXPECT_FALSE(main->isUnloaded());
    EXPECT_FALSE(standby->isUnloaded());

    std::atomic<int> journalSyncs{0};
    files::setDiskStepWatch([&](files::DiskStep step, const QString& path, const QString&) {
        if (step == files::DiskStep::DataSynced && path == compose::SendJournal::defaultPath())
            ++journalSyncs;
    });
    int syncsWhenEnded = -1;
    platform::setEndProgramHandler([&] {
        syncsWhenEnded = journalSyncs;
        throw testing_support::ProgramEnded{};
    });
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        services->messages.clear();
        services->answers = {true};
        journalSyncs = 0;
        syncsWhenEnded = -1;
        EXPECT_THROW(road.take(), testing_support::ProgramEnded);
        askedOnce();
        EXPECT_EQ(syncsWhenEnded, 1) << "the journal is synced before the end";
    }
    platform::setEndProgramHandler([] { throw testing_support::ProgramEnded{}; });
    files::setDiskStepWatch({});
    // What the next start would tell, had the program ended.
    const std::optional<compose::CutOffSend> cut =
        compose::SendJournal::read(compose::SendJournal::defaultPath());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->total, kMails);
    EXPECT_EQ(cut->sent, 2);

    // The answers "いいえ" left the send going: every address gets its mail.
    sink.resume();
    send.join();
    EXPECT_TRUE(out.complete()) << out.errorMessage().toStdString();
    EXPECT_EQ(sink.messages().size(), kMails);
    EXPECT_FALSE(compose::ComposeSend::sending());
}

// Presses of "送信" for one mail add up: each press sends to those no earlier press
// reached. Press 1 has two recipients refused, press 2 one of those two again, press 3
// none: every address ends with exactly one mail, in bulk and Cc mode alike.
TEST_F(ComposeWindow, ThreePressesReachEachAddressOnce) {
    const QStringList addresses = {u"a@example.jp"_s, u"b@example.jp"_s, u"c@example.jp"_s,
                                   u"d@example.jp"_s, u"e@example.jp"_s};
    const QList<QList<QByteArray>> refusedAtPress = {
        {"b@example.jp", "c@example.jp"}, {"c@example.jp"}, {}};
    client::state().setOwnAddress(u"me@example.jp"_s);
    for (const bool cc : {false, true}) {
        SCOPED_TRACE(cc ? "Cc" : "bulk");
        testing_support::SmtpSink sink;
        account::current().SmtpServer = sink.server();
        QFile::remove(stores::addressBookPath());
        ASSERT_TRUE(stores::clearCcFile());
        for (const QString& a : addresses)
            ASSERT_TRUE(cc ? stores::WriteCcRecord(a) : stores::WriteAddressRecord(u"名"_s, a));
        WriteForm* f = open();
        if (cc) {
            client::state().setCcMode(1);
        } else {
            services->answers = {true};
            QTest::mouseClick(f->Option2, Qt::LeftButton);
        }
        f->SubjectText->setText(u"お知らせ"_s);
        f->rtfEd->setPlainText(u"皆様へ"_s);
        for (qsizetype press = 0; press < refusedAtPress.size(); ++press) {
            SCOPED_TRACE(press + 1);
            sink.acceptAll();
            for (const QByteArray& r : refusedAtPress[press]) sink.rejectRecipient(r);
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            const bool last = press + 1 == refusedAtPress.size();
            ASSERT_EQ(forms::writeFormExists(), !last);
        }
        QMap<QByteArray, int> received;
        for (const testing_support::SmtpSink::Message& m : sink.messages())
            for (const QByteArray& r : m.rcptTos) ++received[r];
        QMap<QByteArray, int> once;
        for (const QString& a : addresses) once[a.toUtf8()] = 1;
        EXPECT_EQ(received, once);
        EXPECT_EQ(forms::mainForm()->Text4->text(), u"%1"_s.arg(cc ? 10 : 5));
    }
}

// A drop right after a mail's end: the server has the mail, the window cannot know. The
// box lists the recipient apart, the status line does not count it among the failed,
// and the next press asks, naming it, before it sends to it again: "いいえ" leaves it
// out, "はい" sends it a second copy. Bulk and Cc alike; counted at the server.
TEST_F(ComposeWindow, AnUnconfirmedRecipientGetsTheMailAgainOnlyWhenTheUserSaysSo) {
    client::state().setOwnAddress(u"me@example.jp"_s);
    const QStringList addresses = {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s};
    for (const bool cc : {false, true})
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(cc ? "Cc" : "bulk");
            SCOPED_TRACE(yes ? "はい" : "いいえ");
            testing_support::SmtpSink sink;
            account::current().SmtpServer = sink.server();
            sink.dropAfterData("two@example.jp");
            sink.rejectRecipient("three@example.jp");
            QFile::remove(stores::addressBookPath());
            QFile::remove(stores::storePath(stores::Store::Sent));
            ASSERT_TRUE(stores::clearCcFile());
            for (const QString& a : addresses)
                ASSERT_TRUE(cc ? stores::WriteCcRecord(a) : stores::WriteAddressRecord(u"名"_s, a));
            WriteForm* f = open();
            if (cc) {
                client::state().setCcMode(1);
            } else {
                services->answers = {true};
                QTest::mouseClick(f->Option2, Qt::LeftButton);
            }
            f->SubjectText->setText(u"お知らせ"_s);
            f->rtfEd->setPlainText(u"皆様へ"_s);
            services->messages.clear();
            QTest::mouseClick(f->Command1, Qt::LeftButton);

            ASSERT_TRUE(forms::writeFormExists());
            ASSERT_EQ(services->messages.size(), 1u);
            const QString told = services->messages[0].text;
            const qsizetype failed = told.indexOf(u"次の宛先には送信できませんでした。"_s);
            const qsizetype unsure = told.indexOf(u"届いたかどうか確かめられません。"_s);
            ASSERT_GE(failed, 0) << told.toStdString();
            ASSERT_GT(unsure, failed) << told.toStdString();
            EXPECT_GT(told.indexOf(u"two@example.jp"_s), unsure);
            EXPECT_LT(told.indexOf(u"three@example.jp"_s), unsure);
            EXPECT_TRUE(f->Label7->text().startsWith(u"送信できなかった宛先が 1 件あります。"_s))
                << f->Label7->text().toStdString();
            // one and two: the server has both.
            EXPECT_EQ(forms::mainForm()->Text4->text(), u"2"_s);

            sink.acceptAll();
            services->messages.clear();
            services->answers = {yes};
            QTest::mouseClick(f->Command1, Qt::LeftButton);

            ASSERT_FALSE(services->messages.empty());
            EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Question);
            EXPECT_EQ(services->messages[0].title, u"確認"_s);
            EXPECT_TRUE(services->messages[0].text.contains(u"two@example.jp"_s));
            EXPECT_FALSE(services->messages[0].text.contains(u"three@example.jp"_s));
            EXPECT_FALSE(forms::writeFormExists());
            QMap<QByteArray, int> received;
            for (const testing_support::SmtpSink::Message& m : sink.messages())
                for (const QByteArray& r : m.rcptTos) ++received[r];
            EXPECT_EQ(received, (QMap<QByteArray, int>{{"one@example.jp", 1},
                                                       {"two@example.jp", yes ? 2 : 1},
                                                       {"three@example.jp", 1}}));
            EXPECT_EQ(forms::mainForm()->Text4->text(), yes ? u"4"_s : u"3"_s);
        }
}

// A server that stops answering: the window keeps answering and its status line says
// it waits for the server; after two unanswered commands, each ended by the limit the
// mail layer declares (shortened here), the send ends and the mail stays.
TEST_F(ComposeWindow, ASilentServerEndsTheSendAndTheWindowSaysItWaits) {
    testing_support::SmtpSink sink;
    sink.holdAfter(0);
    mail::setTimeouts({5, 3, 30});
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    book({{u"一"_s, u"one@example.jp"_s},
          {u"二"_s, u"two@example.jp"_s},
          {u"三"_s, u"three@example.jp"_s}});
    WriteForm* f = open();
    services->answers = {true};
    QTest::mouseClick(f->Option2, Qt::LeftButton);
    f->SubjectText->setText(u"お知らせ"_s);
    f->rtfEd->setPlainText(u"皆様へ"_s);
    services->messages.clear();
    const QStringList statuses = statusesOfSend(f);
    mail::setTimeouts({});

    EXPECT_TRUE(statuses.contains(compose::ComposeSend::waitingStatus(mail::SmtpWait::Answer, 3)))
        << statuses.join(u" | "_s).toStdString();
    ASSERT_TRUE(forms::writeFormExists());
    EXPECT_EQ(f->SubjectText->text(), u"お知らせ"_s);
    ASSERT_EQ(services->messages.size(), 1u);
    const QString told = services->messages[0].text;
    EXPECT_TRUE(told.contains(u"SMTP サーバーが応答しません。"_s)) << told.toStdString();
    EXPECT_TRUE(
        told.contains(u"SMTP サーバーが応答しなくなったため、送信しませんでした。\n"
                      "three@example.jp"_s))
        << told.toStdString();
    EXPECT_EQ(sink.connections(), 2);
    EXPECT_TRUE(sink.messages().isEmpty());
}

// A server that takes the connection and never greets: the send waits under the connect
// limit, and the status line says so with that limit, never with the longer response
// limit.
TEST_F(ComposeWindow, TheWaitToldIsTheLimitOfTheStageItWaitsIn) {
    const testing_support::SilentServer silent;
    mail::setTimeouts({3, 30, 60});
    account::current().SmtpServer = silent.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    f->SubjectText->setText(u"件名"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    const QStringList statuses = statusesOfSend(f);
    mail::setTimeouts({});

    const QString connecting = compose::ComposeSend::waitingStatus(mail::SmtpWait::Connect, 3);
    EXPECT_EQ(connecting,
              u"SMTP サーバーへの接続を待っています（最長 3 秒）。しばらくお待ち下さい。"_s);
    EXPECT_TRUE(statuses.contains(connecting)) << statuses.join(u" | "_s).toStdString();
    for (const QString& s : statuses) EXPECT_FALSE(s.contains(u"30 秒"_s)) << s.toStdString();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.contains(u"SMTP サーバーが応答しません。"_s))
        << services->messages[0].text.toStdString();
}

// The sent store's records are synced once, at the end of the send: when that sync fails
// (a failing disk, through the durability seam), the user is told, although the mail
// went and the window closes as after any complete send.
TEST_F(ComposeWindow, ASentStoreSyncThatFailsAtTheEndIsTold) {
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    const QString sentStore = QFileInfo(stores::storePath(stores::Store::Sent)).fileName();
    std::atomic<int> failed{0};
    files::setSyncFaultRule([&](const QString& path) {
        if (QFileInfo(path).fileName() != sentStore) return files::SyncFault::None;
        ++failed;
        return files::SyncFault::Fail;
    });
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    f->SubjectText->setText(u"件名"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    files::setSyncFaultRule({});

    EXPECT_EQ(failed, 1);
    ASSERT_TRUE(sink.waitForMessages(1));
    ASSERT_EQ(services->messages.size(), 1u)
        << services->messageTexts().join(u" | "_s).toStdString();
    const testing_support::RecordedMessage& told = services->messages[0];
    EXPECT_EQ(told.title, u"送信エラー"_s);
    EXPECT_EQ(told.icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(
        told.text.startsWith(u"送信済みメールの記録をディスクに書き込みきれませんでした。"_s))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(u"kvldata5.data"_s)) << told.text.toStdString();
    EXPECT_FALSE(forms::writeFormExists());
}

TEST_F(ComposeWindow, AReceiveAskedForDuringASendWaitsForItsEnd) {
    // An SMTP server that takes the connection and never greets: the send waits
    // for the response limit.
    const testing_support::SilentServer silent;
    mail::setTimeouts({5, 2, 20});
    testing_support::ScriptedPop3Server pop({testing_support::mailFrom("a@example.jp", "new")});
    account::current().SmtpServer = silent.server();
    account::current().Pop3Server = pop.server();
    MainForm* main = forms::mainForm();
    client::state().setOwnAddress(u"me@example.jp"_s);
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    f->SubjectText->setText(u"件名"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    int connectionsDuringSend = -1;
    QTimer::singleShot(200, [&] {
        main->Label8_Click();
        connectionsDuringSend = pop.connections();
    });
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(connectionsDuringSend, 0) << "the receive did not wait for the send";
    EXPECT_EQ(pop.connections(), 0);
    // Once the send is over, the receive goes ahead.
    QTRY_VERIFY_WITH_TIMEOUT(pop.connections() > 0, 5000);
    mail::setTimeouts({});
}

// Presses of "送信" during a receive session put off one send: the window says that it
// sends when the receive ends, later presses (button or menu entry) add nothing, and
// the send goes once the session is over, with what the window holds by then. One
// mail per recipient at the server and one sent record each, alone, in bulk and in Cc
// mode.
TEST_F(ComposeWindow, PressesDuringAReceiveSendOnceWhenItEnds) {
    client::state().setOwnAddress(u"me@example.jp"_s);
    const struct {
        const char* name;
        QStringList recipients;
        bool bulk;
        bool cc;
    } cases[] = {
        {"one recipient", {u"friend@example.jp"_s}, false, false},
        {"bulk", {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s}, true, false},
        {"Cc", {u"one@example.jp"_s, u"two@example.jp"_s}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmtpSink sink;
        account::current().SmtpServer = sink.server();
        QFile::remove(stores::addressBookPath());
        QFile::remove(stores::storePath(stores::Store::Sent));
        ASSERT_TRUE(stores::clearCcFile());
        for (const QString& a : c.recipients)
            ASSERT_TRUE(c.cc ? stores::WriteCcRecord(a) : stores::WriteAddressRecord(u"名"_s, a));
        WriteForm* f = open();
        if (c.bulk) {
            services->answers = {true};
            QTest::mouseClick(f->Option2, Qt::LeftButton);
        } else if (c.cc) {
            client::state().setCcMode(1);
        } else {
            f->ToText->setPlainText(c.recipients[0]);
        }
        f->SubjectText->setText(u"お知らせ"_s);
        f->rtfEd->setPlainText(u"皆様へ"_s);
        services->messages.clear();

        ASSERT_TRUE(testing_support::duringAReceive([&] {
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            EXPECT_EQ(f->Label7->text(), u"受信が終わると送信します。"_s);
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            f->action(u"msouhin"_s)->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(f->Label7->text(), u"受信が終わると送信します。"_s);
            EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
            EXPECT_TRUE(f->isEnabled());
            // The wait leaves the mail open to changes, and the send takes them.
            f->rtfEd->setPlainText(u"皆様へ（追記あり）"_s);
            EXPECT_EQ(sink.connections(), 0);
        }));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::writeFormExists(), 30000);
        ASSERT_TRUE(testing_support::postedEventsHandled());

        QMap<QByteArray, int> received, once;
        for (const testing_support::SmtpSink::Message& m : sink.messages())
            for (const QByteArray& r : m.rcptTos) ++received[r];
        for (const QString& a : c.recipients) once[a.toUtf8()] = 1;
        EXPECT_EQ(received, once);
        const QByteArray sent = readBytes(stores::storePath(stores::Store::Sent));
        ASSERT_EQ(sent.size(), c.recipients.size() * stores::kMailRecordLength);
        for (qsizetype k = 0; k < c.recipients.size(); ++k) {
            stores::MailRecord r;
            memcpy(r.data(), sent.constData() + k * stores::kMailRecordLength,
                   stores::kMailRecordLength);
            EXPECT_EQ(r.body(), u"皆様へ（追記あり）"_s);
        }
        for (const auto& m : services->messages)
            EXPECT_NE(m.title, u"送信エラー"_s) << m.text.toStdString();
    }
}

// A send pressed during a receive waits for its end; ending the program meanwhile would
// drop a mail the user was told would go, so the end is asked first, from the compose and
// the reply window alike. "いいえ" keeps the send, which then goes once.
TEST_F(ComposeWindow, EndingTheProgramWhileASendWaitsForAReceiveAsksFirst) {
    client::state().setOwnAddress(u"me@example.jp"_s);
    MainForm* main = forms::mainForm();
    const struct {
        const char* name;
        std::function<QPushButton*()> fill;  // gives the window's send button
    } windows[] = {
        {"compose",
         [this] {
             WriteForm* f = open();
             f->ToText->setPlainText(u"friend@example.jp"_s);
             f->SubjectText->setText(u"件名"_s);
             f->rtfEd->setPlainText(u"本文"_s);
             return f->Command1;
         }},
        {"reply",
         [] {
             BackForm* b = forms::backForm();
             b->show();
             b->ToText->setText(u"friend@example.jp"_s);
             b->SubjectText->setText(u"Re:  件名"_s);
             b->rtfEd->setPlainText(u"返事"_s);
             return b->Command2;
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        testing_support::SmtpSink sink;
        account::current().SmtpServer = sink.server();
        QPushButton* send = w.fill();
        ASSERT_TRUE(testing_support::duringAReceive([&] {
            QTest::mouseClick(send, Qt::LeftButton);
            for (const bool end : {false, true}) {
                SCOPED_TRACE(end ? "はい" : "いいえ");
                services->messages.clear();
                services->answers = {end};
                if (end)
                    EXPECT_THROW(main->menuAction(u"mend"_s)->trigger(),
                                 testing_support::ProgramEnded);
                else
                    EXPECT_NO_THROW(main->menuAction(u"mend"_s)->trigger());
                ASSERT_EQ(services->messages.size(), 1u);
                EXPECT_TRUE(services->messages[0].question);
                EXPECT_EQ(services->messages[0].text,
                          u"受信が終わると送信するメールがあります。\n今終了すると、このメールは"
                          "送信されません。\n\n終了しますか？"_s);
            }
            EXPECT_EQ(sink.connections(), 0);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(sink.messages().size(), 1, 30000);
        ASSERT_TRUE(testing_support::postedEventsHandled());
        EXPECT_EQ(sink.messages().size(), 1);
        // Nothing waits any more: the program ends unasked.
        services->messages.clear();
        EXPECT_THROW(main->menuAction(u"mend"_s)->trigger(), testing_support::ProgramEnded);
        EXPECT_TRUE(services->messages.empty());
    }
}

// With the compose window's send running and the reply's still waiting its turn, the
// question names both: neither mail goes if the program ends.
TEST_F(ComposeWindow, EndingWhileOneSendRunsAndAnotherWaitsNamesBoth) {
    client::state().setOwnAddress(u"me@example.jp"_s);
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    sink.pauseAfter(0);
    MainForm* main = forms::mainForm();
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    f->rtfEd->setPlainText(u"本文"_s);
    BackForm* b = forms::backForm();
    b->show();
    b->ToText->setText(u"friend@example.jp"_s);
    b->rtfEd->setPlainText(u"返事"_s);
    ASSERT_TRUE(testing_support::duringAReceive([&] {
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QTest::mouseClick(b->Command2, Qt::LeftButton);
    }));
    // The compose window's send runs as the receive ends, held at its MAIL FROM; the
    // question is asked from inside it.
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        const QList<QByteArray> commands = sink.commands();
        if (!compose::ComposeSend::sending() ||
            std::none_of(commands.begin(), commands.end(),
                         [](const QByteArray& c) { return c.startsWith("MAIL FROM"); }))
            return;
        poll.stop();
        services->messages.clear();
        services->answers = {false};
        EXPECT_NO_THROW(main->menuAction(u"mend"_s)->trigger());
        asked = services->messages.size() == 1u;
        if (asked)
            EXPECT_EQ(services->messages[0].text,
                      u"メールを送信中です。\n今終了すると、SMTP "
                      "サーバーにまだ渡していないメールと、受信が終わると送信するメールは"
                      "送信されません。\n\n終了しますか？"_s);
        sink.resume();
    });
    poll.start(10);
    QTRY_COMPARE_WITH_TIMEOUT(sink.messages().size(), 2, 30000);
    EXPECT_TRUE(asked);
}

// A send that waits for a receive session goes nowhere when its window is closed
// meanwhile, by the stop button, the menu's "終了" or the close box; the next window
// sends as usual.
TEST_F(ComposeWindow, ASendWaitingForAReceiveGoesWithItsWindow) {
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    const struct {
        const char* name;
        std::function<void(WriteForm*)> close;
    } cases[] = {
        {"stop button", [](WriteForm* f) { QTest::mouseClick(f->Command3, Qt::LeftButton); }},
        {"終了", [](WriteForm* f) { f->action(u"mend"_s)->trigger(); }},
        {"close box", [](WriteForm* f) { f->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteForm* f = open();
        f->ToText->setPlainText(u"friend@example.jp"_s);
        f->SubjectText->setText(u"件名"_s);
        f->rtfEd->setPlainText(u"本文"_s);
        ASSERT_TRUE(testing_support::duringAReceive([&] {
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            c.close(f);
            EXPECT_FALSE(forms::writeFormExists());
        }));
        ASSERT_TRUE(testing_support::postedEventsHandled());
        EXPECT_EQ(sink.connections(), 0);
        EXPECT_FALSE(QFile::exists(stores::storePath(stores::Store::Sent)) &&
                     QFile(stores::storePath(stores::Store::Sent)).size() > 0);
    }
    WriteForm* f = open();
    f->ToText->setPlainText(u"friend@example.jp"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(sink.messages().size(), 1);
}

}  // namespace
