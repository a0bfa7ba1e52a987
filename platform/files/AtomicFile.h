#pragma once
// Whole-file replacement that a crash cannot leave half written.

#include <QByteArrayView>
#include <QString>

#include "Status.h"

namespace files {

// Writes data to a temporary file in the same folder, flushes it to disk and renames
// it over path. A missing folder makes the write fail; the old file stays as it was
// on every failure.
platform::Status writeAtomically(const QString& path, QByteArrayView data);

// Flushes a folder's entries (a rename or a new file in it) to disk.
platform::Status syncFolder(const QString& folder);

// The OS error text for errno, for messages.
QString systemError(int err);

}  // namespace files
