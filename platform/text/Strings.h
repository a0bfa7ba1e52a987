#pragma once
// Small text helpers shared by all programs.

#include <QString>

namespace text {

// Removes the ASCII blank (U+0020) at both ends and nothing else: full-width blanks,
// tabs and line breaks stay.
QString trimBlanks(const QString& s);

// Removes the ASCII blank at the end only.
QString trimTrailingBlanks(const QString& s);

// Line breaks: widgets hold "\n"; files and records hold CR LF.
QString toCrLf(const QString& s);    // every CR LF, lone CR or lone LF becomes CR LF
QString fromCrLf(const QString& s);  // every CR LF becomes "\n"

// The text on one line, as a single-line box must hold it: each line break (CR LF, a
// lone CR or a lone LF) becomes one blank and every NUL is left out. A position in the
// text given in cursor moves with the text before it.
QString toOneLine(const QString& s, int* cursor = nullptr);

// True when the text holds a CR, an LF or a NUL, none of which one line of a file holds.
bool breaksLine(QStringView s);

}  // namespace text

// The text cut before its first NUL character, or the whole text when it has none.
QString TrimAtNul(const QString& s);
