/*
 * Builds a registry record in memory, reads the subject back out of one, and names the two
 * registry files, whose contents are not touched here.
 */
#include "SubjectRecord.h"

#include <QDir>

#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace stores {

namespace {

QString inSubjectFolder(const QString& name) {
    // Runs on every request for a path; an existing folder counts as success, and a failure is not
    // reported here.
    QDir().mkpath(paths::resolve(u"Subject"_s));
    return paths::resolve(u"Subject\\"_s + name);
}

}  // namespace

QString subjectFilePath() { return inSubjectFolder(u"kvldata12.data"_s); }
QString subjectTempPath() { return inSubjectFolder(u"KVLDATA12.TMP"_s); }

std::optional<QByteArray> makeSubjectRecord(const QString& subject) {
    if (!text::encodeCp932Exact(subject)) return std::nullopt;
    QByteArray record(kSubjectRecordLength, ' ');
    record[0] = '\r';
    record[1] = '\n';
    records::setFlagOf(record.data(), kSubjectLayout, 1);
    writeTextField(record.data(), kSubjectTextField, subject);
    return record;
}

QString subjectField(QByteArrayView record) {
    // The record must hold at least 4 + 200 bytes, which sliced() requires.
    return text::decodeCp932(record.sliced(kSubjectTextField.offset, kSubjectTextField.width));
}

}  // namespace stores
