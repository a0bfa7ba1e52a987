// The reply window, driven through the list window's reply button and its own real
// widgets: the filling, the send to an SMTP sink with the list window's Check1, a send
// the server refuses, the hold box of each writing window, and the captions.

#include <QListWidget>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolBar>

#include "BackForm.h"
#include "CcForm.h"
#include "HeldBox.h"
#include "HelpForm.h"
#include "Msg2Form.h"
#include "Settings.h"
#include "WriteForm.h"
#include "client/main/ReceiveRunning.h"
#include "client/stores/ListWindowTesting.h"
#include "support/RichPaste.h"
#include "support/Settle.h"
#include "support/mail/SmtpSink.h"

namespace {

using namespace list_window_testing;

// The captions in row order, so that one comparison checks both the number of rows and their
// order.
QStringList rowsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Steps shared by the tests: a stored mail is shown and picked in the list window, then answered
// from there. The windows are reached through the forms accessors, which create a window that does
// not exist yet, so whether one is open has to be asked with the matching Exists function.
class ReplyWindow : public ListWindow {
  protected:
    // The list window showing one received mail, its row clicked.
    TyakuForm* shown(const QByteArray& subject, const QByteArray& from, const QByteArray& body) {
        // The store is written before the window opens, so that the list has a row 0 to click.
        writeStore(Store::Received, rawRecord(subject, "2026/01/02 10:00", from, body));
        TyakuForm* f = open(Store::Received);
        clickRow(f, 0);
        return f;
    }
    // The existence check comes before backForm(), which would otherwise create the window itself
    // and hide that the button did nothing. It is an EXPECT because a gtest ASSERT cannot be used
    // in a function that returns a value.
    BackForm* reply(TyakuForm* f) {
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        EXPECT_TRUE(forms::backFormExists());
        return forms::backForm();
    }
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget around it.
    static void pressRow(QListWidget* list, int row) {
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    }
    // Completion can be told by a message or by the Msg2Form window, so either one counts as a
    // notice.
    bool noticeShown() {
        for (const auto& m : services->messages)
            if (m.text == u"送信が完了しました。"_s) return true;
        return forms::msg2FormExists();
    }
};

// The reply is filled from the stored record: the subject is trimmed and put behind "Re:" and two
// blanks, and sender and body lose their outer blanks. The same click uses up the picked row.
TEST_F(ReplyWindow, TheReplyButtonFillsSubjectSenderAndTheStoredBody) {
    // "  ABC  " becomes "Re:  ABC", and a subject of blanks only leaves the bare prefix with its
    // two blanks.
    const struct {
        const char* name;
        QByteArray subject;
        QString expected;
    } subjects[] = {{"subject trimmed", "  ABC  ", u"Re:  ABC"_s},
                    {"blank subject", "   ", u"Re:  "_s},
                    {"Japanese subject", text::encodeCp932(u"週末の予定"_s), u"Re:  週末の予定"_s}};
    for (const auto& s : subjects) {
        SCOPED_TRACE(s.name);
        TyakuForm* f = shown(s.subject, "  Friend <friend@example.jp> ",
                             text::encodeCp932(u"  一行目\r\n二行目  "_s));
        ASSERT_TRUE(f->Command5->isEnabled());
        // The body box edited after the click does not go into the reply.
        f->rtfEd->setPlainText(u"書き換え"_s);
        BackForm* b = reply(f);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->SubjectText->text(), s.expected);
        EXPECT_EQ(b->ToText->text(), u"Friend <friend@example.jp>"_s);
        EXPECT_EQ(b->rtfEd->toPlainText(), u"一行目\n二行目"_s);
        EXPECT_TRUE(f->Text5->text().isEmpty()) << "the row was not used up";
        // Closing the reply window here lets the next subject start with a newly created one.
        b->Command3_Click();
        EXPECT_FALSE(forms::backFormExists());
    }
    // With the row used up, a second click finds no mail.
    TyakuForm* f = forms::tyakuForm();
    // Dropping the earlier messages makes the count below that of the last click alone.
    services->messages.clear();
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    EXPECT_FALSE(forms::backFormExists());
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"データが選択されていません"_s);
}

