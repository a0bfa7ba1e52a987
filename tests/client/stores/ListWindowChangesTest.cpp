// The list window's changes of a store: deleting one mail or all, the move into a
// vault, and what a receive session or a failure does meanwhile.

#include "ClientState.h"
#include "client/main/ReceiveRunning.h"
#include "client/stores/ListWindowTesting.h"
#include "support/Settle.h"
#include "support/mail/TestMails.h"

namespace {

using namespace list_window_testing;

// --- Deleting and the vault move -----------------------------------------------------------

TEST_F(ListWindow, DeletingRowTwoOfThreeLeavesRecordsOneAndThree) {
    writeNumbered(Store::Received, 3);
    TyakuForm* f = open(Store::Received);
    clickRow(f, 1);
    services->answers = {true};
    f->Command3->click();
    EXPECT_EQ(readBytes(path(Store::Received)), numbered(1) + numbered(3));
    EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(3)}));
    EXPECT_EQ(f->Text2->text(), u"2"_s);
    EXPECT_EQ(f->Text7->text(), u"件名3"_s);
    EXPECT_TRUE(f->Text5->text().isEmpty());
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text,
              u"選択された（行、青色）データを削除します。よろしいですか"_s);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    // A second delete needs a new row click.
    f->Command3->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
}

TEST_F(ListWindow, AnsweringNoOrNoRowChangesNoByte) {
    writeNumbered(Store::Sent, 3);
    const QByteArray before = numbered(1) + numbered(2) + numbered(3);
    TyakuForm* f = open(Store::Sent);
    f->Command3->click();  // no row clicked yet
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
    clickRow(f, 0);
    services->answers = {false};
    f->Command3->click();
    EXPECT_EQ(services->messages.back().text,
              u"選択された（行、青色）データを削除します。よろしいですか?"_s);
    EXPECT_EQ(readBytes(path(Store::Sent)), before);
    EXPECT_TRUE(f->rtfEd->toPlainText().isEmpty());
    services->answers = {false};
    f->Command6->click();
    EXPECT_EQ(readBytes(path(Store::Sent)), before);
}

// A delete or move that fails (or is cut short) after the question leaves the store
// as it was, with the mail listed; a later delete of another mail removes that mail
// alone.
TEST_F(ListWindow, AFailedDeleteOrMoveLeavesTheStoreAndALaterDeleteTakesOnlyItsMail) {
    struct Case {
        const char* name;
        std::function<void(TyakuForm*)> removeRowTwo;
    };
    const Case cases[] = {
        {"delete",
         [&](TyakuForm* f) {
             services->answers = {true};
             f->Command3->click();
         }},
        {"move into the gold vault",
         [&](TyakuForm* f) {
             f->Command7->click();
             services->answers = {true};
             forms::kinkoForm()->Command1->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->messages.clear();
        writeNumbered(Store::Received, 3);
        const QByteArray before = readBytes(path(Store::Received));
        // The new copy of the store cannot be made where a folder of its name stands.
        ASSERT_TRUE(QDir(data(QString())).mkdir(u"KVLDATA2.TMP"_s));
        TyakuForm* f = open(Store::Received);
        clickRow(f, 1);
        c.removeRowTwo(f);
        ASSERT_FALSE(services->messages.empty());
        EXPECT_TRUE(services->messages.back().text.contains(u"KVLDATA2.TMP"_s))
            << services->messages.back().text.toStdString();
        EXPECT_EQ(readBytes(path(Store::Received)), before);
        EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(2), numberedRow(3)}));

        ASSERT_TRUE(QDir(data(QString())).rmdir(u"KVLDATA2.TMP"_s));
        clickRow(f, 0);
        services->answers = {true};
        f->Command3->click();
        EXPECT_EQ(readBytes(path(Store::Received)), numbered(2) + numbered(3));
        EXPECT_EQ(rows(f), (QStringList{numberedRow(2), numberedRow(3)}));
    }
}

