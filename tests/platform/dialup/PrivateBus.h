#pragma once
// A D-Bus message bus of the test's own: a dbus-daemon on a socket in a temporary
// folder, started by the constructor and stopped by the destructor. Nothing here goes
// near the machine's system or session bus.

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

class ChildProcess;

class PrivateBus {
  public:
    // activatable: names the bus starts on demand, each with its command line. Throws
    // std::runtime_error, with the daemon's output, when the bus does not come up.
    explicit PrivateBus(const QMap<QString, QString>& activatable = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address() const { return address_; }
    // A file in the bus's temporary folder.
    QString path(const QString& name) const;

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ChildProcess> daemon_;
    QString address_;
};

}  // namespace testing_support
