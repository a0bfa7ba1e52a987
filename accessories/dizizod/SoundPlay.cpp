#include "SoundPlay.h"

#include <QFileInfo>

#include "files/PlainFile.h"

namespace dizizod {
namespace {

// Sounds played straight from a file are read whole as well; a file beyond this is no
// sound this program would ship and is refused rather than read into memory.
constexpr qint64 kFileModeLimit = 256LL * 1024 * 1024;

// The memory-mode copy. A playing sound holds its own reference to the bytes, so the
// next memory-mode call may replace this one without cutting that sound off.
QByteArray& soundBuffer() {
    static QByteArray buffer;
    return buffer;
}

}  // namespace

int PlaySoundFile(SoundSink& sink, const QString& path, bool sync, bool loop, bool onMemory,
                  bool purgeFirst) {
    if (purgeFirst) sink.stopAll();
    if (sync && loop) return PlayBadFlags;

    QByteArray bytes;
    if (onMemory) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile()) return PlayReadError;
        if (info.size() > kMemoryModeLimit) return PlayTooLargeForMemory;
        const auto read = files::readPlainFile(path, kMemoryModeLimit);
        if (!read || read->isEmpty()) return PlayReadError;
        soundBuffer() = *read;
        bytes = soundBuffer();
    } else {
        // The output refuses a name it cannot play; it never falls back to another sound.
        const auto read = files::readPlainFile(path, kFileModeLimit);
        if (!read) return PlayRefused;
        bytes = *read;
    }
    const auto sound = readWave(bytes);
    if (!sound) return PlayRefused;
    // A sound of this program still playing is not interrupted.
    if (sink.isPlaying()) return PlayRefused;
    return sink.play(*sound, loop, sync) ? PlayStarted : PlayRefused;
}

QString playErrorText(int code) {
    switch (code) {
        case PlayTooLargeForMemory:
            return QStringLiteral(
                "ファイルサイズが大きすぎて展開に\n時間がかかる可能性があるため中止しました");
        case PlayBadFlags:
            return QStringLiteral("フラグの指定が正しくありません");
        case PlayReadError:
            return QStringLiteral("指定されたファイルは存在しません");
        case PlayRefused:
            return QStringLiteral("API がエラーを返しました");
        default:
            return QStringLiteral("未定義の致命的なエラーです");
    }
}

}  // namespace dizizod
