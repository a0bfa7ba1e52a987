// The compose window's send on its own, without windows or an application object,
// against the SMTP sink that keeps each message's exact bytes. Mails are decoded by
// Python's own mail package, so the test does not read them with the code that wrote
// them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "AddressRecord.h"
#include "CcRecord.h"
#include "ComposeSend.h"
#include "MailRecord.h"
#include "MailStore.h"
#include "SendJournal.h"
#include "Settings.h"
#include "files/AtomicFile.h"
#include "mail/MailEngine.h"
#include "mail/MailServer.h"
#include "support/Bytes.h"
#include "support/MissingModules.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/PythonMail.h"
#include "support/mail/SmtpSink.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace {

using compose::ComposeSend;
using compose::SendMode;
using compose::SendOutcome;
using compose::SendSnapshot;
using testing_support::PythonMail;
using testing_support::readByPython;
using testing_support::SmtpSink;

// Answers the fortune draws from a list, and notes each bound asked for.
class ScriptedRandom : public compose::RandomSource {
  public:
    explicit ScriptedRandom(std::deque<int> draws) : draws_(std::move(draws)) {}
    int below(int bound) override {
        bounds.push_back(bound);
        const int v = draws_.empty() ? 0 : draws_.front();
        if (!draws_.empty()) draws_.pop_front();
        return v;
    }
    std::vector<int> bounds;

  private:
    std::deque<int> draws_;
};

class RecordingHost : public compose::SendHost {
  public:
    void status(const QString& text) override { statuses << text; }
    void progress(int k, int n) override {
        progress_.push_back({k, n});
        sendingDuringRun = sendingDuringRun && ComposeSend::sending();
    }
    void keepNoHistory(bool on) override { keepNoHistoryCalls.push_back(on); }

    QStringList statuses;
    std::vector<std::pair<int, int>> progress_;
    std::vector<bool> keepNoHistoryCalls;
    bool sendingDuringRun = true;
};

const QString kDate = QStringLiteral("2026/12/17  12:34:56");

class ComposeSendTest : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        keepNoHistory(QStringLiteral("0"));
    }

    void keepNoHistory(const QString& value) {
        ASSERT_TRUE(settings::write(settings::keys::keepNoSentHistory, value));
    }

    SendSnapshot snapshot(SendMode mode = SendMode::Single) const {
        SendSnapshot s;
        s.server = sink_.server();
        s.ownAddress = QStringLiteral("taro@example.jp");
        s.displayName = QStringLiteral("山田太郎");
        s.mode = mode;
        s.to = QStringLiteral("hanako@example.jp");
        s.subject = QStringLiteral("週末の予定について");
        s.body = QStringLiteral("花子さん\nこんにちは。土曜日は空いていますか？\n太郎");
        s.dateText = kDate;
        return s;
    }

    // A reply to the mail of snapshot(), to the sink.
    compose::ReplySnapshot replySnapshot() const {
        compose::ReplySnapshot r;
        r.server = sink_.server();
        r.sender = QStringLiteral("taro@example.jp");
        r.to = QStringLiteral("hanako@example.jp");
        r.subject = QStringLiteral("Re: 週末の予定について");
        r.body = QStringLiteral("はい、空いています。");
        return r;
    }

    SendOutcome send(const SendSnapshot& s, compose::RandomSource& random) {
        return ComposeSend(s, host_, random).run();
    }
    SendOutcome send(const SendSnapshot& s) {
        ScriptedRandom random({});
        return send(s, random);
    }

    static QByteArray recordBytes(const QString& subject, const QString& from,
                                  const QString& body) {
        stores::MailRecord r;
        r.fill(subject, kDate, from, body);
        return r.bytes().toByteArray();
    }
    QByteArray sentStore() const {
        return testing_support::readBytes(stores::storePath(stores::Store::Sent));
    }

    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = root() + u'/' + name;
        testing_support::writeBytes(path, bytes);
        return path;
    }

    SmtpSink sink_;
    RecordingHost host_;
};

TEST_F(ComposeSendTest, SingleJapaneseMailArrivesAndIsRecordedExactly) {
    const SendSnapshot s = snapshot();
    const SendOutcome out = send(s);

    EXPECT_TRUE(out.complete());
    EXPECT_EQ(out.errorMessage(), QString());
    EXPECT_EQ(out.total, 1);
    EXPECT_EQ(out.sent, 1);
    ASSERT_EQ(sink_.messages().size(), 1);
    const SmtpSink::Message m = sink_.messages().at(0);
    EXPECT_EQ(m.mailFrom, QByteArray("taro@example.jp"));
    EXPECT_EQ(m.rcptTos, QList<QByteArray>{"hanako@example.jp"});
    const PythonMail d = readByPython(m.data);
    EXPECT_EQ(d.subject, s.subject);
    EXPECT_EQ(d.from, QStringLiteral("山田太郎 <taro@example.jp>"));
    EXPECT_EQ(d.to, QStringLiteral("hanako@example.jp"));
    EXPECT_EQ(d.body.chopped(d.body.endsWith(u'\n') ? 1 : 0), s.body);

    EXPECT_EQ(sentStore(), recordBytes(s.subject, s.to, s.body));
    EXPECT_EQ(out.sentCount, 1);
    EXPECT_EQ(host_.statuses,
              (QStringList{ComposeSend::sendingStatus(), ComposeSend::mailStatus(1, 1),
                           ComposeSend::doneStatus()}));
    EXPECT_TRUE(host_.sendingDuringRun);
    EXPECT_FALSE(ComposeSend::sending());
}

// Without the mail module, or with one of another version, a send and a reply go
// nowhere and store nothing, and the refusal names the file; with the module back the
// same send goes out.
TEST_F(ComposeSendTest, WithoutTheMailModuleNothingIsSentAndTheRefusalSaysWhy) {
    const compose::ReplySnapshot reply = replySnapshot();
    using Unusable = testing_support::ModuleFolder::Unusable;
    for (const Unusable how : {Unusable::Missing, Unusable::OtherVersion}) {
        SCOPED_TRACE(how == Unusable::Missing ? "missing" : "another version");
        SendOutcome single, replied;
        {
            const testing_support::ModuleFolder unusable({QStringLiteral("tovaro-mail")}, how);
            single = send(snapshot());
            replied = compose::sendReply(reply, host_);
        }
        for (const SendOutcome* out : {&single, &replied}) {
            EXPECT_TRUE(out->refused);
            EXPECT_EQ(out->sent, 0);
            EXPECT_TRUE(out->errorMessage().contains(QStringLiteral("メールの送信")));
            EXPECT_TRUE(out->errorMessage().contains(QStringLiteral("「lib/tovaro-mail.so」")))
                << qPrintable(out->errorMessage());
        }
    }
    EXPECT_EQ(sink_.connections(), 0);
    EXPECT_EQ(sentStore(), QByteArray());
    EXPECT_FALSE(ComposeSend::sending());

    EXPECT_TRUE(send(snapshot()).complete());
    EXPECT_EQ(sink_.messages().size(), 1);
}

