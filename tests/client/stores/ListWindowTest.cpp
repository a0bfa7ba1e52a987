// The mail-list window, driven through its real widgets against real store files: the
// openers, the list and its reading boxes, the row click, the counts, the hover and the
// stored size.

#include "ClientState.h"
#include "client/stores/ListWindowTesting.h"

namespace {

using namespace list_window_testing;

// --- Opening the six stores --------------------------------------------------------------

TEST_F(ListWindow, EachStoreOpensWithItsCaptionColourButtonsAndSelector) {
    // vaultButtons is the expected state of both Command7 and Command8, and selector is the number
    // client::state() holds for the store, 1 to 6.
    struct Case {
        Store store;
        const char* name;
        QString caption;
        QColor colour;
        bool vaultButtons;
        int selector;
    };
    const Case cases[] = {
        {Store::Received, "received", u"着信履歴　（フォームのストレッチ、最大化が可能です）"_s,
         QColor(210, 250, 250), true, 1},
        {Store::Sent, "sent", u"送信履歴　（フォームのストレッチ、最大化が可能です）"_s,
         QColor(250, 250, 255), false, 2},
        {Store::GoldVault, "gold", u"金の金庫　（フォームのストレッチ、最大化が可能です）"_s,
         QColor(200, 177, 128), false, 3},
        {Store::SilverVault, "silver", u"銀の金庫　（フォームのストレッチ、最大化が可能です）"_s,
         QColor(116, 103, 107), false, 4},
        {Store::BronzeVault, "bronze", u"銅の金庫　（フォームのストレッチ、最大化が可能です）"_s,
         QColor(166, 34, 17), false, 5},
        {Store::Vip, "VIP", u"VIP Room（フォームのストレッチ、最大化が可能です）"_s,
         QColor(0, 252, 124), true, 6},
    };
    // Each store holds one mail that names it, so that a row shows which file was read.
    for (const Case& c : cases)
        writeStore(c.store, record(QString::fromLatin1(c.name), u"d"_s, u"f"_s, u"b"_s));

    // In this order the vault buttons go off with the sent store and on again with VIP.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier store's window is not closed between the rounds, so each opening also has to
        // replace the caption, colour, button states and row left by the store before it.
        TyakuForm* f = open(c.store);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(listColour(f), c.colour);
        EXPECT_EQ(f->Command7->isEnabled(), c.vaultButtons);
        EXPECT_EQ(f->Command8->isEnabled(), c.vaultButtons);
        EXPECT_TRUE(f->Command6->isEnabled());
        EXPECT_EQ(client::state().shownStore(), c.selector);
        // A row reads subject, sender, date, while record() takes subject, date, sender, body. The
        // one mail of the gold store, built from "gold", "d", "f", "b", is therefore listed as
        // "gold | f | d".
        EXPECT_EQ(rows(f), QStringList{QString::fromLatin1(c.name) + u" | f | d"_s});
        EXPECT_EQ(f->Text2->text(), u"1"_s);
    }
}

// Each table row runs one opener and expects the selector and the listed store to follow. The
// openers are kept as closures, so nothing is looked up or triggered until the loop reaches the
// row.
TEST_F(ListWindow, EveryOpenerOfTheMainWindowAndTheVaultWindowReachesItsStore) {
    MainForm* main = forms::mainForm();
    auto menu = [main](const char16_t* name) {
        return [main, name] { main->menuAction(QString::fromUtf16(name))->trigger(); };
    };
    // The toolbar is searched by object name, and a name that matches no action triggers nothing.
    // The selector then stays 0 and the row fails in the loop below.
    auto key = [main](const char16_t* key) {
        return [main, key] {
            for (QAction* a : main->tbToolBar->actions())
                if (a->objectName() == QString::fromUtf16(key)) a->trigger();
        };
    };
    // The vault window is fetched when the row runs, not while the table is built, so the menu and
    // toolbar rows before it do not depend on that window.
    auto vaultButton = [](QPushButton* OpenForm::*button) {
        return [button] { (forms::openForm()->*button)->click(); };
    };
    struct Case {
        const char* opener;
        std::function<void()> run;
        int selector;
    };
    const Case cases[] = {
        {"mtyakushin", menu(u"mtyakushin"), 1},
        {"msouhin", menu(u"msouhin"), 2},
        {"mpopuptyakushin", menu(u"mpopuptyakushin"), 1},
        {"mpopupsoushin", menu(u"mpopupsoushin"), 2},
        {"mnukin", menu(u"mnukin"), 3},
        {"mnugin", menu(u"mnugin"), 4},
        {"mnudou", menu(u"mnudou"), 5},
        {"mnukin2", menu(u"mnukin2"), 3},
        {"mnugin2", menu(u"mnugin2"), 4},
        {"mnudou2", menu(u"mnudou2"), 5},
        {"toolbar Tyakushin", key(u"Tyakushin"), 1},
        {"toolbar Soushin", key(u"Soushin"), 2},
        {"toolbar Vip", key(u"Vip"), 6},
        {"Command8", [main] { main->Command8_Click(); }, 6},
        {"金の金庫を開く", vaultButton(&OpenForm::Command1), 3},
        {"銀の金庫を開く", vaultButton(&OpenForm::Command4), 4},
        {"銅の金庫を開く", vaultButton(&OpenForm::Command5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        // 0 belongs to no store, so an opener that does nothing cannot pass on the value its
        // predecessor left. The toolbar's Vip and Command8 both expect 6, and without this reset
        // the second would pass even if it were dead.
        client::state().setShownStore(0);
        c.run();
        ASSERT_TRUE(forms::tyakuFormExists());
        EXPECT_TRUE(forms::tyakuForm()->isVisible());
        EXPECT_EQ(client::state().shownStore(), c.selector);
        // The selector and the store the window says it lists are kept separately. Looking the
        // expected store up by selector checks that the two agree.
        EXPECT_EQ(forms::tyakuForm()->listedStore(), stores::storeForSelector(c.selector)->store);
    }
}

// --- The list and its reading boxes ------------------------------------------------------

TEST_F(ListWindow, ThreeRecordsGiveThreeRowsInOrderAndTheBoxesShowTheLastOnce) {
    writeNumbered(Store::Received, 3);
    TyakuForm* f = forms::tyakuForm();
    // QLineEdit emits textChanged only when the text really differs, so the box starts with a text
    // no record holds. It is set before the spy is attached and is not counted itself.
    f->Text7->setText(u"前のメール"_s);
    // The boxes are written once by a fill, from the last record, however long the store.
    QSignalSpy subjectChanges(f->Text7, &QLineEdit::textChanged);
    QSignalSpy bodyChanges(f->rtfEd, &QPlainTextEdit::textChanged);
    f->ShowStoreList(Store::Received);

    EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(2), numberedRow(3)}));
    EXPECT_EQ(f->Text2->text(), u"3"_s);
    EXPECT_EQ(boxes(f), (QStringList{u"件名3"_s, u"sender3@example.jp"_s, u"2026/01/03 10:00"_s,
                                     u"本文3の一行目\n二行目"_s}));
    // A fill that wrote every record into the boxes on its way would give 3 here.
    EXPECT_EQ(subjectChanges.count(), 1);
    EXPECT_LE(bodyChanges.count(), 2) << "emptied by the opener, then the last body";
    EXPECT_TRUE(f->Text5->text().isEmpty());
    // The boxes show record 3, yet it does not count as read: shownStore, shownRecord and the flag
    // in Text5 are set by a row click, not by a fill.
    EXPECT_FALSE(f->shownStore.has_value());
    EXPECT_EQ(f->shownRecord, 0);
    EXPECT_EQ(f->selectedRecord(), 0) << "no row is selected until one is clicked";

    // Opening it again lists each record once.
    f->ShowStoreList(Store::Received);
    EXPECT_EQ(rows(f).size(), 3);
    const QHeaderView* header = f->MailListView->header();
    EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), u"Subject"_s);
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), u"From/to"_s);
    EXPECT_EQ(header->model()->headerData(2, Qt::Horizontal).toString(), u"Date"_s);
}

