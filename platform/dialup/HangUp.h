#pragma once
// Hanging up dial-up lines after mail has been received: the connections NetworkManager
// holds over a modem (mobile broadband, Bluetooth dial-up networking) or PPPoE are asked
// to go down; LAN, Wi-Fi and tunnels are left alone. Where no NetworkManager answers
// there is nothing to hang up, and the caller hears nothing of it.

#include <QDBusConnection>
#include <QString>

namespace dialup {

// NetworkManager's DeviceType of a modem (NM_DEVICE_TYPE_MODEM).
inline constexpr uint kModemDevice = 8;

// Whether an active connection is a dial-up line, from its Type ("gsm", "pppoe",
// "802-3-ethernet" …), the DeviceType of a device it runs on (0 when unknown) and, for
// a Bluetooth connection, the kind in its settings ("dun", "panu", "nap").
bool isDialUp(const QString& type, uint deviceType, const QString& bluetoothKind = QString());

// Asks NetworkManager on bus, under the name service, to deactivate every active
// dial-up connection; returns how many it accepted. Each exchange is bounded by a short
// time limit and the whole run by a few seconds, so an absent or stuck service costs
// little and is never reported.
int hangUpDialUpConnections(
    const QDBusConnection& bus = QDBusConnection::systemBus(),
    const QString& service = QStringLiteral("org.freedesktop.NetworkManager"));

}  // namespace dialup