TEST_F(ComposeSendTest, SenderTextAndStatusTexts) {
    EXPECT_EQ(ComposeSend::senderText(QStringLiteral("山田太郎"), QStringLiteral("t@example.jp")),
              QStringLiteral("山田太郎<t@example.jp>"));
    EXPECT_EQ(ComposeSend::senderText(QString(), QStringLiteral("t@example.jp")),
              QStringLiteral("t@example.jp"));
    EXPECT_EQ(ComposeSend::sendingStatus(),
              QStringLiteral("メールを送信中です。しばらくお待ち下さい。"));
    EXPECT_EQ(ComposeSend::doneStatus(), QStringLiteral("送信完了です。"));
    EXPECT_EQ(ComposeSend::completionNotice(), QStringLiteral("送信が完了しました。"));
    EXPECT_EQ(ComposeSend::errorTitle(), QStringLiteral("送信エラー"));
    EXPECT_TRUE(ComposeSend::mailStatus(2, 3).contains(u"2"));
    EXPECT_TRUE(ComposeSend::mailStatus(2, 3).contains(u"3"));
    EXPECT_EQ(compose::sendModeFor(false, 0), SendMode::Single);
    EXPECT_EQ(compose::sendModeFor(true, 0), SendMode::Bulk);
    EXPECT_EQ(compose::sendModeFor(true, 1), SendMode::Cc);
    EXPECT_EQ(compose::sendModeFor(false, 1), SendMode::Cc);
}

TEST_F(ComposeSendTest, WithoutDisplayNameTheSenderIsTheBareAddress) {
    SendSnapshot s = snapshot();
    s.displayName.clear();
    ASSERT_TRUE(send(s).complete());
    ASSERT_EQ(sink_.messages().size(), 1);
    EXPECT_EQ(readByPython(sink_.messages().at(0).data).from, QStringLiteral("taro@example.jp"));
}

TEST_F(ComposeSendTest, FortuneBlockIsTheHeaderAndOneOfTwelveTexts) {
    const QStringList texts = ComposeSend::fortuneTexts();
    ASSERT_EQ(texts.size(), 12);
    const char16_t* grades[] = {u"大吉：", u"大吉：", u"大吉：", u"中吉：", u"中吉：", u"中吉：",
                                u"中吉：", u"中吉：", u"吉：",   u"吉：",   u"凶：",   u"凶："};
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(texts.at(i).startsWith(QStringView(grades[i]))) << i;
    EXPECT_TRUE(texts.at(6).endsWith(QChar(0x3000)));
    const QString block = ComposeSend::fortuneBlock(1);
    EXPECT_EQ(block, QStringLiteral("\r\n\r\n★★★　この占いは "
                                    "アトランダムにチョイスしたものです（だからこそ占い♪）　"
                                    "送信者にも内容は判りませんので、あしからず・・・当たるも八卦、"
                                    "当たらぬも八卦。★★★\r\n\r\n") +
                         texts.at(0));
}

TEST_F(ComposeSendTest, BulkSendsOneMailPerAddressEachWithItsOwnFortune) {
    // The third address is longer than the To box's typing limit: it goes out whole.
    const QString longAddress =
        QStringLiteral("a-very-long-local-part-for-the-typing-limit-test.0123456789@example.jp");
    ASSERT_GT(longAddress.size(), 60);
    const QStringList book = {QStringLiteral("one@example.jp"), QStringLiteral("two@example.jp"),
                              longAddress};
    for (const QString& a : book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));

    SendSnapshot s = snapshot(SendMode::Bulk);
    s.to.clear();
    s.fortune = true;
    ScriptedRandom random({0, 5, 11});
    const SendOutcome out = send(s, random);

    EXPECT_TRUE(out.complete());
    EXPECT_EQ(out.total, 3);
    EXPECT_EQ(random.bounds, (std::vector<int>{12, 12, 12}));
    ASSERT_EQ(sink_.messages().size(), 3);
    const int drawn[] = {1, 6, 12};
    const QString header = QStringLiteral("★★★　この占いは");
    for (int k = 0; k < 3; ++k) {
        const SmtpSink::Message m = sink_.messages().at(k);
        EXPECT_EQ(m.rcptTos, QList<QByteArray>{book.at(k).toUtf8()});
        const PythonMail d = readByPython(m.data);
        const QString expected =
            s.body + QString(ComposeSend::fortuneBlock(drawn[k])).replace(u"\r\n"_s, u"\n"_s);
        EXPECT_EQ(d.body.chopped(d.body.endsWith(u'\n') && !expected.endsWith(u'\n') ? 1 : 0),
                  expected)
            << k;
        EXPECT_EQ(d.body.count(header), 1) << k;
    }
    EXPECT_EQ(sentStore(), recordBytes(s.subject, book.at(0), s.body) +
                               recordBytes(s.subject, book.at(1), s.body) +
                               recordBytes(s.subject, book.at(2), s.body));
    EXPECT_EQ(out.sentCount, 3);
    EXPECT_EQ(host_.progress_, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    // A pick puts the same whole address into the To box.
    const auto picked = compose::pickedAddress(3);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked.value(), longAddress);
}

