#pragma once
// The accessibility bus of a desktop, for the test program alone: a session bus of its
// own with the accessibility bus launcher on it (which starts the bus and its registry),
// accessibility switched on as a screen reader switches it on; and a reader that reads
// this program's windows from that bus the way a screen reader does.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "support/mail/ChildProcess.h"

namespace testing_support {

class AccessibilityBus {
  public:
    // Before the application object: Qt looks for the accessibility bus on the session
    // bus it finds when it starts. Sets DBUS_SESSION_BUS_ADDRESS; throws
    // std::runtime_error when a bus cannot be started.
    AccessibilityBus();
    ~AccessibilityBus();

  private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> session_;
    std::unique_ptr<ChildProcess> launcher_;
};

// One window of this program as a screen reader finds it: a child of the program's
// application object under the registry's root.
struct BusWindow {
    QString name;
    QString path;  // the object's path on the bus, the same in the events about it
    bool showing = false;
    bool visible = false;
};

// What the program announced about one of its objects: a change of state (`member`
// "StateChanged", `detail` the state: "active", "showing", …, `value` whether it is now
// set) or of its children ("ChildrenChanged", "add" or "remove", `child` the path of
// the child that came or went).
struct BusEvent {
    QString path;
    QString member;
    QString detail;
    int value = 0;
    QString child;
};

class ScreenReader : public QObject {
    Q_OBJECT
  public:
    // Connects to the accessibility bus the session bus names; throws
    // std::runtime_error when there is none.
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // This program's windows as the bus lists them now, or nothing while the program
    // has not joined the registry. The program answers from its own event loop, so the
    // loop runs while the reader waits.
    std::optional<std::vector<BusWindow>> programWindows();

    // Asks the registry for the changes a screen reader keeps up with (states, windows
    // coming and going active, children) and hears them from then on: a reader that
    // keeps what it was told believes the last it heard of each object.
    void listen();
    const std::vector<BusEvent>& heard() const { return heard_; }
    void forget() { heard_.clear(); }
    // Everything the program sent before now has been heard.
    void catchUp();

  private slots:
    void hear(const QDBusMessage& event);

  private:
    std::vector<BusEvent> heard_;
    QString connectionName_;
    std::unique_ptr<QDBusConnection> bus_;
};

}  // namespace testing_support
