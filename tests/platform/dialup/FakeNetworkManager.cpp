/*
 * Builds one QObject for each D-Bus object it offers, exports them all on a connection of its own,
 * then claims the service name. The constructor fills objects_ and paths_, serve() publishes them
 * and shutDown() takes them down again, also when publishing fails. Deactivation calls reach
 * Manager, which writes the log that deactivationRequests() reads; a mutex guards it because the
 * two may run on different threads.
 */
#include "platform/dialup/FakeNetworkManager.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

using Settings = QMap<QString, QVariantMap>;

const QString kService = u"org.freedesktop.NetworkManager"_s;
const QString kManagerPath = u"/org/freedesktop/NetworkManager"_s;

// QDBusContext supplies sendErrorReply, which lets a slot answer a call with a D-Bus error in
// place of its normal reply.
class Manager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QList<QDBusObjectPath> ActiveConnections READ activeConnections)

  public:
    struct Entry {
        QString path;
        QString id;
        bool refuses = false;
        bool present = true;
    };
    Manager(QList<Entry> entries, FakeNetworkManager::Log* log)
        : entries_(std::move(entries)), log_(log) {}

    // Vanished entries are listed too, so a client receives a path at which no object is exported.
    QList<QDBusObjectPath> activeConnections() const {
        QList<QDBusObjectPath> out;
        for (const Entry& e : entries_) out.append(QDBusObjectPath(e.path));
        return out;
    }

  public Q_SLOTS:
    // A request is logged before refuses is looked at, so refused ones are recorded. A vanished
    // entry is skipped and its path ends in the ConnectionNotActive error, unlogged.
    void DeactivateConnection(const QDBusObjectPath& active) {
        for (const Entry& e : entries_) {
            if (e.path != active.path() || !e.present) continue;
            {
                // The inner scope releases the mutex before a reply is sent.
                QMutexLocker lock(&log_->mutex);
                log_->requests.append(e.id);
            }
            if (e.refuses)
                sendErrorReply(u"org.freedesktop.NetworkManager.PermissionDenied"_s,
                               u"Not authorized to deactivate connections"_s);
            return;
        }
        sendErrorReply(u"org.freedesktop.NetworkManager.ConnectionNotActive"_s,
                       u"The connection was not active."_s);
    }

  private:
    QList<Entry> entries_;
    FakeNetworkManager::Log* log_;
};

// The MEMBER properties are read straight from the fields, so the values given to the constructor
// are what a client sees.
class ActiveConnection : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Connection.Active")
    Q_PROPERTY(QString Id MEMBER id_)
    Q_PROPERTY(QString Type MEMBER type_)
    Q_PROPERTY(QList<QDBusObjectPath> Devices MEMBER devices_)
    Q_PROPERTY(QDBusObjectPath Connection MEMBER settings_)

  public:
    ActiveConnection(QString id, QString type, QList<QDBusObjectPath> devices,
                     QDBusObjectPath settings)
        : id_(std::move(id)),
          type_(std::move(type)),
          devices_(std::move(devices)),
          settings_(std::move(settings)) {}

  private:
    QString id_;
    QString type_;
    QList<QDBusObjectPath> devices_;
    QDBusObjectPath settings_;
};

class Device : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(uint DeviceType MEMBER deviceType_)

  public:
    explicit Device(uint deviceType) : deviceType_(deviceType) {}

  private:
    uint deviceType_;
};

class SettingsConnection : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Settings.Connection")

  public:
    explicit SettingsConnection(Settings settings) : settings_(std::move(settings)) {}

  public Q_SLOTS:
    Settings GetSettings() const { return settings_; }

  private:
    Settings settings_;
};

// Qt keeps bus connections by name for the whole process; a fresh number keeps two fakes from
// sharing one.
QAtomicInt nextConnection;

}  // namespace

