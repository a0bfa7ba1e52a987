#pragma once
// The address book, ★MailData/kvldata20.data: one record per correspondent, in the
// order registered; the same address may stand twice.
//
//   offset  width  field
//        0     90  name in CP932, blanks trimmed at both ends, padded with blanks
//       90      2  line end, always 0D 0A
//       92      2  live flag, 16-bit little-endian: 1 as every writer stores it
//       94     90  address in CP932, written like the name
//
// Only the address book window writes the file; the compose window reads it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "MailRecord.h"
#include "Status.h"
#include "records/RecordFile.h"

namespace stores {

inline constexpr int kAddressRecordLength = 184;
inline constexpr MailField kAddressNameField{0, 90};
inline constexpr int kAddressLineEndOffset = 90;
inline constexpr int kAddressFlagOffset = 92;
inline constexpr MailField kAddressAddressField{94, 90};
inline constexpr records::RecordLayout kAddressLayout{kAddressRecordLength, kAddressFlagOffset};

// The address book and the temporary file of its compaction, in the data folder.
QString addressBookPath();
QString addressBookTempPath();
records::RecordFile addressBook();

struct AddressEntry {
    QString name;
    QString address;
};

// A live record for a name and an address, each cut at 90 bytes without splitting a
// double-byte character; nothing when either holds a character without a CP932 form,
// which would be stored as '?' and so send mail to an address nobody typed.
std::optional<QByteArray> makeAddressRecord(const QString& name, const QString& address);
// The name and address of a record: decoded, ended at a NUL, without trailing blanks.
AddressEntry addressEntry(QByteArrayView record);

// Appends the entry as the next record and gives its number. An entry that
// makeAddressRecord refuses is written nowhere and fails with a message naming the
// characters; a full book takes no more.
platform::Result<int> WriteAddressRecord(const QString& name, const QString& address);

// Reads record n (from 1); nothing when the file holds no whole record n.
platform::Result<std::optional<AddressEntry>> readAddressEntry(int n);

// Removes record n, crash-safe: the book is replaced by a copy without it, so the
// records after it move up by one.
platform::Status removeAddressRecord(int n);

}  // namespace stores