TEST_F(ReplyWindow, TheMainWindowLinksTheListWindowToTheReplyWindow) {
    // Without the compose windows' link the list window reaches no reply window.
    client::setComposeWindows({});
    // The mail is picked, so the missing link is the only thing that keeps the reply window away.
    TyakuForm* f = shown("Hello", "friend@example.jp", "Hi");
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    EXPECT_FALSE(forms::backFormExists());
    // The main window links them when it is created.
    forms::mainForm();
    // The row is clicked again so that the second press has a picked mail, whatever the first
    // press left of the choice.
    clickRow(f, 0);
    BackForm* b = reply(f);
    EXPECT_EQ(b->SubjectText->text(), u"Re:  Hello"_s);
    EXPECT_EQ(b->ToText->text(), u"friend@example.jp"_s);
    EXPECT_EQ(b->rtfEd->toPlainText(), u"Hi"_s);
}

TEST_F(ReplyWindow, LoadAndCloseKeepFontSizeAndWindowSize) {
    // The settings have to be written before backForm() is called, because the window takes its
    // font and size from them while loading.
    ASSERT_TRUE(settings::write(settings::keys::replyFontSize, u"12"_s));
    ASSERT_TRUE(settings::write(settings::keys::replyWindowWidth, u"9000"_s));
    ASSERT_TRUE(settings::write(settings::keys::replyWindowHeight, u"6000"_s));
    BackForm* b = forms::backForm();
    EXPECT_EQ(b->Text10->text(), u"12"_s);
    // The one stored size reaches both the body and the To line.
    EXPECT_EQ(b->rtfEd->font().pointSize(), 12);
    EXPECT_EQ(b->ToText->font().pointSize(), 12);
    EXPECT_EQ(b->outerWidthTwips(), 9000);
    EXPECT_EQ(b->outerHeightTwips(), 6000);
    EXPECT_TRUE(b->Picture6->isHidden());
    EXPECT_TRUE(b->Picture5->isHidden());
    // The scroll bar is moved off the loaded 12 so that the value written at closing can be told
    // from the one read. The window size is left alone and must come back unchanged.
    b->HScroll1->setValue(14);
    b->Command3_Click();
    EXPECT_EQ(iniValue(u"NUMBER6"_s), u"14"_s);
    EXPECT_EQ(iniValue(u"NUMBER19"_s), u"9000"_s);
    EXPECT_EQ(iniValue(u"NUMBER20"_s), u"6000"_s);
}

// The widths follow the window at every size tried, but the body's height follows only above 3500
// twips. The second half checks where the help box stands for each state of the main window's
// switch.
TEST_F(ReplyWindow, ResizeStopsAtTheTopRowsUpTo3500TwipsAndHelpFollowsTheSwitch) {
    BackForm* b = forms::backForm();
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    const int bodyHeight = b->rtfEd->height();
    // 3500 is the last height that leaves the body's height alone. The width still follows: 8000 -
    // 130 = 7870 twips, compared within one pixel because of the rounding from twips to pixels.
    b->setOuterSizeTwips(8000, 3500);
    EXPECT_NEAR(b->rtfEd->width(), twipsToPx(8000 - 130), 1);
    EXPECT_NEAR(b->ToText->width(), twipsToPx(4800), 1);
    EXPECT_EQ(b->rtfEd->height(), bodyHeight) << "the body's height followed a low window";
    // 100 twips more is past the limit, so the heights move: Picture5 gets 3600 - 1200 = 2400
    // twips and stands at 8000 - 2055 - 420 = 5525 from the left.
    b->setOuterSizeTwips(8000, 3600);
    EXPECT_NEAR(b->Picture5->height(), twipsToPx(3600 - 1200), 1);
    EXPECT_NEAR(b->Picture5->x(), twipsToPx(8000 - 2055 - 420), 1);
    EXPECT_NE(b->rtfEd->height(), bodyHeight);
    b->Command3_Click();

    // The help box is placed by the main window's switch at load; hovering sets its text
    // either way, and with the switch off the box stays outside the window.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "help on" : "help off");
        // The switch is set before the reply window is created, as a later change would not move a
        // box that is placed at load.
        forms::mainForm()->Check1->setChecked(on);
        b = forms::backForm();
        b->show();
        hover(b->Command2);
        EXPECT_EQ(b->Text3->toPlainText(), u"送信して来た相手にメールを返信します。"_s);
        // With the switch off the box stands at -4000 twips, above the window's upper edge, yet
        // its text has been set just the same.
        EXPECT_EQ(b->Text3->y(), on ? twipsToPx(2600) : twipsToPx(-4000));
        b->Command3_Click();
    }
}

