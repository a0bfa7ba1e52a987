#pragma once
// A small Standard MIDI File writer: tracks of timed channel and meta events, written as
// format 1 with delta times in variable-length quantities.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace dovrin {

// A number as 1 to 4 bytes of 7 bits, most significant first, the high bit set on every
// byte but the last. Values above 0x0FFFFFFF do not fit and are cut to that.
QByteArray variableLength(uint32_t value);

class MidiTrack {
  public:
    void trackName(const QByteArray& name);
    void tempo(uint32_t tick, uint32_t microsecondsPerQuarter);
    void programChange(uint32_t tick, int channel, int program);
    void controlChange(uint32_t tick, int channel, int controller, int value);
    // A note from tick for length ticks.
    void note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
    // The track lasts at least until tick, also when its last event comes earlier: a tune
    // ends at its bar line, not at its last note-off.
    void endAt(uint32_t tick);

    // The track chunk ("MTrk", length, events in time order, end of track). Events at
    // the same tick keep the order they were added in, except that note-offs go first,
    // so a note repeated at once is not cut short.
    QByteArray chunk() const;

  private:
    struct Event {
        uint32_t tick;
        int rank;  // note-offs before everything else at the same tick
        size_t order;
        QByteArray bytes;
    };
    void add(uint32_t tick, int rank, QByteArray bytes);

    std::vector<Event> events_;
    uint32_t end_ = 0;
};

// The whole file: header chunk with format 1, the track count and the ticks per
// quarter note, then the tracks.
QByteArray midiFile(const std::vector<MidiTrack>& tracks, int ticksPerQuarter);

}  // namespace dovrin
