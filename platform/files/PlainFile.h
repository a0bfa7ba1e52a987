#pragma once
// Reading a file that someone else may have replaced with anything: only a plain file
// (or a link to one) is opened, since a pipe or a device under the name would hold the
// reader until some writer came or never end it, and never more than a cap is read.

#include <QByteArray>
#include <QString>
#include <optional>

namespace files {

// What a file larger than the cap gives: nothing at all, or its first maxBytes bytes.
enum class Oversize { Refuse, Cut };

// The file's bytes, or nothing when path names no plain file or it cannot be read, or
// (with Oversize::Refuse) when it is larger than maxBytes.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes,
                                        Oversize oversize = Oversize::Refuse);

}  // namespace files
