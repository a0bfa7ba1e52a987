#include "PcmStream.h"

#include <pthread.h>
#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/mainloop.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

int PcmFormat::bytesPerFrame() const {
    int bytes = 0;
    switch (sample) {
        case Sample::UInt8:
            bytes = 1;
            break;
        case Sample::Int16:
            bytes = 2;
            break;
        case Sample::Int32:
        case Sample::Float:
            bytes = 4;
            break;
    }
    return channels > 0 ? bytes * channels : 0;
}

namespace {

pa_sample_format_t sampleFormatOf(PcmFormat::Sample s) {
    switch (s) {
        case PcmFormat::Sample::UInt8:
            return PA_SAMPLE_U8;
        case PcmFormat::Sample::Int16:
            return PA_SAMPLE_S16LE;
        case PcmFormat::Sample::Int32:
            return PA_SAMPLE_S32LE;
        case PcmFormat::Sample::Float:
            return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

QByteArray programName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QByteArrayLiteral("Tovaro") : name.toUtf8();
}

}  // namespace

// One open stream and the thread that feeds it. The thread alone writes to the stream;
// the owner only flushes it, to wake the thread when it is to end, and frees it once the
// thread has ended.
struct PcmStream::Player {
    pa_simple* stream = nullptr;
    QByteArray samples;
    size_t piece = 0;  // bytes handed over per write
    bool loop = false;
    size_t loopStart = 0;  // bytes: where a loop goes on after the end
    std::mutex lock;
    std::condition_variable changed;  // stopping or done
    bool stopping = false;
    bool done = false;
    std::thread thread;

    ~Player() {
        if (stream) pa_simple_free(stream);
    }

    bool stopAsked() {
        std::lock_guard<std::mutex> guard(lock);
        return stopping;
    }

    // On the thread: the samples into the stream, until the end of a sound played once
    // has been heard, the owner stops it, or the server fails. True when the sound ended
    // by itself or the server failed, false when stopped.
    bool feed() {
        const char* data = samples.constData();
        const size_t size = size_t(samples.size());
        size_t position = 0;
        while (!stopAsked()) {
            // pa_simple_write returns once the server has taken the whole piece: it waits
            // while the server's buffer is full.
            const size_t n = std::min(piece, size - position);
            if (pa_simple_write(stream, data + position, n, nullptr) < 0) return !stopAsked();
            position += n;
            if (position < size) continue;
            if (!loop) return heardToTheEnd();
            position = loopStart;
        }
        return false;
    }

    // All handed over: waits until the server has played what it holds, as long as that
    // is by its own account, unless the owner stops the stream first.
    bool heardToTheEnd() {
        for (;;) {
            const pa_usec_t left = pa_simple_get_latency(stream, nullptr);
            if (left == pa_usec_t(-1)) return !stopAsked();
            if (left == 0) return !stopAsked();
            const auto wait = std::chrono::microseconds(std::max<pa_usec_t>(left, 20000));
            std::unique_lock<std::mutex> guard(lock);
            if (changed.wait_for(guard, wait, [this] { return stopping; })) return false;
        }
    }
};

PcmStream::PcmStream(QString streamName, QObject* parent)
    : QObject(parent), streamName_(std::move(streamName)) {}

PcmStream::~PcmStream() { stop(); }

bool PcmStream::start(const PcmFormat& format, QByteArray samples, bool loop) {
    return open(format, std::move(samples), loop, 0);
}

bool PcmStream::startLoop(const PcmFormat& format, QByteArray samples, qsizetype loopStart) {
    return open(format, std::move(samples), true, loopStart);
}

bool PcmStream::open(const PcmFormat& format, QByteArray samples, bool loop, qsizetype loopStart) {
    stop();
    const int frame = format.bytesPerFrame();
    pa_sample_spec spec;
    spec.format = sampleFormatOf(format.sample);
    spec.rate = uint32_t(std::max(0, format.sampleRate));
    spec.channels = uint8_t(std::clamp(format.channels, 0, 255));
    if (frame <= 0 || format.channels > int(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&spec))
        return false;
    samples.truncate(samples.size() - samples.size() % frame);
    if (samples.isEmpty() || loopStart < 0 || loopStart >= samples.size() / frame) return false;

    pa_channel_map map;
    if (!pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX)) return false;
    // The server asks for a large piece whenever its buffer has room for one; the rest of
    // the buffer covers a late answer by far. It plays from the first piece on (a sound
    // shorter than the buffer would otherwise wait for more), and plays silence should
    // the samples ever come late.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(kBufferMs) * PA_USEC_PER_MSEC, &spec));
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(kRequestMs) * PA_USEC_PER_MSEC, &spec));
    attr.prebuf = 0;
    attr.fragsize = uint32_t(-1);

    // Without a server the connection is refused at once.
    pa_simple* stream =
        pa_simple_new(nullptr, programName().constData(), PA_STREAM_PLAYBACK, nullptr,
                      streamName_.toUtf8().constData(), &spec, &map, &attr, nullptr);
    if (!stream) return false;

    auto player = std::make_unique<Player>();
    player->stream = stream;
    player->samples = std::move(samples);
    player->piece = std::max<size_t>(size_t(attr.minreq) / size_t(frame), 1) * size_t(frame);
    player->loop = loop;
    player->loopStart = size_t(loopStart) * size_t(frame);
    ended_ = false;
    const unsigned generation = ++generation_;
    Player* p = player.get();
    player->thread = std::thread([p, owner = this, generation] {
        pthread_setname_np(pthread_self(), "pcm-stream");
        const bool ended = p->feed();
        {
            std::lock_guard<std::mutex> guard(p->lock);
            p->done = true;
        }
        p->changed.notify_all();
        // The owner outlives the thread (stop() waits for it); a call queued after a stop
        // finds another generation and does nothing.
        if (ended)
            QMetaObject::invokeMethod(
                owner, [owner, generation] { owner->ended(generation); }, Qt::QueuedConnection);
    });
    player_ = std::move(player);
    return true;
}

bool PcmStream::serverReachable() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    bool ready = false;
    if (pa_context* context =
            pa_context_new(pa_mainloop_get_api(loop), programName().constData())) {
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY) ready = true;
                if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
                if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
            }
            pa_context_disconnect(context);
        }
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return ready;
}

void PcmStream::stop() {
    if (!player_) return;
    ++generation_;
    Player& p = *player_;
    {
        std::unique_lock<std::mutex> guard(p.lock);
        p.stopping = true;
        p.changed.notify_all();
        // A write waits for room in the server's buffer: emptying the buffer ends the
        // wait at once. Repeated in case the thread began its wait after the last flush.
        while (!p.done) {
            guard.unlock();
            (void)pa_simple_flush(p.stream, nullptr);
            guard.lock();
            p.changed.wait_for(guard, std::chrono::milliseconds(20), [&p] { return p.done; });
        }
    }
    p.thread.join();
    // Freeing the stream closes it on the server; nothing of it is heard from here on.
    player_.reset();
    ended_ = false;
}

void PcmStream::ended(unsigned generation) {
    if (generation != generation_ || !player_ || ended_) return;
    ended_ = true;
    emit finished();
}

}  // namespace platform
