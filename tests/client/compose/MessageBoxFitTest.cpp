// The program's own message boxes on a real X server with a window manager (openbox), on
// a screen of 1024 × 768: a box stands whole on the screen with its OK button in reach,
// also with its details open, however much it has to tell. The send's result box sums
// refusals up by their kind and leaves the whole list to its details.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <vector>

#include "AddressRecord.h"
#include "ClientState.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "forms/OnScreen.h"
#include "services.h"
#include "support/WindowFrames.h"
#include "support/mail/SmtpSink.h"

using namespace Qt::StringLiterals;

namespace {

// A box as the user met it: its texts, and whether the box and its OK button stood
// within the screen, first as it opened and then with its details open.
struct SeenBox {
    QString text;
    QString details;
    QString detailsCaption;
    QRect area;
    QRect frame;
    QRect ok;
    QRect frameWithDetails;
    QRect okWithDetails;
};

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

class MessageBoxFit : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The program's real boxes from here on; ClientTest's scripted ones are not used.
        platform::setServices(nullptr);
        watch_.setInterval(50);
        QObject::connect(&watch_, &QTimer::timeout, [this] { look(); });
        watch_.start();
    }
    void TearDown() override {
        watch_.stop();
        ClientTest::TearDown();
    }

    // The boxes with an OK button that opened so far, each answered with OK once seen;
    // a question is answered Yes.
    std::vector<SeenBox> seen;

  private:
    static void settle(QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_TRUE(testing_support::frameKnown(w));
        EXPECT_TRUE(testing_support::windowManagerCaughtUp());
    }

    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || busy_) return;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            yes->click();
            return;
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (!ok) return;
        busy_ = true;
        settle(box);
        SeenBox b;
        b.text = box->text();
        b.details = box->detailedText();
        b.area = box->screen()->availableGeometry();
        b.frame = forms::frameOf(box);
        b.ok = onScreen(ok);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) != QMessageBox::ActionRole) continue;
            b.detailsCaption = button->text();
            const int closed = box->height();
            button->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return box->height() > closed; }, 30000));
            settle(box);
            b.frameWithDetails = forms::frameOf(box);
            b.okWithDetails = onScreen(ok);
        }
        seen.push_back(b);
        busy_ = false;
        ok->click();
    }

    QTimer watch_;
    bool busy_ = false;
};

void expectOnScreen(const SeenBox& b) {
    EXPECT_TRUE(b.area.contains(b.frame))
        << "box " << b.frame.y() << '+' << b.frame.height() << " on " << b.area.height();
    EXPECT_TRUE(b.area.contains(b.ok)) << "OK at " << b.ok.y() << " on " << b.area.height();
    if (!b.detailsCaption.isEmpty()) {
        EXPECT_TRUE(b.area.contains(b.frameWithDetails))
            << "open box " << b.frameWithDetails.y() << '+' << b.frameWithDetails.height();
        EXPECT_TRUE(b.area.contains(b.okWithDetails)) << "OK at " << b.okWithDetails.y();
    }
}

// A bulk send of 200 mails, 40 of them refused at RCPT, each refusal quoting its own
// address: one sentence for the 40 with ten of them named, every one with its reply in
// the details, and a box within the screen.
TEST_F(MessageBoxFit, TheResultOfABulkWithFortyRefusedFitsTheScreen) {
    testing_support::SmtpSink sink;
    QStringList refused;
    for (int i = 1; i <= 200; ++i) {
        const QString address = u"user%1@example.jp"_s.arg(i, 3, 10, QChar(u'0'));
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, address));
        if (i % 5 == 0) {
            refused << address;
            sink.rejectRecipient(address.toUtf8());
        }
    }
    account::current().SmtpServer = sink.server();
    client::state().setOwnAddress(u"me@example.jp"_s);
    WriteForm* f = forms::writeForm();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QTest::mouseClick(f->Option2, Qt::LeftButton);
    ASSERT_TRUE(f->Option2->isChecked());
    f->SubjectText->setText(u"お知らせ"_s);
    f->rtfEd->setPlainText(u"皆様へ"_s);
    QTest::mouseClick(f->Command1, Qt::LeftButton);

    ASSERT_EQ(seen.size(), 1u);
    const SeenBox& b = seen[0];
    expectOnScreen(b);
    EXPECT_TRUE(b.text.startsWith(u"200 通のうち 160 通を送信しました。"_s))
        << b.text.toStdString();
    const QString sentence = u"SMTP サーバーが宛先を受け付けませんでした。"_s;
    EXPECT_EQ(b.text.count(sentence), 1) << b.text.toStdString();
    EXPECT_TRUE(b.text.contains(sentence + u"\nサーバーの応答コード：550 5.1.1\n"_s +
                                refused.mid(0, 10).join(u"、"_s) + u" ほか 30 件"_s))
        << b.text.toStdString();
    EXPECT_FALSE(b.text.contains(refused[10])) << b.text.toStdString();
    ASSERT_FALSE(b.detailsCaption.isEmpty()) << "no details";
    for (const QString& address : refused)
        EXPECT_TRUE(b.details.contains(address + u"：SMTP サーバーが宛先 "_s + address +
                                       u" を受け付けませんでした。 サーバーの応答：550 5.1.1 <"_s +
                                       address + u">: Recipient address rejected"_s))
            << address.toStdString();
    EXPECT_TRUE(b.details.contains(u"user001@example.jp\nuser002@example.jp"_s));
}

// Any box whose text is taller than the screen (a cut-off send told without its file names
// every address) shows as much as fits, says where the rest is, and keeps the whole text
// in its details.
TEST_F(MessageBoxFit, ATextTallerThanTheScreenGoesWholeIntoTheDetails) {
    QString text = u"前回のメール送信は途中で中断されました。\n"_s;
    for (int i = 1; i <= 300; ++i) text += u"\nuser%1@example.jp"_s.arg(i);
    platform::services().msgBox(text, u"送信の中断"_s, platform::MsgIcon::Exclamation);

    ASSERT_EQ(seen.size(), 1u);
    const SeenBox& b = seen[0];
    expectOnScreen(b);
    EXPECT_EQ(b.details, text);
    QString caption = b.detailsCaption;
    while (caption.endsWith(u'.')) caption.chop(1);
    EXPECT_TRUE(b.text.endsWith(u"……\n（続きは「"_s + caption + u"」で見られます。）"_s))
        << b.text.toStdString();
    EXPECT_TRUE(
        b.text.startsWith(u"前回のメール送信は途中で中断されました。\n\nuser1@example.jp\n"_s))
        << b.text.toStdString();
}

}  // namespace