FakeNetworkManager::FakeNetworkManager(const QString& busAddress,
                                       const QList<FakeConnection>& connections, Serving serving) {
    // Qt D-Bus can marshal the nested map that GetSettings returns only once its type is
    // registered, so this comes before any export.
    qDBusRegisterMetaType<Settings>();
    connectionName_ =
        u"fake-network-manager-"_s + QString::number(nextConnection.fetchAndAddRelaxed(1));
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    // The destructor does not run when the constructor throws, so the connection name is released
    // here.
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connectionName_);
        throw std::runtime_error("FakeNetworkManager: cannot connect: " +
                                 bus.lastError().message().toStdString());
    }

    QList<Manager::Entry> entries;
    int devices = 0;
    int settings = 0;
    // Takes ownership of the object and keeps both lists in step: serve() exports objects_[i] at
    // paths_[i].
    const auto add = [&](const QString& path, QObject* object) {
        objects_.emplace_back(object);
        paths_.append(path);
    };
    for (int i = 0; i < connections.size(); ++i) {
        const FakeConnection& c = connections[i];
        const QString path =
            u"/org/freedesktop/NetworkManager/ActiveConnection/"_s + QString::number(i + 1);
        // Added before the vanished check, so Manager lists the connection although nothing is
        // created for it. Its number is used up as well: after a vanished first connection, the
        // next is ActiveConnection/2.
        entries.append({path, c.id, c.refusesToGoDown, !c.vanished});
        if (c.vanished) continue;
        QList<QDBusObjectPath> devicePaths;
        for (uint type : c.deviceTypes) {
            // Numbering runs on across connections: if the first has two devices, the second one's
            // start at Devices/3.
            const QString device =
                u"/org/freedesktop/NetworkManager/Devices/"_s + QString::number(++devices);
            add(device, new Device(type));
            devicePaths.append(QDBusObjectPath(device));
        }
        const QString settingsPath =
            u"/org/freedesktop/NetworkManager/Settings/"_s + QString::number(++settings);
        Settings values{{u"connection"_s, {{u"id"_s, c.id}, {u"type"_s, c.type}}}};
        if (!c.bluetoothKind.isEmpty())
            values.insert(u"bluetooth"_s, {{u"type"_s, c.bluetoothKind}});
        add(settingsPath, new SettingsConnection(values));
        add(path, new ActiveConnection(c.id, c.type, devicePaths, QDBusObjectPath(settingsPath)));
    }
    // Manager gets its own copy of the entries, so it is created once the list is complete.
    add(kManagerPath, new Manager(entries, &log_));

    try {
        serve(bus, serving);
    } catch (...) {
        // A started thread must be stopped before its QThread member is destroyed, and no
        // destructor call will do that here.
        shutDown();
        throw;
    }
}

void FakeNetworkManager::serve(QDBusConnection& bus, Serving serving) {
    // Calls run in the thread an object lives in. Moved objects answer while the test's thread
    // blocks; otherwise calls wait until that thread runs its event loop.
    if (serving == Serving::Answering) {
        for (auto& object : objects_) object->moveToThread(&thread_);
        thread_.start();
    }
    // The objects first, then the name: nobody sees the name before the objects answer.
    for (int i = 0; i < paths_.size(); ++i)
        if (!bus.registerObject(
                paths_[i], objects_[i].get(),
                QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots))
            throw std::runtime_error("FakeNetworkManager: cannot export " +
                                     paths_[i].toStdString());
    if (!bus.registerService(kService))
        throw std::runtime_error("FakeNetworkManager: cannot own the name: " +
                                 bus.lastError().message().toStdString());
}

FakeNetworkManager::~FakeNetworkManager() { shutDown(); }

// The name goes first, then the objects. The thread has to finish before objects_ is cleared,
// since the objects may live in it; when it was never started, quit() and wait() return at once.
void FakeNetworkManager::shutDown() {
    // Looks up the open connection by its name; it does not make a new one.
    QDBusConnection bus(connectionName_);
    bus.unregisterService(kService);
    for (const QString& path : paths_) bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
    objects_.clear();
}

// Returns a copy made under the lock, so later requests do not change it.
QStringList FakeNetworkManager::deactivationRequests() const {
    QMutexLocker lock(&log_.mutex);
    return log_.requests;
}

}  // namespace testing_support

#include "FakeNetworkManager.moc"
