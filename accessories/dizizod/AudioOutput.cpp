#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <cstring>

namespace dizizod {
namespace {

// Hands the sound's bytes to the device, from the start again at the end when looping.
class SoundSource final : public QIODevice {
  public:
    SoundSource(QByteArray data, bool loop) : data_(std::move(data)), loop_(loop) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return (loop_ ? qint64(1) << 30 : data_.size() - pos_) + QIODevice::bytesAvailable();
    }

  protected:
    qint64 readData(char* out, qint64 max) override {
        qint64 done = 0;
        while (done < max) {
            if (pos_ >= data_.size()) {
                if (!loop_) break;
                pos_ = 0;
            }
            const qint64 n = std::min(max - done, qint64(data_.size()) - pos_);
            std::memcpy(out + done, data_.constData() + pos_, size_t(n));
            pos_ += n;
            done += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray data_;
    bool loop_;
    qint64 pos_ = 0;
};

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

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() { stopAll(); }

void AudioOutput::stopAll() {
    if (sink_) sink_->stop();
    sink_.reset();
    source_.reset();
}

bool AudioOutput::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

bool AudioOutput::play(const WaveSound& sound, bool loop, bool sync) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    format.setSampleFormat(formatOf(sound.sample));
    if (!device.isFormatSupported(format)) return false;

    stopAll();
    auto source = std::make_unique<SoundSource>(sound.data, loop);
    source->open(QIODevice::ReadOnly);
    auto sink = std::make_unique<QAudioSink>(device, format);
    sink->start(source.get());
    if (sink->error() != QAudio::NoError) return false;
    sink_ = std::move(sink);
    source_ = std::move(source);

    if (sync) {
        // Waits for the end with the windows alive; a sound cannot outlast its length
        // by much, so the wait ends in any case a little after that.
        const qint64 ms = sound.frames() * 1000 / std::max(1, sound.sampleRate) + 2000;
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, &wait, [&wait](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState) wait.quit();
        });
        wait.exec();
        stopAll();
    }
    return true;
}

}  // namespace dizizod
