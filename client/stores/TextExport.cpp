/*
 * Turns the shown mail into bytes and writes them: exportedText() labels the four parts,
 * cp932Lines() gives line ends and encoding, and writeAtomically() stores the result. The viewer's
 * file takes the same way with the body alone, unlabelled.
 */
#include "TextExport.h"

#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace stores {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

}  // namespace

QByteArray cp932Lines(const QString& text) {
    // The final CR LF is added whatever the text ends with, so a body ending in a line break is
    // followed by an empty line.
    return text::encodeCp932(text::toCrLf(text) + u"\r\n"_s);
}

std::optional<QString> exportFileName(const QString& subject) {
    if (subject.isEmpty() || subject == u"."_s || subject == u".."_s) return std::nullopt;
    // "a/b" gives no name, while "a..b" passes and becomes "a..b.txt".
    for (const QChar c : subject)
        if (c == u'/' || c == u'\\' || isControl(c)) return std::nullopt;
    return subject + u".txt"_s;
}

QString exportFolder() { return paths::resolve(u"■TextQuickSave"_s); }

QByteArray exportBytes(const ShownMail& mail) { return cp932Lines(exportedText(mail)); }

QString exportedText(const ShownMail& mail) {
    return u"Subject:  "_s + mail.subject + u"\nFrom:  "_s + mail.from + u"\nDate:  "_s +
           mail.date + u"\nBody:  "_s + mail.body;
}

platform::Status writeExport(const QString& path, const ShownMail& mail) {
    return files::writeAtomically(path, exportBytes(mail));
}

QString viewerHandOverPath() { return paths::dataPath(u"DATA/Edata/test.txt"_s); }

QByteArray viewerHandOverBytes(const QString& body) { return cp932Lines(body); }

platform::Status writeViewerHandOver(const QString& body) {
    return files::writeAtomically(viewerHandOverPath(), viewerHandOverBytes(body));
}

}  // namespace stores
