#pragma once
// Playing a wave file with the four options of the window's hidden switches, through a
// sound output that the caller gives: the real one on the machine's audio device, a
// recording one in tests.

#include <QString>

#include "WaveFile.h"

namespace dizizod {

// Where sounds go. One program plays one sound at a time.
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // Stops every sound of this program.
    virtual void stopAll() = 0;
    virtual bool isPlaying() const = 0;
    // Starts the sound, repeating it until stopped when `loop`; with `sync` returns only
    // when it has ended. False when the device refuses it (none there, format not
    // supported).
    virtual bool play(const WaveSound& sound, bool loop, bool sync) = 0;
};

enum PlayCode : int {
    PlayStarted = 0,
    PlayTooLargeForMemory = 1,
    PlayBadFlags = 2,
    PlayReadError = 3,
    PlayRefused = 4,
};

// The largest file that memory mode reads in.
inline constexpr qint64 kMemoryModeLimit = 2097152;

// purgeFirst stops what plays before anything else; sync and loop together are refused.
// Memory mode reads the whole file first (too large: 1, unreadable or empty: 3); a file
// the output cannot play, a missing one, or a sound of this program still playing make
// the output refuse (4).
int PlaySoundFile(SoundSink& sink, const QString& path, bool sync, bool loop, bool onMemory,
                  bool purgeFirst);

// The error box's text for a code other than 0.
QString playErrorText(int code);

}  // namespace dizizod
