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

}  // namespace text

// The text cut before its first NUL character, or the whole text when it has none.
QString TrimAtNul(const QString& s);
