#pragma once
// An X server of the test program's own (Xvfb on a display it picks itself), and a tray
// host (trayer) and a window manager (openbox) on it that a test starts and stops.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/mail/ChildProcess.h"

namespace testing_support {

class XvfbSession {
  public:
    // Starts the server with one screen of the given size and sets DISPLAY to it;
    // throws std::runtime_error when it cannot start.
    explicit XvfbSession(const QString& screen = QStringLiteral("1024x768x24"));
    ~XvfbSession();
    QString display() const { return display_; }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> server_;
    QString display_;
};

// A tray host on the current DISPLAY for as long as it lives.
class TrayHost {
  public:
    TrayHost();
    ~TrayHost();
    void stop();

  private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> host_;
};

// A window manager on the current DISPLAY for as long as it lives: windows get their
// frames and captions, as on a desktop.
class WindowManager {
  public:
    WindowManager();
    ~WindowManager();

  private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> manager_;
};

}  // namespace testing_support
