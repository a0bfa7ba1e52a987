#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include "sound/PcmStream.h"

namespace dizizod {
namespace {

QAudioFormat::SampleFormat formatOf(WaveSound::Sample s) {
    switch (s) {
        case WaveSound::Sample::UInt8:
            return QAudioFormat::UInt8;
        case WaveSound::Sample::Int16:
            return QAudioFormat::Int16;
        case WaveSound::Sample::Int32:
            return QAudioFormat::Int32;
        case WaveSound::Sample::Float:
            return QAudioFormat::Float;
    }
    return QAudioFormat::Unknown;
}

}  // namespace

AudioOutput::AudioOutput() : stream_(std::make_unique<platform::PcmStream>()) {}

AudioOutput::~AudioOutput() { stopAll(); }

void AudioOutput::stopAll() { stream_->stop(); }

bool AudioOutput::isPlaying() const { return stream_->isPlaying(); }

bool AudioOutput::play(const WaveSound& sound, bool loop, bool sync) {
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    format.setSampleFormat(formatOf(sound.sample));
    if (!stream_->start(QMediaDevices::defaultAudioOutput(), format, sound.data, loop))
        return false;

    if (sync) {
        // Waits for the end with the windows alive; a sound cannot outlast its length
        // by much, so the wait ends in any case a little after that.
        const qint64 ms = sound.frames() * 1000 / std::max(1, sound.sampleRate) +
                          platform::PcmStream::kBufferMs + 2000;
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        QObject::connect(stream_.get(), &platform::PcmStream::finished, &wait, &QEventLoop::quit);
        wait.exec();
        stopAll();
    }
    return true;
}

}  // namespace dizizod
