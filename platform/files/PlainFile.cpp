#include "files/PlainFile.h"

#include <QFile>
#include <QFileInfo>

namespace files {

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, Oversize oversize) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    if (oversize == Oversize::Refuse && f.size() > maxBytes) return std::nullopt;
    QByteArray bytes = f.read(maxBytes);
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace files
