#include "dialup/HangUp.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace dialup {

namespace {

// One exchange with NetworkManager: long enough for a busy daemon, short enough that the
// end of a mail check is not held up by a stuck one.
constexpr int kCallMs = 2000;
// The whole run, however many connections there are.
constexpr int kRunMs = 6000;

constexpr auto kBusService = "org.freedesktop.DBus"_L1;
constexpr auto kBusPath = "/org/freedesktop/DBus"_L1;
constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties"_L1;

constexpr auto kManagerPath = "/org/freedesktop/NetworkManager"_L1;
constexpr auto kManagerInterface = "org.freedesktop.NetworkManager"_L1;
constexpr auto kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active"_L1;
constexpr auto kDeviceInterface = "org.freedesktop.NetworkManager.Device"_L1;
constexpr auto kSettingsInterface = "org.freedesktop.NetworkManager.Settings.Connection"_L1;

constexpr auto kBluetoothType = "bluetooth"_L1;

using Settings = QMap<QString, QVariantMap>;

// Calls to one service under the run's deadline. No call may start the service: on a
// machine where NetworkManager is installed but not running, bus activation would bring
// it up just to be asked to hang up.
class Exchange {
  public:
    Exchange(const QDBusConnection& bus, const QString& service)
        : bus_(bus), service_(service), deadline_(kRunMs) {}

    bool serviceHasOwner() {
        const auto reply = call(kBusService, kBusPath, kBusService, u"NameHasOwner"_s, {service_});
        return reply && !reply->isEmpty() && reply->first().toBool();
    }

    std::optional<QVariantList> call(const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& args = {}) {
        return call(service_, path, interface, method, args);
    }

    std::optional<QVariant> property(const QString& path, const QString& interface,
                                     const QString& name) {
        const auto reply = call(path, kPropertiesInterface, u"Get"_s, {interface, name});
        if (!reply || reply->isEmpty()) return std::nullopt;
        return qvariant_cast<QDBusVariant>(reply->first()).variant();
    }

  private:
    std::optional<QVariantList> call(const QString& service, const QString& path,
                                     const QString& interface, const QString& method,
                                     const QVariantList& args) {
        const qint64 left = deadline_.remainingTime();
        if (left <= 0) return std::nullopt;
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        message.setAutoStartService(false);
        const QDBusMessage reply =
            bus_.call(message, QDBus::Block, static_cast<int>(std::min<qint64>(left, kCallMs)));
        if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
        return reply.arguments();
    }

    const QDBusConnection& bus_;
    QString service_;
    QDeadlineTimer deadline_;
};

QList<QDBusObjectPath> pathsIn(const std::optional<QVariant>& value) {
    if (!value) return {};
    return qdbus_cast<QList<QDBusObjectPath>>(*value);
}

// "dun", "panu" or "nap" from the settings behind a Bluetooth connection; the active
// connection itself does not tell dial-up networking from a personal area network.
QString bluetoothKind(Exchange& exchange, const QString& activePath) {
    const auto settingsPath = exchange.property(activePath, kActiveInterface, u"Connection"_s);
    if (!settingsPath) return {};
    const QString path = qdbus_cast<QDBusObjectPath>(*settingsPath).path();
    if (path.isEmpty()) return {};
    const auto reply = exchange.call(path, kSettingsInterface, u"GetSettings"_s);
    if (!reply || reply->isEmpty()) return {};
    const Settings settings = qdbus_cast<Settings>(reply->first());
    return settings.value(u"bluetooth"_s).value(u"type"_s).toString();
}

bool isDialUpConnection(Exchange& exchange, const QString& activePath) {
    const auto type = exchange.property(activePath, kActiveInterface, u"Type"_s);
    if (!type) return false;  // gone since it was listed, or not ours to judge
    const QString typeName = type->toString();
    const QString kind =
        typeName == kBluetoothType ? bluetoothKind(exchange, activePath) : QString();

    const QList<QDBusObjectPath> devices =
        pathsIn(exchange.property(activePath, kActiveInterface, u"Devices"_s));
    if (devices.isEmpty()) return isDialUp(typeName, 0, kind);
    for (const QDBusObjectPath& device : devices) {
        const auto deviceType = exchange.property(device.path(), kDeviceInterface, u"DeviceType"_s);
        bool ok = false;
        const uint value = deviceType ? deviceType->toUInt(&ok) : 0;
        if (isDialUp(typeName, ok ? value : 0, kind)) return true;
    }
    return false;
}

}  // namespace

bool isDialUp(const QString& type, uint deviceType, const QString& bluetoothKind) {
    // Lines that dial or log in by themselves, whatever carries them.
    if (type == "gsm"_L1 || type == "cdma"_L1 || type == "pppoe"_L1) return true;
    // The LAN, Wi-Fi and everything built on other connections. A VPN reports the device
    // of the line under it, which may well be a modem; that line is judged on its own.
    static const QLatin1StringView kNever[] = {
        "802-3-ethernet"_L1, "802-11-wireless"_L1, "vpn"_L1,    "wireguard"_L1, "tun"_L1,
        "ip-tunnel"_L1,      "loopback"_L1,        "bridge"_L1, "bond"_L1,      "team"_L1,
        "vlan"_L1,
    };
    if (std::find(std::begin(kNever), std::end(kNever), type) != std::end(kNever)) return false;
    if (type == kBluetoothType && bluetoothKind == "dun"_L1) return true;
    return deviceType == kModemDevice;
}

int hangUpDialUpConnections(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected()) return 0;
    Exchange exchange(bus, service);
    if (!exchange.serviceHasOwner()) return 0;

    const QList<QDBusObjectPath> active =
        pathsIn(exchange.property(kManagerPath, kManagerInterface, u"ActiveConnections"_s));
    int accepted = 0;
    for (const QDBusObjectPath& connection : active) {
        if (!isDialUpConnection(exchange, connection.path())) continue;
        if (exchange.call(kManagerPath, kManagerInterface, u"DeactivateConnection"_s,
                          {QVariant::fromValue(connection)}))
            ++accepted;
    }
    return accepted;
}

}  // namespace dialup