TEST_F(ComposeSendTest, TheFileSupplyingTheAddressesGivesTheNumberOfMails) {
    struct Case {
        const char* name;
        SendMode mode;
        QStringList book;
        QStringList cc;
        QList<QByteArray> expected;
    };
    const QStringList two = {QStringLiteral("b1@example.jp"), QStringLiteral("b2@example.jp")};
    const QStringList cc = {QStringLiteral("c1@example.jp"), QStringLiteral("c2@example.jp")};
    const Case cases[] = {
        {"bulk over an empty book", SendMode::Bulk, {}, cc, {}},
        {"bulk over two records", SendMode::Bulk, two, cc, {"b1@example.jp", "b2@example.jp"}},
        {"Cc over two records", SendMode::Cc, two, cc, {"c1@example.jp", "c2@example.jp"}},
        {"Cc over an empty file", SendMode::Cc, two, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stores::addressBookPath());
        ASSERT_TRUE(stores::clearCcFile());
        QFile::remove(stores::storePath(stores::Store::Sent));
        for (const QString& a : c.book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
        for (const QString& a : c.cc) ASSERT_TRUE(stores::WriteCcRecord(a));
        const qsizetype before = sink_.messages().size();

        const SendOutcome out = send(snapshot(c.mode));

        EXPECT_TRUE(out.complete());
        EXPECT_EQ(out.total, c.expected.size());
        QList<QByteArray> arrived;
        for (const SmtpSink::Message& m : sink_.messages().mid(before)) arrived += m.rcptTos;
        EXPECT_EQ(arrived, c.expected);
        EXPECT_EQ(out.sentCount, c.expected.size());
        EXPECT_EQ(host_.statuses.last(), ComposeSend::doneStatus());
    }
}

// A recipient refused at RCPT is named with the server's words while the others get the
// mail; a second press, told who has it, sends to the refused one only. Each address
// ends with exactly one mail, in bulk and in Cc mode alike.
TEST_F(ComposeSendTest, ASecondPressSendsOnlyToWhoDidNotGetTheMail) {
    const QStringList addresses = {QStringLiteral("one@example.jp"),
                                   QStringLiteral("two@example.jp"),
                                   QStringLiteral("three@example.jp")};
    for (const SendMode mode : {SendMode::Bulk, SendMode::Cc}) {
        SCOPED_TRACE(mode == SendMode::Bulk ? "bulk" : "Cc");
        SmtpSink sink;
        QFile::remove(stores::addressBookPath());
        ASSERT_TRUE(stores::clearCcFile());
        QFile::remove(stores::storePath(stores::Store::Sent));
        for (const QString& a : addresses) {
            if (mode == SendMode::Bulk)
                ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
            else
                ASSERT_TRUE(stores::WriteCcRecord(a));
        }
        sink.rejectRecipient("two@example.jp");
        SendSnapshot s = snapshot(mode);
        s.server = sink.server();

        const SendOutcome first = send(s);

        EXPECT_FALSE(first.complete());
        EXPECT_TRUE(first.canResend());
        EXPECT_EQ(first.total, 3);
        EXPECT_EQ(first.sent, 2);
        EXPECT_EQ(first.delivered, (QStringList{addresses[0], addresses[2]}));
        ASSERT_EQ(first.failures.size(), 1);
        EXPECT_EQ(first.failures[0].recipient, addresses[1]);
        EXPECT_EQ(first.errorMessage(),
                  u"3 通のうち 2 通を送信しました。次の宛先には送信できませんでした。\n\n"
                  "SMTP サーバーが宛先 two@example.jp を受け付けませんでした。\n"
                  "サーバーの応答：550 5.1.1 <two@example.jp>: Recipient address rejected\n"
                  "two@example.jp\n\n"
                  "送信済み：one@example.jp、three@example.jp\n\n"
                  "もう一度「送信」を押すと、送信できなかった宛先にだけ送信します。"_s);
        EXPECT_TRUE(host_.statuses.last().contains(u"その宛先にだけ送信します"_s))
            << host_.statuses.last().toStdString();
        // The sent store holds what the server took, and the count says so.
        EXPECT_EQ(sentStore(), recordBytes(s.subject, addresses[0], s.body) +
                                   recordBytes(s.subject, addresses[2], s.body));
        EXPECT_EQ(first.sentCount, 2);

        sink.acceptAll();
        s.alreadySent = first.delivered;
        const SendOutcome second = send(s);

        EXPECT_TRUE(second.complete()) << second.errorMessage().toStdString();
        EXPECT_EQ(second.total, 1);
        EXPECT_EQ(second.skipped, 2);
        EXPECT_EQ(second.delivered, QStringList{addresses[1]});
        EXPECT_TRUE(host_.statuses.contains(ComposeSend::resendStatus(1, 1)));
        QMap<QByteArray, int> received;
        for (const SmtpSink::Message& m : sink.messages())
            for (const QByteArray& r : m.rcptTos) ++received[r];
        EXPECT_EQ(received,
                  (QMap<QByteArray, int>{
                      {"one@example.jp", 1}, {"two@example.jp", 1}, {"three@example.jp", 1}}));
        EXPECT_EQ(sentStore(), recordBytes(s.subject, addresses[0], s.body) +
                                   recordBytes(s.subject, addresses[2], s.body) +
                                   recordBytes(s.subject, addresses[1], s.body));
        EXPECT_EQ(second.sentCount, 3);
        EXPECT_FALSE(QFile::exists(compose::SendJournal::defaultPath()));
    }
}

// A bulk send of 20 where the server refuses one recipient at RCPT and one mail after
// its data: the sent store holds the 18 mails the server took, and after the second
// press the 20, one record per delivered mail. A recipient refused before any
// connection (no address at all) leaves no record either.
TEST_F(ComposeSendTest, TheSentStoreHoldsWhatTheServerTook) {
    constexpr int kMails = 20;
    QStringList book;
    for (int i = 1; i <= kMails; ++i) book << u"user%1@example.jp"_s.arg(i);
    for (const QString& a : book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    sink_.rejectRecipient("user5@example.jp");
    sink_.refuseMessagesTo("user12@example.jp");
    const SendSnapshot s = snapshot(SendMode::Bulk);
    auto records = [&](const QStringList& to) {
        QByteArray out;
        for (const QString& a : to) out += recordBytes(s.subject, a, s.body);
        return out;
    };

    const SendOutcome first = send(s);

    EXPECT_EQ(first.sent, 18);
    ASSERT_EQ(first.failures.size(), 2);
    EXPECT_EQ(first.failures[0].recipient, u"user5@example.jp"_s);
    EXPECT_EQ(first.failures[1].recipient, u"user12@example.jp"_s);
    EXPECT_TRUE(first.unconfirmed.isEmpty());
    QStringList taken = book;
    taken.removeAll(u"user5@example.jp"_s);
    taken.removeAll(u"user12@example.jp"_s);
    EXPECT_EQ(sentStore(), records(taken));
    EXPECT_EQ(first.sentCount, 18);

    sink_.acceptAll();
    SendSnapshot again = s;
    again.alreadySent = first.delivered;
    const SendOutcome second = send(again);

    EXPECT_TRUE(second.complete()) << second.errorMessage().toStdString();
    EXPECT_EQ(second.delivered, (QStringList{u"user5@example.jp"_s, u"user12@example.jp"_s}));
    EXPECT_EQ(sentStore(), records(taken + second.delivered));
    EXPECT_EQ(second.sentCount, 20);
    QMap<QByteArray, int> received;
    for (const SmtpSink::Message& m : sink_.messages())
        for (const QByteArray& r : m.rcptTos) ++received[r];
    EXPECT_EQ(received.size(), kMails);
    for (const QString& a : book) EXPECT_EQ(received.value(a.toUtf8()), 1) << a.toStdString();

    // No address at all: refused by the mail layer before it connects.
    SendSnapshot broken = snapshot();
    broken.to = u"broken-address"_s;
    const int connections = sink_.connections();
    const SendOutcome none = send(broken);
    EXPECT_FALSE(none.complete());
    EXPECT_EQ(none.sent, 0);
    EXPECT_EQ(sentStore(), records(taken + second.delivered));
    EXPECT_EQ(none.sentCount, 20);
    EXPECT_EQ(sink_.connections(), connections);
}

// A drop after a mail's end: the server has the mail and the client never heard so. The
// recipient is listed apart as unconfirmed, not among the failures; the record stays
// (the mail may be there); a later press leaves the recipient out unless told to
// include it.
TEST_F(ComposeSendTest, ADropAfterTheEndIsUnconfirmedAndNotAFailure) {
    const QStringList book = {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s};
    for (const QString& a : book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    sink_.dropAfterData("two@example.jp");
    sink_.rejectRecipient("three@example.jp");
    const SendSnapshot s = snapshot(SendMode::Bulk);

    const SendOutcome out = send(s);

    EXPECT_FALSE(out.complete());
    EXPECT_EQ(out.sent, 1);
    ASSERT_EQ(out.unconfirmed.size(), 1);
    EXPECT_EQ(out.unconfirmed[0].recipient, u"two@example.jp"_s);
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_EQ(out.failures[0].recipient, u"three@example.jp"_s);
    const QString told = out.errorMessage();
    const qsizetype unsure = told.indexOf(u"届いたかどうか確かめられません。"_s);
    ASSERT_GE(unsure, 0) << told.toStdString();
    EXPECT_TRUE(told.indexOf(u"two@example.jp"_s) > unsure) << told.toStdString();
    EXPECT_LT(told.indexOf(u"three@example.jp"_s), unsure) << told.toStdString();
    EXPECT_EQ(host_.statuses.last(),
              u"送信できなかった宛先が 1 件あります。もう一度「送信」を押すと、その宛先にだけ送信"
              "します。届いたかどうか確かめられない宛先が 1 件あります。"_s);
    EXPECT_EQ(sentStore(),
              recordBytes(s.subject, book[0], s.body) + recordBytes(s.subject, book[1], s.body));
    EXPECT_EQ(out.sentCount, 2);

    compose::SendRetry retry;
    retry.afterSend(out);
    EXPECT_EQ(retry.unconfirmed(SendMode::Bulk), QStringList{u"two@example.jp"_s});
    EXPECT_EQ(retry.unconfirmed(SendMode::Cc), QStringList());
    EXPECT_TRUE(compose::SendRetry::question({u"two@example.jp"_s}).contains(u"two@example.jp"_s));
    EXPECT_EQ(retry.skip(SendMode::Bulk, false),
              (QStringList{u"one@example.jp"_s, u"two@example.jp"_s}));
    EXPECT_EQ(retry.skip(SendMode::Bulk, true), QStringList{u"one@example.jp"_s});
}

// A press asks about the unconfirmed recipients it would reach, and only about them: the
// answer decides whether they are left out again. In single mode the To box must still
// name the unconfirmed one; a press in another mode starts afresh.
TEST(ComposeSendRetry, APressAsksOnlyAboutTheUnconfirmedItWouldReach) {
    const QString one = u"one@example.jp"_s, two = u"two@example.jp"_s;
    struct Case {
        const char* name;
        SendMode before;  // the mode of the press that reached one and left two unconfirmed
        SendMode press;
        QString to;
        bool answer;
        bool asked;  // whether the question about two was put
        QStringList skip;
    };
    const Case cases[] = {
        {"bulk, send again", SendMode::Bulk, SendMode::Bulk, {}, true, true, {one}},
        {"bulk, leave out", SendMode::Bulk, SendMode::Bulk, {}, false, true, {one, two}},
        {"single, same To box",
         SendMode::Single,
         SendMode::Single,
         u" two@example.jp "_s,
         true,
         true,
         {one}},
        {"single, another To box",
         SendMode::Single,
         SendMode::Single,
         u"three@example.jp"_s,
         true,
         false,
         {one, two}},
        {"another mode", SendMode::Bulk, SendMode::Cc, {}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendOutcome out;
        out.mode = c.before;
        out.delivered = {one};
        out.unconfirmed = {{two, u"no answer"_s}};
        compose::SendRetry retry;
        retry.afterSend(out);
        QStringList questions;
        const QStringList skip = retry.skipOnPress(c.press, c.to, [&](const QString& q) {
            questions << q;
            return c.answer;
        });
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(questions,
                  c.asked ? QStringList{compose::SendRetry::question({two})} : QStringList());
    }
    // Nothing unconfirmed: nobody is asked.
    compose::SendRetry settled;
    SendOutcome out;
    out.mode = SendMode::Bulk;
    out.delivered = {one};
    settled.afterSend(out);
    EXPECT_EQ(settled.skipOnPress(SendMode::Bulk, {},
                                  [](const QString&) -> bool {
                                      ADD_FAILURE() << "asked with nothing unconfirmed";
                                      return true;
                                  }),
              QStringList{one});
}

// The result's message tells failures of one kind together, wherever they stand in the
// send, and leaves to its details only what it cannot name in full: each failed recipient
// with its own reason, and every recipient that got the mail.
TEST(ComposeSendResult, FailuresAreToldByKindAndTheDetailsHoldWhatTheMessageCannotName) {
    const QString refusedKind = u"SMTP サーバーが宛先を受け付けませんでした。"_s;
    const auto refused = [&](const QString& r) {
        return compose::SendFailure{
            r, u"SMTP サーバーが宛先 "_s + r + u" を受け付けませんでした。"_s, refusedKind};
    };
    const QString lostReason = u"SMTP サーバーとの接続が切れました。"_s;
    const auto bulk = [](int total, const QStringList& delivered,
                         const QList<compose::SendFailure>& failures) {
        SendOutcome o;
        o.mode = SendMode::Bulk;
        o.total = total;
        o.sent = int(delivered.size());
        o.delivered = delivered;
        o.failures = failures;
        return o;
    };
    QList<compose::SendFailure> elevenAlike;
    QStringList elevenNames;
    for (int i = 1; i <= 11; ++i) {
        elevenNames << u"u%1@example.jp"_s.arg(i);
        elevenAlike.append({elevenNames.last(), lostReason, {}});
    }
    SendOutcome refusedOutright;
    refusedOutright.refused = true;
    refusedOutright.refusal = u"送信できません。"_s;
    const struct {
        const char* name;
        SendOutcome out;
        QStringList toldOnce;  // each stands in the message exactly once
        QStringList details;   // each stands in the details; none: the details are empty
    } cases[] = {
        {"one refused, named with its own reason",
         bulk(3, {u"b@example.jp"_s, u"c@example.jp"_s}, {refused(u"a@example.jp"_s)}),
         {refused(u"a@example.jp"_s).reason + u"\na@example.jp"_s},
         {}},
        {"two refused apart, another failure between",
         bulk(4, {u"d@example.jp"_s},
              {refused(u"a@example.jp"_s),
               {u"b@example.jp"_s, lostReason, {}},
               refused(u"c@example.jp"_s)}),
         {refusedKind + u"\na@example.jp、c@example.jp"_s, lostReason + u"\nb@example.jp"_s,
          u"「詳細を表示」"_s},
         {u"a@example.jp："_s + refused(u"a@example.jp"_s).reason, u"b@example.jp："_s + lostReason,
          u"c@example.jp："_s + refused(u"c@example.jp"_s).reason,
          u"送信済みの宛先（1 件）\nd@example.jp"_s}},
        {"more alike than are named",
         bulk(11, {}, elevenAlike),
         {lostReason + u"\n"_s + elevenNames.mid(0, 10).join(u"、"_s) + u" ほか 1 件"_s},
         {u"u11@example.jp："_s + lostReason}},
        {"one mail",
         bulk(1, {}, {refused(u"a@example.jp"_s)}),
         {refused(u"a@example.jp"_s).reason},
         {}},
        {"refused before the first mail", refusedOutright, {u"送信できません。"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = c.out.errorMessage();
        const QString details = c.out.errorDetails();
        for (const QString& told : c.toldOnce)
            EXPECT_EQ(message.count(told), 1) << told.toStdString() << "\nin\n"
                                              << message.toStdString();
        if (c.details.isEmpty()) {
            EXPECT_EQ(details, QString());
            EXPECT_FALSE(message.contains(u"詳細を表示"_s)) << message.toStdString();
        }
        for (const QString& d : c.details)
            EXPECT_TRUE(details.contains(d)) << d.toStdString() << "\nin\n"
                                             << details.toStdString();
    }
}

// A server that stops answering ends the send after two unanswered commands, each after
// the limit the mail layer declares (shortened here), one connection each; the rest are
// listed as not sent, and none of them has a record.
TEST_F(ComposeSendTest, ASilentServerEndsTheSendAfterTwoTimeouts) {
    mail::setTimeouts({5, 2, 30});
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, u"user%1@example.jp"_s.arg(i)));
    sink_.holdAfter(2);
    const SendSnapshot s = snapshot(SendMode::Bulk);

    const SendOutcome out = send(s);
    mail::setTimeouts({});

    EXPECT_EQ(out.sent, 2);
    ASSERT_EQ(out.failures.size(), 4);
    for (int i : {0, 1})
        EXPECT_TRUE(out.failures[i].reason.startsWith(u"SMTP サーバーが応答しません。"_s))
            << out.failures[i].reason.toStdString();
    for (int i : {2, 3})
        EXPECT_EQ(out.failures[i].reason,
                  u"SMTP サーバーが応答しなくなったため、送信しませんでした。"_s);
    EXPECT_EQ(sink_.connections(), 2);
    EXPECT_EQ(sentStore(), recordBytes(s.subject, u"user1@example.jp"_s, s.body) +
                               recordBytes(s.subject, u"user2@example.jp"_s, s.body));
}

// A bulk of two; the server falls silent after the first mail's end and, once the client
// has moved on, refuses that mail late. The second mail goes on a new connection and
// arrives, nothing more goes on the silent one, the first stays unconfirmed with its
// record, and nothing told about the second quotes the answer meant for the first.
TEST_F(ComposeSendTest, ALateAnswerOnASilentConnectionIsNeverReadForTheNextMail) {
    mail::setTimeouts({5, 2, 30});
    const QStringList book = {u"r01@example.com"_s, u"r02@example.com"_s};
    for (const QString& a : book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    sink_.answerLateAfterData("r01@example.com", "554 5.7.1 r01 rejected as spam");
    const SendSnapshot s = snapshot(SendMode::Bulk);

    const SendOutcome out = send(s);
    mail::setTimeouts({});

    EXPECT_EQ(out.delivered, QStringList{u"r02@example.com"_s});
    EXPECT_TRUE(out.failures.isEmpty());
    ASSERT_EQ(out.unconfirmed.size(), 1);
    EXPECT_EQ(out.unconfirmed[0].recipient, u"r01@example.com"_s);
    for (const QString& told : {out.errorMessage(), out.errorDetails()}) {
        EXPECT_FALSE(told.contains(u"554"_s)) << told.toStdString();
        EXPECT_FALSE(told.contains(u"差出人"_s)) << told.toStdString();
    }
    const std::optional<QList<QByteArray>> after = sink_.afterHold();
    ASSERT_TRUE(after.has_value()) << "the silent connection was never closed";
    EXPECT_EQ(*after, QList<QByteArray>()) << "the silent connection was used again";
    EXPECT_EQ(sink_.connections(), 2);
    QList<QByteArray> arrived;
    for (const SmtpSink::Message& m : sink_.messages()) arrived += m.rcptTos;
    EXPECT_EQ(arrived, QList<QByteArray>{"r02@example.com"});
    EXPECT_EQ(sentStore(),
              recordBytes(s.subject, book[0], s.body) + recordBytes(s.subject, book[1], s.body));
}

// A server that cannot be reached fails the first mail with its reason, and the others
// are not tried one by one; all are named for the second press.
TEST_F(ComposeSendTest, AServerThatIsNotThereEndsTheSendAtOnce) {
    for (const QString& a : {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s})
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    SendSnapshot s = snapshot(SendMode::Bulk);
    s.server = QStringLiteral("127.0.0.1:1");
    const SendOutcome out = send(s);
    EXPECT_EQ(out.sent, 0);
    ASSERT_EQ(out.failures.size(), 3);
    EXPECT_TRUE(out.failures[0].reason.startsWith(u"SMTP サーバーに接続できません。"_s));
    EXPECT_EQ(out.failures[1].reason, out.failures[2].reason);
    EXPECT_NE(out.failures[1].reason, out.failures[0].reason);
    // No mail went: no record, and the count says so.
    EXPECT_EQ(sentStore(), QByteArray());
    EXPECT_EQ(out.sentCount, 0);
    EXPECT_TRUE(out.errorMessage().contains(u"two@example.jp、three@example.jp"_s))
        << out.errorMessage().toStdString();
}

// A bulk send of 200 mails opens one connection, and every mail arrives once.
TEST_F(ComposeSendTest, ABulkSendUsesOneConnection) {
    constexpr int kMails = 200;
    for (int i = 1; i <= kMails; ++i)
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, u"user%1@example.jp"_s.arg(i)));
    const SendOutcome out = send(snapshot(SendMode::Bulk));
    EXPECT_TRUE(out.complete()) << out.errorMessage().toStdString();
    EXPECT_EQ(out.sent, kMails);
    EXPECT_EQ(sink_.connections(), 1);
    ASSERT_TRUE(sink_.waitForMessages(kMails));
    const QList<SmtpSink::Message> arrived = sink_.messages();
    ASSERT_EQ(arrived.size(), kMails);
    // Each mail has an id of its own, in the sender's domain.
    const QRegularExpression idLine(u"(?:^|\r\n)Message-Id: <([^<>@\r\n]+)@example\\.jp>\r\n"_s,
                                    QRegularExpression::CaseInsensitiveOption);
    QSet<QString> ids;
    for (int i = 0; i < kMails; ++i) {
        EXPECT_EQ(arrived[i].rcptTos,
                  QList<QByteArray>{"user" + QByteArray::number(i + 1) + "@example.jp"});
        const QRegularExpressionMatch id = idLine.match(QString::fromLatin1(arrived[i].data));
        ASSERT_TRUE(id.hasMatch()) << arrived[i].data.left(600).toStdString();
        ids.insert(id.captured(1));
    }
    EXPECT_EQ(ids.size(), kMails);
    EXPECT_EQ(out.sentCount, kMails);
}

// The sent store stays open through a send, but a store replaced meanwhile (the list
// window emptied it) takes the later records: none goes into the file that was replaced.
TEST_F(ComposeSendTest, ASentStoreReplacedDuringASendTakesTheLaterRecords) {
    const QStringList book = {u"one@example.jp"_s, u"two@example.jp"_s, u"three@example.jp"_s,
                              u"four@example.jp"_s};
    for (const QString& a : book) ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    struct EmptiesTheStoreBeforeMail3 : compose::SendHost {
        void progress(int k, int) override {
            if (k == 3)
                emptied = bool(files::writeAtomically(stores::storePath(stores::Store::Sent), {}));
        }
        bool emptied = false;
    } host;
    ScriptedRandom random({});
    const SendSnapshot s = snapshot(SendMode::Bulk);
    const SendOutcome out = ComposeSend(s, host, random).run();

    ASSERT_TRUE(host.emptied);
    EXPECT_TRUE(out.complete()) << out.errorMessage().toStdString();
    EXPECT_EQ(out.storeError, QString());
    EXPECT_EQ(sentStore(), recordBytes(s.subject, book.at(2), s.body) +
                               recordBytes(s.subject, book.at(3), s.body));
    EXPECT_EQ(out.sentCount, 2);
}

// A send of 50 killed after the server took mail k: the next start says how many of how
// many went, names the first of those who may not have the mail, and saves the whole
// list with the subject and the time in ■TextQuickSave. The sent store then holds a
// record for every mail the server has: the one on its way had not been handed over.
// Nothing goes again by itself.
TEST_F(ComposeSendTest, ASendKilledMidwayIsToldAtTheNextStart) {
    constexpr int kMails = 50;
    constexpr int kTaken = 8;
    for (int i = 1; i <= kMails; ++i)
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, u"user%1@example.jp"_s.arg(i)));
    // Everything the mail layer sets up once (its module loaded) is set up before the fork.
    ASSERT_NE(mail::mailEngine(), nullptr);
    sink_.holdAfter(kTaken);
    const SendSnapshot s = snapshot(SendMode::Bulk);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        compose::SendHost host;
        ScriptedRandom random({});
        (void)ComposeSend(s, host, random).run();
        ::_exit(0);
    }
    // Once the server has mail k + 1's MAIL FROM, the child has noted mail k's answer.
    auto mailCommands = [&] {
        int n = 0;
        for (const QByteArray& c : sink_.commands()) n += c.startsWith("MAIL FROM") ? 1 : 0;
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mailCommands() < kTaken + 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the send ended before it was killed";
    ASSERT_EQ(sink_.messages().size(), kTaken);

    const QString report = compose::takeCutOffSendReport();
    const QDir saved(at(u"■TextQuickSave"_s));
    const QStringList files = saved.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << report.toStdString();
    const QString path = saved.filePath(files[0]);
    EXPECT_EQ(report,
              u"前回のメール送信は途中で中断されました。\n50 通のうち 8 通は送信済みです。\n\n"
              "次の宛先には、メールが届いていない可能性があります。\n"
              "user9@example.jp\nuser10@example.jp\nuser11@example.jp\nuser12@example.jp\n"
              "user13@example.jp\nほか 37 件\n\n"
              "この 42 件すべての宛先を、件名と送信の日時とともに次のファイルに保存しました。\n"_s +
                  path + u"\n\n自動で送信し直すことはありません。"_s);
    const QString text =
        text::decodeCp932(testing_support::readBytes(path)).replace(u"\r\n"_s, u"\n"_s);
    EXPECT_TRUE(text.contains(u"件名："_s + s.subject + u'\n')) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QRegularExpression(u"送信開始：\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n"_s)))
        << text.toStdString();
    QStringList listed;
    for (const QString& line : text.split(u'\n'))
        if (line.endsWith(u"@example.jp"_s)) listed << line;
    QStringList expected;
    for (int i = kTaken + 1; i <= kMails; ++i) expected << u"user%1@example.jp"_s.arg(i);
    EXPECT_EQ(listed, expected);

    EXPECT_FALSE(QFile::exists(compose::SendJournal::defaultPath()));
    EXPECT_EQ(compose::takeCutOffSendReport(), QString());

    QByteArray records;
    for (int i = 1; i <= kTaken; ++i)
        records += recordBytes(s.subject, u"user%1@example.jp"_s.arg(i), s.body);
    EXPECT_EQ(sentStore(), records);
    EXPECT_EQ(sink_.messages().size(), kTaken);
}

