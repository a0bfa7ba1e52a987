/*
 * The helpers scan text one UTF-16 unit at a time and leave their input unchanged; they share no
 * state, and only toOneLine writes back to its caller, through the cursor.
 */
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace text {

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    // In a text of blanks alone, begin reaches end, the second loop stops at once and the result
    // is empty.
    qsizetype end = s.size();
    while (begin < end && s[begin] == u' ') ++begin;
    while (end > begin && s[end - 1] == u' ') --end;
    return s.mid(begin, end - begin);
}

QString trimTrailingBlanks(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ') --end;
    return s.left(end);
}

QString toCrLf(const QString& s) {
    QString out;
    out.reserve(s.size() + s.size() / 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            out += u"\r\n"_s;
            // Steps over the LF of a pair, so that text already in CR LF gains no second break.
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n"_s;
        } else {
            out += c;
        }
    }
    return out;
}

QString fromCrLf(const QString& s) {
    QString out = s;
    out.replace(u"\r\n"_s, u"\n"_s);
    return out;
}

QString toOneLine(const QString& s, int* cursor) {
    QString out;
    out.reserve(s.size());
    const qsizetype at = cursor ? *cursor : -1;
    qsizetype movedTo = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Taken before the character is added: in "a", NUL, "b" a cursor at 2 becomes 1, since the
        // NUL adds nothing.
        if (i == at) movedTo = out.size();
        const QChar c = s[i];
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
            // A cursor between the CR and the LF stands after the blank.
            if (i + 1 == at) movedTo = out.size() + 1;
            ++i;
            out += u' ';
        } else if (c == u'\r' || c == u'\n') {
            out += u' ';
        } else if (c != u'\0') {
            out += c;
        }
    }
    // With no index matched, the cursor stood at the text's end or outside it, and goes to the
    // result's end.
    if (cursor) *cursor = int(movedTo < 0 ? out.size() : movedTo);
    return out;
}

bool breaksLine(QStringView s) {
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c == u'\0') return true;
    return false;
}

}  // namespace text

QString TrimAtNul(const QString& s) {
    const qsizetype p = s.indexOf(QChar(u'\0'));
    return p < 0 ? s : s.left(p);
}
