#include "support/XvfbSession.h"

#include <QFile>
#include <QThread>
#include <stdexcept>

namespace testing_support {

XvfbSession::XvfbSession(const QString& screen) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for Xvfb");
    const QString out = dir_.filePath(QStringLiteral("xvfb.out"));
    // -displayfd: the server takes a free display and writes its number to our file.
    server_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/bin/Xvfb"), QStringLiteral("-displayfd"),
                    QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")},
        out);
    for (int i = 0; i < 400; ++i) {
        // The number comes on a line of its own; the server's complaints about displays
        // taken meanwhile share the file.
        QFile f(out);
        if (f.open(QIODevice::ReadOnly)) {
            QList<QByteArray> lines = f.readAll().split('\n');
            lines.removeLast();  // not ended yet: perhaps half written
            for (const QByteArray& line : lines) {
                bool number = false;
                if (!line.isEmpty()) line.toUInt(&number);
                if (!number) continue;
                display_ = u':' + QString::fromLatin1(line);
                qputenv("DISPLAY", display_.toLatin1());
                return;
            }
        }
        if (!server_->running()) break;
        QThread::msleep(50);
    }
    throw std::runtime_error("Xvfb did not start");
}

XvfbSession::~XvfbSession() {
    if (server_) server_->stop(2000);
}

TrayHost::TrayHost() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for trayer");
    host_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/bin/trayer"), QStringLiteral("--edge"),
                    QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                    QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                    QStringLiteral("32")},
        dir_.filePath(QStringLiteral("trayer.out")));
}

TrayHost::~TrayHost() { stop(); }

void TrayHost::stop() {
    if (host_) host_->stop(2000);
    host_.reset();
}

WindowManager::WindowManager() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for openbox");
    // openbox runs its start-up command once it manages the screen: windows shown after
    // that get their frames at once.
    const QString ready = dir_.filePath(QStringLiteral("ready"));
    manager_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/bin/openbox"), QStringLiteral("--sm-disable"),
                    QStringLiteral("--startup"), QStringLiteral("/usr/bin/touch ") + ready},
        dir_.filePath(QStringLiteral("openbox.out")));
    for (int i = 0; i < 200 && !QFile::exists(ready); ++i) {
        if (!manager_->running()) break;
        QThread::msleep(50);
    }
    if (!QFile::exists(ready)) throw std::runtime_error("openbox did not start");
}

WindowManager::~WindowManager() {
    if (manager_) manager_->stop(2000);
}

}  // namespace testing_support