TEST_F(ListWindow, ARowClickReadsThatRecordWithItsSpacesAndLineBreaks) {
    // Record 2 has blanks around each text, blanks and full-width blanks inside it, and
    // line breaks inside and at the end of its body.
    const QByteArray body2 =
        text::encodeCp932(u"  一行目　全角の空白\r\n\r\n  字下げした行 \r\n\r\n   "_s);
    writeStore(Store::Received,
               numbered(1) +
                   rawRecord(text::encodeCp932(u"  件名  二　"_s), "  2026/01/02  ",
                             text::encodeCp932(u" 差出人 <b@example.jp> "_s), body2) +
                   numbered(3));
    TyakuForm* f = open(Store::Received);
    // Blanks after a text are dropped while those before it stay, so the sender keeps one leading
    // blank and loses its trailing one. The full-width blank that ends the subject is not trimmed
    // and still stands before the separator.
    EXPECT_EQ(rows(f)[1], u"  件名  二　 |  差出人 <b@example.jp> |   2026/01/02"_s)
        << "the rows keep the blanks before a text";

    clickRow(f, 1);
    // Trimming takes plain blanks only and stops at a line break. The two leading blanks and the
    // three after the last break go, the indent of the third line and both final breaks stay, and
    // each CR LF has become a single line feed.
    const QString expectedBody = u"一行目　全角の空白\n\n  字下げした行 \n\n"_s;
    EXPECT_EQ(boxes(f), (QStringList{u"件名  二　"_s, u"差出人 <b@example.jp>"_s, u"2026/01/02"_s,
                                     expectedBody}));
    EXPECT_EQ(f->Text11->text(), expectedBody);
    EXPECT_EQ(f->Text2->text(), u"3"_s);
    EXPECT_EQ(f->Text5->text(), u"1"_s);
    EXPECT_EQ(f->shownStore, Store::Received);
    // Record numbers count from 1 while rows count from 0, so row 1 is record 2. That leaves 0
    // free to mean that no record is shown.
    EXPECT_EQ(f->shownRecord, 2);
    EXPECT_EQ(f->selectedRecord(), 2);

    // A click reads the file as it is now, and a second click shows the stored mail
    // again over what the user typed into the boxes.
    QByteArray bytes = readBytes(path(Store::Received));
    // Records have a fixed length, so record n starts at (n - 1) * kMailRecordLength. Offset and
    // length are both one record here, which replaces record 2 in place and leaves its neighbours
    // where they were.
    bytes.replace(stores::kMailRecordLength, stores::kMailRecordLength, numbered(2));
    writeStore(Store::Received, bytes);
    f->Text7->setText(u"書き換え"_s);
    clickRow(f, 1);
    EXPECT_EQ(boxes(f)[0], u"件名2"_s);
    EXPECT_EQ(boxes(f)[3], u"本文2の一行目\n二行目"_s);

    // What the click read is forgotten by the next fill and by staging.
    f->FillStoreList(Store::Received);
    EXPECT_FALSE(f->shownStore.has_value());
    EXPECT_EQ(f->shownRecord, 0);
    EXPECT_EQ(f->Text5->text(), u"1"_s) << "a fill leaves the flag to the actions";
    // The fill has just cleared the shown record, so another click is needed. Without it the
    // checks after stage() would hold even if stage() forgot nothing.
    clickRow(f, 0);
    EXPECT_EQ(f->shownRecord, 1);
    f->stage(u"s"_s, u"f"_s, u"d"_s, u"b"_s);
    EXPECT_FALSE(f->shownStore.has_value());
    EXPECT_EQ(f->shownRecord, 0);
    EXPECT_TRUE(f->Text5->text().isEmpty());
}

TEST_F(ListWindow, ARecordRemovedBehindTheListIsNotShownAsAnother) {
    writeNumbered(Store::Received, 3);
    TyakuForm* f = open(Store::Received);
    writeNumbered(Store::Received, 2);  // shortened outside the program
    // The window still lists three rows, but record 3 is gone from the file. The click reports
    // this once and lists the file anew, and since no mail was read the flag stays empty and
    // shownRecord stays 0.
    clickRow(f, 2);

    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(2)}));
    EXPECT_EQ(f->Text2->text(), u"2"_s);
    EXPECT_TRUE(f->Text5->text().isEmpty());
    EXPECT_EQ(f->shownRecord, 0);
}

