/*
 * Keeps three process-wide registrations in function-local statics and forwards each request to
 * the matching callback, doing nothing when it is unset. A setter replaces a whole link at once;
 * only the main window's link records an owner, which decides whether a drop takes effect.
 */
#include "WindowLinks.h"

namespace client {

namespace {

struct Registered {
    const QObject* owner = nullptr;
    MainWindowLink link;
};

Registered& mainWindowLink() {
    static Registered registered;
    return registered;
}

ComposeWindowsLink& composeWindowsLink() {
    static ComposeWindowsLink link;
    return link;
}

ListWindowLink& listWindowLink() {
    static ListWindowLink link;
    return link;
}

}  // namespace

void setMainWindow(const QObject* owner, MainWindowLink link) {
    mainWindowLink() = {owner, std::move(link)};
}

void dropMainWindow(const QObject* owner) {
    // When window B registers before window A is destroyed, A's late drop finds B as owner and
    // leaves B's link in place.
    if (mainWindowLink().owner == owner) mainWindowLink() = {};
}

bool haveMainWindow() { return mainWindowLink().owner != nullptr; }

void setComposeWindows(ComposeWindowsLink link) { composeWindowsLink() = std::move(link); }

void setListWindow(ListWindowLink link) { listWindowLink() = std::move(link); }

void refreshStoreCounts() {
    // The callback is copied before the call, so it stays alive even if it replaces or drops the
    // registration while running.
    if (const auto recount = mainWindowLink().link.recountStores) recount();
}

void showSentCount(int count) {
    if (const auto show = mainWindowLink().link.setSentCount) show(count);
}

bool waitForSession(std::function<void()> change) {
    const auto defer = mainWindowLink().link.deferUntilSessionEnds;
    // Without a callback the change is discarded unrun and the result is false, so the caller must
    // run it itself.
    return defer && defer(std::move(change));
}

void replyTo(const QString& subject, const QString& to, const QString& body) {
    if (const auto show = composeWindowsLink().showReply) show(subject, to, body);
}

void addToAddressBook(const QString& address) {
    if (const auto show = composeWindowsLink().showAddressBookWith) show(address);
}

void showStoreInList(std::int16_t selector) {
    if (const auto show = listWindowLink().showStore) show(selector);
}

}  // namespace client

namespace forms {
bool hoverHelpOn() {
    const auto on = client::mainWindowLink().link.hoverHelpSwitch;
    return on && on();
}
}  // namespace forms

StoreOperation::StoreOperation() {
    if (const auto hold = client::mainWindowLink().link.holdOffReceiving) hold();
}

StoreOperation::~StoreOperation() {
    // The link is looked up anew, so a main window dropped meanwhile gets no call.
    if (const auto resume = client::mainWindowLink().link.resumeReceiving) resume();
}
