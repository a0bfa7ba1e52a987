// What the windows do around a receive session: they stay alive while it waits,
// the counts and an open list follow it, and store changes wait for its end.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <functional>

#include "ClientState.h"
#include "MailStore.h"
#include "MainForm.h"
#include "Msg2Form.h"
#include "StoreList.h"
#include "TyakuForm.h"
#include "client/main/ClientTest.h"
#include "client/main/NoticeWatch.h"
#include "mail/MailServer.h"
#include "support/Bytes.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/TestMails.h"

namespace {

using stores::Store;
using testing_support::mailFrom;
using testing_support::NoticeWatch;
using testing_support::readBytes;
using testing_support::ScriptedPop3Server;
using testing_support::writeBytes;
using namespace Qt::StringLiterals;

// The sender and date are fixed and the body follows from the subject, so the same subject gives
// the same bytes each time. Tests join these records to make a store file and compare a file with
// them afterwards.
QByteArray recordOf(const QString& subject) {
    stores::MailRecord r;
    r.fill(subject, u"2026/12/01 10:00:00"_s, u"old@example.jp"_s, u"本文 "_s + subject);
    return r.bytes().toByteArray();
}

// A server that accepts connections (the system does it for a listening socket)
// and never says a word.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port is left at 0 by the empty initialiser, so the system picks a free one on the
        // loopback; getsockname then reads the number back for server().
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("SilentServer: cannot listen");
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    QString server() const { return u"127.0.0.1:"_s + QString::number(port_); }

  private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// Runs a whole receive session against a local server. SetUp puts the saved login in place before
// start() creates the main window, so a session has an ID and a password to send.
class ReceiveWindows : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The second value is the response limit in seconds; it is kept short because two tests
        // wait for it to run out.
        mail::setTimeouts({5, 2, 20});
        client::state().setShownStore(0);
        writeBytes(data(u"iniIdPass.ini"_s), "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
    }
    void TearDown() override {
        // The limits and the shown store are shared by the whole process, so both go back before
        // the next test.
        mail::setTimeouts({});
        client::state().setShownStore(0);
        ClientTest::TearDown();
    }
    // The account file has to be written before mainForm() is called, because the start-up reads
    // it. An empty server gives the line "POP3=", an account without a receiving server.
    MainForm* start(const QString& server) {
        writeBytes(at(u"korvel.ini"_s),
                   "SMTP=\r\nPOP3=" + server.toUtf8() + "\r\nMAIL=alice@example.jp\r\nAPOP= 0\r\n");
        return forms::mainForm();
    }
};

TEST_F(ReceiveWindows, AServerThatNeverAnswersLeavesTheWindowsAlive) {
    SilentServer silent;
    MainForm* f = start(silent.server());
    // At 50 ms a tick, a wait of 2 s has room for about 40 ticks. Asking for 20 leaves slack for a
    // slow machine, while a blocked GUI thread would give hardly any.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    // The watch must exist before the click, or it would miss a notice shown during the session.
    const NoticeWatch notices;
    f->Label8_Click();
    // The wait took the response limit (2 s here); the GUI thread's timer went on meanwhile.
    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(services->messages.empty());
    // It took the connection: it was reached, and did not answer.
    EXPECT_EQ(notices.seen, QStringList{u"サーバーが応答しませんでした。"_s});
}

TEST_F(ReceiveWindows, NoServerOrAClosedPortSayWhatHappenedInANotice) {
    {
        MainForm* f = start(QString());
        const NoticeWatch notices;
        f->Label8_Click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.seen.isEmpty(); }, 30000));
        EXPECT_EQ(notices.seen, QStringList{u"受信サーバーが設定されていません。"_s});
        // The window goes before the second start(), which needs a main window set up from the
        // rewritten account file.
        delete f;
    }
    // Binding without listen() borrows a free port number. Once the socket is closed, a connection
    // to that number is refused at once, unlike the silent server's, which is accepted.
    int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ::close(closed);  // nobody listens there now
    MainForm* f = start(u"127.0.0.1:"_s + QString::number(ntohs(a.sin_port)));
    const NoticeWatch notices;
    f->Label8_Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.seen.isEmpty(); }, 30000));
    EXPECT_EQ(notices.seen, QStringList{u"サーバーに接続できませんでした。"_s});
    EXPECT_TRUE(services->messages.empty());
}

