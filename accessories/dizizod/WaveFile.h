#pragma once
// Reading a RIFF wave file from bytes. Every length in the file is checked against the
// bytes that are really there: a chunk that claims more than the file holds is never
// read past the end.

#include <QByteArray>
#include <QString>
#include <optional>

namespace dizizod {

struct WaveSound {
    enum class Sample { UInt8, Int16, Int32, Float };
    Sample sample = Sample::Int16;
    int channels = 0;
    int sampleRate = 0;
    int bytesPerFrame = 0;
    QByteArray data;  // whole frames only

    qint64 frames() const { return bytesPerFrame ? data.size() / bytesPerFrame : 0; }
};

// The sound, or nothing when the bytes are no wave file we can play; `why` then says
// what is wrong (for tests and diagnostics). A data chunk whose length runs past the
// end of the file gives the whole frames that are there.
std::optional<WaveSound> readWave(const QByteArray& bytes, QString* why = nullptr);

// A plain PCM wave file of the given sound, for the generator and for tests.
QByteArray waveFileBytes(const WaveSound& sound);

}  // namespace dizizod
