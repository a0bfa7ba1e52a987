#pragma once
// A NetworkManager of the test's own on a private bus: the manager object with its
// active connections, each with its devices and, for Bluetooth, its settings. It records
// every request to deactivate a connection.

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <utility>
#include <vector>

class QDBusConnection;
class QObject;

namespace testing_support {

// NetworkManager's DeviceType values used here.
inline constexpr uint kEthernetDevice = 1;
inline constexpr uint kWifiDevice = 2;
inline constexpr uint kBluetoothDevice = 5;
inline constexpr uint kModemDevice = 8;
inline constexpr uint kBridgeDevice = 13;
inline constexpr uint kWireGuardDevice = 29;
inline constexpr uint kLoopbackDevice = 32;

struct FakeConnection {
    FakeConnection(QString id_, QString type_, QList<uint> deviceTypes_,
                   QString bluetoothKind_ = QString())
        : id(std::move(id_)),
          type(std::move(type_)),
          deviceTypes(std::move(deviceTypes_)),
          bluetoothKind(std::move(bluetoothKind_)) {}

    QString id;
    QString type;
    QList<uint> deviceTypes;
    QString bluetoothKind;  // the "type" of the settings' "bluetooth" group, when set
    bool refusesToGoDown = false;
    bool vanished = false;  // listed as active, but its object is already gone
};

class FakeNetworkManager {
  public:
    enum class Serving {
        Answering,  // on a thread of its own, so the test's thread may block on it
        Stuck,      // owns the name but answers nothing while the test's thread is busy
    };

    // Connects to the bus at busAddress and takes the name NetworkManager goes by.
    // Throws std::runtime_error when it cannot.
    FakeNetworkManager(const QString& busAddress, const QList<FakeConnection>& connections,
                       Serving serving = Serving::Answering);
    ~FakeNetworkManager();
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    // The ids of the connections asked to go down, in order, refused ones included.
    QStringList deactivationRequests() const;

    // Shared with the objects on the bus, which may run on another thread.
    struct Log {
        mutable QMutex mutex;
        QStringList requests;
    };

  private:
    void serve(QDBusConnection& bus, Serving serving);
    void shutDown();

    QString connectionName_;
    QStringList paths_;
    Log log_;
    QThread thread_;
    std::vector<std::unique_ptr<QObject>> objects_;
};

}  // namespace testing_support
