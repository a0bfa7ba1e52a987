#pragma once
// The background music as the window drives it: opened once, rewound and played at
// every new game and whenever it has played to its end, stopped at the end of a game.
// A device that could not be opened answers every call silently.

#include <QString>

namespace dovrin {

class MusicDevice {
  public:
    virtual ~MusicDevice() = default;
    virtual void open(const QString& path) = 0;
    virtual void seekToStart() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    // "playing", "stopped", or empty while the device is not (or not yet) open.
    virtual QString mode() = 0;
    virtual void close() = 0;
};

}  // namespace dovrin
