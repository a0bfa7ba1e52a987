/*
 * Fetches the hand-over file's bytes under a size cap and decodes them from CP932, either afresh
 * on each call or through a reader that decodes again only when the bytes have changed.
 */
#include "HandOverText.h"

#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

namespace columbra {

QString handOverPathIn(const QString& folder) {
    return paths::resolveUnder(folder, QStringLiteral("test.txt"));
}

namespace {

std::optional<QByteArray> readCapped(const QString& path) {
    // One byte past the cap tells a cut text from one that ends there.
    std::optional<QByteArray> bytes =
        files::readPlainFile(path, kMaxHandOverBytes + 1, files::Oversize::Cut);
    if (bytes && bytes->size() > kMaxHandOverBytes)
        *bytes = text::cutCp932(*bytes, kMaxHandOverBytes);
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
        // After a failed read the kept text no longer counts, so the next good read decodes even
        // if its bytes match the old ones.
        haveLast_ = false;
        return std::nullopt;
    }
    // Compares whole contents, so a file rewritten with the same bytes costs a read but no
    // decoding.
    if (!haveLast_ || *bytes != lastBytes_) {
        lastText_ = text::decodeCp932(*bytes);
        lastBytes_ = *bytes;
        haveLast_ = true;
    }
    return lastText_;
}

}  // namespace columbra
