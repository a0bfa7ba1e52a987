#pragma once
// How the windows below the main window reach the windows above them. The list,
// keyword, compose and editor window libraries are built below the main window's, so
// they cannot call it; they call the functions here, which go to what the windows above
// registered while they exist. Without a registration (a window tested alone) nothing is
// refreshed, no help is shown and nothing waits, as when the main window is not there.

#include <QString>
#include <cstdint>
#include <functional>

class QObject;

namespace client {

// What the windows that the main window opens ask of it. The main window registers
// itself for as long as it exists; a test may register its own.
struct MainWindowLink {
    // The received, sent and VIP counts, read again from the stores.
    std::function<void()> recountStores;
    // The sent count a send has just left in the sent store.
    std::function<void(int)> setSentCount;
    // The main window's "説明表示": whether the other windows show their hover help.
    std::function<bool()> hoverHelpSwitch;
    // A change of a store that asks a question first: a receive session that would
    // start meanwhile waits until it ends.
    std::function<void()> holdOffReceiving;
    std::function<void()> resumeReceiving;
    // A change of a store asked for while a session runs waits until it ends: true
    // when it was put off and will run then.
    std::function<bool(std::function<void()>)> deferUntilSessionEnds;
};

// The owner registers; dropping by an owner that was replaced meanwhile changes nothing.
void setMainWindow(const QObject* owner, MainWindowLink link);
void dropMainWindow(const QObject* owner);
bool haveMainWindow();

// The list window's requests of the compose windows, which are built above it.
struct ComposeWindowsLink {
    // The reply window, created when it does not exist, filled with a reply and shown.
    std::function<void(const QString& subject, const QString& to, const QString& body)> showReply;
    // The address book, shown with an address in its entry box.
    std::function<void(const QString& address)> showAddressBookWith;
};

void setComposeWindows(ComposeWindowsLink link);

// What the windows that the list window opens beside it (the vault window) ask of it:
// the list window calls them by name, they reach it only through here.
struct ListWindowLink {
    // The store that a shown-store value names, opened in the list window, which is
    // created when it does not exist.
    std::function<void(std::int16_t selector)> showStore;
};

void setListWindow(ListWindowLink link);

// The requests, for callers that act the same with or without the windows above.
void refreshStoreCounts();
void showSentCount(int count);
// False (nothing put off) without a main window.
bool waitForSession(std::function<void()> change);
void replyTo(const QString& subject, const QString& to, const QString& body);
void addToAddressBook(const QString& address);
void showStoreInList(std::int16_t selector);

}  // namespace client

namespace forms {
// Asking never creates the main window; without it there is no help.
bool hoverHelpOn();
}  // namespace forms

// Holds off receiving for as long as it lives: a store change that asks a
// question, and shows what it changed, runs in one piece.
class StoreOperation {
  public:
    StoreOperation();
    ~StoreOperation();
    StoreOperation(const StoreOperation&) = delete;
    StoreOperation& operator=(const StoreOperation&) = delete;
};