// Rich text pasted into the body must reach the server without markup. Check1 of the list window
// decides whether that window goes too, also when it was closed before the send.
TEST_F(ReplyWindow, ASentReplyIsPlainTextAndCheck1DecidesTheListWindow) {
    testing_support::SmtpSink sink;
    account::current().SmtpServer = sink.server();
    account::current().OwnAddress = u"me@example.jp"_s;
    const struct {
        const char* name;
        bool closeList;
        bool listClosedFirst;
    } cases[] = {{"Check1 0", false, false},
                 {"Check1 1", true, false},
                 // Check1 is then read from a list window loaded hidden with NUMBER29.
                 {"list window closed before the send, NUMBER29 0", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TyakuForm* f = shown("Hello", "friend@example.jp", "Hi");
        f->Check1->setChecked(c.closeList);
        BackForm* b = reply(f);
        // The list window is closed only after the reply window is open, since the reply is
        // started from it.
        if (c.listClosedFirst) closeWindow(f);
        testing_support::pasteRichText(
            b->rtfEd,
            u"<p><b>Bold</b> and <span style=\"color:#ff0000\">red</span></p><p>next</p>"_s);
        // One sink serves all the cases and keeps their mails, so each case counts from what was
        // there before.
        const qsizetype before = sink.messages().size();
        QTest::mouseClick(b->Command2, Qt::LeftButton);
        ASSERT_EQ(sink.messages().size(), before + 1);
        const testing_support::SmtpSink::Message m = sink.messages().back();
        EXPECT_EQ(m.mailFrom, "me@example.jp");
        EXPECT_EQ(m.rcptTos, QList<QByteArray>{"friend@example.jp"});
        // The two paragraphs arrive as two lines with CR LF between them, and bold and colour
        // leave only their words.
        EXPECT_TRUE(m.data.contains("Bold and red\r\nnext")) << m.data.toStdString();
        for (const char* markup : {"<b>", "color", "<p", "html"})
            EXPECT_FALSE(m.data.contains(markup)) << markup;
        // The send also leaves the plain body on the clipboard, here with a bare line feed between
        // the lines.
        EXPECT_EQ(QApplication::clipboard()->text(), u"Bold and red\nnext"_s);
        EXPECT_FALSE(forms::backFormExists());
        // In the third case the list window exists again although it was closed: the send loaded
        // it to read Check1 and left it hidden.
        EXPECT_EQ(forms::tyakuFormExists(), !c.closeList);
        if (c.listClosedFirst) {
            EXPECT_FALSE(forms::tyakuForm()->isVisible());
        }
        // A list window left over, hidden or not, is closed so that the next case opens its own.
        if (forms::tyakuFormExists()) closeWindow(forms::tyakuForm());
    }
}

// Check1 takes effect only after a send that went through, so a refusal leaves both windows open
// with either setting, and the reply can be corrected and sent again.
TEST_F(ReplyWindow, ARefusedReplyKeepsBothWindowsAndShowsNoCompletion) {
    testing_support::SmtpSink sink;
    sink.rejectRecipient("nobody@example.jp");
    account::current().SmtpServer = sink.server();
    account::current().OwnAddress = u"me@example.jp"_s;
    for (bool closeList : {false, true}) {
        SCOPED_TRACE(closeList ? "Check1 1" : "Check1 0");
        services->messages.clear();
        TyakuForm* f = shown("Hello", "nobody@example.jp", "Hi");
        f->Check1->setChecked(closeList);
        BackForm* b = reply(f);
        b->rtfEd->setPlainText(u"返事"_s);
        QTest::mouseClick(b->Command2, Qt::LeftButton);
        ASSERT_TRUE(forms::backFormExists());
        ASSERT_TRUE(forms::tyakuFormExists());
        EXPECT_TRUE(f->isVisible());
        // The window must take input again after the failed send, with body and address as the
        // user left them.
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->rtfEd->toPlainText(), u"返事"_s);
        EXPECT_EQ(b->ToText->text(), u"nobody@example.jp"_s);
        // Exactly one message, the error with the refused address in it, and no completion beside
        // it.
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].title, u"送信エラー"_s);
        EXPECT_TRUE(services->messages[0].text.contains(u"nobody@example.jp"_s));
        EXPECT_FALSE(noticeShown());
        b->Command3_Click();
    }
    // Looked at after both passes, so neither setting of Check1 let a mail through.
    EXPECT_TRUE(sink.messages().isEmpty());
}

