/*
 * Runs a private sound server as a child process and records what its null sink plays into a raw
 * file, which is then measured. The server's constructor returns only once pactl gets an answer,
 * and the recorder's only once a first frame is on disk, so a test can play sound straight after
 * either. Positions are frame numbers counted from the start of the recording: a test notes
 * frames(), lets the program play, waits for more frames and examines the range between. The waits
 * poll the server or the growing file.
 */
#include "support/PulseAudioSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

// One frame is a left and a right sample of 16 bits each: 2 * 2 bytes.
constexpr int kFrameBytes = 4;
// Louder than any rounding noise.
constexpr int kHeard = 200;

}  // namespace

PulseAudioSession::PulseAudioSession() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for PulseAudio");
    const QString socket = dir_.filePath(QStringLiteral("native"));
    server_ = QStringLiteral("unix:") + socket;
    // Its own home, runtime and state folders: nothing of the user's server or settings
    // is read or changed. -n: no start-up script, only the two modules named here.
    server_process_ = std::make_unique<ChildProcess>(
        QStringList{
            QStringLiteral("/usr/bin/env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
            QStringLiteral("HOME=") + dir_.path(),
            QStringLiteral("PULSE_RUNTIME_PATH=") + dir_.filePath(QStringLiteral("run")),
            QStringLiteral("PULSE_STATE_PATH=") + dir_.filePath(QStringLiteral("state")),
            QStringLiteral("XDG_CONFIG_HOME=") + dir_.filePath(QStringLiteral("config")),
            QStringLiteral("/usr/bin/pulseaudio"), QStringLiteral("-n"),
            QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
            QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
            QStringLiteral("module-null-sink sink_name=") + sinkName() +
                QStringLiteral(" rate=44100 channels=2"),
            QStringLiteral("-L"),
            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket},
        dir_.filePath(QStringLiteral("pulseaudio.out")));
    qputenv("PULSE_SERVER", server_.toLocal8Bit());
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A server that has exited will not answer any more, so its log is reported at once
        // instead of after the full 20 seconds.
        if (!server_process_->running()) break;
        // The socket's file alone does not show that the server answers, so a pactl request has to
        // succeed too.
        if (QFile::exists(socket) && !pactl({QStringLiteral("info")}).isEmpty()) return;
        QThread::msleep(50);
    }
    QFile log(dir_.filePath(QStringLiteral("pulseaudio.out")));
    (void)log.open(QIODevice::ReadOnly);
    throw std::runtime_error("PulseAudio did not start: " + log.readAll().toStdString());
}

PulseAudioSession::~PulseAudioSession() {
    // The server stops here while dir_, which holds its socket and log, still exists: members are
    // destroyed after this body.
    if (server_process_) server_process_->stop(3000);
}

// When the constructor throws, the static stays unconstructed and the next call tries to start a
// server again.
PulseAudioSession& PulseAudioSession::shared() {
    static PulseAudioSession session;
    return session;
}

QString PulseAudioSession::pactl(const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Names this server explicitly, so the request reaches it even while PULSE_SERVER of the test
    // process points elsewhere, as under NoSoundServer.
    env.insert(QStringLiteral("PULSE_SERVER"), server_);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/pactl"), arguments);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList PulseAudioSession::playbackStreams() const {
    return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
        .split(u'\n', Qt::SkipEmptyParts);
}

bool PulseAudioSession::waitUntilNoStreams(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (!playbackStreams().isEmpty()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

MonitorRecording::MonitorRecording(const PulseAudioSession& session) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the recording");
    file_ = dir_.filePath(QStringLiteral("monitor.raw"));
    // A short latency: what is played reaches the file within a fraction of a second.
    recorder_ = std::make_unique<ChildProcess>(
        QStringList{QStringLiteral("/usr/bin/env"),
                    QStringLiteral("PULSE_SERVER=") + session.server(),
                    QStringLiteral("/usr/bin/parec"),
                    QStringLiteral("--device=") + PulseAudioSession::sinkName() +
                        QStringLiteral(".monitor"),
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                    QStringLiteral("--latency-msec=50"), file_},
        dir_.filePath(QStringLiteral("parec.out")));
    // Frame 0 has to be in the file first; otherwise sound played right after construction could
    // be missed.
    if (!waitForFrames(0, 1)) throw std::runtime_error("the monitor recording did not start");
}

MonitorRecording::~MonitorRecording() {
    if (recorder_) recorder_->stop(3000);
}

// The division drops a frame that is only partly written: 4098 bytes count as 1024 frames.
qint64 MonitorRecording::frames() const { return QFileInfo(file_).size() / kFrameBytes; }

std::vector<int16_t> MonitorRecording::samples(qint64 from, qint64 to) const {
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly) || to <= from || !f.seek(from * kFrameBytes)) return {};
    const QByteArray bytes = f.read((to - from) * kFrameBytes);
    // The read may end before `to`, so the size follows the bytes received: 10 bytes hold 2 whole
    // frames, hence 4 samples.
    std::vector<int16_t> out(size_t(bytes.size() / kFrameBytes) * 2);
    // Joins the low byte and the high byte of s16le, so 0x34 0x12 becomes 0x1234. Without the
    // uint8_t casts a low byte of 0x80 or more could be sign-extended and overwrite the high one.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return out;
}

int MonitorRecording::peak(qint64 from, qint64 to) const {
    int result = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (const int16_t v : samples(from, to)) result = std::max(result, std::abs(int(v)));
    return result;
}

qint64 MonitorRecording::longestSilence(qint64 from, qint64 to, int level) const {
    const std::vector<int16_t> v = samples(from, to);
    qint64 longest = 0;
    qint64 run = 0;
    // Steps by frame, and one loud channel ends the run. With level 10 the frames (0,3) (12,0)
    // (1,1) (2,2) give runs of 1, 0, 1, 2, so the result is 2.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const bool quiet = std::abs(int(v[i])) < level && std::abs(int(v[i + 1])) < level;
        run = quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

bool MonitorRecording::waitForFrames(qint64 from, qint64 count, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // Counts from the start of the recording, so `from` may lie ahead of what is recorded, as
    // silentFromNow() uses it.
    while (frames() < from + count) {
        if (deadline.hasExpired()) return false;
        // The programs under test keep playing meanwhile.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool MonitorRecording::waitUntilHeard(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    qint64 from = frames();
    while (!deadline.hasExpired()) {
        // Listens in pieces of at least 4410 frames, a tenth of a second. Each piece starts where
        // the last one ended, so no frame between them goes unheard.
        if (!waitForFrames(from, kRate / 10)) return false;
        const qint64 to = frames();
        if (peak(from, to) > kHeard) return true;
        from = to;
    }
    return false;
}

bool MonitorRecording::silentFromNow() const {
    // The sink plays out what it had taken from a stream before it went.
    const qint64 from = frames() + kRate / 2;
    if (!waitForFrames(from, kRate)) return false;
    // Demands exact zeros, not just less than kHeard. Called at frame 100000, it skips 22050
    // frames and checks 122050 up to 166150.
    return peak(from, from + kRate) == 0;
}

}  // namespace testing_support