// The journal's sync fails (EIO, injected from outside by strace into every sync of the
// journal from the third on): the third mail's end is withheld, so the server takes the
// first two only; the send stops there and says why, the rest are listed as not sent,
// and the sent store holds the two mails the server took.
TEST_F(ComposeSendTest, AJournalSyncThatFailsStopsTheSendBeforeTheNextHandOver) {
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, u"user%1@example.jp"_s.arg(i)));
    ASSERT_NE(mail::mailEngine(), nullptr);
    const SendSnapshot s = snapshot(SendMode::Bulk);
    const QString result = at(u"outcome.txt"_s);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        char c = 0;
        if (::read(go[0], &c, 1) != 1) ::_exit(2);
        compose::SendHost host;
        ScriptedRandom random({});
        const SendOutcome out = ComposeSend(s, host, random).run();
        QStringList lines{QString::number(out.sent)};
        for (const compose::SendFailure& f : out.failures)
            lines << f.recipient + u' ' + QString(f.reason).replace(u'\n', u' ');
        testing_support::writeBytes(result, lines.join(u'\n').toUtf8());
        ::_exit(0);
    }
    ::close(go[0]);
    QProcess strace;
    strace.setProcessChannelMode(QProcess::MergedChannels);
    strace.start(
        u"strace"_s,
        {u"-p"_s, QString::number(child), u"-P"_s, compose::SendJournal::defaultPath(), u"-e"_s,
         u"trace=fsync,fdatasync"_s, u"-e"_s, u"inject=fsync,fdatasync:error=EIO:when=3+"_s});
    QByteArray said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!said.contains("attached") && std::chrono::steady_clock::now() < deadline &&
           strace.state() != QProcess::NotRunning) {
        strace.waitForReadyRead(100);
        said += strace.readAll();
    }
    ASSERT_TRUE(said.contains("attached")) << said.toStdString();
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    strace.waitForFinished(30000);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const QStringList lines = QString::fromUtf8(testing_support::readBytes(result)).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], u"2"_s);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(u"user%1@example.jp 送信の記録"_s.arg(i + 2)))
            << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(u"ここで送信をやめました"_s)) << lines[i].toStdString();
    }
    ASSERT_TRUE(sink_.waitForMessages(2));
    QList<QByteArray> arrived;
    for (const SmtpSink::Message& m : sink_.messages()) arrived += m.rcptTos;
    EXPECT_EQ(arrived, (QList<QByteArray>{"user1@example.jp", "user2@example.jp"}));
    EXPECT_EQ(sentStore(), recordBytes(s.subject, u"user1@example.jp"_s, s.body) +
                               recordBytes(s.subject, u"user2@example.jp"_s, s.body));
}

