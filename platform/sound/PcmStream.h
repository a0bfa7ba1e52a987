#pragma once
// Samples held in memory, played on the desktop's sound server through one stream of
// its own. A thread of the stream's own hands the samples over in big pieces against a
// buffer of seconds, so that the server asks for more only a few times a second and the
// program's other threads are not woken at all. The stream exists only while something
// plays: stop() closes it at once. A sound that ends by itself leaves its stream open
// until stop().

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

// The samples' layout: interleaved frames of `channels` samples, little-endian.
struct PcmFormat {
    enum class Sample { UInt8, Int16, Int32, Float };
    int sampleRate = 0;
    int channels = 0;
    Sample sample = Sample::Int16;

    int bytesPerFrame() const;
};

class PcmStream final : public QObject {
    Q_OBJECT
  public:
    // How much sound the server holds ahead of what is heard, and how much it asks for
    // at a time.
    static constexpr int kBufferMs = 2000;
    static constexpr int kRequestMs = 500;

    // streamName: what the sound server shows for the stream (the program's name goes
    // with it).
    explicit PcmStream(QString streamName, QObject* parent = nullptr);
    ~PcmStream() override;

    // Opens a stream on the sound server and plays `samples` (whole frames of `format`)
    // from the start, over and over when `loop`. False at once, with nothing open, when
    // there is no sound server, it refuses the stream, the format is not one it takes,
    // or there is nothing to play.
    bool start(const PcmFormat& format, QByteArray samples, bool loop);
    // Plays `samples` from the start once, then from frame `loopStart` over and over until
    // stop(): an opening heard once, then the loop without a break between its end and
    // its start. False as start() is, and when `loopStart` is not a frame of the samples.
    bool startLoop(const PcmFormat& format, QByteArray samples, qsizetype loopStart);
    // Whether the desktop's sound server takes connections now; false at once when there
    // is none. Opens no stream.
    static bool serverReachable();
    // Closes the stream at once; what it still held is dropped.
    void stop();

    bool isOpen() const { return player_ != nullptr; }
    // True from start() until a sound played once has been heard to its end, or the
    // server has gone (a loop plays until stop()).
    bool isPlaying() const { return player_ != nullptr && !ended_; }

    struct Player;

  signals:
    // A sound played once has been heard to its end, or the server went away while it
    // played; on the thread that started it.
    void finished();

  private:
    bool open(const PcmFormat& format, QByteArray samples, bool loop, qsizetype loopStart);
    void ended(unsigned generation);

    QString streamName_;
    std::unique_ptr<Player> player_;
    unsigned generation_ = 0;
    bool ended_ = false;
};

}  // namespace platform