TEST_F(ListWindow, DeletingAllLeavesAnEmptyFileAndZeroCounts) {
    writeNumbered(Store::Vip, 3);
    MainForm* main = forms::mainForm();
    TyakuForm* f = open(Store::Vip);
    services->answers = {true};
    f->Command6->click();
    EXPECT_EQ(QFile(path(Store::Vip)).size(), 0);
    EXPECT_TRUE(rows(f).isEmpty());
    EXPECT_EQ(f->Text2->text(), u"0"_s);
    EXPECT_EQ(main->Text15->text(), u"0"_s);
    EXPECT_EQ(boxes(f), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(services->messages.back().text, u"すべてのデータを削除して良いですか？"_s);
}

TEST_F(ListWindow, MovingRowThreeOfFiveIntoTheGoldVault) {
    writeNumbered(Store::Received, 5);
    TyakuForm* f = open(Store::Received);
    clickRow(f, 2);
    f->Text7->setText(
        u"  編集した件名  "_s);  // the boxes are editable; the copy takes them trimmed
    f->Command7->click();
    ASSERT_TRUE(forms::kinkoFormExists());
    KinkoForm* vaults = forms::kinkoForm();
    EXPECT_EQ(vaults->Text1->text(), u"0"_s);
    services->answers = {true};
    vaults->Command1->click();
    stores::MailRecord expected;
    expected.fill(u"編集した件名"_s, u"2026/01/03 10:00"_s, u"sender3@example.jp"_s,
                  u"本文3の一行目\n二行目"_s);
    EXPECT_EQ(readBytes(path(Store::GoldVault)), expected.bytes().toByteArray());
    EXPECT_EQ(readBytes(path(Store::Received)),
              numbered(1) + numbered(2) + numbered(4) + numbered(5));
    EXPECT_EQ(f->Text2->text(), u"4"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(forms::kinkoFormExists());
}

TEST_F(ListWindow, AMoveOfAMailNoLongerShownChangesNoFile) {
    writeNumbered(Store::Received, 3);
    writeNumbered(Store::Sent, 2);
    TyakuForm* f = open(Store::Received);
    clickRow(f, 1);
    f->Command7->click();
    KinkoForm* vaults = forms::kinkoForm();
    const QByteArray received = readBytes(path(Store::Received));
    // Another row is selected by the arrow keys; then another store is opened.
    f->MailListView->setCurrentIndex(f->MailListView->model()->index(2, 0));
    vaults->Command1->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
    f->ShowStoreList(Store::Sent);
    vaults->Command4->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
    EXPECT_EQ(readBytes(path(Store::Received)), received);
    EXPECT_EQ(QFile(path(Store::GoldVault)).size(), 0);
    EXPECT_EQ(QFile(path(Store::SilverVault)).size(), 0);
}

TEST_F(ListWindow, TheVaultWindowWithoutItsListWindowMovesNothing) {
    writeNumbered(Store::Received, 2);
    const QByteArray received = readBytes(path(Store::Received));
    TyakuForm* f = open(Store::Received);
    clickRow(f, 0);
    f->Command7->click();
    ASSERT_TRUE(forms::kinkoFormExists());
    KinkoForm* vaults = forms::kinkoForm();
    closeWindow(f);
    ASSERT_FALSE(forms::tyakuFormExists());
    services->answers = {true};
    vaults->Command1->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
    EXPECT_EQ(readBytes(path(Store::Received)), received);
    EXPECT_EQ(QFile(path(Store::GoldVault)).size(), 0);
    EXPECT_TRUE(forms::kinkoFormExists());
}

TEST_F(ListWindow, AVaultThatIsFullKeepsTheMailWhereItWas) {
    writeNumbered(Store::Received, 2);
    {
        QFile vault(path(Store::BronzeVault));
        ASSERT_TRUE(vault.open(QIODevice::WriteOnly));
        ASSERT_TRUE(vault.resize(qint64(records::kMaxRecords) * stores::kMailRecordLength));
    }
    TyakuForm* f = open(Store::Received);
    clickRow(f, 0);
    f->Command7->click();
    services->answers = {true};
    forms::kinkoForm()->Command5->click();
    EXPECT_EQ(readBytes(path(Store::Received)), numbered(1) + numbered(2));
    EXPECT_EQ(QFile(path(Store::BronzeVault)).size(),
              qint64(records::kMaxRecords) * stores::kMailRecordLength);
}

TEST_F(ListWindow, AReceiveDuringTheDeleteQuestionWaitsUntilItIsAnswered) {
    writeNumbered(Store::Received, 2);
    MainForm* main = forms::mainForm();
    TyakuForm* f = open(Store::Received);
    clickRow(f, 0);
    // With no server set a session runs straight to its follow-up, which shows the count bars.
    bool sessionDuringQuestion = true;
    bool asked = false;
    services->duringMessage = [&] {
        if (asked) return;
        asked = true;
        main->Label8_Click();
        sessionDuringQuestion = !main->Picture4->isHidden();
    };
    services->answers = {true};
    f->Command3->click();
    EXPECT_FALSE(sessionDuringQuestion);
    EXPECT_EQ(readBytes(path(Store::Received)), numbered(2));
    // The receive runs once the deletion is done; the list shows the store StoreSelector names.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->Picture4->isHidden(); }, 5000));
    EXPECT_EQ(client::state().shownStore(), 1);
    EXPECT_EQ(rows(f), QStringList{numberedRow(2)});
}

// A delete or a vault move pressed during a receive session waits for the session's
// end, then acts once on the mail that was selected at the press, whatever row is
// selected by then and however often it was pressed; its question shows that mail. Two
// mails pressed one after the other go both, the second found below where it was.
TEST_F(ListWindow, ADeleteOrMovePressedDuringAReceiveActsOnceOnTheMailSelectedAtThePress) {
    const auto pressDelete = [](TyakuForm* f, int row, int times) {
        clickRow(f, row);
        for (int i = 0; i < times; ++i) f->Command3->click();
    };
    const struct {
        const char* name;
        std::function<void(TyakuForm*)> meanwhile;
        QStringList asked;  // the subject shown at each question
        QList<int> left;    // the numbered mails left in the received store
        QList<int> vault;   // the numbered mails in the gold vault
    } cases[] = {
        {"delete, pressed twice",
         [&](TyakuForm* f) {
             pressDelete(f, 1, 2);
             clickRow(f, 2);
         },
         {u"件名2"_s},
         {1, 3},
         {}},
        {"move into the gold vault, pressed twice",
         [&](TyakuForm* f) {
             clickRow(f, 1);
             f->Command7->click();
             forms::kinkoForm()->Command1->click();
             forms::kinkoForm()->Command1->click();
             clickRow(f, 0);
         },
         {u"件名2"_s},
         {1, 3},
         {2}},
        {"deletes of two mails",
         [&](TyakuForm* f) {
             pressDelete(f, 1, 1);
             pressDelete(f, 2, 1);
             clickRow(f, 0);
         },
         {u"件名2"_s, u"件名3"_s},
         {1},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (forms::kinkoFormExists()) forms::kinkoForm()->unloadForm();
        writeNumbered(Store::Received, 3);
        writeStore(Store::GoldVault, {});
        TyakuForm* f = open(Store::Received);
        services->messages.clear();
        services->answers = {true, true};
        QStringList asked;
        services->duringMessage = [&] { asked << f->Text7->text(); };
        ASSERT_TRUE(testing_support::duringAReceive(
            [&] {
                c.meanwhile(f);
                EXPECT_EQ(readBytes(path(Store::Received)).size(), 3 * stores::kMailRecordLength);
                EXPECT_TRUE(asked.isEmpty()) << asked.join(u" | "_s).toStdString();
            },
            {testing_support::mailFrom("new@example.jp", "new")}));
        ASSERT_TRUE(testing_support::postedEventsHandled());
        services->duringMessage = {};

        EXPECT_EQ(asked, c.asked);
        QByteArray left;
        for (const int k : c.left) left += numbered(k);
        const QByteArray received = readBytes(path(Store::Received));
        ASSERT_EQ(received.size(), left.size() + stores::kMailRecordLength);
        EXPECT_EQ(received.left(left.size()), left);
        EXPECT_EQ(rows(f).size(), c.left.size() + 1);
        EXPECT_TRUE(rows(f).last().startsWith(u"new | new@example.jp | "_s))
            << rows(f).last().toStdString();
        QByteArray vault;
        for (const int k : c.vault) vault += numbered(k);
        EXPECT_EQ(readBytes(path(Store::GoldVault)), vault);
        for (const auto& m : services->messages) EXPECT_NE(m.text, u"データが選択されていません"_s);
    }
}

// "全削除" pressed twice during a receive session asks once, when the session is over,
// about the store shown at the press, which the window shows again for the question,
// with the mail the session brought listed.
TEST_F(ListWindow, DeleteAllPressedDuringAReceiveAsksOnceAboutTheStoreShownAtThePress) {
    writeNumbered(Store::Received, 3);
    writeNumbered(Store::Vip, 1);
    TyakuForm* f = open(Store::Received);
    services->answers = {true, true};
    QStringList asked;
    services->duringMessage = [&] {
        asked << QString::number(client::state().shownStore()) + u" "_s +
                     QString::number(rows(f).size());
    };
    ASSERT_TRUE(testing_support::duringAReceive(
        [&] {
            f->Command6->click();
            f->Command6->click();
            f->ShowStoreList(Store::Vip);
        },
        {testing_support::mailFrom("new@example.jp", "new")}));
    ASSERT_TRUE(testing_support::postedEventsHandled());
    services->duringMessage = {};

    EXPECT_EQ(asked, QStringList{u"%1 4"_s.arg(stores::storeInfo(Store::Received).selector)});
    EXPECT_EQ(readBytes(path(Store::Received)), QByteArray());
    EXPECT_EQ(readBytes(path(Store::Vip)), numbered(1));
    EXPECT_EQ(rows(f), QStringList());
}

// A change that waited behind another that took its mail away finds it gone: the user
// is told that no mail is selected, and the mail that now holds its row stays.
TEST_F(ListWindow, AChangeWhoseMailWentWhileItWaitedTouchesNoOtherMail) {
    writeNumbered(Store::Received, 3);
    writeStore(Store::GoldVault, {});
    TyakuForm* f = open(Store::Received);
    services->messages.clear();
    services->answers = {true, true};
    ASSERT_TRUE(testing_support::duringAReceive(
        [&] {
            clickRow(f, 1);
            f->Command3->click();
            f->Command7->click();
            forms::kinkoForm()->Command1->click();
        },
        {testing_support::mailFrom("new@example.jp", "new")}));
    ASSERT_TRUE(testing_support::postedEventsHandled());

    const QByteArray received = readBytes(path(Store::Received));
    const QByteArray left = numbered(1) + numbered(3);
    ASSERT_EQ(received.size(), left.size() + stores::kMailRecordLength);
    EXPECT_EQ(received.left(left.size()), left);
    EXPECT_EQ(readBytes(path(Store::GoldVault)), QByteArray());
    const QStringList told = services->messageTexts();
    EXPECT_EQ(told.count(u"データが選択されていません"_s), 1) << told.join(u" | "_s).toStdString();
    EXPECT_EQ(told.last(), u"データが選択されていません"_s) << told.join(u" | "_s).toStdString();
}

TEST_F(ListWindow, HeaderAndRowsHaveTheirColoursOnScreen) {
    writeNumbered(Store::Received, 3);
    TyakuForm* f = open(Store::Received);
    f->MailListView->clearSelection();
    f->MailListView->setCurrentIndex(QModelIndex());
    const QImage shot = f->MailListView->grab().toImage();
    QHeaderView* header = f->MailListView->header();
    const int headerY = header->height() / 2;
    // Right of the caption text, inside the first cell.
    EXPECT_EQ(QColor(shot.pixel(header->sectionSize(0) - 12, headerY)), QColor(58, 119, 165));
    const auto rowColour = [&](int row) {
        const QRect r = f->MailListView->visualRect(f->MailListView->model()->index(row, 2));
        const QPoint inView = f->MailListView->viewport()->mapTo(
            f->MailListView, QPoint(r.right() - 3, r.center().y()));
        return QColor(shot.pixel(inView));
    };
    EXPECT_EQ(rowColour(0), QColor(255, 255, 192));
    EXPECT_EQ(rowColour(1), QColor(201, 218, 247));
    EXPECT_EQ(rowColour(2), QColor(255, 255, 192));
}

TEST_F(ListWindow, AMoveAnsweredNoOrOvertakenChangesNoFile) {
    writeNumbered(Store::Received, 3);
    writeNumbered(Store::Vip, 1);
    const QByteArray received = readBytes(path(Store::Received));
    TyakuForm* f = open(Store::Received);
    clickRow(f, 1);
    f->Command7->click();
    KinkoForm* vaults = forms::kinkoForm();
    services->answers = {false};
    vaults->Command1->click();
    EXPECT_TRUE(forms::kinkoFormExists() && vaults->isVisible());
    // Another store opened while the question waits: the move is refused.
    bool opened = false;
    services->duringMessage = [&] {
        if (opened) return;
        opened = true;
        f->ShowStoreList(Store::Vip);
    };
    services->answers = {true};
    vaults->Command1->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
    EXPECT_EQ(readBytes(path(Store::Received)), received);
    EXPECT_EQ(QFile(path(Store::GoldVault)).size(), 0);
}

TEST_F(ListWindow, AMoveOutOfTheVipRoomAppendsAfterWhatTheVaultHolds) {
    writeNumbered(Store::Vip, 1);
    writeStore(Store::SilverVault, numbered(7));
    MainForm* main = forms::mainForm();
    TyakuForm* f = open(Store::Vip);
    clickRow(f, 0);
    f->Command7->click();
    EXPECT_EQ(forms::kinkoForm()->Text2->text(), u"1"_s);
    services->answers = {true};
    forms::kinkoForm()->Command4->click();
    EXPECT_EQ(readBytes(path(Store::SilverVault)), numbered(7) + numbered(1));
    EXPECT_EQ(QFile(path(Store::Vip)).size(), 0);
    EXPECT_EQ(main->Text15->text(), u"0"_s);
    // The store is empty now: the boxes keep the moved mail.
    EXPECT_EQ(f->Text7->text(), u"件名1"_s);
    EXPECT_TRUE(rows(f).isEmpty());
    f->Command7->click();
    EXPECT_EQ(services->messages.back().text, u"データが選択されていません"_s);
}

TEST_F(ListWindow, DeletingInTheVipRoomOrTheSentStore) {
    writeNumbered(Store::Vip, 2);
    MainForm* main = forms::mainForm();
    TyakuForm* f = open(Store::Vip);
    clickRow(f, 0);
    services->answers = {true};
    f->Command3->click();
    EXPECT_EQ(main->Text15->text(), u"1"_s);

    writeNumbered(Store::Sent, 2);
    f->ShowStoreList(Store::Sent);
    const QColor sentColour = listColour(f);
    clickRow(f, 0);
    services->answers = {false};
    f->Command3->click();
    EXPECT_EQ(listColour(f), sentColour);
    clickRow(f, 0);
    services->answers = {true};
    f->Command3->click();
    EXPECT_EQ(listColour(f), QColor(210, 250, 250));
    EXPECT_EQ(readBytes(path(Store::Sent)), numbered(2));
}

TEST_F(ListWindow, EveryCaptionShowsWholeAndTheCountHoldsFiveDigits) {
    TyakuForm* f = open(Store::Received);
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    EXPECT_EQ(testing_support::narrowCountBoxes(f), QStringList());
}

}  // namespace
