#include "FluidMusic.h"

#include <fluidsynth.h>

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "files/PlainFile.h"
#include "sound/PcmStream.h"

namespace dovrin {

// What the rendering thread and the window share: the thread hands its samples over
// only while the window still wants them.
struct FluidMusic::Shared {
    std::mutex lock;
    bool closed = false;
};

namespace {

void quietLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The synthesizer reports sound font trouble on stderr; the game stays silent.
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

platform::PcmFormat samplesFormat() {
    platform::PcmFormat format;
    format.sampleRate = FluidMusic::kSampleRate;
    format.channels = 2;
    format.sample = platform::PcmFormat::Sample::Int16;
    return format;
}

// Owns the synthesizer's three parts for one rendering.
struct Synth {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    ~Synth() {
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

}  // namespace

FluidMusic::Rendering FluidMusic::render(const QByteArray& midi, const QStringList& soundFonts) {
    if (!midi.startsWith("MThd")) return {};
    quietLog();
    Synth s;
    if (!s.settings) return {};
    fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
    // The player follows the samples written, not the clock: rendering runs as fast as
    // the processor goes.
    fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth) return {};
    bool fontLoaded = false;
    for (const QString& font : soundFonts) {
        if (fontLoaded) break;
        if (QFile::exists(font))
            fontLoaded =
                fluid_synth_sfload(s.synth, QFile::encodeName(font).constData(), 1) != FLUID_FAILED;
    }
    if (!fontLoaded) return {};
    s.player = new_fluid_player(s.synth);
    if (!s.player ||
        fluid_player_add_mem(s.player, midi.constData(), size_t(midi.size())) != FLUID_OK ||
        fluid_player_play(s.player) != FLUID_OK)
        return {};

