#pragma once
// MIDI music through the software synthesizer with a General MIDI sound font. The tune
// is rendered once, on a thread of its own, into samples held in memory, and those are
// played through one audio stream with a large buffer: the synthesizer does its work
// once instead of in small pieces for as long as the game runs, and the stream is open
// only while the music plays. The stream itself goes on from the tune's end to its start,
// so no pause falls between two passes, however busy the window is. Until the samples are
// ready, and for good when there is no sound server or no sound font, the music is silent
// and every call returns at once.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <memory>

#include "MusicDevice.h"

namespace platform {
class PcmStream;
}

namespace dovrin {

class FluidMusic final : public MusicDevice {
  public:
    // soundFonts: the sound font files to try (empty: the standard ones). The music
    // plays on the desktop's sound server.
    explicit FluidMusic(QStringList soundFonts = {});
    ~FluidMusic() override;

    void open(const QString& path) override;
    void seekToStart() override;
    void play() override;
    void stop() override;
    QString mode() override;
    void close() override;

    // The General MIDI sound fonts that Debian installs, most likely first.
    static QStringList standardSoundFonts();
    // A MIDI file longer than this is not a tune of ours and is not read.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // The rendered samples: interleaved stereo, signed 16 bits, at this rate.
    static constexpr int kSampleRate = 44100;
    // The longest tune rendered; the rest of a longer one is not played.
    static constexpr int kMaxSeconds = 300;

    struct Rendering {
        // The tune to its end, then the ring-out of its last sounds.
        QByteArray samples;
        // The frames up to the tune's own end (the end of its longest track): where the
        // next pass begins.
        qsizetype tuneFrames = 0;
    };
    // The tune played through the first sound font that loads; no samples when no sound
    // font loads or the bytes are no tune (or one that makes no sound).
    static Rendering render(const QByteArray& midi, const QStringList& soundFonts);

    struct Loop {
        QByteArray samples;
        qsizetype loopStart = 0;  // frames: where playing goes on after the end
    };
    // The rendered tune as played over and over: the first pass as rendered, every later
    // pass with the ring-out of the pass before laid over its opening, as if the tune went
    // on. Without a ring-out the tune is its own loop.
    static Loop loopOf(const Rendering& rendering);

    struct Shared;

  private:
    void samplesReady();
    void startStream();
    // The tune has been rendered and can be played.
    bool ready() const { return !loop_.samples.isEmpty(); }

    QStringList soundFonts_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QObject> context_;  // receives the rendering thread's call
    std::unique_ptr<platform::PcmStream> stream_;
    Loop loop_;
    bool wantPlay_ = false;
};

}  // namespace dovrin
