#pragma once
// The text the client hands over in test.txt beside the viewer: CP932, read whole on
// every paint, since the client replaces it whenever the user hands over another mail.

#include <QByteArray>
#include <QString>
#include <optional>

namespace columbra {

// A mail body is far smaller; anything beyond this is not read.
inline constexpr qsizetype kMaxHandOverBytes = 1024 * 1024;

// The hand-over file of a viewer whose program is in `folder`.
QString handOverPathIn(const QString& folder);

// The decoded text, or nothing when the file is missing, is not a plain file or cannot
// be read. Bytes that are not CP932 become U+FFFD; the read stops at kMaxHandOverBytes
// without splitting a double-byte character.
std::optional<QString> readHandOver(const QString& path);

// Reads the hand-over file of the viewer in `folder` again and again, keeping the
// decoded text of the last read, so that a file that did not change is not decoded
// again on every tick. The name is looked up on every read, since the client may
// write the file only after the viewer started.
class HandOverReader {
  public:
    explicit HandOverReader(QString folder) : folder_(std::move(folder)) {}
    std::optional<QString> read();

  private:
    QString folder_;
    QByteArray lastBytes_;
    QString lastText_;
    bool haveLast_ = false;
};

}  // namespace columbra
