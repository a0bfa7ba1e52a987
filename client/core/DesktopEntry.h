#pragma once
// The desktop's shortcut to the client: a desktop entry whose Exec line starts the
// client's executable wherever the program folder lies, whatever its name holds.

#include <QString>

namespace shortcut {

// The text of the entry, in UTF-8 when written.
QString desktopEntryText(const QString& programPath, const QString& iconPath);

}  // namespace shortcut
