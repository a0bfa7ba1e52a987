/*
 * Plays a WaveSound through one PcmStream that lives as long as the object, translating the
 * sound's sample type into the stream's. A play returns at once, or with sync set waits in a
 * nested event loop and then stops the stream.
 */
#include "AudioOutput.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "sound/PcmStream.h"

namespace dizizod {
namespace {

platform::PcmFormat::Sample formatOf(WaveSound::Sample s) {
    switch (s) {
        case WaveSound::Sample::UInt8:
            return platform::PcmFormat::Sample::UInt8;
        case WaveSound::Sample::Int16:
            return platform::PcmFormat::Sample::Int16;
        case WaveSound::Sample::Int32:
            return platform::PcmFormat::Sample::Int32;
        case WaveSound::Sample::Float:
            return platform::PcmFormat::Sample::Float;
    }
    // Reached only by a value outside the enumerators.
    return platform::PcmFormat::Sample::Int16;
}

}  // namespace

AudioOutput::AudioOutput()
    : stream_(std::make_unique<platform::PcmStream>(QStringLiteral("水音"))) {}

AudioOutput::~AudioOutput() { stopAll(); }

void AudioOutput::stopAll() { stream_->stop(); }

bool AudioOutput::isPlaying() const { return stream_->isPlaying(); }

bool AudioOutput::play(const WaveSound& sound, bool loop, bool sync) {
    platform::PcmFormat format;
    format.sampleRate = sound.sampleRate;
    format.channels = sound.channels;
    format.sample = formatOf(sound.sample);
    if (!stream_->start(format, sound.data, loop)) return false;

    if (sync) {
        // Waits for the end with the windows alive; a sound cannot outlast its length
        // by much, so the wait ends in any case a little after that.
        const qint64 ms = sound.frames() * 1000 / std::max(1, sound.sampleRate) +
                          platform::PcmStream::kBufferMs + 2000;
        // One second of sound waits at most 1000 ms plus the buffer's length plus 2000 ms. The
        // timer has the loop as its context, so it dies with it when the sound ends first.
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        QObject::connect(stream_.get(), &platform::PcmStream::finished, &wait, &QEventLoop::quit);
        wait.exec();
        // Runs after either ending, so a looped sound is cut here too.
        stopAll();
    }
    return true;
}

}  // namespace dizizod