// A reply whose connection dropped right after its end may have arrived: the window
// stays and says so, and the next press asks before sending it again. Counted at the
// server.
TEST_F(ReplyWindow, AnUnconfirmedReplyGoesAgainOnlyWhenTheUserSaysSo) {
    account::current().OwnAddress = u"me@example.jp"_s;
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "はい" : "いいえ");
        // Each pass has a sink of its own, so the counts below start from zero.
        testing_support::SmtpSink sink;
        sink.dropAfterData("friend@example.jp");
        account::current().SmtpServer = sink.server();
        services->messages.clear();
        TyakuForm* f = shown("Hello", "friend@example.jp", "Hi");
        f->Check1->setChecked(false);
        BackForm* b = reply(f);
        b->rtfEd->setPlainText(u"返事"_s);
        QTest::mouseClick(b->Command2, Qt::LeftButton);

        ASSERT_TRUE(forms::backFormExists());
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].text.contains(
            u"friend@example.jp 宛てのメールが届いたかどうかは確かめられません。"_s))
            << services->messages[0].text.toStdString();
        // The server has the mail although the client got no confirmation, which is why a silent
        // second send could deliver it twice.
        EXPECT_EQ(sink.messages().size(), 1);

        services->messages.clear();
        // The answer must be queued before the press, because the question is asked and answered
        // within the click.
        services->answers = {yes};
        QTest::mouseClick(b->Command2, Qt::LeftButton);
        ASSERT_FALSE(services->messages.empty());
        // The question comes first and names the recipient, before anything goes out again.
        EXPECT_TRUE(services->messages[0].question);
        EXPECT_TRUE(services->messages[0].text.contains(u"friend@example.jp"_s));
        // Yes brings the server's count to 2, No leaves it at 1. The window closes in both cases,
        // so No also ends the reply.
        EXPECT_EQ(sink.messages().size(), yes ? 2 : 1);
        EXPECT_FALSE(forms::backFormExists());
        if (forms::tyakuFormExists()) closeWindow(forms::tyakuForm());
    }
}

