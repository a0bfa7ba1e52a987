#include "FluidMusic.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <thread>

#include "files/PlainFile.h"

namespace dovrin {

struct FluidMusic::Engine {
    std::mutex lock;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_player_t* player = nullptr;
    QByteArray midi;
    bool ready = false;   // synth and audio device are up
    bool closed = false;  // the window let go; whoever finishes last cleans up
    bool wantPlay = false;

    ~Engine() {
        if (player) delete_fluid_player(player);
        if (driver) delete_fluid_audio_driver(driver);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    // Under the lock, once ready: a fresh player at the start of the tune.
    void rewind() {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
            player = nullptr;
        }
        fluid_synth_all_sounds_off(synth, -1);
        player = new_fluid_player(synth);
        if (player &&
            fluid_player_add_mem(player, midi.constData(), size_t(midi.size())) != FLUID_OK) {
            delete_fluid_player(player);
            player = nullptr;
        }
    }

    void start() {
        if (!player) rewind();
        if (player) fluid_player_play(player);
    }
};

namespace {

void quietLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The synthesizer reports a missing audio device on stderr; the game stays silent.
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

void collectOption(void* data, const char*, const char* option) {
    static_cast<QStringList*>(data)->append(QString::fromUtf8(option));
}

// The drivers worth trying on a desktop, in order; a sound server first. Drivers that
// may start servers of their own, or write files, are left out.
QStringList usualDrivers(fluid_settings_t* settings) {
    QStringList offered;
    fluid_settings_foreach_option(settings, "audio.driver", &offered, collectOption);
    QStringList result;
    for (const char* name : {"pulseaudio", "pipewire", "alsa", "sdl2", "portaudio", "oss"})
        if (offered.contains(QLatin1String(name))) result << QLatin1String(name);
    // Without sound hardware the kernel drivers only print complaints of their own.
    if (!QFileInfo::exists(QStringLiteral("/dev/snd"))) result.removeAll(QStringLiteral("alsa"));
    if (!QFileInfo::exists(QStringLiteral("/dev/dsp"))) result.removeAll(QStringLiteral("oss"));
    return result;
}

void bringUp(const std::shared_ptr<FluidMusic::Engine>& e, QStringList drivers,
             const QStringList& soundFonts) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    if (settings) synth = new_fluid_synth(settings);
    bool fontLoaded = false;
    for (const QString& font : soundFonts) {
        if (!synth || fontLoaded) break;
        if (QFile::exists(font))
            fontLoaded =
                fluid_synth_sfload(synth, QFile::encodeName(font).constData(), 1) != FLUID_FAILED;
    }
    if (fontLoaded) {
        if (drivers.isEmpty()) drivers = usualDrivers(settings);
        for (const QString& name : drivers) {
            fluid_settings_setstr(settings, "audio.driver", name.toUtf8().constData());
            driver = new_fluid_audio_driver(settings, synth);
            if (driver) break;
        }
    }
    std::lock_guard<std::mutex> guard(e->lock);
    e->settings = settings;
    e->synth = synth;
    e->driver = driver;
    if (!driver || e->closed) return;  // silent; the engine is freed with its last owner
    e->ready = true;
    if (e->wantPlay) e->start();
}

}  // namespace

FluidMusic::FluidMusic(QStringList drivers, QStringList soundFonts)
    : drivers_(std::move(drivers)),
      soundFonts_(soundFonts.isEmpty() ? standardSoundFonts() : std::move(soundFonts)) {}

FluidMusic::~FluidMusic() { close(); }

QStringList FluidMusic::standardSoundFonts() {
    return {QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")};
}

void FluidMusic::open(const QString& path) {
    if (engine_) return;
    std::optional<QByteArray> midi = files::readPlainFile(path, kMaxFileSize);
    if (!midi || !midi->startsWith("MThd")) return;
    quietLog();
    engine_ = std::make_shared<Engine>();
    engine_->midi = std::move(*midi);
    std::thread(bringUp, engine_, drivers_, soundFonts_).detach();
}

void FluidMusic::seekToStart() {
    if (!engine_) return;
    std::lock_guard<std::mutex> guard(engine_->lock);
    if (engine_->ready) engine_->rewind();
}

void FluidMusic::play() {
    if (!engine_) return;
    std::lock_guard<std::mutex> guard(engine_->lock);
    engine_->wantPlay = true;
    if (engine_->ready) engine_->start();
}

void FluidMusic::stop() {
    if (!engine_) return;
    std::lock_guard<std::mutex> guard(engine_->lock);
    engine_->wantPlay = false;
    if (!engine_->ready) return;
    if (engine_->player) fluid_player_stop(engine_->player);
    fluid_synth_all_notes_off(engine_->synth, -1);
}

QString FluidMusic::mode() {
    if (!engine_) return {};
    std::lock_guard<std::mutex> guard(engine_->lock);
    if (!engine_->ready) return {};
    if (engine_->player && fluid_player_get_status(engine_->player) == FLUID_PLAYER_PLAYING)
        return QStringLiteral("playing");
    return QStringLiteral("stopped");
}

void FluidMusic::close() {
    if (!engine_) return;
    {
        std::lock_guard<std::mutex> guard(engine_->lock);
        engine_->closed = true;
        engine_->wantPlay = false;
        if (engine_->player) fluid_player_stop(engine_->player);
    }
    // A device still being opened finishes on its thread and is freed there.
    engine_.reset();
}

}  // namespace dovrin
