#include "ShippedFiles.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

#include "MidiFile.h"
#include "files/AtomicFile.h"

namespace dovrin {

QImage flipFrames() {
    QImage image(frameLeft(kFrameCount - 1) + kFrameSize + 4, kFrameTop + kFrameSize + 4,
                 QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = 13.0;
    for (int i = 0; i < kFrameCount; ++i) {
        const QRectF frame(frameLeft(i), kFrameTop, kFrameSize, kFrameSize);
        p.fillRect(frame, QColor(0, 64, 0));
        // The stone turns about its vertical axis: its width follows the cosine of the
        // angle, and the face towards the viewer changes at the quarter turn.
        const double angle = std::numbers::pi * i / (kFrameCount - 1);
        const double width = std::max(1.5, radius * std::abs(std::cos(angle)));
        const QPointF centre = frame.topLeft() + QPointF(14, 14);
        const bool whiteFace = i >= kFrameCount / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 110));  // the stone's rim, seen as it turns
        p.drawEllipse(centre, width + 1.5 * std::abs(std::sin(angle)), radius);
        p.setBrush(whiteFace ? Qt::white : Qt::black);
        p.drawEllipse(centre, width, radius);
    }
    p.end();
    return image;
}

namespace {

constexpr int kTicks = 480;  // per quarter note

struct Note {
    int key;  // 0 for a rest
    double beats;
};

// Keys: middle C is 60.
enum : int {
    C4 = 60,
    D4 = 62,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    Bb4 = 70,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    F5 = 77
};

}  // namespace

QByteArray backgroundTune() {
    const std::vector<Note> melody = {
        {A4, 1},   {C5, 0.5}, {A4, 0.5}, {G4, 1},   {F4, 1},               // F
        {D5, 1.5}, {C5, 0.5}, {A4, 1},   {F4, 1},                          // Dm
        {F4, 0.5}, {G4, 0.5}, {A4, 1},   {Bb4, 1},  {D5, 1},               // Bb
        {C5, 2},   {G4, 1},   {E4, 1},                                     // C
        {F4, 0.5}, {A4, 0.5}, {C5, 1},   {F5, 1},   {E5, 0.5}, {D5, 0.5},  // F
        {C5, 1.5}, {A4, 0.5}, {E5, 1},   {C5, 1},                          // Am
        {D5, 1},   {Bb4, 1},  {F4, 0.5}, {G4, 0.5}, {A4, 1},               // Bb
        {G4, 1},   {E4, 1},   {C4, 1},   {0, 1},                           // C
    };
    // One chord per bar: root for the bass, three keys for the pad.
    struct Chord {
        int root;
        int keys[3];
    };
    const Chord chords[] = {{41, {F4, A4, C5}},  {38, {D4, F4, A4}}, {46, {D4, F4, Bb4}},
                            {36, {E4, G4, C5}},  {41, {F4, A4, C5}}, {45, {E4, A4, C5}},
                            {46, {D4, F4, Bb4}}, {36, {E4, G4, C5}}};

    MidiTrack conductor;
    conductor.trackName("Dovrin");
    conductor.tempo(0, 600000);  // 100 beats a minute

    MidiTrack lead;
    lead.trackName("melody");
    lead.programChange(0, 0, 11);  // vibraphone
    lead.controlChange(0, 0, 7, 90);
    uint32_t t = 0;
    for (const Note& n : melody) {
        const auto length = uint32_t(n.beats * kTicks);
        if (n.key) lead.note(t, length - kTicks / 16, 0, n.key, 84);
        t += length;
    }

    MidiTrack bass;
    bass.trackName("bass");
    bass.programChange(0, 1, 32);  // acoustic bass
    bass.controlChange(0, 1, 7, 95);
    MidiTrack pad;
    pad.trackName("chords");
    pad.programChange(0, 2, 89);  // warm pad
    pad.controlChange(0, 2, 7, 60);
    uint32_t bar = 0;
    for (const Chord& c : chords) {
        bass.note(bar, 2 * kTicks - 40, 1, c.root, 80);
        bass.note(bar + 2 * kTicks, 2 * kTicks - 40, 1, c.root + 7, 72);
        for (int key : c.keys) pad.note(bar, 4 * kTicks - 20, 2, key, 48);
        bar += 4 * kTicks;
    }
    // Eight whole bars: the loop's start follows on the beat after the last bar.
    conductor.endAt(bar);
    return midiFile({conductor, lead, bass, pad}, kTicks);
}

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    return files::writeAtomically(path, bytes).ok();
}

}  // namespace

bool writeShippedFiles(const QString& folder) {
    QDir().mkpath(folder);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!flipFrames().save(&buffer, "BMP")) return false;
    return writeFile(folder + QStringLiteral("/picture.bmp"), bmp) &&
           writeFile(folder + QStringLiteral("/BGM.MID"), backgroundTune());
}

}  // namespace dovrin
