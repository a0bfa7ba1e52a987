#include "PcmStream.h"

#include <QAudioSink>
#include <QIODevice>
#include <algorithm>

namespace platform {

PcmStream::PcmStream(QObject* parent) : QObject(parent) {
    // A coarse timer: the stream holds seconds of sound, so lateness costs nothing.
    topUpTimer_.setTimerType(Qt::CoarseTimer);
    topUpTimer_.setInterval(kTopUpMs);
    connect(&topUpTimer_, &QTimer::timeout, this, &PcmStream::topUp);
}

PcmStream::~PcmStream() { stop(); }

bool PcmStream::start(const QAudioDevice& device, const QAudioFormat& format, QByteArray samples,
                      bool loop) {
    stop();
    const int frame = format.bytesPerFrame();
    if (device.isNull() || !format.isValid() || frame <= 0 || !device.isFormatSupported(format))
        return false;
    samples.truncate(samples.size() - samples.size() % frame);
    if (samples.isEmpty()) return false;

    auto sink = std::make_unique<QAudioSink>(device, format);
    sink->setBufferSize(format.bytesForDuration(qint64(kBufferMs) * 1000));
    QIODevice* input = sink->start();
    if (!input || sink->error() != QAudio::NoError) return false;
    sink_ = std::move(sink);
    input_ = input;
    samples_ = std::move(samples);
    position_ = 0;
    lengthUs_ = format.durationForBytes(samples_.size());
    loop_ = loop;
    allWritten_ = false;
    finished_ = false;
    topUp();
    topUpTimer_.start();
    return true;
}

void PcmStream::stop() {
    topUpTimer_.stop();
    if (sink_) sink_->stop();
    sink_.reset();
    input_ = nullptr;
    samples_.clear();
    position_ = 0;
}

bool PcmStream::isPlaying() const { return sink_ && !finished_; }

void PcmStream::topUp() {
    if (!sink_ || !input_) return;
    if (!allWritten_) {
        qsizetype room = sink_->bytesFree();
        while (room > 0 && !allWritten_) {
            const qsizetype n = std::min(room, samples_.size() - position_);
            const qint64 written = input_->write(samples_.constData() + position_, n);
            if (written <= 0) break;
            position_ += written;
            room -= written;
            if (position_ >= samples_.size()) {
                if (loop_)
                    position_ = 0;
                else
                    allWritten_ = true;
            }
        }
        if (allWritten_) sinceLastWrite_.start();
        return;
    }
    if (finished_) return;
    // Heard to its end once the device has played all of it; should the device's clock
    // not tell, once the buffer's length has passed since the last piece went out.
    if (sink_->processedUSecs() >= lengthUs_ ||
        sinceLastWrite_.elapsed() > kBufferMs + 2 * kTopUpMs) {
        finished_ = true;
        topUpTimer_.stop();
        emit finished();
    }
}

}  // namespace platform