TEST_F(ListWindow, LongHeadersShowTheirStartInTheBoxes) {
    const QString subject =
        u"【重要】年末年始の営業日と配送スケジュールについてのご案内（必ずお読みください）"_s;
    const QString from =
        u"株式会社サンプル商事 お客様サポートセンター <support-center@example.co.jp>"_s;
    const QString date = u"Thu, 17 Dec 2026 10:00:00 +0900"_s;
    const QByteArray longMail = record(subject, date, from, u"本文"_s);
    // The cursor position alone does not tell which part of a long text is visible, so the view is
    // checked too. An ASSERT in here leaves only the lambda, and the calling block goes on.
    const auto expectStartShown = [&](TyakuForm* f) {
        QApplication::processEvents();
        (void)f->grab();  // laid out and painted as on screen
        for (QLineEdit* box : {f->Text7, f->Text8, f->Text9}) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + box->text().toStdString());
            // A text that fits its box can never be scrolled, and the checks below would then
            // prove nothing.
            ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width())
                << "the text must be longer than its box";
            EXPECT_EQ(box->cursorPosition(), 0);
            // This rectangle is in the box's own coordinates and moves with the scrolled text.
            // With the cursor at 0 and the start in view it lies near the left edge; in a box 200
            // pixels wide it must be left of 50.
            const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_LT(cursor.left(), box->width() / 4) << "the view is scrolled off the start";
        }
    };
    {
        SCOPED_TRACE("the newest mail, which opening the store shows");
        // Opening a store shows its last record, so the long mail has to come second.
        writeStore(Store::Received, numbered(1) + longMail);
        TyakuForm* f = open(Store::Received);
        ASSERT_EQ(f->Text7->text(), subject);
        expectStartShown(f);
    }
    {
        SCOPED_TRACE("a row click");
        // The order is turned round: opening shows the short record 2, and the long texts can
        // reach the boxes only through the click on row 0.
        writeStore(Store::Received, longMail + numbered(2));
        TyakuForm* f = open(Store::Received);
        clickRow(f, 0);
        ASSERT_EQ(f->Text8->text(), from);
        expectStartShown(f);
    }
    {
        SCOPED_TRACE("an incoming mail put into the boxes");
        TyakuForm* f = open(Store::Received);
        // The file still ends with the short record 2, so the long texts come from stage() alone.
        // Its order is subject, sender, date, whereas record() takes the date before the sender.
        f->stage(subject, from, date, u"本文"_s);
        expectStartShown(f);
    }
}

// --- Stores that are empty, cut short, undecodable or unreadable -------------------------

