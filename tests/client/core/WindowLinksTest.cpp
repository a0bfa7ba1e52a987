// The links through which the windows below the main window reach the windows above:
// what each request does with a registration, and that it does nothing without one.

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "WindowLinks.h"

using namespace Qt::StringLiterals;

namespace {

// A main window as the link sees it: counts what it is asked.
struct FakeMainWindow {
    // Serves as the registration's identity: the same address given to setMainWindow has to be
    // given to dropMainWindow.
    QObject owner;
    int recounts = 0;
    // Starts at -1 so that a request to show 0 could be told from no request.
    int sentCount = -1;
    bool help = false;
    // Holds minus resumes; it must be back at 0 when the outermost operation has ended.
    int held = 0;
    QStringList events;
    bool sessionRuns = false;
    std::function<void()> putOff;

    // The lambdas capture this, so the object must stay in place and outlive its registration.
    void registerIt() {
        client::MainWindowLink link;
        link.recountStores = [this] { ++recounts; };
        link.setSentCount = [this](int n) { sentCount = n; };
        link.hoverHelpSwitch = [this] { return help; };
        link.holdOffReceiving = [this] {
            ++held;
            events << u"hold"_s;
        };
        link.resumeReceiving = [this] {
            --held;
            events << u"resume"_s;
        };
        // False leaves the change with the caller; true means the window has taken it over and
        // will run it later.
        link.deferUntilSessionEnds = [this](std::function<void()> change) {
            if (!sessionRuns) return false;
            putOff = std::move(change);
            return true;
        };
        client::setMainWindow(&owner, std::move(link));
    }
};

class WindowLinks : public ::testing::Test {
  protected:
    // The links outlive a single test, so they are emptied here; otherwise the next test could
    // call lambdas whose captured objects are gone. Dropping an owner that was not registered is
    // allowed, as the first test needs it.
    void TearDown() override {
        client::dropMainWindow(&main.owner);
        client::setComposeWindows({});
        client::setListWindow({});
    }
    FakeMainWindow main;
};

TEST_F(WindowLinks, WithoutTheWindowsAboveNothingHappensAndNothingWaits) {
    ASSERT_FALSE(client::haveMainWindow());
    client::refreshStoreCounts();
    client::showSentCount(3);
    client::replyTo(u"Re:  a"_s, u"b"_s, u"c"_s);
    client::addToAddressBook(u"d"_s);
    client::showStoreInList(3);
    EXPECT_FALSE(forms::hoverHelpOn());
    bool ran = false;
    EXPECT_FALSE(client::waitForSession([&] { ran = true; }));
    EXPECT_FALSE(ran) << "a change that is not put off is the caller's to run";
    { StoreOperation op; }
}

// The hover help switch is asked again at each call, so changing help takes effect without a new
// registration.
TEST_F(WindowLinks, RequestsReachTheRegisteredMainWindow) {
    main.registerIt();
    ASSERT_TRUE(client::haveMainWindow());
    client::refreshStoreCounts();
    client::showSentCount(7);
    EXPECT_EQ(main.recounts, 1);
    EXPECT_EQ(main.sentCount, 7);
    EXPECT_FALSE(forms::hoverHelpOn());
    main.help = true;
    EXPECT_TRUE(forms::hoverHelpOn());

    // Store operations nest: receiving goes on only when the outer one ends.
    {
        StoreOperation outer;
        {
            // Nested operations are passed on one by one, not merged: held goes 1, 2, 1, 0, and it
            // is the window that has to count.
            StoreOperation inner;
            EXPECT_EQ(main.held, 2);
        }
        EXPECT_EQ(main.held, 1);
    }
    EXPECT_EQ(main.events, (QStringList{u"hold"_s, u"hold"_s, u"resume"_s, u"resume"_s}));

    // A change asked for during a session is handed over and runs when the window says.
    bool ran = false;
    EXPECT_FALSE(client::waitForSession([&] { ran = true; }));
    main.sessionRuns = true;
    EXPECT_TRUE(client::waitForSession([&] { ran = true; }));
    EXPECT_FALSE(ran);
    // An empty std::function would throw when called, so the handover is asserted first.
    ASSERT_TRUE(main.putOff);
    main.putOff();
    EXPECT_TRUE(ran);
}

// Dropping compares owners. The second registration replaces the first, so the late drop from the
// earlier window finds another owner and changes nothing. Without that comparison a closing window
// would cut off the one that took its place.
TEST_F(WindowLinks, AWindowThatWasReplacedDoesNotDropItsSuccessor) {
    FakeMainWindow earlier;
    earlier.registerIt();
    main.registerIt();
    client::dropMainWindow(&earlier.owner);
    ASSERT_TRUE(client::haveMainWindow());
    client::refreshStoreCounts();
    EXPECT_EQ(earlier.recounts, 0);
    EXPECT_EQ(main.recounts, 1);
    client::dropMainWindow(&main.owner);
    EXPECT_FALSE(client::haveMainWindow());
    client::refreshStoreCounts();
    EXPECT_EQ(main.recounts, 1);
}

// Texts arrive unchanged, including the double blank after Re: and the blank before the second
// address. The lambdas refer to locals of this test, so no request may be sent between its end and
// TearDown.
TEST_F(WindowLinks, TheListWindowsRequestsReachTheComposeWindows) {
    QStringList asked;
    client::ComposeWindowsLink link;
    link.showReply = [&](const QString& subject, const QString& to, const QString& body) {
        asked << subject << to << body;
    };
    link.showAddressBookWith = [&](const QString& address) { asked << address; };
    client::setComposeWindows(std::move(link));
    client::replyTo(u"Re:  件名"_s, u"a@example.jp"_s, u"本文"_s);
    client::addToAddressBook(u" b@example.jp"_s);
    EXPECT_EQ(asked,
              (QStringList{u"Re:  件名"_s, u"a@example.jp"_s, u"本文"_s, u" b@example.jp"_s}));
}

// The order 5, 3 is kept, which shows that each request is passed on at once and not sorted or
// merged.
TEST_F(WindowLinks, TheVaultWindowsRequestsReachTheListWindow) {
    QList<int> shown;
    client::ListWindowLink link;
    link.showStore = [&](std::int16_t selector) { shown << selector; };
    client::setListWindow(std::move(link));
    client::showStoreInList(5);
    client::showStoreInList(3);
    EXPECT_EQ(shown, (QList<int>{5, 3}));
}

}  // namespace
