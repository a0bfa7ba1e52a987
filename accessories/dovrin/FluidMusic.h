#pragma once
// MIDI music through the software synthesizer with a General MIDI sound font. The tune
// is rendered once, on a thread of its own, into samples held in memory, and those are
// played through one audio stream with a large buffer: the synthesizer does its work
// once instead of in small pieces for as long as the game runs, and the stream is open
// only while the music plays. Until the samples are ready, and for good when there is no
// sound server or no sound font, the music is silent and every call returns at once.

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

    // The tune played to its end through the first sound font that loads, with the
    // notes' last sounds let ring out; empty when no sound font loads or the bytes are
    // no tune (or one that makes no sound).
    static QByteArray render(const QByteArray& midi, const QStringList& soundFonts);

    struct Shared;

  private:
    void samplesReady();
    void startStream();

    QStringList soundFonts_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QObject> context_;  // receives the rendering thread's call
    std::unique_ptr<platform::PcmStream> stream_;
    QByteArray samples_;
    bool ready_ = false;
    bool wantPlay_ = false;
};

}  // namespace dovrin
