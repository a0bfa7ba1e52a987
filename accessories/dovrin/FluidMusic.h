#pragma once
// MIDI music through the software synthesizer with a General MIDI sound font. Opening
// the sound font and the audio device happens on a thread of its own, so a slow or
// missing device never holds the window; until it is ready, and for good when there is
// no audio device, the music is silent and every call returns at once.

#include <QStringList>
#include <memory>

#include "MusicDevice.h"

namespace dovrin {

class FluidMusic final : public MusicDevice {
  public:
    // drivers: the audio drivers to try, in order (empty: the desktop's usual ones that
    // this synthesizer offers); soundFonts: the sound font files to try.
    explicit FluidMusic(QStringList drivers = {}, QStringList soundFonts = {});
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

    struct Engine;

  private:
    std::shared_ptr<Engine> engine_;
    QStringList drivers_;
    QStringList soundFonts_;
};

}  // namespace dovrin