// Presses of "送信" during a receive session put off one send: the send button says
// that it sends when the receive ends and takes no press meanwhile, and the reply goes
// once the session is over, with what the window holds by then. A reply the server
// refuses then gives the button back as it was; a window closed meanwhile sends nothing.
TEST_F(ReplyWindow, PressesDuringAReceiveSendOneReplyWhenItEnds) {
    account::current().OwnAddress = u"me@example.jp"_s;
    const struct {
        const char* name;
        QByteArray to;
        bool closeMeanwhile;
        int mails;  // at the server afterwards
    } cases[] = {
        {"sent", "friend@example.jp", false, 1},
        {"refused", "nobody@example.jp", false, 0},
        {"closed meanwhile", "friend@example.jp", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SmtpSink sink;
        sink.rejectRecipient("nobody@example.jp");
        account::current().SmtpServer = sink.server();
        services->messages.clear();
        TyakuForm* f = shown("Hello", c.to, "Hi");
        f->Check1->setChecked(false);
        BackForm* b = reply(f);
        b->rtfEd->setPlainText(u"返事"_s);
        // The whole palette is kept for the comparison after a refusal, and the face colour apart
        // for the look of the button while it waits.
        const QPalette look = b->Command2->palette();
        const QColor face = look.color(QPalette::Button);
        ASSERT_TRUE(testing_support::duringAReceive([&] {
            QTest::mouseClick(b->Command2, Qt::LeftButton);
            EXPECT_EQ(b->Command2->text(), u"受信後に送信します"_s);
            EXPECT_FALSE(b->Command2->isEnabled());
            // Qt may draw a disabled button in other colours, so the face is checked to have
            // stayed the same while the button takes no press.
            EXPECT_EQ(b->Command2->palette().color(QPalette::Button), face);
            // The waiting caption is longer than the usual one and still has to fit the button.
            EXPECT_EQ(testing_support::clippedCaptions(b), QStringList());
            // Three more tries after the first press: the disabled button, the menu entry and a
            // direct call of the handler, which passes by the disabled state. None of them may add
            // a second send.
            QTest::mouseClick(b->Command2, Qt::LeftButton);
            b->action(u"msoshin"_s)->trigger();
            b->Command2_Click();
            // Edited after the press, so the mail at the server shows whether the body was read at
            // the press or at the send.
            b->rtfEd->setPlainText(u"Thanks, edited meanwhile"_s);
            EXPECT_EQ(sink.connections(), 0);
            // The window is closed while its send is still waiting, which must drop that send.
            if (c.closeMeanwhile) b->Command3_Click();
        }));
        // The put-off send runs after the receive has ended, so the window's going is waited for.
        // A refused reply keeps its window, so that case has nothing to wait for here.
        if (c.mails > 0) QTRY_VERIFY_WITH_TIMEOUT(!forms::backFormExists(), 30000);
        // Work still posted to the event loop is let through before counting, or a late send in
        // the closed case would be missed.
        ASSERT_TRUE(testing_support::postedEventsHandled());

        ASSERT_EQ(sink.messages().size(), c.mails);
        if (c.mails > 0) EXPECT_TRUE(sink.messages()[0].data.contains("Thanks, edited meanwhile"));
        // One connection for all the presses, the refused case included. The closed window has not
        // even connected.
        EXPECT_EQ(sink.connections(), c.closeMeanwhile ? 0 : 1);
        // Only in the refused case is the window still there, so b may be used in this branch
        // alone. Caption, state and palette must be back as they were before the press.
        if (!c.mails && !c.closeMeanwhile) {
            ASSERT_TRUE(forms::backFormExists());
            EXPECT_EQ(b->Command2->text(), u"送信"_s);
            EXPECT_TRUE(b->Command2->isEnabled());
            EXPECT_EQ(b->Command2->palette(), look);
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].title, u"送信エラー"_s);
            b->Command3_Click();
        }
        if (forms::tyakuFormExists()) closeWindow(forms::tyakuForm());
    }
}

// One pass through the reply window's hold box: three mails held, a hold and two deletes that
// change nothing, a recall, and the delete of the second mail. The file's bytes are compared after
// each refusal, so a rewrite with other contents would show.
TEST_F(ReplyWindow, TheReplyHoldBoxHoldsListsRecallsAndDeletes) {
    BackForm* b = forms::backForm();
    b->show();
    const compose::HeldBox box(Store::HeldReply);
    QTest::mouseClick(b->Command7, Qt::LeftButton);
    EXPECT_TRUE(b->Picture6->isVisible());
    for (int k = 1; k <= 3; ++k) {
        b->ToText->setText(u"to%1@example.jp"_s.arg(k));
        b->SubjectText->setText(u"件名%1"_s.arg(k));
        testing_support::pasteRichText(b->rtfEd, u"<b>本文%1</b>"_s.arg(k));
        // The answers are queued anew before each press that may ask a question.
        services->answers = {true};
        QTest::mouseClick(b->Command13, Qt::LeftButton);
        // A finished hold empties subject and body, so the next mail starts from a blank window.
        EXPECT_EQ(b->SubjectText->text(), QString());
        EXPECT_EQ(b->rtfEd->toPlainText(), QString());
    }
    EXPECT_EQ(b->Text1->text(), u"3"_s);
    // The body was pasted in bold, but the hold keeps its plain text only.
    EXPECT_EQ(box.read(2).value()->body, u"本文2"_s);

    // An empty subject is refused and nothing is written.
    const QByteArray three = readBytes(box.path());
    services->messages.clear();
    // The subject is empty here because the third hold cleared it.
    QTest::mouseClick(b->Command13, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"件名が空白です。保存出来ません。"_s);

    // A delete with no row picked changes no byte and keeps the body.
    b->rtfEd->setPlainText(u"書きかけ"_s);
    services->messages.clear();
    QTest::mouseClick(b->Command15, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"データが選択されていません"_s);
    EXPECT_EQ(readBytes(box.path()), three);
    EXPECT_EQ(b->rtfEd->toPlainText(), u"書きかけ"_s);

    // The recall puts the body only; To and Subject stay.
    b->ToText->setText(u"keep@example.jp"_s);
    b->SubjectText->setText(u"Re:  keep"_s);
    services->answers = {true};
    // Rows count from 0 and held mails from 1, so row 1 is mail number 2 with the body 本文2.
    pressRow(b->List1, 1);
    EXPECT_EQ(b->rtfEd->toPlainText(), u"本文2"_s);
    EXPECT_EQ(b->ToText->text(), u"keep@example.jp"_s);
    EXPECT_EQ(b->Text2->text(), u"1"_s);

    // Declining the delete deletes nothing and leaves the body as it was.
    services->answers = {false};
    QTest::mouseClick(b->Command15, Qt::LeftButton);
    EXPECT_EQ(readBytes(box.path()), three);
    EXPECT_EQ(b->rtfEd->toPlainText(), u"本文2"_s);

    services->answers = {true};
    // The row is pressed again so that the delete has a pick, whatever the declined one left of
    // it.
    pressRow(b->List1, 1);
    services->answers = {true};
    QTest::mouseClick(b->Command15, Qt::LeftButton);
    // The picked row's record, the second, is the one removed.
    const qsizetype size = stores::kMailRecordLength;
    // What remains is the first record and everything from the third on, so only the bytes from
    // size to 2 * size - 1 are gone.
    EXPECT_EQ(readBytes(box.path()), three.first(size) + three.sliced(2 * size));
    EXPECT_EQ(rowsOf(b->List1), (QStringList{u"件名1"_s, u"件名3"_s}));

    // The two size buttons set the panel to a fixed height each, 1750 twips for the small and 6200
    // for the large.
    b->Command17_Click();
    EXPECT_EQ(b->Picture5->height(), twipsToPx(1750));
    b->Command18_Click();
    EXPECT_EQ(b->Picture5->height(), twipsToPx(6200));
}

