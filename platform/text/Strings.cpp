#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace text {

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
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

}  // namespace text

QString TrimAtNul(const QString& s) {
    const qsizetype p = s.indexOf(QChar(u'\0'));
    return p < 0 ? s : s.left(p);
}
