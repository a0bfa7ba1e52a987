#include "HandOverText.h"

#include <QFile>
#include <QFileInfo>

#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

namespace columbra {

QString handOverPathIn(const QString& folder) {
    return paths::resolveUnder(folder, QStringLiteral("test.txt"));
}

namespace {

std::optional<QByteArray> readCapped(const QString& path) {
    // A pipe or a device under that name would block the read or never end it.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.read(kMaxHandOverBytes + 1);
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    if (bytes.size() > kMaxHandOverBytes) bytes = text::cutCp932(bytes, kMaxHandOverBytes);
    return bytes;
}

}  // namespace

std::optional<QString> readHandOver(const QString& path) {
    const std::optional<QByteArray> bytes = readCapped(path);
    if (!bytes) return std::nullopt;
    return text::decodeCp932(*bytes);
}

std::optional<QString> HandOverReader::read() {
    const std::optional<QByteArray> bytes = readCapped(handOverPathIn(folder_));
    if (!bytes) {
        haveLast_ = false;
        return std::nullopt;
    }
    if (!haveLast_ || *bytes != lastBytes_) {
        lastText_ = text::decodeCp932(*bytes);
        lastBytes_ = *bytes;
        haveLast_ = true;
    }
    return lastText_;
}

}  // namespace columbra