// What a journal left behind tells, whatever state it was cut off in, and how it settles
// the sent store: the last record is withdrawn when its mail was refused or its end
// never went, and kept when the server has it or may have it.
TEST_F(ComposeSendTest, ALeftJournalIsReadAsFarAsItGoes) {
    const QString path = data(u"送信中.log"_s);
    EXPECT_EQ(path, compose::SendJournal::defaultPath());
    auto r = [](const char* a) { return "R " + QByteArray(a).toHex() + '\n'; };
    const QByteArray three = "N 3\nS " + u"件名"_s.toUtf8().toHex() + "\nT " +
                             QByteArray("2026/12/17 12:34:56").toHex() + '\n' + r("a@example.jp") +
                             r("b@example.jp") + r("c@example.jp");
    const QString sentPath = stores::storePath(stores::Store::Sent);
    auto store = [&](int n) {
        QByteArray out;
        for (int i = 1; i <= n; ++i) out += recordBytes(u"件名"_s, u"r%1"_s.arg(i), u"本文"_s);
        return out;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reportStart;
        QStringList saved;  // the recipients the saved list names
        int recordsAfter;   // of 3 in the store before
    };
    const QString unsure =
        u"前回のメール送信は途中で中断されました。\n3 通のうち 1 通は送信済み"
        "です。\n\n次の宛先には、メールが届いていない可能性があります。\n"_s;
    const Case cases[] = {
        {"all taken before the end",
         "N 2\n" + r("a@example.jp") + r("b@example.jp") + "A 1\nA 2\n",
         u"前回のメール送信は途中で中断されましたが、2 通すべて送信済みです。"_s,
         {},
         3},
        {"old lines: a refused one and a torn line",
         "N 3\n" + r("a@example.jp") + r("b@example.jp") + r("c@example.jp") + "A 1\nF 2\nA 3",
         unsure + u"b@example.jp\nc@example.jp\n\nこの 2 件すべて"_s,
         {u"b@example.jp"_s, u"c@example.jp"_s},
         3},
        {"last mail refused after its end",
         three + "W 1 1\nH 1\nA 1\nW 2 2\nH 2\nU 2\nW 3 3\nH 3\nF 3\n",
         unsure,
         {u"b@example.jp"_s, u"c@example.jp"_s},
         2},
        {"last mail never handed over",
         three + "W 1 1\nH 1\nA 1\nW 2 2\nH 2\nF 2\nW 3 2\n",
         unsure,
         {u"b@example.jp"_s, u"c@example.jp"_s},
         1},
        {"last mail handed over, no answer",
         three + "W 1 1\nH 1\nA 1\nW 2 2\nH 2\nF 2\nW 3 2\nH 3\n",
         unsure,
         {u"b@example.jp"_s, u"c@example.jp"_s},
         3},
        {"unreadable",
         "\x01\x02garbage",
         u"前回のメール送信は途中で中断されました。\nどの宛先まで送信できたかは分かりません。"_s,
         {},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(at(u"■TextQuickSave"_s)).removeRecursively();
        testing_support::writeBytes(sentPath, store(3));
        testing_support::writeBytes(path, c.bytes);
        const QString report = compose::takeCutOffSendReport();
        EXPECT_TRUE(report.startsWith(c.reportStart)) << report.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(sentStore(), store(c.recordsAfter));
        const QStringList files = QDir(at(u"■TextQuickSave"_s)).entryList(QDir::Files);
        ASSERT_EQ(files.size(), c.saved.isEmpty() ? 0 : 1);
        if (c.saved.isEmpty()) continue;
        const QString text =
            text::decodeCp932(testing_support::readBytes(at(u"■TextQuickSave/"_s + files[0])));
        EXPECT_TRUE(text.endsWith(u"\r\n\r\n"_s + c.saved.join(u"\r\n"_s) + u"\r\n"_s))
            << text.toStdString();
    }
}

TEST_F(ComposeSendTest, KeepNoHistorySettingDecidesTheSentRecord) {
    struct Case {
        const char* value;
        int records;
        std::vector<bool> boxCalls;  // the settings window's box: ticked or cleared
    };
    const Case cases[] = {{"1", 0, {true}}, {"0", 1, {false}}, {"2", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QFile::remove(stores::storePath(stores::Store::Sent));
        keepNoHistory(QString::fromLatin1(c.value));
        host_.keepNoHistoryCalls.clear();

        const SendOutcome out = send(snapshot());

        EXPECT_TRUE(out.complete());
        EXPECT_EQ(sentStore().size(), qsizetype(c.records) * stores::kMailRecordLength);
        EXPECT_EQ(out.sentCount, c.records);
        EXPECT_EQ(host_.keepNoHistoryCalls, c.boxCalls);
    }
    EXPECT_EQ(sink_.messages().size(), 3);
}

TEST_F(ComposeSendTest, AttachmentsArriveByteIdentical) {
    QByteArray binary;
    for (int i = 0; i < 256 * 8; ++i) binary.append(char(i % 256));
    const QByteArray text = QStringLiteral("報告です。\r\n").toUtf8();
    // A comma is legal in a file name and must not split the path.
    const QString first = file(QStringLiteral("報告書,第2版.txt"), text);
    const QString second = file(QStringLiteral("data.bin"), binary);

    SendSnapshot s = snapshot();
    s.attachments = {first, second};
    ASSERT_TRUE(send(s).complete());

    ASSERT_EQ(sink_.messages().size(), 1);
    const PythonMail d = readByPython(sink_.messages().at(0).data);
    EXPECT_EQ(d.fileNames, (QStringList{QStringLiteral("報告書,第2版.txt"), u"data.bin"_s}));
    ASSERT_EQ(d.files.size(), 2);
    EXPECT_EQ(d.files.at(0), text);
    EXPECT_EQ(d.files.at(1), binary);
}

TEST_F(ComposeSendTest, RefusalsBeforeTheFirstMailSendNothing) {
    struct Case {
        const char* name;
        SendMode mode;
        void (*change)(SendSnapshot&);
        QString mentions;  // a text the refusal must name, if any
    };
    const Case cases[] = {
        {"unreadable attachment", SendMode::Bulk,
         [](SendSnapshot& s) { s.attachments = {u"/nonexistent/資料.pdf"_s}; },
         u"/nonexistent/資料.pdf"_s},
        {"line break in the recipient",
         SendMode::Single,
         [](SendSnapshot& s) { s.to = u"hanako@example.jp\r\nRCPT TO:<x@example.jp>"_s; },
         {}},
        {"line feed in the subject",
         SendMode::Bulk,
         [](SendSnapshot& s) { s.subject = u"件名\nBcc: x@example.jp"_s; },
         {}},
        {"carriage return in the display name",
         SendMode::Bulk,
         [](SendSnapshot& s) { s.displayName = u"太郎\r"_s; },
         {}},
    };
    for (const QString& a : {u"one@example.jp"_s, u"two@example.jp"_s})
        ASSERT_TRUE(stores::WriteAddressRecord(u"名前"_s, a));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendSnapshot s = snapshot(c.mode);
        c.change(s);

        const SendOutcome out = send(s);

        EXPECT_TRUE(out.refused);
        EXPECT_FALSE(out.complete());
        EXPECT_FALSE(out.errorMessage().isEmpty());
        if (!c.mentions.isEmpty()) {
            EXPECT_TRUE(out.errorMessage().contains(c.mentions));
        }
        EXPECT_EQ(out.total, 0);
        EXPECT_EQ(sentStore().size(), 0);
        EXPECT_NE(host_.statuses.last(), ComposeSend::sendingStatus());
    }

    // A line break in the second address of the Cc file stops the first mail too.
    auto ccRecord = [](const QByteArray& address) {
        return QByteArray("\x01\x00", 2) +
               address.leftJustified(stores::kCcAddressField.width, ' ');
    };
    testing_support::writeBytes(
        stores::ccFilePath(),
        ccRecord("one@example.jp") + ccRecord("two@example.jp\r\nRCPT TO:<x@example.jp>"));
    const SendOutcome out = send(snapshot(SendMode::Cc));
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(out.total, 0);
    EXPECT_EQ(sentStore().size(), 0);
    EXPECT_EQ(sink_.connections(), 0);
}

// The reply goes on the compose send's road: one mail, no record, and a header text
// from a received mail with a line break in it is refused before anything is sent.
TEST_F(ComposeSendTest, AReplyGoesOutAsOneMailAndAHeaderLineBreakSendsNothing) {
    compose::ReplySnapshot in = replySnapshot();
    in.subject = QStringLiteral("Re:  週末");
    in.body = QStringLiteral("了解です。\n二行目");
    const compose::SendOutcome out = compose::sendReply(in, host_);
    EXPECT_TRUE(out.complete()) << out.errorMessage().toStdString();
    ASSERT_EQ(sink_.messages().size(), 1);
    EXPECT_EQ(sink_.messages()[0].rcptTos, QList<QByteArray>{"hanako@example.jp"});
    const PythonMail d = readByPython(sink_.messages()[0].data);
    EXPECT_EQ(d.subject, in.subject);
    EXPECT_EQ(d.body.trimmed(), in.body);
    EXPECT_FALSE(QFile::exists(stores::storePath(stores::Store::Sent)));

    const struct {
        const char* name;
        QString to, subject;
    } broken[] = {{"line feed in the To box", QStringLiteral("a@example.jp\nBcc: b@example.jp"),
                   QStringLiteral("Re:  x")},
                  {"carriage return in the subject", QStringLiteral("a@example.jp"),
                   QStringLiteral("Re:  x\rBcc: b@example.jp")}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        compose::ReplySnapshot bad = in;
        bad.to = b.to;
        bad.subject = b.subject;
        const int before = sink_.connections();
        const compose::SendOutcome refused = compose::sendReply(bad, host_);
        EXPECT_TRUE(refused.refused);
        EXPECT_FALSE(refused.refusal.isEmpty());
        EXPECT_FALSE(refused.complete());
        EXPECT_EQ(sink_.connections(), before);
    }
    EXPECT_EQ(sink_.messages().size(), 1);
    EXPECT_FALSE(ComposeSend::sending());
}

}  // namespace