    // The synthesizer's own block: the player moves on once per block, so the tune's end
    // is found to within one.
    constexpr int kStep = 64;  // frames
    constexpr int kBlock = 4096;
    constexpr qsizetype kMaxFrames = qsizetype(kMaxSeconds) * kSampleRate;
    constexpr int kRingOutBlocks = 2 * kSampleRate / kBlock + 1;  // about two seconds
    // Below this the synthesizer's dither is all there is.
    const auto quiet = [](int16_t v) { return v >= -4 && v <= 4; };
    Rendering r;
    std::vector<int16_t> block(2 * kBlock);
    const auto write = [&](int frames) {
        fluid_synth_write_s16(s.synth, frames, block.data(), 0, 2, block.data(), 1, 2);
        r.samples.append(reinterpret_cast<const char*>(block.data()),
                         qsizetype(frames) * 2 * qsizetype(sizeof(int16_t)));
    };
    // The player stays busy for seconds after the last event of the file while the
    // synthesizer's voices die away; the tune itself ends with its longest track.
    const auto atTheEnd = [&] {
        const int total = fluid_player_get_total_ticks(s.player);
        return fluid_player_get_status(s.player) != FLUID_PLAYER_PLAYING ||
               (total > 0 && fluid_player_get_current_tick(s.player) >= total);
    };
    while (!atTheEnd() && r.samples.size() / 4 < kMaxFrames) write(kStep);
    r.tuneFrames = r.samples.size() / 4;
    if (atTheEnd()) {
        // The last notes' release, until it has died away.
        fluid_player_stop(s.player);
        fluid_synth_all_notes_off(s.synth, -1);
        for (int i = 0; i < kRingOutBlocks; ++i) {
            write(kBlock);
            if (std::all_of(block.begin(), block.end(), quiet)) break;
        }
    }
    // Bytes that only look like a tune give silence: nothing worth a stream.
    const auto* v = reinterpret_cast<const int16_t*>(r.samples.constData());
    if (r.tuneFrames == 0 || std::all_of(v, v + r.samples.size() / 2, quiet)) return {};
    return r;
}

FluidMusic::Loop FluidMusic::loopOf(const Rendering& rendering) {
    const qsizetype frames = rendering.samples.size() / 4;
    const qsizetype tune = std::clamp<qsizetype>(rendering.tuneFrames, 0, frames);
    if (tune == 0) return {};
    const QByteArray once = rendering.samples.left(tune * 4);
    if (tune == frames) return {once, 0};
    // The ring-out sounds over the next pass's opening, and over the one after that
    // should it outlast a whole pass.
    QByteArray pass = once;
    auto* to = reinterpret_cast<int16_t*>(pass.data());
    const auto* from = reinterpret_cast<const int16_t*>(rendering.samples.constData());
    const qsizetype passSamples = tune * 2;  // even: the channels stay in step
    for (qsizetype i = passSamples; i < frames * 2; ++i) {
        int16_t& v = to[(i - passSamples) % passSamples];
        v = int16_t(std::clamp(int(v) + int(from[i]), -32768, 32767));
    }
    const qsizetype ringOut = frames - tune;
    // A later pass differs from the first only in its opening, as long as the ring-out:
    // the first pass and that opening are enough, and the loop goes on from the opening's
    // end within the first pass, into the opening again at its end.
    if (ringOut < tune) return {once + pass.left(ringOut * 4), ringOut};
    return {once + pass, tune};
}

FluidMusic::FluidMusic(QStringList soundFonts)
    : soundFonts_(soundFonts.isEmpty() ? standardSoundFonts() : std::move(soundFonts)) {}

FluidMusic::~FluidMusic() { close(); }

QStringList FluidMusic::standardSoundFonts() {
    return {QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")};
}

void FluidMusic::open(const QString& path) {
    if (shared_) return;
    std::optional<QByteArray> midi = files::readPlainFile(path, kMaxFileSize);
    if (!midi || !midi->startsWith("MThd")) return;
    shared_ = std::make_shared<Shared>();
    context_ = std::make_unique<QObject>();
    std::thread([shared = shared_, context = context_.get(), midi = std::move(*midi),
                 fonts = soundFonts_, music = this] {
        // Without a sound server the tune is not rendered at all; the window's thread
        // does not wait for the answer.
        if (!platform::PcmStream::serverReachable()) return;
        Loop loop = loopOf(render(midi, fonts));
        std::lock_guard<std::mutex> guard(shared->lock);
        if (shared->closed) return;
        // Queued to the window's thread; the context goes with the window's music, and
        // `closed` is set before it goes.
        QMetaObject::invokeMethod(
            context,
            [music, loop = std::move(loop)]() mutable {
                music->loop_ = std::move(loop);
                music->samplesReady();
            },
            Qt::QueuedConnection);
    }).detach();
}

void FluidMusic::samplesReady() {
    if (ready() && wantPlay_) startStream();
}

void FluidMusic::startStream() {
    if (!stream_) stream_ = std::make_unique<platform::PcmStream>(QStringLiteral("BGM"));
    if (!stream_->isOpen() &&
        !stream_->startLoop(samplesFormat(), loop_.samples, loop_.loopStart)) {
        // A server that refuses the stream leaves the game silent for good.
        loop_ = {};
    }
}

void FluidMusic::seekToStart() {
    // Rewinding drops what the stream still held; play() opens a fresh one.
    if (stream_) stream_->stop();
}

void FluidMusic::play() {
    if (!shared_) return;
    wantPlay_ = true;
    if (ready()) startStream();
}

void FluidMusic::stop() {
    wantPlay_ = false;
    // No stream is left open playing silence.
    if (stream_) stream_->stop();
}

QString FluidMusic::mode() {
    if (!ready()) return {};
    if (stream_ && stream_->isPlaying()) return QStringLiteral("playing");
    return QStringLiteral("stopped");
}

void FluidMusic::close() {
    if (shared_) {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->closed = true;
    }
    // A rendering still running finishes on its thread and hands nothing over.
    shared_.reset();
    context_.reset();
    stream_.reset();
    loop_ = {};
    wantPlay_ = false;
}

}  // namespace dovrin
