#pragma once
// Settings files in the Windows profile format ("[SECTION]" lines and "key=value" lines),
// read and written byte by byte in CP932, with the profile functions' rules:
//  - section and key names match without regard to letter case; the first matching
//    section and key count;
//  - an integer read takes the digits at the start of the value (none gives 0) and the
//    default for a missing file, section or key;
//  - a text read gives at most 255 bytes of the value, cut on a character boundary, and
//    the default for a missing file, section or key;
//  - a write replaces or adds the one key, keeps every other line as it was, creates a
//    missing file but not a missing folder, and replaces the file atomically;
//  - a section, key or value holding a CR, an LF or a NUL is refused and the file is
//    left as it was.
// No file is kept open or cached: every call reads or writes the file once.

#include <QByteArray>
#include <QString>
#include <optional>

#include "Status.h"

namespace profile {

// The marker default of the client's text reads.
inline QString missingMarker() { return QStringLiteral("GetPPSErr"); }

class ProfileFile {
  public:
    // A settings file is read whole for every key and rewritten whole for every change:
    // a file past this size is none the programs wrote, and is neither read (every key
    // gives its default) nor rewritten.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    explicit ProfileFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    int readInt(const QString& section, const QString& key, int defaultValue = 0) const;
    QString readText(const QString& section, const QString& key,
                     const QString& defaultValue = QString()) const;
    // The stored value as it stands (cut at 255 bytes), or nothing for a missing file,
    // section or key.
    std::optional<QString> readValue(const QString& section, const QString& key) const;

    platform::Status writeText(const QString& section, const QString& key,
                               const QString& value) const;

  private:
    QString path_;
};

// The value's leading digits as a number, 0 when it starts with none; numbers beyond
// the range of int give INT_MAX.
int leadingNumber(QByteArrayView value);

}  // namespace profile
