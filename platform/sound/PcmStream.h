#pragma once
// Samples held in memory, played on an audio device through one stream with a large
// buffer that is topped up a few times a second in big pieces: the program and the sound
// server wake a few times a second instead of hundreds, and the stream exists only while
// something plays. A sound that ends by itself leaves its stream open until stop().

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;
class QIODevice;

namespace platform {

class PcmStream final : public QObject {
    Q_OBJECT
  public:
    // How much sound the stream holds ahead, and how often it is topped up.
    static constexpr int kBufferMs = 2000;
    static constexpr int kTopUpMs = 500;

    explicit PcmStream(QObject* parent = nullptr);
    ~PcmStream() override;

    // Opens a stream on `device` and plays `samples` (whole frames of `format`) from the
    // start, over and over when `loop`. False, with nothing open, when the device is
    // null, takes no such format or refuses the stream, or there is nothing to play.
    bool start(const QAudioDevice& device, const QAudioFormat& format, QByteArray samples,
               bool loop);
    // Closes the stream; what it still held is dropped.
    void stop();

    bool isOpen() const { return sink_ != nullptr; }
    // True from start() until a sound played once has been heard to its end (a loop
    // plays until stop()).
    bool isPlaying() const;

  signals:
    // A sound played once has been heard to its end.
    void finished();

  private:
    void topUp();

    std::unique_ptr<QAudioSink> sink_;
    QIODevice* input_ = nullptr;  // the sink's
    QTimer topUpTimer_;
    QElapsedTimer sinceLastWrite_;
    QByteArray samples_;
    qsizetype position_ = 0;
    qint64 lengthUs_ = 0;
    bool loop_ = false;
    bool allWritten_ = false;
    bool finished_ = false;
};

}  // namespace platform
