#pragma once
// A named pipe that notices when anything opens it for reading. A reader that opened it
// would wait for a writer for good and hang the test; the watch then plays the writer
// once (opens and closes its end), so the reader gets an end of file and the test ends
// with a failure instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

class PipeWatch {
  public:
    explicit PipeWatch(const QString& path) : path_(QFile::encodeName(path)) {
        if (::mkfifo(path_.constData(), 0600) != 0) throw std::runtime_error("cannot make a pipe");
        watcher_ = std::thread([this] {
            while (!stop_) {
                // Without a reader a non-blocking open for writing fails at once.
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWatch() {
        stop_ = true;
        watcher_.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // True when something opened the pipe for reading since the watch began.
    bool openedByAReader() const { return opened_; }

  private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

}  // namespace testing_support
