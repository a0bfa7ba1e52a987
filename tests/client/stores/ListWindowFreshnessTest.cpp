// The list window keeps its store open and keeps the rows and cell texts it has drawn:
// a store changed while the window shows it (a receive files into it, another window
// or the window itself deletes from it) shows what a window opened afresh on the new
// file shows, on screen and in its rows, never a kept copy of the old file.

#include "client/stores/ListWindowTesting.h"
#include "mail/MailServer.h"
#include "support/mail/ScriptedPop3Server.h"
#include "support/mail/TestMails.h"

namespace {

using namespace list_window_testing;
using testing_support::mailFrom;
using testing_support::ScriptedPop3Server;

// More rows than one read of the list takes, so that several are kept.
constexpr int kStoreRows = 45;

// The list as it is drawn at the top and at the bottom of the store, with no row
// selected.
QList<QImage> shots(TyakuForm* f) {
    QTreeView* list = f->MailListView;
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    // Laid out now, as it will be on screen: the scroll bar in place.
    list->doItemsLayout();
    QCoreApplication::processEvents();
    QList<QImage> out;
    for (int value : {0, list->verticalScrollBar()->maximum()}) {
        list->verticalScrollBar()->setValue(value);
        out << list->viewport()->grab().toImage();
    }
    return out;
}

class ListWindowFreshness : public ListWindow {
  protected:
    void SetUp() override {
        ListWindow::SetUp();
        mail::setTimeouts({5, 2, 20});
    }
    void TearDown() override {
        mail::setTimeouts({});
        ListWindow::TearDown();
    }
};

TEST_F(ListWindowFreshness, AStoreChangedWhileShownShowsWhatAFreshWindowShows) {
    struct Case {
        const char* name;
        std::function<void(TyakuForm*)> change;
        QStringList expected;  // the rows after the change; none: the old ones and two more
    };
    QStringList all;
    for (int k = 1; k <= kStoreRows; ++k) all << numberedRow(k);
    const auto without = [&all](int k) {
        QStringList rows = all;
        rows.removeAt(k - 1);
        return rows;
    };
    std::unique_ptr<ScriptedPop3Server> server;
    const Case cases[] = {
        {"a receive files two mails into it",
         [&](TyakuForm* f) {
             server = std::make_unique<ScriptedPop3Server>(QList<QByteArray>{
                 mailFrom("a@example.jp", "new 1"), mailFrom("b@example.jp", "new 2")});
             writeBytes(at(u"korvel.ini"_s), "SMTP=\r\nPOP3=" + server->server().toUtf8() +
                                                 "\r\nMAIL=alice@example.jp\r\nAPOP= 0\r\n");
             writeBytes(data(u"iniIdPass.ini"_s), "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
             MainForm* main = forms::mainForm();
             main->Label8_Click();
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return f->storeList()->rowCount() == kStoreRows + 2; }, 10000));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !main->Picture4->isHidden(); }, 10000));
         },
         {}},
        {"the vault window moves the first mail out of it",
         [&](TyakuForm* f) {
             clickRow(f, 0);
             f->Command7->click();
             services->answers = {true};
             forms::kinkoForm()->Command1->click();
         },
         without(1)},
        {"the window deletes its second mail",
         [&](TyakuForm* f) {
             clickRow(f, 1);
             services->answers = {true};
             f->Command3->click();
         },
         without(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeNumbered(Store::Received, kStoreRows);
        TyakuForm* f = open(Store::Received);
        // Every row drawn once, so that the rows and their texts are kept.
        (void)shots(f);
        ASSERT_GT(f->storeList()->keptRows(), 0);

        c.change(f);

        const QStringList after = rows(f);
        if (c.expected.isEmpty()) {
            ASSERT_EQ(after.size(), kStoreRows + 2);
            EXPECT_EQ(after.mid(0, kStoreRows), all);
            EXPECT_TRUE(after[kStoreRows].startsWith(u"new 1 | a@example.jp"_s))
                << after[kStoreRows].toStdString();
            EXPECT_TRUE(after[kStoreRows + 1].startsWith(u"new 2 | b@example.jp"_s));
        } else {
            EXPECT_EQ(after, c.expected);
        }
        const QList<QImage> lived = shots(f);
        closeWindow(f);
        TyakuForm* fresh = open(Store::Received);
        EXPECT_EQ(rows(fresh), after);
        EXPECT_TRUE(lived == shots(fresh)) << "the window that saw the change draws other rows";
        closeWindow(fresh);
        if (forms::mainFormExists()) delete forms::mainForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
    }
}

}  // namespace
