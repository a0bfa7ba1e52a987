#pragma once
// The viewer's own settings file ini.ini beside it: the text and background colours.
// The file stores colours as the number the user's earlier runs wrote: red in the low
// byte, green in the next, blue in the third, as decimal text.

#include <QColor>
#include <QString>

#include "Status.h"

namespace columbra {

namespace keys {
inline QString section() { return QStringLiteral("EXEINI"); }
inline QString textColour() { return QStringLiteral("NUMBER"); }         // default 0
inline QString backgroundColour() { return QStringLiteral("NUMBER2"); }  // default 0
}  // namespace keys

// The one conversion between stored colour numbers and colours. Bits above the third
// byte carry no colour and are ignored.
QColor colourFromStored(qint64 stored);
qint64 storedFromColour(const QColor& colour);

// Dark text on a light page: what ships in ini.ini and what stands in for a pair that
// could not be read (the same colour for text and background).
inline constexpr qint64 kReadableText = 0x000000;        // black
inline constexpr qint64 kReadableBackground = 0xE6F5FF;  // RGB(255, 245, 230), a warm white

struct Colours {
    qint64 text = kReadableText;
    qint64 background = kReadableBackground;
};

// The colours the file names; a missing file or key reads as 0, and a pair that would
// hide the text (equal colours, black on black among them) gives the readable pair.
Colours readColours(const QString& iniPath);

platform::Status writeTextColour(const QString& iniPath, qint64 stored);
platform::Status writeBackgroundColour(const QString& iniPath, qint64 stored);

// The settings file of a viewer whose program is in `folder`.
QString iniPathIn(const QString& folder);

}  // namespace columbra
