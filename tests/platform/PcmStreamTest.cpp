// Samples played through one stream on a sound server of the test's own (PulseAudio with
// a null sink, its monitor recorded): what is refused, a sound played once heard whole and
// then reported, one stopped before its end cut off there, a loop that goes on until
// stopped, and the stream gone at a stop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <vector>

#include "sound/PcmStream.h"
#include "support/NoSoundServer.h"
#include "support/PulseAudioSession.h"
#include "support/Settle.h"

using platform::PcmFormat;
using platform::PcmStream;
using testing_support::MonitorRecording;
using testing_support::PulseAudioSession;

namespace {

constexpr int kRate = 44100;

PcmFormat stereo16() {
    PcmFormat f;
    f.sampleRate = kRate;
    f.channels = 2;
    f.sample = PcmFormat::Sample::Int16;
    return f;
}

// A 440 Hz tone, well above any rounding noise, 16-bit stereo.
QByteArray tone(int ms, int amplitude = 8000) {
    const int frames = kRate * ms / 1000;
    std::vector<int16_t> v(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        v[size_t(2 * i)] = v[size_t(2 * i + 1)] =
            int16_t(amplitude * std::sin(2 * M_PI * 440.0 * i / kRate));
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * 2));
}

// Frames of the recording in [from, to) whose 10 ms stretch is louder than `level`.
qint64 loudFrames(const MonitorRecording& rec, qint64 from, qint64 to, int level = 1000) {
    constexpr qint64 kStretch = kRate / 100;
    qint64 loud = 0;
    for (qint64 f = from; f + kStretch <= to; f += kStretch)
        if (rec.peak(f, f + kStretch) > level) loud += kStretch;
    return loud;
}

class PcmStreamHeard : public ::testing::Test {
  protected:
    PulseAudioSession& session = PulseAudioSession::shared();
};

