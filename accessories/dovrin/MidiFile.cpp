/*
 * A track gathers its events in call order as finished MIDI bytes with absolute ticks. Only
 * chunk() sorts them and turns the ticks into the delta times the format wants, so tracks can be
 * filled in any time order. midiFile() then joins the chunks behind one header.
 */
#include "MidiFile.h"

#include <algorithm>
#include <initializer_list>

namespace dovrin {
namespace {

void appendBigEndian(QByteArray& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
}

char dataByte(int v) { return char(std::clamp(v, 0, 127)); }
char statusByte(int kind, int channel) { return char(kind | (std::clamp(channel, 0, 15))); }

QByteArray bytes(std::initializer_list<char> list) {
    return QByteArray(list.begin(), qsizetype(list.size()));
}

}  // namespace

QByteArray variableLength(uint32_t value) {
    value = std::min<uint32_t>(value, 0x0FFFFFFF);
    QByteArray out;
    // The last byte goes in first and the loop puts each higher group of 7 bits in front of it:
    // 480 gives 0x60, then 3 with the high bit set, so 83 60. Zero still yields one byte.
    out.prepend(char(value & 0x7F));
    while (value >>= 7) out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

void MidiTrack::add(uint32_t tick, int rank, QByteArray bytes) {
    // The list size before the push numbers the event, which settles ties in chunk().
    events_.push_back({tick, rank, events_.size(), std::move(bytes)});
    end_ = std::max(end_, tick);
}

void MidiTrack::trackName(const QByteArray& name) {
    QByteArray b("\xFF\x03", 2);
    b += variableLength(uint32_t(name.size()));
    b += name;
    add(0, 1, b);
}

void MidiTrack::tempo(uint32_t tick, uint32_t microsecondsPerQuarter) {
    QByteArray b("\xFF\x51\x03", 3);
    // The event has room for three bytes, so a larger value is capped rather than losing its high
    // bits; 600000 becomes 09 27 C0.
    appendBigEndian(b, std::min<uint32_t>(microsecondsPerQuarter, 0xFFFFFF), 3);
    add(tick, 1, b);
}

void MidiTrack::programChange(uint32_t tick, int channel, int program) {
    add(tick, 1, bytes({statusByte(0xC0, channel), dataByte(program)}));
}

void MidiTrack::controlChange(uint32_t tick, int channel, int controller, int value) {
    add(tick, 1, bytes({statusByte(0xB0, channel), dataByte(controller), dataByte(value)}));
}

void MidiTrack::note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
    add(tick, 1, bytes({statusByte(0x90, channel), dataByte(key), dataByte(velocity)}));
    // Rank 0 sorts this before rank 1 events at the same tick. The length must therefore be above
    // 0, or the note-off would precede its own note-on.
    add(tick + length, 0, bytes({statusByte(0x80, channel), dataByte(key), char(0)}));
}

void MidiTrack::endAt(uint32_t tick) { end_ = std::max(end_, tick); }

QByteArray MidiTrack::chunk() const {
    std::vector<const Event*> order;
    for (const Event& e : events_) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) {
        if (a->tick != b->tick) return a->tick < b->tick;
        if (a->rank != b->rank) return a->rank < b->rank;
        return a->order < b->order;
    });
    QByteArray body;
    uint32_t now = 0;
    for (const Event* e : order) {
        body += variableLength(e->tick - now);
        body += e->bytes;
        now = e->tick;
    }
    // add() keeps end_ at or beyond every event's tick, so this difference cannot wrap below zero.
    body += variableLength(end_ - now);
    // The explicit length keeps the final zero byte, which would otherwise end the string early.
    body += QByteArray("\xFF\x2F\x00", 3);
    QByteArray out("MTrk");
    appendBigEndian(out, uint32_t(body.size()), 4);
    return out + body;
}

QByteArray midiFile(const std::vector<MidiTrack>& tracks, int ticksPerQuarter) {
    QByteArray out("MThd");
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 1, 2);
    appendBigEndian(out, uint32_t(tracks.size()), 2);
    appendBigEndian(out, uint32_t(std::clamp(ticksPerQuarter, 1, 0x7FFF)), 2);
    for (const MidiTrack& t : tracks) out += t.chunk();
    return out;
}

}  // namespace dovrin
