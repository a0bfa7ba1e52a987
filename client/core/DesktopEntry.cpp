#include "DesktopEntry.h"

namespace shortcut {
namespace {

// A value as the file holds it: backslash and the line-breaking characters escaped, so
// that a name can neither break the line nor change what follows.
QString escapedValue(const QString& value) {
    QString out;
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// One argument of the Exec line: quoted, with the characters the quoting escapes, then
// escaped again as every value of the file is; "%" starts a field code there and is
// doubled.
QString execArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return escapedValue(quoted).replace(u'%', QStringLiteral("%%"));
}

}  // namespace

QString desktopEntryText(const QString& programPath, const QString& iconPath) {
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nName=Tovaro\nComment=メールソフト\n"
               "Exec=%1\nIcon=%2\nTerminal=false\nCategories=Network;Email;\n")
        .arg(execArgument(programPath), escapedValue(iconPath));
}

}  // namespace shortcut
