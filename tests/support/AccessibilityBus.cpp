#include "support/AccessibilityBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QTest>
#include <QThread>
#include <stdexcept>
#include <utility>

#include "support/Settle.h"

namespace testing_support {

namespace {

constexpr int kAnswerLimitMs = 30000;
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// Bits of the state set a screen reader reads a window's presence from.
constexpr int kShowing = 25;
constexpr int kVisible = 30;

using Reference = std::pair<QString, QString>;  // bus name, object path

// The first line of a file a process writes, once the line is whole.
QString firstLine(const QString& file, ChildProcess& writer) {
    for (int i = 0; i < 400; ++i) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            const qsizetype end = text.indexOf('\n');
            if (end > 0) return QString::fromUtf8(text.left(end));
        }
        if (!writer.running()) break;
        QThread::msleep(50);
    }
    return {};
}

std::vector<Reference> references(const QVariant& value) {
    std::vector<Reference> out;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> name >> path;
        arg.endStructure();
        out.emplace_back(name, path.path());
    }
    arg.endArray();
    return out;
}

}  // namespace

AccessibilityBus::AccessibilityBus() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the session bus");
    const QString out = dir_.filePath(QStringLiteral("session-bus.out"));
    session_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/bin/dbus-daemon"), QStringLiteral("--session"),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:dir=") + dir_.path()},
        out);
    const QString address = firstLine(out, *session_);
    if (address.isEmpty()) throw std::runtime_error("the session bus did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // The launcher puts the accessibility bus's socket into the runtime folder it finds;
    // this one's goes with the session bus.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    // Switched on as a screen reader starting on the desktop switches it on. Qt reads the
    // launcher's status once, as soon as the launcher takes its name on the bus, which
    // on a busy machine can be before the status says so; and Qt does not read it again.
    // Told to be on regardless, it joins whenever the launcher is there.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    launcher_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                    QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1"),
                    QStringLiteral("--screen-reader=1")},
        dir_.filePath(QStringLiteral("launcher.out")));
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
}

AccessibilityBus::~AccessibilityBus() {
    // The launcher stops the accessibility bus, and the registry ends with it.
    if (launcher_) launcher_->stop(2000);
    if (session_) session_->stop(2000);
}

ScreenReader::ScreenReader() : connectionName_(QStringLiteral("screen-reader")) {
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage answer = session.call(ask, QDBus::Block, kAnswerLimitMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        throw std::runtime_error("no accessibility bus on the session bus: " +
                                 answer.errorMessage().toStdString());
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(answer.arguments().at(0).toString(), connectionName_));
    if (!bus_->isConnected())
        throw std::runtime_error("cannot connect to the accessibility bus: " +
                                 bus_->lastError().message().toStdString());
}

ScreenReader::~ScreenReader() {
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<std::vector<BusWindow>> ScreenReader::programWindows() {
    // Asked without blocking: the program under test answers on this very thread.
    const auto ask = [this](const QString& service, const QString& path, const QString& interface,
                            const QString& method,
                            const QVariantList& args = {}) -> std::optional<QVariant> {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        const QDBusPendingCall call = bus_->asyncCall(m, kAnswerLimitMs);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, kAnswerLimitMs + 5000))
            return std::nullopt;
        const QDBusMessage reply = call.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().at(0);
    };
    const auto apps = ask(kRegistry, kRoot, kAccessible, QStringLiteral("GetChildren"));
    if (!apps) return std::nullopt;
    const uint me = uint(QCoreApplication::applicationPid());
    for (const auto& [app, appPath] : references(*apps)) {
        const auto pid =
            ask(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"),
                QStringLiteral("GetConnectionUnixProcessID"), {app});
        if (!pid || pid->toUInt() != me) continue;
        const auto children = ask(app, appPath, kAccessible, QStringLiteral("GetChildren"));
        if (!children) return std::nullopt;
        std::vector<BusWindow> windows;
        for (const auto& [bus, path] : references(*children)) {
            BusWindow w;
            w.path = path;
            if (const auto name = ask(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}))
                w.name = name->value<QDBusVariant>().variant().toString();
            if (const auto state = ask(bus, path, kAccessible, QStringLiteral("GetState"))) {
                const QList<uint> bits = qdbus_cast<QList<uint>>(*state);
                const auto has = [&bits](int bit) {
                    return bits.size() > bit / 32 && (bits.at(bit / 32) >> (bit % 32)) & 1u;
                };
                w.showing = has(kShowing);
                w.visible = has(kVisible);
            }
            windows.push_back(w);
        }
        return windows;
    }
    return std::nullopt;
}

void ScreenReader::listen() {
    // A toolkit sends only what someone listens for; whether a window is active goes
    // with the window events.
    for (const char* kind : {"object:state-changed", "object:children-changed", "window:"}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                           kRegistry, QStringLiteral("RegisterEvent"));
        m.setArguments({QString::fromLatin1(kind), QStringList(), QString()});
        const QDBusMessage answer = bus_->call(m, QDBus::Block, kAnswerLimitMs);
        if (answer.type() != QDBusMessage::ReplyMessage)
            throw std::runtime_error("the registry refused a listener: " +
                                     answer.errorMessage().toStdString());
    }
    for (const QString& member :
         {QStringLiteral("StateChanged"), QStringLiteral("ChildrenChanged")})
        if (!bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                           member, this, SLOT(hear(QDBusMessage))))
            throw std::runtime_error("cannot listen on the accessibility bus");
}

void ScreenReader::hear(const QDBusMessage& event) {
    // (detail, value, value2, data, …): a child's reference comes as the data.
    const QVariantList args = event.arguments();
    if (args.size() < 4) return;
    BusEvent e{event.path(), event.member(), args.at(0).toString(), args.at(1).toInt(), {}};
    if (e.member == u"ChildrenChanged") {
        const QDBusArgument child =
            args.at(3).value<QDBusVariant>().variant().value<QDBusArgument>();
        if (child.currentType() == QDBusArgument::StructureType) {
            QString bus;
            QDBusObjectPath path;
            child.beginStructure();
            child >> bus >> path;
            child.endStructure();
            e.child = path.path();
        }
    }
    heard_.push_back(e);
}

void ScreenReader::catchUp() {
    // The program sends its events before its answer to a later question, and they
    // reach this reader in that order: once the answer is in, the events are queued here.
    programWindows();
    [[maybe_unused]] const bool handled = postedEventsHandled();
}

}  // namespace testing_support
