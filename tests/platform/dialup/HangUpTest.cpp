#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>

#include "dialup/HangUp.h"
#include "platform/dialup/FakeNetworkManager.h"
#include "platform/dialup/PrivateBus.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing_support::FakeConnection;
using testing_support::FakeNetworkManager;
using testing_support::PrivateBus;

namespace {

// --- Which connections are dial-up lines -----------------------------------------------

TEST(IsDialUp, ModemAndPppoeLinesAreDialUpAndNothingElseIs) {
    using namespace testing_support;
    struct Case {
        QString type;
        uint deviceType;
        QString bluetoothKind;
        bool dialUp;
    };
    const Case cases[] = {
        {u"gsm"_s, kModemDevice, {}, true},
        {u"cdma"_s, kModemDevice, {}, true},
        {u"gsm"_s, 0, {}, true},  // the device could not be read
        {u"pppoe"_s, kEthernetDevice, {}, true},
        {u"pppoe"_s, 0, {}, true},
        {u"bluetooth"_s, kBluetoothDevice, u"dun"_s, true},
        {u"bluetooth"_s, kModemDevice, {}, true},
        {u"bluetooth"_s, kBluetoothDevice, u"panu"_s, false},
        {u"bluetooth"_s, kBluetoothDevice, {}, false},
        {u"802-3-ethernet"_s, kEthernetDevice, {}, false},
        {u"802-11-wireless"_s, kWifiDevice, {}, false},
        {u"vpn"_s, kModemDevice, {}, false},  // a VPN reports the modem line it rides on
        {u"vpn"_s, kEthernetDevice, {}, false},
        {u"wireguard"_s, kWireGuardDevice, {}, false},
        {u"bridge"_s, kBridgeDevice, {}, false},
        {u"loopback"_s, kLoopbackDevice, {}, false},
        {u""_s, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " on device type " + std::to_string(c.deviceType) +
                     " " + c.bluetoothKind.toStdString());
        EXPECT_EQ(dialup::isDialUp(c.type, c.deviceType, c.bluetoothKind), c.dialUp);
    }
}

// --- Against NetworkManager ------------------------------------------------------------

// Each test gets a bus of its own and a connection to it for the code under test; the
// fake NetworkManager joins it on its own connection.
class HangUp : public ::testing::Test {
  protected:
    void SetUp() override { startBus(); }

