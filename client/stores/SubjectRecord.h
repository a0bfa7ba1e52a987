#pragma once
// The subject registry file, Subject/kvldata12.data under the program folder (not the
// data folder): the subjects the user registered in the compose window for reuse, one
// record per subject in the order of registration.
//
//   offset  width  field
//        0      2  line end, always 0D 0A
//        2      2  live flag, 16-bit little-endian: 1 as every writer stores it
//        4    200  subject in CP932, blanks trimmed at both ends, padded with blanks

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "MailRecord.h"
#include "records/RecordFile.h"

namespace stores {

inline constexpr int kSubjectRecordLength = 204;
inline constexpr int kSubjectFlagOffset = 2;
inline constexpr MailField kSubjectTextField{4, 200};
inline constexpr records::RecordLayout kSubjectLayout{kSubjectRecordLength, kSubjectFlagOffset};

// The registry file and the temporary file of its compaction, both in the folder
// Subject, which is created when it is missing: the registry is the user's own and
// an installation without the folder would otherwise keep no subject at all.
QString subjectFilePath();
QString subjectTempPath();

// A live record for a subject, or nothing when the subject holds a character without a
// CP932 form, which would be stored as '?' and picked back as another subject.
std::optional<QByteArray> makeSubjectRecord(const QString& subject);

// The subject field of a record as stored, padding and all: what a row of the list shows.
QString subjectField(QByteArrayView record);

}  // namespace stores
