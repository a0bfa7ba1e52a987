#pragma once
// The Cc list file, ★MailData/kvldata100.data: the extra recipients of the mail being
// composed, one record per address, in the order added. The Cc window and the compose
// window append to it; the compose window's send reads it.
//
//   offset  width  field
//        0      2  live flag, 16-bit little-endian: 1 as every writer stores it
//        2     90  address in CP932, blanks trimmed at both ends, padded with blanks
//
// The list lives only while the Cc window is open: the window empties the file when it
// loads and when it unloads.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "MailRecord.h"
#include "Status.h"
#include "records/RecordFile.h"

namespace stores {

inline constexpr int kCcRecordLength = 92;
inline constexpr int kCcFlagOffset = 0;
inline constexpr MailField kCcAddressField{2, 90};
inline constexpr records::RecordLayout kCcLayout{kCcRecordLength, kCcFlagOffset};

// The Cc file and the temporary file of its compaction, in the data folder.
QString ccFilePath();
QString ccTempPath();
records::RecordFile ccFile();

// A live record for an address, or nothing when the address holds a character without
// a CP932 form: a changed address would send the mail to someone else.
std::optional<QByteArray> makeCcRecord(const QString& address);
// The address of a record, without its padding.
QString ccAddress(QByteArrayView record);

// Appends the address as the next record and gives its number. An address that
// makeCcRecord refuses is written nowhere and fails with a message naming its
// characters.
platform::Result<int> WriteCcRecord(const QString& address);

// Leaves the Cc file empty (length 0), a missing file included. The file is replaced by
// an empty copy, never truncated in place, so that a clear cut short leaves the old
// list whole rather than a part of it.
platform::Status clearCcFile();

// Every address of the file, record 1 first.
platform::Result<QStringList> readCcAddresses();

}  // namespace stores
