/*
 * Writes a bus configuration and one service file for each activatable name into a temporary
 * folder, starts dbus-daemon on them and waits for its address. The order matters, since the
 * daemon gets the configuration on its command line and must find it complete. The address comes
 * back through the child's output file, which the constructor polls.
 */
#include "platform/dialup/PrivateBus.h"

#include <QDir>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Bytes.h"
#include "support/mail/ChildProcess.h"

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// Bounds the whole wait for the address, not one round of polling.
constexpr int kStartTimeoutMs = 10000;

// Anyone on the bus may own any name and call anything; only the service folder given
// here is searched, so no service of the machine's can be started on it.
QByteArray configuration(const QString& socket, const QString& services) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           socket.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" +
           services.toUtf8() +
           "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

PrivateBus::PrivateBus(const QMap<QString, QString>& activatable) {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tovaro-bus-XXXXXX"_s);
    if (!dir_->isValid()) throw std::runtime_error("PrivateBus: no temporary folder");
    const QString services = path(u"services"_s);
    if (!QDir().mkpath(services)) throw std::runtime_error("PrivateBus: no service folder");
    // A key a.b gives services/a.b.service, with the key again as Name. With an empty map the
    // folder stays empty and nothing can be activated.
    for (auto it = activatable.begin(); it != activatable.end(); ++it)
        writeBytes(
            services + u'/' + it.key() + u".service"_s,
            "[D-BUS Service]\nName=" + it.key().toUtf8() + "\nExec=" + it.value().toUtf8() + '\n');
    const QString config = path(u"bus.conf"_s);
    writeBytes(config, configuration(path(u"bus"_s), services));

    // The daemon prints its address once it listens.
    const QString out = path(u"dbus-daemon.out"_s);
    // With --nofork the daemon stays the direct child, so running() and stop() act on the daemon
    // itself and not on a parent that has already exited.
    daemon_ = std::make_unique<ChildProcess>(
        QStringList{u"/usr/bin/dbus-daemon"_s, u"--config-file="_s + config, u"--nofork"_s,
                    u"--nopidfile"_s, u"--print-address"_s},
        out);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (address_.isEmpty()) {
        for (const QByteArray& line : readBytes(out).split('\n'))
            if (line.startsWith("unix:")) address_ = QString::fromUtf8(line.trimmed());
        if (!address_.isEmpty()) break;
        // Reached only when this round found no address, so a daemon that answers late is still
        // accepted. A throwing constructor runs no destructor, hence the stop() here.
        if (!daemon_->running() || std::chrono::steady_clock::now() > deadline) {
            daemon_->stop();
            throw std::runtime_error("PrivateBus: dbus-daemon did not start:\n" +
                                     readBytes(out).toStdString());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Stopped before the members go, so the folder with the socket is still there while the daemon
// runs.
PrivateBus::~PrivateBus() { daemon_->stop(); }

QString PrivateBus::path(const QString& name) const { return dir_->path() + u'/' + name; }

}  // namespace testing_support
