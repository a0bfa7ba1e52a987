#pragma once
// No sound server for the program while this lives: the sound library reads PULSE_SERVER
// at every connection, and this points it at a socket that is not there. What it was
// before comes back at the end.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace testing_support {

class NoSoundServer {
  public:
    NoSoundServer()
        : had_(qEnvironmentVariableIsSet("PULSE_SERVER")), before_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir_.filePath(QStringLiteral("none"))));
    }
    ~NoSoundServer() {
        if (had_)
            qputenv("PULSE_SERVER", before_);
        else
            qunsetenv("PULSE_SERVER");
    }
    NoSoundServer(const NoSoundServer&) = delete;
    NoSoundServer& operator=(const NoSoundServer&) = delete;

  private:
    QTemporaryDir dir_;
    bool had_;
    QByteArray before_;
};

}  // namespace testing_support
