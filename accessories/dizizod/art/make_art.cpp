// Writes the pet's pictures and its water sound into the folder given.
//   dizizod_make_art OUT_DIR

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "DizizodFiles.h"
#include "art/Art.h"

int main(int argc, char** argv) {
    // Wrong usage returns 2; failures while writing return 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dizizod_make_art OUT_DIR\n");
        return 2;
    }
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first; it lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& picture : dizizod::art::pictures()) {
        if (!picture.image.save(out.filePath(picture.fileName), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(picture.fileName));
            return 1;
        }
    }
    QFile sound(out.filePath(dizizod::files::waterSound()));
    const QByteArray bytes = dizizod::waveFileBytes(dizizod::art::babble());
    // write() may only fill a buffer, so flush() is needed to notice a failure such as a full
    // disk.
    if (!sound.open(QIODevice::WriteOnly) || sound.write(bytes) != bytes.size() || !sound.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(dizizod::files::waterSound()));
        return 1;
    }
    return 0;
}
