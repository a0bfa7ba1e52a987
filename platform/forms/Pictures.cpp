#include "forms/Pictures.h"

#include <QFile>
#include <QImageReader>

namespace forms {

QPixmap readPng(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file, QByteArrayLiteral("png"));
    // Without this Qt still asks every plugin before its own PNG reader.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon pngIcon(const QString& path) {
    const QPixmap picture = readPng(path);
    // A file that cannot be read keeps the icon Qt makes of it, which draws nothing: the
    // button stays as it looks without its picture, rather than showing its caption.
    return picture.isNull() ? QIcon(path) : QIcon(picture);
}

}  // namespace forms