TEST_F(ListWindow, AnEmptyStoreShowsNoRowsAndAClickSaysSo) {
    writeNumbered(Store::Received, 1);
    TyakuForm* f = open(Store::Received);
    clickRow(f, 0);
    ASSERT_EQ(f->Text5->text(), u"1"_s);

    // The received store gone: opened again it is created empty; the header boxes keep
    // the mail shown before, the body is emptied.
    QFile::remove(path(Store::Received));
    f->ShowStoreList(Store::Received);
    EXPECT_TRUE(QFile::exists(path(Store::Received)));
    EXPECT_EQ(QFileInfo(path(Store::Received)).size(), 0);
    EXPECT_TRUE(rows(f).isEmpty());
    EXPECT_EQ(f->Text2->text(), u"0"_s);
    EXPECT_EQ(boxes(f),
              (QStringList{u"件名1"_s, u"sender1@example.jp"_s, u"2026/01/01 10:00"_s, QString()}));

    const QString body = f->Text11->text();
    // With no rows there is no item to aim at, so the click goes to a bare point of the viewport.
    // It must still be answered with the message.
    QTest::mouseClick(f->MailListView->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"選択するデータがありません。"_s);
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(services->messages[0].title, u"Tovaro"_s);
    EXPECT_EQ(f->Text5->text(), u"1"_s) << "the flag, the boxes and Text11 stay";
    EXPECT_EQ(f->Text11->text(), body);

    // A missing vault opens with all four boxes empty.
    f->ShowStoreList(Store::SilverVault);
    EXPECT_TRUE(QFile::exists(path(Store::SilverVault)));
    EXPECT_EQ(boxes(f), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(f->Text2->text(), u"0"_s);
}

TEST_F(ListWindow, APartialTrailingRecordIsNotListed) {
    // The third record is cut after 5,000 bytes, well short of a full one. Only whole records
    // count, so the list has two rows and the boxes show record 2 as the last one.
    const QByteArray bytes = numbered(1) + numbered(2) + numbered(3).left(5000);
    writeStore(Store::Sent, bytes);
    TyakuForm* f = open(Store::Sent);

    EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(2)}));
    EXPECT_EQ(f->Text2->text(), u"2"_s);
    EXPECT_EQ(boxes(f)[0], u"件名2"_s);
    clickRow(f, 1);
    EXPECT_EQ(boxes(f)[3], u"本文2の一行目\n二行目"_s);
    EXPECT_EQ(readBytes(path(Store::Sent)), bytes) << "reading changes no byte";
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(ListWindow, BytesThatAreNoCp932ShowAsReplacementCharacters) {
    const QString rep(QChar(0xFFFD));
    // A byte that starts nothing, a lead byte with an invalid trail, bytes with no
    // character, and a lead byte cut off by the field's end.
    QByteArray subject =
        "A\x80"
        "B";
    // The blank after the lead byte 0x81 is no valid trail byte. Only the lead byte becomes a
    // replacement character, and the blank survives as a character of its own.
    QByteArray from =
        "\x81\x20"
        "x@example.jp";
    // The literal is in two pieces because a hex escape takes in every hex digit that follows it.
    // Written as one, the digits of 2026 would become part of the last escape.
    QByteArray date =
        "\xfd\xfe\xff"
        "2026";
    // The body fills its field exactly: 4 bytes for "ok" and its line break, width - 5 for the z's
    // and 1 for the lead byte. The trail byte of 0x88 would lie outside the field and must not be
    // fetched from there.
    QByteArray body = QByteArray("ok\r\n") + QByteArray(stores::kBodyField.width - 5, 'z') + '\x88';
    writeStore(Store::Vip, rawRecord(subject, date, from, body) + numbered(2));
    TyakuForm* f = open(Store::Vip);

    EXPECT_EQ(rows(f)[0],
              u"A"_s + rep + u"B | "_s + rep + u" x@example.jp | "_s + rep + rep + rep + u"2026"_s);
    // Opening has put record 2, the last one, into the boxes, so the click is what brings the
    // undecodable record there.
    clickRow(f, 0);
    EXPECT_EQ(boxes(f).mid(0, 3), (QStringList{u"A"_s + rep + u"B"_s, rep + u" x@example.jp"_s,
                                               rep + rep + rep + u"2026"_s}));
    EXPECT_EQ(f->rtfEd->toPlainText(),
              u"ok\n"_s + QString(stores::kBodyField.width - 5, u'z') + rep);
    EXPECT_EQ(f->Text11->text(), f->rtfEd->toPlainText());
    EXPECT_EQ(f->shownRecord, 1);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(ListWindow, AStoreThatCannotBeOpenedIsReportedWithAnEmptyList) {
    writeNumbered(Store::Received, 3);
    TyakuForm* f = open(Store::Received);
    ASSERT_EQ(rows(f).size(), 3);
    // A folder where the store's file should be cannot be opened as a file.
    QFile::remove(path(Store::Sent));
    // mkdir fails while a file has that name, which is why the store's file is removed first.
    ASSERT_TRUE(QDir(data(QString())).mkdir(u"kvldata5.data"_s));

    f->ShowStoreList(Store::Sent);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(
        services->messages[0].text.startsWith(u"メールの記録ファイルを開けませんでした。"_s))
        << services->messages[0].text.toStdString();
    EXPECT_TRUE(services->messages[0].text.contains(u"kvldata5.data"_s));
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(rows(f).isEmpty()) << "no rows of the store shown before";
    EXPECT_EQ(f->Text2->text(), u"0"_s);
    // The selector moves to the sent store although its file could not be opened. The window then
    // stands for an empty sent store and not for the received one shown before.
    EXPECT_EQ(client::state().shownStore(), 2);

    // A click then finds nothing to read.
    QTest::mouseClick(f->MailListView->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(services->messages.back().text, u"選択するデータがありません。"_s);
    // Another store opens as usual.
    f->ShowStoreList(Store::Received);
    EXPECT_EQ(rows(f).size(), 3);
}

// --- Counts ------------------------------------------------------------------------------

TEST_F(ListWindow, TheCountsFollowTheListIntoTheMainWindowAndTheVaultWindow) {
    writeNumbered(Store::Received, 2);
    writeNumbered(Store::Sent, 1);
    MainForm* main = forms::mainForm();
    // Mails that arrived since the main window counted.
    writeNumbered(Store::Received, 3);
    writeNumbered(Store::Sent, 4);

    // The main window took its counts of 2 and 1 when it was loaded, before the files grew.
    // Opening the VIP room, which is neither of the two stores, must still bring both counts up to
    // date.
    TyakuForm* f = open(Store::Vip);
    EXPECT_EQ(main->Text3->text(), u"3"_s);
    EXPECT_EQ(main->Text4->text(), u"4"_s);
    EXPECT_FALSE(forms::openFormExists()) << "the vault window is not touched for the VIP room";

    // A vault shown: its count goes into the vault window, which is loaded hidden
    // for it and counts all three vaults first.
    writeNumbered(Store::GoldVault, 2);
    writeNumbered(Store::BronzeVault, 1);
    f->ShowStoreList(Store::GoldVault);
    ASSERT_TRUE(forms::openFormExists());
    OpenForm* vaults = forms::openForm();
    EXPECT_FALSE(vaults->isVisible());
    EXPECT_EQ(vaults->Text1->text(), u"2"_s);
    EXPECT_EQ(vaults->Text2->text(), u"0"_s);
    EXPECT_EQ(vaults->Text3->text(), u"1"_s);
    // The bronze vault is shown once with the mail already counted and once after its file has
    // grown to three. The vault window is loaded by now, so its box has to be updated in place,
    // and the gold count beside it stays.
    f->ShowStoreList(Store::BronzeVault);
    writeNumbered(Store::BronzeVault, 3);
    f->ShowStoreList(Store::BronzeVault);
    EXPECT_EQ(vaults->Text3->text(), u"3"_s);
    EXPECT_EQ(vaults->Text1->text(), u"2"_s);
}

TEST_F(ListWindow, TheVaultWindowCountsOpensAndStays) {
    writeNumbered(Store::GoldVault, 1);
    writeNumbered(Store::SilverVault, 2);
    TyakuForm* f = open(Store::Received);
    // The received store is opened first because Command8 is disabled for the sent store and the
    // vaults, and a click on a disabled button does nothing.
    QTest::mouseClick(f->Command8, Qt::LeftButton);
    ASSERT_TRUE(forms::openFormExists());
    OpenForm* vaults = forms::openForm();
    EXPECT_TRUE(vaults->isVisible());
    EXPECT_EQ(vaults->windowTitle(), u"金庫を開く"_s);
    EXPECT_EQ((QStringList{vaults->Text1->text(), vaults->Text2->text(), vaults->Text3->text()}),
              (QStringList{u"1"_s, u"2"_s, u"0"_s}));
    EXPECT_TRUE(QFile::exists(path(Store::BronzeVault))) << "a missing vault is created empty";
    EXPECT_EQ(face(vaults->Command1), QColor(200, 177, 128));
    EXPECT_EQ(face(vaults->Command4), QColor(116, 103, 107));
    EXPECT_EQ(face(vaults->Command5), QColor(166, 34, 17));
    EXPECT_EQ(vaults->size(), QSize(twipsToPx(3720), twipsToPx(2160)));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(vaults));
    QTest::mouseClick(vaults->Command4, Qt::LeftButton);
    EXPECT_EQ(f->windowTitle(), u"銀の金庫　（フォームのストレッチ、最大化が可能です）"_s);
    EXPECT_EQ(rows(f), (QStringList{numberedRow(1), numberedRow(2)}));
    EXPECT_TRUE(vaults->isVisible());
    EXPECT_EQ(vaults->Text2->text(), u"2"_s);
    // Closed, it counts afresh at its next opening.
    writeNumbered(Store::GoldVault, 3);
    vaults->close();
    // A deferred deletion waits for an event loop that the test body never returns to, so it is
    // delivered by hand. Otherwise openForm() could hand back the closed window with its old count
    // of 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::openForm()->Text1->text(), u"3"_s);
}

// The vault window outlives the list window that opened it: a vault button then opens
// the list window anew on that vault.
TEST_F(ListWindow, TheVaultWindowOpensAClosedListWindow) {
    writeNumbered(Store::SilverVault, 2);
    TyakuForm* f = open(Store::Received);
    QTest::mouseClick(f->Command8, Qt::LeftButton);
    OpenForm* vaults = forms::openForm();
    f->close();
    // From here on f points to a deleted window, so the list window is reached through forms:: for
    // the rest of the test. The vaults pointer stays valid because that window was not closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(forms::tyakuFormExists());
    ASSERT_TRUE(forms::openFormExists());
    QTest::mouseClick(vaults->Command4, Qt::LeftButton);
    ASSERT_TRUE(forms::tyakuFormExists());
    EXPECT_TRUE(forms::tyakuForm()->isVisible());
    EXPECT_EQ(forms::tyakuForm()->listedStore(), Store::SilverVault);
    EXPECT_EQ(rows(forms::tyakuForm()), (QStringList{numberedRow(1), numberedRow(2)}));
    EXPECT_EQ(vaults->Text2->text(), u"2"_s);
}

// --- Load, size and closing --------------------------------------------------------------

TEST_F(ListWindow, TheWindowSizeSurvivesOpeningAndClosing) {
    writeBytes(data(u"ini.ini"_s), "[EXEINI]\r\nNUMBER9=12000\r\nNUMBER10=9000\r\nNUMBER29=1\r\n");
    // Sizes are stored in twips but applied in pixels, so a rounding loss or a forgotten window
    // frame would shift the size a little at every close. Three rounds with exact stored values
    // rule out such a drift.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        TyakuForm* f = open(Store::Received);
        EXPECT_EQ(f->size(), QSize(twipsToPx(12000), twipsToPx(9000)));
        // The list is 130 twips narrower than the window and a quarter of its height: 12000 - 130
        // = 11870 and 9000 / 4 = 2250.
        EXPECT_EQ(f->MailListView->size(), QSize(twipsToPx(11870), twipsToPx(2250)));
        EXPECT_TRUE(f->Check1->isChecked());
        closeWindow(f);
        EXPECT_EQ(iniValue(u"NUMBER9"_s), u"12000"_s);
        EXPECT_EQ(iniValue(u"NUMBER10"_s), u"9000"_s);
        EXPECT_EQ(iniValue(u"NUMBER29"_s), u"1"_s);
    }

    // A size the user gave keeps too; the check box's change is saved at the close.
    TyakuForm* f = open(Store::Received);
    f->resize(701, 433);
    f->Check1->setChecked(false);
    closeWindow(f);
    const QString width = iniValue(u"NUMBER9"_s);
    const QString height = iniValue(u"NUMBER10"_s);
    EXPECT_EQ(iniValue(u"NUMBER29"_s), u"0"_s);
    QSize reopened;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        f = open(Store::Received);
        // The first reopened size becomes the reference. It may differ slightly from the size the
        // user gave, but later rounds have to repeat it exactly.
        if (cycle == 1) reopened = f->size();
        EXPECT_EQ(f->size(), reopened);
        // The differences in width and height are added: 705 by 437 gives 4 + 4 = 8 and passes,
        // one pixel more fails.
        EXPECT_LE(std::abs(f->width() - 701) + std::abs(f->height() - 433), 8)
            << "at most a window frame apart";
        EXPECT_FALSE(f->Check1->isChecked());
        closeWindow(f);
        EXPECT_EQ(iniValue(u"NUMBER9"_s), width);
        EXPECT_EQ(iniValue(u"NUMBER10"_s), height);
    }

    // Without stored values (or 0) the window has its designed size.
    writeBytes(data(u"ini.ini"_s), "[EXEINI]\r\nNUMBER9=0\r\n");
    // The file holds a width of 0 and no height key, so the stored 0 and the missing value are
    // both covered by this one opening.
    f = open(Store::Received);
    EXPECT_EQ(f->size(), QSize(twipsToPx(9465), twipsToPx(8070)));
}