    void startBus(const QMap<QString, QString>& activatable = {}) {
        try {
            bus_ = std::make_unique<PrivateBus>(activatable);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        clientName_ = u"dialup-test-client-"_s + QString::number(nextClient.fetchAndAddRelaxed(1));
        client_ = QDBusConnection::connectToBus(bus_->address(), clientName_);
        ASSERT_TRUE(client_->isConnected()) << client_->lastError().message().toStdString();
    }

    void TearDown() override {
        client_.reset();
        if (!clientName_.isEmpty()) QDBusConnection::disconnectFromBus(clientName_);
        bus_.reset();
    }

    std::unique_ptr<FakeNetworkManager> networkManager(
        const QList<FakeConnection>& connections,
        FakeNetworkManager::Serving serving = FakeNetworkManager::Serving::Answering) {
        try {
            return std::make_unique<FakeNetworkManager>(bus_->address(), connections, serving);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return nullptr;
        }
    }

    int hangUp() { return dialup::hangUpDialUpConnections(*client_); }

    static inline QAtomicInt nextClient;
    std::unique_ptr<PrivateBus> bus_;
    QString clientName_;
    std::optional<QDBusConnection> client_;
};

TEST_F(HangUp, OnlyModemAndPppoeLinesAreAskedToGoDown) {
    using namespace testing_support;
    const auto nm = networkManager({
        {u"Office LAN"_s, u"802-3-ethernet"_s, {kEthernetDevice}},
        {u"Mobile"_s, u"gsm"_s, {kModemDevice}},
        {u"Home Wi-Fi"_s, u"802-11-wireless"_s, {kWifiDevice}},
        {u"Provider PPPoE"_s, u"pppoe"_s, {kEthernetDevice}},
        {u"Company VPN"_s, u"vpn"_s, {kModemDevice}},
        {u"CDMA card"_s, u"cdma"_s, {kModemDevice}},
        {u"Phone DUN"_s, u"bluetooth"_s, {kBluetoothDevice}, u"dun"_s},
        {u"Phone PAN"_s, u"bluetooth"_s, {kBluetoothDevice}, u"panu"_s},
        // No kind in its settings, but the phone's modem is among its devices.
        {u"Phone modem"_s, u"bluetooth"_s, {kBluetoothDevice, kModemDevice}},
        {u"lo"_s, u"loopback"_s, {kLoopbackDevice}},
        {u"br0"_s, u"bridge"_s, {kBridgeDevice}},
        {u"wg0"_s, u"wireguard"_s, {kWireGuardDevice}},
    });
    ASSERT_TRUE(nm);

    EXPECT_EQ(hangUp(), 5);
    EXPECT_THAT(nm->deactivationRequests(),
                UnorderedElementsAre(u"Mobile"_s, u"Provider PPPoE"_s, u"CDMA card"_s,
                                     u"Phone DUN"_s, u"Phone modem"_s));
}

TEST_F(HangUp, LanAndWifiAloneAreLeftUp) {
    using namespace testing_support;
    const auto nm = networkManager({
        {u"Office LAN"_s, u"802-3-ethernet"_s, {kEthernetDevice}},
        {u"Home Wi-Fi"_s, u"802-11-wireless"_s, {kWifiDevice}},
    });
    ASSERT_TRUE(nm);

    EXPECT_EQ(hangUp(), 0);
    EXPECT_THAT(nm->deactivationRequests(), IsEmpty());
}

TEST_F(HangUp, ARefusedLineIsNotCountedAndTheOthersStillGoDown) {
    using namespace testing_support;
    FakeConnection refused{u"Mobile"_s, u"gsm"_s, {kModemDevice}};
    refused.refusesToGoDown = true;
    const auto nm = networkManager({
        refused,
        {u"Provider PPPoE"_s, u"pppoe"_s, {kEthernetDevice}},
    });
    ASSERT_TRUE(nm);

    EXPECT_EQ(hangUp(), 1);
    EXPECT_THAT(nm->deactivationRequests(), ElementsAre(u"Mobile"_s, u"Provider PPPoE"_s));
}

TEST_F(HangUp, AConnectionGoneSinceItWasListedIsPassedOver) {
    using namespace testing_support;
    FakeConnection gone{u"Old modem"_s, u"gsm"_s, {kModemDevice}};
    gone.vanished = true;
    const auto nm = networkManager({
        gone,
        {u"Mobile"_s, u"gsm"_s, {kModemDevice}},
    });
    ASSERT_TRUE(nm);

    EXPECT_EQ(hangUp(), 1);
    EXPECT_THAT(nm->deactivationRequests(), ElementsAre(u"Mobile"_s));
}

// --- Where no NetworkManager answers ----------------------------------------------------

TEST_F(HangUp, NothingHappensWithoutABus) {
    const QString name = u"dialup-test-nowhere"_s;
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(u"unix:path=%1"_s.arg(bus_->path(u"no-such-socket"_s)), name);
    ASSERT_FALSE(nowhere.isConnected());
    EXPECT_EQ(dialup::hangUpDialUpConnections(nowhere), 0);
    QDBusConnection::disconnectFromBus(name);
}

// Where NetworkManager is installed but not running, the bus could start it on demand;
// hanging up must not bring it up. Here the bus would start a command that leaves a mark.
class HangUpWhereNetworkManagerCanBeStarted : public HangUp {
  protected:
    void SetUp() override {
        ASSERT_TRUE(markDir_.isValid());
        startBus({{u"org.freedesktop.NetworkManager"_s, u"/usr/bin/touch "_s + marker()}});
    }
    QString marker() const { return markDir_.filePath(u"started"_s); }

    QTemporaryDir markDir_;
};

TEST_F(HangUpWhereNetworkManagerCanBeStarted, ItIsNeitherStartedNorWaitedFor) {
    EXPECT_EQ(hangUp(), 0);
    EXPECT_FALSE(QFile::exists(marker())) << "the bus was asked to start NetworkManager";
}

// A NetworkManager that holds its name but does not answer gives up after the short
// limits of each exchange, well before the bus's own 25-second default, so the end of
// a mail check is not held up.
TEST_F(HangUp, AStuckNetworkManagerIsGivenUpOnSoon) {
    using namespace testing_support;
    const auto nm = networkManager({{u"Mobile"_s, u"gsm"_s, {kModemDevice}}},
                                   FakeNetworkManager::Serving::Stuck);
    ASSERT_TRUE(nm);

    // The fake answers only once the run is over, so it cannot be waited out here; the
    // limit tells the run's own few seconds, however slow a busy machine makes them,
    // from a single wait on the bus's default.
    constexpr qint64 kBusDefaultMs = 25000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(hangUp(), 0);
    EXPECT_LT(clock.elapsed(), kBusDefaultMs - 5000);
}

}  // namespace

// The D-Bus connections need an application object.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
