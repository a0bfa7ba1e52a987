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

// Why a path gave no bytes.
enum class PlainFileFault {
    Missing,     // nothing under the name (or an empty name)
    Folder,      // a folder
    NotAFile,    // a pipe, a device or a socket
    Unreadable,  // no right to read it, or reading failed
    TooLarge,    // above the cap, with Oversize::Refuse
};

// Nothing when path names a plain file (or a link to one) that can be opened for
// reading; otherwise what is wrong with it. The kind is looked at before the file is
// opened and again on the opened descriptor, which is opened without waiting, so a pipe
// or a device put under the name in between is never waited for.
std::optional<PlainFileFault> checkPlainFile(const QString& path);

// The file's bytes, or nothing when path names no plain file or it cannot be read, or
// (with Oversize::Refuse) when it is larger than maxBytes. fault, when given, receives
// the reason.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes,
                                        Oversize oversize = Oversize::Refuse,
                                        PlainFileFault* fault = nullptr);

}  // namespace files
