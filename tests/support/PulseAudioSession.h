#pragma once
// A sound server of the test program's own: PulseAudio with one null sink (no sound
// hardware needed), listening on a socket in a temporary folder; PULSE_SERVER points the
// program's sound at it. The sink's monitor can be recorded, to hear what was played.
//
// The sound library of a process connects to one server for the life of the process:
// tests take the one server of their program through PulseAudioSession::shared().

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/mail/ChildProcess.h"

namespace testing_support {

class PulseAudioSession {
  public:
    // Starts the server and sets PULSE_SERVER to it; throws std::runtime_error when it
    // cannot start.
    PulseAudioSession();
    ~PulseAudioSession();

    // The program's server, started at the first call and stopped when the program ends.
    static PulseAudioSession& shared();

    QString server() const { return server_; }
    // The null sink's name; its monitor source is this name + ".monitor".
    static QString sinkName() { return QStringLiteral("tovaro_null"); }
    // Runs pactl against this server with the arguments; its output, or empty on failure.
    QString pactl(const QStringList& arguments) const;
    // The playback streams open on the server now, one "id ..." line each.
    QStringList playbackStreams() const;
    // Waits (generously, the program's events running) until no playback stream is open.
    bool waitUntilNoStreams(int timeoutMs = 30000) const;

  private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> server_process_;
    QString server_;
};

// The null sink's monitor recorded from construction on: 16-bit stereo at 44100 Hz.
class MonitorRecording {
  public:
    static constexpr int kRate = 44100;

    explicit MonitorRecording(const PulseAudioSession& session);
    ~MonitorRecording();

    // Frames recorded so far.
    qint64 frames() const;
    // The largest magnitude of any sample in frames [from, to); 0 for silence.
    int peak(qint64 from, qint64 to) const;
    // The longest run of frames in [from, to) in which no sample reaches `level`.
    qint64 longestSilence(qint64 from, qint64 to, int level) const;
    // Waits (generously, the program's events running) until `count` more frames than
    // `from` have been recorded.
    bool waitForFrames(qint64 from, qint64 count, int timeoutMs = 30000) const;
    // Waits until a sample louder than any rounding noise is recorded; false if none
    // comes within the time.
    bool waitUntilHeard(int timeoutMs = 60000) const;
    // Skips what the sink may still be playing out, then listens for a second: true when
    // that second is silent.
    bool silentFromNow() const;

  private:
    // The samples of frames [from, to) as recorded, the two channels of a frame in turn.
    std::vector<int16_t> samples(qint64 from, qint64 to) const;

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<ChildProcess> recorder_;
};

}  // namespace testing_support