TEST_F(ListWindow, TheBodyFontComesFromTheLastChoiceAndAMissingOneKeepsTheDesign) {
    // The keys map to the fields in order: NAME is bold, NAME2 italic, NAME3 the size in points,
    // NAME4 strike-out and NAME5 underline.
    struct Case {
        const char* name;
        QByteArray newIni;  // empty: no file
        bool bold, italic;
        double points;
        bool strikeOut, underline;
    };
    // A style is switched on by True or true and by a number other than 0, such as -1 or 1. Any
    // other word or an empty value leaves it off. A size is read from its leading digits, so 14pt
    // gives 14, and one without digits keeps the designed 11.25.
    const Case cases[] = {
        {"no file", {}, false, false, 11.25, false, false},
        {"no keys", "[EXEINI]\r\n", false, false, 11.25, false, false},
        {"words",
         "[EXEINI]\r\nNAME=True\r\nNAME2=False\r\nNAME3=12\r\nNAME4=False\r\nNAME5=True\r\n", true,
         false, 12, false, true},
        {"numbers", "[EXEINI]\r\nNAME=-1\r\nNAME2=0\r\nNAME3=9.75\r\nNAME4=1\r\nNAME5=0\r\n", true,
         false, 9.75, true, false},
        {"the marker and nonsense",
         "[EXEINI]\r\nNAME=GetPPSErr\r\nNAME2=yes\r\nNAME3=GetPPSErr\r\nNAME4=\r\nNAME5=true\r\n",
         false, false, 11.25, false, true},
        {"a size with words after it", "[EXEINI]\r\nNAME3=14pt\r\n", false, false, 14, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the round before is removed first, so that the case without a file really
        // runs without one.
        QFile::remove(data(u"newini.ini"_s));
        if (!c.newIni.isEmpty()) writeBytes(data(u"newini.ini"_s), c.newIni);
        TyakuForm* f = forms::tyakuForm();  // loaded hidden, as receiving loads it
        const QFont font = f->rtfEd->font();
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.strikeOut(), c.strikeOut);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_TRUE(services->messages.empty()) << "nothing to report at a load";
        // The window itself is hidden, so isVisible() would be false for any child. isVisibleTo()
        // asks whether the body would show once the window does.
        EXPECT_TRUE(f->rtfEd->isVisibleTo(f));
        // The font is read when the window loads, so the window must be gone before the next case
        // writes its file. The deferred deletion is delivered at once for that reason.
        ASSERT_TRUE(f->unloadForm());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ListWindow, TheLayoutFollowsTheWindowSize) {
    TyakuForm* f = open(Store::Received);
    auto top = [](const QWidget* w) { return pxToTwips(w->y()); };

    // Higher than 3,500 twips the body grows with the window.
    f->setOuterSizeTwips(9000, 6000);
    // The controls below the list are placed from the height it really got in whole pixels. The
    // measured height is therefore converted back to twips instead of assuming the ideal 6000 / 4
    // = 1500.
    const int listHeight = pxToTwips(f->MailListView->height());
    EXPECT_EQ(f->MailListView->height(), twipsToPx(1500));
    EXPECT_EQ(f->MailListView->width(), twipsToPx(8870));
    EXPECT_EQ(top(f->Text7), listHeight + 1140);
    EXPECT_EQ(top(f->Text9), listHeight + 1140);
    EXPECT_EQ(f->rtfEd->y(), twipsToPx(listHeight + 1480));
    // With a list height of 1500 this leaves 6000 - 1500 - 375 - 2080 = 2045 twips for the body.
    EXPECT_EQ(f->rtfEd->height(), twipsToPx(6000 - listHeight - 375 - 2080));
    // The three header boxes share the full window width between them, so their pixel widths must
    // add up without a remainder lost to rounding.
    EXPECT_EQ(f->Text7->width() + f->Text8->width() + f->Text9->width(), twipsToPx(9000));

    // Lower, the body keeps its height while the rest follows.
    f->setOuterSizeTwips(9000, 3500);
    const int bodyHeight = f->rtfEd->height();
    f->setOuterSizeTwips(9000, 3000);
    EXPECT_EQ(f->rtfEd->height(), bodyHeight);
    EXPECT_EQ(f->MailListView->height(), twipsToPx(750));
    EXPECT_EQ(top(f->Text8), pxToTwips(f->MailListView->height()) + 1140);

    // The copy button and its box sit on the status bar.
    f->setOuterSizeTwips(9000, 6000);
    const int statusTop = top(f->StatusBar1);
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, hence the
    // 1 added before comparing with the parent's height.
    EXPECT_EQ(f->StatusBar1->geometry().bottom() + 1, f->Text4->parentWidget()->height());
    EXPECT_EQ(f->Text6->y(), twipsToPx(statusTop + 60));
    EXPECT_EQ(f->Command1->y(), twipsToPx(statusTop + 80));
    EXPECT_EQ(f->Text6->width(), twipsToPx(3600));

    // Maximised, they are placed from the window's height instead; restored, on the
    // status bar again.
    f->showMaximized();
    // The window system may carry out the change of state later, so the test waits for it. The
    // outer height is read only afterwards, since the maximised size depends on the screen.
    QTRY_VERIFY(f->isMaximized());
    const int H = f->outerHeightTwips();
    EXPECT_EQ(f->Text6->y(), twipsToPx(H - 720));
    EXPECT_EQ(f->Command1->y(), twipsToPx(H - 980));
    f->showNormal();
    QTRY_VERIFY(!f->isMaximized());
    EXPECT_EQ(f->Text6->y(), twipsToPx(top(f->StatusBar1) + 60));
    EXPECT_EQ(f->Command1->y(), twipsToPx(top(f->StatusBar1) + 80));
}

TEST_F(ListWindow, TheEditorMenusAndKeysCarryTheirCaptionsAndTheBoundCommandsAreOn) {
    TyakuForm* f = open(Store::Received);
    QStringList menus;
    // Each menu is flattened into one string with object names, captions and separators, and a
    // disabled entry gets the mark "(off)". One comparison then covers order, wording and state,
    // and the expected text, which has no such mark, requires every entry to be enabled.
    for (QAction* top : f->menuBar()->actions()) {
        QStringList entries;
        for (QAction* a : top->menu()->actions())
            entries << (a->isSeparator() ? u"-"_s
                                         : a->objectName() + u':' + a->text() +
                                               (a->isEnabled() ? u""_s : u"(off)"_s));
        menus << top->text() + u'[' + entries.join(u' ') + u']';
    }
    EXPECT_EQ(menus.join(u' '),
              u"ファイル(&F)[mnew:新規作成 mopen:開く msave:名前を付けて保存 "
              u"mprint:印刷 - mend:終了] "
              u"編集(&E)[mall:全て選択 matamajump:文頭へジャンプ "
              u"mbunmatujump:文末へジャンプ - "
              u"mkensaku:検索 mtikan:置換 - mcut:切り取り mcopy:コピー "
              u"mpaste:貼付け] "
              u"HELP(&H)[mhelp2:取り扱い(HELP)]"_s);
    QStringList keys;
    for (QAction* a : f->tbToolBar->actions())
        if (!a->objectName().isEmpty())  // not the room left for the captions
            keys << a->objectName() + u':' + a->toolTip() + (a->isEnabled() ? u""_s : u"(off)"_s);
    EXPECT_EQ(keys.join(u' '),
              u"New:新規作成 Open:開く Save:名前を付けて保存 Print:印刷 "
              u"Cut:切り取り "
              u"Copy:ｺﾋﾟｰ Paste:貼り付け Bold:太字 Italic:斜体 Underline:下線 "
              u"Undo:アンドウ Kensaku:検索 Tikan:置換"_s);

    // The box is ticked first so that the stored 1 can show that the menu's end command went
    // through the unload, which saves the settings. A window merely destroyed would not have
    // written it.
    f->Check1->setChecked(true);
    f->menuAction(u"mend"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(forms::tyakuFormExists());
    EXPECT_EQ(iniValue(u"NUMBER29"_s), u"1"_s) << "closed the ordinary way, with its unload";
}

// --- The pointer -------------------------------------------------------------------------

TEST_F(ListWindow, HoverHelpPickAndScrollFollowThePointer) {
    // The main window's check box is the switch for the hover help and is set before the list
    // window opens. With it on the help box lies at 4,600 twips, with it off far outside the
    // window.
    forms::mainForm()->Check1->setChecked(true);
    writeNumbered(Store::Received, 2);
    TyakuForm* f = open(Store::Received);
    EXPECT_EQ(f->Text4->y(), twipsToPx(4600));
    EXPECT_EQ(f->Text4->palette().color(QPalette::Base), QColor(192, 255, 192));
    const int H = f->outerHeightTwips();
    const QString scrollHelp = u"スクロールバーが表示されている場合、本文の行送りを行います。"_s;

    // The steps form one path, and each starts from what the step before left. The header boxes
    // leave the help text alone, so the delete button's text is still expected over the subject
    // and sender, and a pick stays in Text6 until another header box is entered.
    struct Step {
        const char* over;
        QWidget* control;
        QString helpStart;  // the help box's text begins so; empty: hidden
        QString pick;       // Text6 afterwards
        QColor copyFace;
    };
    const QColor grey(128, 128, 128);
    const QString subject = f->Text7->text(), from = f->Text8->text(), date = f->Text9->text();
    const Step steps[] = {
        {"delete", f->Command3, u"受信したメールを１件ずつ削除します。"_s, QString(),
         QColor(192, 192, 192)},
        {"the subject box", f->Text7, u"受信したメールを１件ずつ削除します。"_s, subject,
         QColor(255, 255, 0)},
        {"the sender box", f->Text8, u"受信したメールを１件ずつ削除します。"_s, from,
         QColor(0, 0, 255)},
        {"the list", f->MailListView->viewport(), QString(), from, grey},
        {"the date box", f->Text9, QString(), date, QColor(255, 255, 255)},
        {"the copy button", f->Command1, u"本文以外のコピーに使用します。"_s, date,
         QColor(255, 255, 255)},
        {"the body", f->rtfEd->viewport(), QString(), date, grey},  // beside the help box
        {"TextSave", f->Command2, u"選択したデータをテキスト形式で"_s, date, grey},
        {"the check box's text", f->Label3, u"チェックを入れておくと、"_s, date, grey},
        {"open a vault", f->Command8, u"金庫に移されたデータを閲覧します。"_s, date, grey},
        {"the column header", f->MailListView->header()->viewport(), QString(), date, grey},
        {"line down", f->Command10[1], scrollHelp, date, grey},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.over);
        // The body's top left corner, where the help box does not reach.
        hover(s.control, s.control == f->rtfEd->viewport() ? QPoint(5, 5) : QPoint());
        EXPECT_EQ(f->Text4->isVisible(), !s.helpStart.isEmpty());
        if (!s.helpStart.isEmpty()) {
            EXPECT_TRUE(f->Text4->toPlainText().startsWith(s.helpStart))
                << f->Text4->toPlainText().toStdString();
        }
        EXPECT_EQ(f->Text6->text(), s.pick);
        EXPECT_EQ(face(f->Command1), s.copyFace);
    }

    // The list empties the help box, the body only hides it; both lift the copy controls.
    hover(f->Command6);
    // The pointer was over Command6 just before, so there is a text to hide. Finding it still in
    // the box shows that the body only hides the box, while the list further down clears it.
    hover(f->rtfEd->viewport(), QPoint(5, 5));
    EXPECT_EQ(f->Text4->toPlainText(), u"受信したメール全件削除します。"_s);
    EXPECT_EQ(f->Text6->y(), twipsToPx(H - 1020));
    EXPECT_EQ(f->Command1->y(), twipsToPx(H - 980));
    hover(f->MailListView->viewport());
    EXPECT_TRUE(f->Text4->toPlainText().isEmpty());
    // The window's own surface puts them back on the status bar.
    QWidget* surface = f->rtfEd->parentWidget();
    // The point lies 3 pixels from the right edge, beside the body, where the surface itself and
    // not one of its controls gets the move.
    hover(surface, QPoint(surface->width() - 3, f->rtfEd->y() + 10));
    // Leaving the lifted position puts Text6 40 twips below the status bar's top, whereas a resize
    // puts it 60 below. The button's 80 is the same in both cases.
    EXPECT_EQ(f->Text6->y(), twipsToPx(pxToTwips(f->StatusBar1->y()) + 40));
    EXPECT_EQ(f->Command1->y(), twipsToPx(pxToTwips(f->StatusBar1->y()) + 80));
    // The help text of two pieces is joined by an empty line.
    hover(f->Command1);
    EXPECT_TRUE(f->Text4->toPlainText().contains(u"出来ます。\n\n 本文への貼り付け"_s));

    // The scroll pad: one step per move, and none over STOP.
    QString longBody;
    for (int i = 1; i <= 300; ++i) longBody += u"行 %1\n"_s.arg(i);
    f->rtfEd->setPlainText(longBody);
    QScrollBar* bar = f->rtfEd->verticalScrollBar();
    // The range must be long enough that no step is stopped at the lower end, where the change
    // would come out smaller than the step.
    ASSERT_GT(bar->maximum(), 4 * bar->pageStep());
    struct Scroll {
        QPushButton* arrow;
        int change;
    };
    // The moves go down first because the bar starts at the top, where a step up would change
    // nothing. With line step s and page step p the values run s, 2s, 2s + p, the same over STOP,
    // s + p, and s at the end.
    const Scroll scrolls[] = {
        {f->Command10[1], bar->singleStep()},  {f->Command10[1], bar->singleStep()},
        {f->Command10[3], bar->pageStep()},    {f->Command9, 0},
        {f->Command10[0], -bar->singleStep()}, {f->Command10[2], -bar->pageStep()}};
    for (const Scroll& s : scrolls) {
        SCOPED_TRACE(s.arrow->text().toStdString());
        const int before = bar->value();
        hover(s.arrow);
        EXPECT_EQ(bar->value() - before, s.change);
    }

    // The copy button puts the pick on the clipboard.
    hover(f->Text8);
    // On its way to the button the pointer leaves the sender box, and the pick has to survive
    // that. Entering the copy button does not replace it.
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), from);
}