// The compose window shows held mails and addresses in the same list, and ComposeListMode tells
// which. Unlike the reply window, its recall brings back To and Subject along with the body.
TEST_F(ReplyWindow, TheComposeHoldBoxSwitchesTheListAndRecallsWholeMails) {
    WriteForm* w = forms::writeForm();
    w->show();
    const compose::HeldBox box(Store::HeldMail);
    QString longBody;
    // 10000 double-byte characters make 20000 bytes. They repeat every 80, so a cut or a shift
    // would show in the comparison.
    for (int i = 0; i < 10000; ++i) longBody += QChar(u'あ' + i % 80);
    // The body must fit the field, or the hold would ask about its length and the single answer
    // queued below would not do.
    ASSERT_TRUE(compose::HeldBox::bodyBytes(longBody) <= compose::HeldBox::kBodyBytes);
    for (int k = 1; k <= 3; ++k) {
        w->ToText->setPlainText(u"to%1@example.jp"_s.arg(k));
        w->SubjectText->setText(u"件名%1"_s.arg(k));
        w->rtfEd->setPlainText(k == 2 ? longBody : u"本文%1"_s.arg(k));
        services->answers = {true};
        QTest::mouseClick(w->Command13, Qt::LeftButton);
    }
    // After a hold the list shows the held mails, and the button's caption names the other list,
    // the one a press would switch to.
    EXPECT_EQ(w->ComposeListMode, WriteForm::kListHeld);
    EXPECT_EQ(w->Command17->text(), u"アドレス呼出"_s);
    EXPECT_EQ(rowsOf(w->List1), (QStringList{u"件名1"_s, u"件名2"_s, u"件名3"_s}));
    EXPECT_TRUE(w->SubjectText->text().isEmpty());

    // The switch changes only the list.
    w->SubjectText->setText(u"書きかけ"_s);
    QTest::mouseClick(w->Command17, Qt::LeftButton);
    EXPECT_EQ(w->ComposeListMode, WriteForm::kListAddresses);
    EXPECT_EQ(w->Command17->text(), u"保留分呼出"_s);
    // The address list is empty, which shows that the held subjects were taken out and not just
    // added to.
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->SubjectText->text(), u"書きかけ"_s);

    // A delete with nothing picked changes no byte.
    QTest::mouseClick(w->Command17, Qt::LeftButton);
    const QByteArray three = readBytes(box.path());
    w->rtfEd->setPlainText(u"書きかけ"_s);
    services->messages.clear();
    QTest::mouseClick(w->Command15, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"データが選択されていません"_s);
    EXPECT_EQ(readBytes(box.path()), three);
    EXPECT_EQ(w->rtfEd->toPlainText(), u"書きかけ"_s);

    // A recall replaces To, Subject and the whole body.
    pressRow(w->List1, 1);
    EXPECT_EQ(w->ToText->toPlainText(), u"to2@example.jp"_s);
    EXPECT_EQ(w->SubjectText->text(), u"件名2"_s);
    EXPECT_EQ(w->rtfEd->toPlainText(), longBody);

    services->answers = {false};
    QTest::mouseClick(w->Command15, Qt::LeftButton);
    EXPECT_EQ(readBytes(box.path()), three);
    EXPECT_EQ(w->rtfEd->toPlainText(), longBody);

    // Pressed again after the declined delete, so that row 1 is picked for the one that goes
    // through.
    pressRow(w->List1, 1);
    services->answers = {true};
    QTest::mouseClick(w->Command15, Qt::LeftButton);
    EXPECT_EQ(rowsOf(w->List1), (QStringList{u"件名1"_s, u"件名3"_s}));
    EXPECT_EQ(readBytes(box.path()),
              three.first(stores::kMailRecordLength) + three.sliced(2 * stores::kMailRecordLength));

    // An overlong body asks first; No holds nothing.
    w->SubjectText->setText(u"長すぎ"_s);
    // 16001 double-byte characters are 32002 bytes, more than the field's 32000.
    w->rtfEd->setPlainText(QString(16001, u'あ'));
    // Two questions come up in this press: the first is answered Yes, the second No, and that one
    // No is enough to stop the hold.
    services->answers = {true, false};
    QTest::mouseClick(w->Command13, Qt::LeftButton);
    EXPECT_EQ(readBytes(box.path()).size(), 2 * stores::kMailRecordLength);
    // A hold that was made clears the subject, so the text still standing here shows that the mail
    // stayed in the window.
    EXPECT_EQ(w->SubjectText->text(), u"長すぎ"_s);
}