// Each round begins with two old mails and receives two. The one from the VIP address goes to the
// VIP store, so the received store ends at 2 + 1 = 3 and the VIP store at 1.
TEST_F(ReceiveWindows, TheCountsAndTheOpenListFollowEverySession) {
    struct Starter {
        const char* name;
        std::function<void(MainForm*)> run;
    };
    const Starter starters[] = {
        {"Label8", [](MainForm* f) { f->Label8_Click(); }},
        {"menu", [](MainForm* f) { f->menuAction(u"mjyushin"_s)->trigger(); }},
        {"popup", [](MainForm* f) { f->menuAction(u"mpopupjyushin"_s)->trigger(); }},
        {"toolbar",
         [](MainForm* f) { f->tbToolBar->findChild<QAction*>(u"Jyushin"_s)->trigger(); }},
        {"timer",
         [](MainForm* f) {
             // The stored interval is 1 minute (NUMBER16=1), so the tick after 59 seconds is the
             // one that starts the session.
             f->AutoCheckSeconds = 59;
             f->Timer1_Timer();
         }},
    };
    for (const Starter& s : starters) {
        SCOPED_TRACE(s.name);
        client::state().setShownStore(0);
        writeBytes(stores::storePath(Store::Received), recordOf(u"old 1"_s) + recordOf(u"old 2"_s));
        writeBytes(stores::storePath(Store::Vip), QByteArray());
        writeBytes(data(u"ini.ini"_s), "[EXEINI]\r\nNAME12=vip@example.jp\r\nNUMBER16=1\r\n");
        ScriptedPop3Server server(
            {mailFrom("a@example.jp", "new"), mailFrom("vip@example.jp", "vip")});
        MainForm* f = start(server.server());
        // The list shows the received store with its first mail read.
        TyakuForm* list = forms::tyakuForm();
        list->ShowStoreList(Store::Received);
        // Record numbers start at 1, and the new mail is added behind the old ones, so this
        // selection must still name "old 1" after the session.
        list->selectRecord(1);
        ASSERT_EQ(list->Text7->text(), u"old 1"_s);

        s.run(f);

        EXPECT_EQ(f->Text3->text(), u"3"_s);
        EXPECT_EQ(f->Text15->text(), u"1"_s);
        EXPECT_EQ(list->storeList()->rowCount(), 3);
        EXPECT_EQ(list->Text2->text(), u"3"_s);
        // The selection and the boxes name the same mail, and the vault button takes it.
        EXPECT_EQ(list->selectedRecord(), 1);
        EXPECT_EQ(list->Text7->text(), u"old 1"_s);
        EXPECT_EQ(list->Text5->text(), u"1"_s);
        EXPECT_EQ(list->shownRecord, 1);
        // Messages from the session are dropped here, so that the check below sees just what the
        // vault button says.
        services->messages.clear();
        list->Command7_Click();
        EXPECT_TRUE(services->messages.empty());
        delete list;
        delete f;
        // Objects released with deleteLater() go only when an event loop runs or these events are
        // sent by hand. Without this they would live on into the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReceiveWindows, ADeleteAskedForDuringASessionWaitsForItsEnd) {
    writeBytes(stores::storePath(Store::Received), recordOf(u"old 1"_s) + recordOf(u"old 2"_s));
    ScriptedPop3Server server({mailFrom("a@example.jp", "new")});
    server.stallOn("RETR 1");  // the session waits for the response limit
    MainForm* f = start(server.server());
    TyakuForm* list = forms::tyakuForm();
    list->ShowStoreList(Store::Received);
    list->selectRecord(2);
    bool askedDuringSession = false;
    // Fires 200 ms into the 2 s wait, from the events the session handles meanwhile. Capturing the
    // locals by reference works because Label8_Click() returns only after the session has ended.
    QTimer::singleShot(200, [&] {
        list->DeleteSelectedMail();
        askedDuringSession = !services->messages.empty();
    });
    services->answers = {true};
    f->Label8_Click();
    EXPECT_FALSE(askedDuringSession);
    // Still two records: the stalled mail was not stored, and the delete has not touched the file
    // yet.
    EXPECT_EQ(readBytes(stores::storePath(Store::Received)).size(), 2 * stores::kMailRecordLength);
    // Once the session is over, the delete asks and goes ahead.
    QTRY_VERIFY(!services->answers.size());
    EXPECT_EQ(readBytes(stores::storePath(Store::Received)), recordOf(u"old 1"_s));
}

}  // namespace