TEST_F(ListWindow, WithoutTheHelpSwitchTheHelpBoxStaysOutOfSight) {
    // The order matters: the first round needs the main window with its switch off and deletes it
    // at its end, so the second round finds none. That round leaves forms::mainForm() alone.
    for (const bool mainWindow : {true, false}) {
        SCOPED_TRACE(mainWindow ? "switch off" : "no main window");
        if (mainWindow) forms::mainForm()->Check1->setChecked(false);
        TyakuForm* f = open(Store::Received);
        EXPECT_EQ(f->Text4->y(), twipsToPx(-40000));
        hover(f->Command3);
        EXPECT_TRUE(f->Text4->toPlainText().startsWith(u"受信したメールを１件ずつ削除します。"_s))
            << "the text changes unseen";
        // The box is kept out of sight by its position, not by being hidden, so its geometry is
        // compared with the window's area instead of asking isVisible().
        EXPECT_FALSE(f->rect().intersects(f->Text4->geometry()));
        closeWindow(f);
        if (mainWindow) delete forms::mainForm();
    }
}

// --- Staging an incoming mail ------------------------------------------------------------

TEST_F(ListWindow, ARecordBuiltFromTheTextsAloneHasTheBytesTheStagingBoxesGive) {
    // Texts a mail may bring, through the boxes and without them.
    const QString kanji = u"漢"_s;
    // 40,000 characters exceed both the 32,767 a line edit accepts by default and the body's
    // 32,000 bytes, so one text tests either limit.
    const QString longLine = QString(40000, u'x');
    // Double-byte characters across the body's 32,000-byte cut, after one byte.
    const QString acrossTheCut = u"a"_s + kanji.repeated(16500);
    struct Case {
        const char* label;
        QString subject, from, date, body;
    };
    // Several cases fix the order of trimming and cutting. After 32,767 blanks the word "hidden"
    // never enters the subject box, so the trimmed subject is empty, while trimming first would
    // store the word. In the body cut inside a character, one byte and 15,999 double-byte
    // characters make 31,999 bytes, and the next character would straddle the limit.
    const Case cases[] = {
        {"plain", u"件名"_s, u"太郎 <t@example.jp>"_s, u"2026/12/17 15:20:46"_s, u"本文\n"_s},
        {"CR LF and lone CR", u"a\r\nb"_s, u"f"_s, u"d"_s, u"one\r\ntwo\rthree\r\n\r\n"_s},
        {"blanks at the ends", u"  件名  "_s, u" f "_s, u"   "_s, u"   body   \n   "_s},
        {"tabs", u"\tt\t"_s, u"f\t"_s, u"\td"_s, u"\tindented\n\t\n"_s},
        {"separators and no-break spaces", u"s\u00A0"_s, u"f"_s, u"d"_s,
         u"\u00A0\u00A0lead\u2028line\u2029para\uFDD0frame\uFDD1\u00A0"_s},
        {"characters without CP932 form", u"😀 emoji"_s, u"é@example.jp"_s, u"d"_s, u"😀😀 text ①"_s},
        {"a long subject and line", longLine, longLine, longLine, longLine},
        {"blanks past the box's length", QString(32767, u' ') + u"hidden"_s, u"f"_s, u"d"_s,
         QString(70000, u' ') + u"after blanks"_s},
        {"the body's cut inside a character", u"s"_s, u"f"_s, u"d"_s, acrossTheCut},
        {"line breaks across the cut", u"s"_s, u"f"_s, u"d"_s, u"ab\r\n"_s.repeated(9000)},
        {"blanks across the cut", u"s"_s, u"f"_s, u"d"_s,
         QString(31990, u'b') + QString(40, u' ') + u"tail"_s},
        {"surrogates past the cut", u"s"_s, u"f"_s, u"d"_s, u"😀"_s.repeated(40000) + u"end"_s},
        {"empty", {}, {}, {}, {}},
    };
    // One window serves all the cases, so stage() has to replace everything the case before left
    // in the boxes. The empty case comes last, after very long texts, and would show any
    // remainder.
    TyakuForm* list = forms::tyakuForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        list->stage(c.subject, c.from, c.date, c.body);
        stores::MailRecord viaBoxes;
        // The widgets change what they are given: a line edit cuts at its maximum length and the
        // body editor turns line breaks into plain line feeds. The record is filled from what they
        // hand back, with the date before the sender, the reverse of the order stage() takes.
        viaBoxes.fill(text::trimBlanks(list->Text7->text()), text::trimBlanks(list->Text9->text()),
                      text::trimBlanks(list->Text8->text()),
                      text::trimBlanks(list->rtfEd->toPlainText()));
        const stores::MailRecord direct =
            stores::MailRecord::staged(c.subject, c.from, c.date, c.body);
        // staged() works without the window and has to reproduce in plain text what the boxes do.
        // The whole record is compared, so a difference in the padding after a text fails as well.
        EXPECT_EQ(direct.bytes(), viaBoxes.bytes());
    }
}

}  // namespace