TEST_F(ReplyWindow, CaptionsMenusAndHelpShowWhole) {
    BackForm* b = forms::backForm();
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    EXPECT_EQ(b->windowTitle(), u"返事を書く　（フォームのストレッチ、最大化が可能です）"_s);
    const std::pair<QPushButton*, QString> buttons[] = {
        {b->Command2, u"送信"_s},       {b->Command3, u"    送信中止"_s},
        {b->Command1, u"    絵文字"_s}, {b->Command7, u"下書き"_s},
        {b->Command12, u"HELP"_s},      {b->Command13, u"保存"_s},
        {b->Command14, u"呼出"_s},      {b->Command15, u"削除"_s},
        {b->Command16, u"消去"_s},      {b->Command17, u"画面小"_s},
        {b->Command18, u"画面大"_s}};
    for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), caption);
    const std::pair<QString, QString> entries[] = {
        {u"msoshin"_s, u"送信"_s},        {u"mstop"_s, u"送信中止"_s},
        {u"mnukao"_s, u"顔・絵文字"_s},   {u"mnuato"_s, u"後で送信"_s},
        {u"mnuhoryu"_s, u"保留分呼出"_s}, {u"mnusakujyo"_s, u"保留分削除"_s},
        {u"mnudai"_s, u"画面大"_s},       {u"mnusyou"_s, u"画面小"_s},
        {u"mnukesu"_s, u"消去"_s}};
    for (const auto& [name, caption] : entries) {
        // An ASSERT, because the next line would go through a null pointer if the entry were
        // missing.
        ASSERT_TRUE(b->action(name)) << name.toStdString();
        EXPECT_EQ(b->action(name)->text(), caption);
    }
    EXPECT_EQ(testing_support::clippedCaptions(b), QStringList());
    // The captions are checked a second time with the hold box opened and enlarged, as its own
    // buttons show only then.
    QTest::mouseClick(b->Command7, Qt::LeftButton);
    b->action(u"mnudai"_s)->trigger();
    EXPECT_EQ(testing_support::clippedCaptions(b), QStringList());
    hover(b->Command2);
    EXPECT_EQ(b->Text3->toPlainText(), u"送信して来た相手にメールを返信します。"_s);
}