TEST_F(PcmStreamHeard, RefusesAtOnceWhatItCannotPlayAndOpensNothing) {
    struct Case {
        const char* what;
        PcmFormat format;
        QByteArray samples;
    };
    PcmFormat noRate = stereo16();
    noRate.sampleRate = 0;
    PcmFormat noChannels = stereo16();
    noChannels.channels = 0;
    PcmFormat tooManyChannels = stereo16();
    tooManyChannels.channels = 300;
    const Case cases[] = {
        {"no rate", noRate, tone(100)},
        {"no channels", noChannels, tone(100)},
        {"too many channels", tooManyChannels, tone(100)},
        {"nothing to play", stereo16(), {}},
        {"less than one frame", stereo16(), QByteArray(3, '\x10')},
    };
    PcmStream stream(QStringLiteral("tone"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(stream.start(c.format, c.samples, false));
        EXPECT_FALSE(stream.isOpen());
        EXPECT_FALSE(stream.isPlaying());
    }
    // A loop that would go on from outside the samples.
    const qsizetype frames = tone(100).size() / 4;
    for (const qsizetype loopStart : {qsizetype(-1), frames, frames + 1}) {
        SCOPED_TRACE(loopStart);
        EXPECT_FALSE(stream.startLoop(stereo16(), tone(100), loopStart));
        EXPECT_FALSE(stream.isOpen());
    }
    EXPECT_TRUE(session.playbackStreams().isEmpty());
    EXPECT_TRUE(PcmStream::serverReachable());

    testing_support::NoSoundServer noServer;
    EXPECT_FALSE(PcmStream::serverReachable());
    EXPECT_FALSE(stream.start(stereo16(), tone(100), true));
    EXPECT_FALSE(stream.isOpen());
    stream.stop();  // nothing open: harmless
}

TEST_F(PcmStreamHeard, ASoundPlayedOnceIsHeardWholeThenReportedAndItsStreamStaysUntilStopped) {
    MonitorRecording rec(session);
    const qint64 from = rec.frames();
    PcmStream stream(QStringLiteral("tone"));
    QSignalSpy finished(&stream, &PcmStream::finished);
    ASSERT_TRUE(stream.start(stereo16(), tone(700), false));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_TRUE(stream.isPlaying());

    // The server shows the stream under its own name and the program's.
    const QString listed = session.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    EXPECT_TRUE(listed.contains(QStringLiteral("media.name = \"tone\""))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("application.name = \"") +
                                QCoreApplication::applicationName() + u'"'))
        << listed.toStdString();

    ASSERT_TRUE(finished.wait(30000)) << "the end was never reported";
    // Reported once heard, not once handed over: by then the recording, which trails the
    // sink by a few hundredths of a second, holds nearly all of it.
    EXPECT_GE(loudFrames(rec, from, rec.frames()), kRate * 550 / 1000);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(session.playbackStreams().size(), 1);

    // All of it was heard, once.
    EXPECT_TRUE(rec.silentFromNow());
    const qint64 heard = loudFrames(rec, from, rec.frames());
    EXPECT_GE(heard, kRate * 650 / 1000);
    EXPECT_LE(heard, kRate * 750 / 1000);

    stream.stop();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_TRUE(session.waitUntilNoStreams());
    EXPECT_TRUE(testing_support::postedEventsHandled());
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(PcmStreamHeard, ASoundStoppedBeforeItsEndIsCutOffThereAndNotReported) {
    // Shorter than the server's buffer, the whole sound is handed over at once and the
    // stop comes while the stream waits for its end; longer, while it waits for room.
    for (const int ms : {1500, 4000}) {
        SCOPED_TRACE(ms);
        MonitorRecording rec(session);
        const qint64 from = rec.frames();
        PcmStream stream(QStringLiteral("tone"));
        QSignalSpy finished(&stream, &PcmStream::finished);
        ASSERT_TRUE(stream.start(stereo16(), tone(ms), false));
        ASSERT_TRUE(rec.waitUntilHeard());
        stream.stop();
        EXPECT_FALSE(stream.isOpen());
        EXPECT_TRUE(session.waitUntilNoStreams()) << "the stream stayed open after the stop";
        EXPECT_TRUE(rec.silentFromNow()) << "sound after the stop";
        EXPECT_LT(loudFrames(rec, from, rec.frames()), qint64(kRate) * ms / 2000)
            << "the stop waited for the end";
        EXPECT_TRUE(testing_support::postedEventsHandled());
        EXPECT_EQ(finished.size(), 0);
    }
}

TEST_F(PcmStreamHeard, ALoopPlaysOnUntilStoppedAndTheStopClosesItsStream) {
    MonitorRecording rec(session);
    PcmStream stream(QStringLiteral("tone"));
    QSignalSpy finished(&stream, &PcmStream::finished);
    ASSERT_TRUE(stream.start(stereo16(), tone(300), true));
    ASSERT_TRUE(rec.waitUntilHeard());
    // Far beyond the sound's own length, and beyond the server's buffer.
    const qint64 heardFrom = rec.frames();
    ASSERT_TRUE(rec.waitForFrames(heardFrom, 3 * kRate));
    EXPECT_GE(loudFrames(rec, heardFrom, heardFrom + 3 * kRate), 3 * kRate * 9 / 10);
    EXPECT_TRUE(stream.isPlaying());
    EXPECT_EQ(finished.size(), 0);

    stream.stop();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_TRUE(session.waitUntilNoStreams()) << "the stream stayed open after the stop";
    EXPECT_TRUE(rec.silentFromNow()) << "sound after the stop";
    EXPECT_TRUE(testing_support::postedEventsHandled());
    EXPECT_EQ(finished.size(), 0);

    // Started again, from the start.
    ASSERT_TRUE(stream.start(stereo16(), tone(300), true));
    EXPECT_TRUE(rec.waitUntilHeard());
    EXPECT_EQ(session.playbackStreams().size(), 1);
}

TEST_F(PcmStreamHeard, AnOpeningIsHeardOnceThenTheLoopGoesOnFromItsOwnStartWithoutABreak) {
    // A loud opening of 400 ms, then a soft loop of 300 ms.
    MonitorRecording rec(session);
    const QByteArray opening = tone(400, 16000);
    PcmStream stream(QStringLiteral("tone"));
    ASSERT_TRUE(stream.startLoop(stereo16(), opening + tone(300, 4000), opening.size() / 4));
    ASSERT_TRUE(rec.waitUntilHeard());
    const qint64 from = rec.frames() - kRate / 10;
    ASSERT_TRUE(rec.waitForFrames(from, 4 * kRate));
    EXPECT_TRUE(stream.isPlaying());
    stream.stop();
    EXPECT_TRUE(session.waitUntilNoStreams());
    // The opening once, not again with every pass; and sound all the way through.
    const qint64 loudOpening = loudFrames(rec, from, from + 4 * kRate, 12000);
    EXPECT_GE(loudOpening, kRate * 350 / 1000);
    EXPECT_LE(loudOpening, kRate * 450 / 1000);
    EXPECT_GE(loudFrames(rec, from + kRate / 10, from + 4 * kRate), 4 * kRate * 9 / 10);
}

}  // namespace