// The compose and reply windows carry the editor keys on a toolbar of their own, without
// find and replace; a key acts on the body of its own window only.
TEST_F(ReplyWindow, TheEditorKeysOfBothWritingWindowsActOnTheirOwnBody) {
    // Both windows are open at once, so a key acting on the wrong body would have one to change.
    WriteForm* w = forms::writeForm();
    BackForm* b = forms::backForm();
    w->show();
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    const QString keys = u"New Open Save Print Cut Copy Paste Bold Italic Underline Undo"_s;
    for (QToolBar* bar : {w->tbToolBar, b->tbToolBar}) {
        QStringList names;
        for (QAction* a : bar->actions()) {
            names << a->objectName();
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            QWidget* key = bar->widgetForAction(a);
            ASSERT_TRUE(key);
            EXPECT_TRUE(key->isVisible()) << a->objectName().toStdString();
            // A bar that is too short hides its last keys behind an extension button, so each key
            // has to lie within the bar itself.
            EXPECT_TRUE(bar->rect().contains(key->geometry())) << a->objectName().toStdString();
        }
        EXPECT_EQ(names.join(u' '), keys);
    }
    // In the reply window the bar ends before the HELP button, in the compose window it stays
    // above the body.
    EXPECT_LE(b->tbToolBar->geometry().right(), b->Command12->geometry().left());
    EXPECT_LE(w->tbToolBar->geometry().bottom(), w->rtfEd->geometry().top());

    w->rtfEd->setPlainText(u"compose"_s);
    b->rtfEd->setPlainText(u"reply"_s);
    // The selections are set up for cut and paste: "com" of "compose" and "re" of "reply".
    QTextCursor c = w->rtfEd->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    w->rtfEd->setTextCursor(c);
    c = b->rtfEd->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    b->rtfEd->setTextCursor(c);
    // Taken from the reply body but compared with both bodies below, so it relies on the two
    // starting with the same weight.
    const bool wasBold = b->rtfEd->font().bold();
    QTest::mouseClick(b->tbToolBar->widgetForAction(b->tbToolBar->findChild<QAction*>(u"Bold"_s)),
                      Qt::LeftButton);
    EXPECT_NE(b->rtfEd->font().bold(), wasBold);
    EXPECT_EQ(w->rtfEd->font().bold(), wasBold) << "the compose body is not the reply's";
    QTest::mouseClick(b->tbToolBar->widgetForAction(b->tbToolBar->findChild<QAction*>(u"Cut"_s)),
                      Qt::LeftButton);
    // The cut takes "re" out of the reply and puts it on the clipboard, and the selection in the
    // compose body stays untouched.
    EXPECT_EQ(b->rtfEd->toPlainText(), u"ply"_s);
    EXPECT_EQ(w->rtfEd->toPlainText(), u"compose"_s);
    QTest::mouseClick(w->tbToolBar->widgetForAction(w->tbToolBar->findChild<QAction*>(u"Paste"_s)),
                      Qt::LeftButton);
    // The paste replaces the selected "com" by "re" from the clipboard, so "compose" becomes
    // "repose".
    EXPECT_EQ(w->rtfEd->toPlainText(), u"repose"_s);
    EXPECT_EQ(testing_support::clippedCaptions(w), QStringList());
}

// The writing windows' help buttons and entries all bring up the one help window.
TEST_F(ReplyWindow, EveryHelpButtonAndEntryOfTheWritingWindowsShowsTheHelpWindow) {
    // Each way creates its window only when it is run, through the accessor inside the lambda.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"compose HELP button",
         [] { QTest::mouseClick(forms::writeForm()->Command12, Qt::LeftButton); }},
        {"compose help entry", [] { forms::writeForm()->action(u"mhelpsetu"_s)->trigger(); }},
        {"reply HELP button",
         [] { QTest::mouseClick(forms::backForm()->Command12, Qt::LeftButton); }},
        {"Cc help entry", [] { forms::ccForm()->action(u"mnutorisetu"_s)->trigger(); }},
    };
    for (const auto& [name, run] : ways) {
        SCOPED_TRACE(name);
        // Hidden first, so that a help window still open from the way before cannot pass for one
        // shown by this way.
        if (forms::helpFormExists()) forms::helpForm()->hide();
        run();
        // Asked before helpForm(), so that the check itself does not bring the window into being.
        ASSERT_TRUE(forms::helpFormExists());
        EXPECT_TRUE(forms::helpForm()->isVisible());
    }
}

}  // namespace
