#pragma once
// The mail stores: files of mail records in the data folder, and the store operations
// that every part of the client uses on them.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "MailRecord.h"
#include "Status.h"
#include "records/RecordFile.h"

namespace stores {

enum class Store { Received, Sent, GoldVault, SilverVault, BronzeVault, Vip, HeldMail, HeldReply };

struct StoreInfo {
    Store store;
    const char16_t* fileName;  // in the data folder
    const char16_t* tempName;  // beside it
    std::int16_t selector;     // the list's shown-store value, 0 for the hold boxes
};

const StoreInfo& storeInfo(Store store);
// The store that a shown-store value names, or nothing for other values.
const StoreInfo* storeForSelector(int selector);

QString storePath(Store store);
QString storeTempPath(Store store);

// The number of whole records, reading the store only; creates an empty store when
// none exists and the folder allows it.
platform::Result<int> CountRecords(const QString& path);
// Reads record n into `into`; false when no whole record n exists.
platform::Result<bool> ReadRecord(const QString& path, int n, MailRecord& into);
// Writes the record after the last whole record and gives its number.
platform::Result<int> AppendRecord(const QString& path, const MailRecord& record);
// The same without waiting for the disk; SyncStore makes a series of them durable.
platform::Result<int> AppendRecordUnsynced(const QString& path, const MailRecord& record);
platform::Status SyncStore(const QString& path);
// Withdraws the records from number `from` on (appended last, for mails that did not
// go); not synced, as AppendRecordUnsynced.
platform::Status WithdrawRecordsFrom(const QString& path, int from);
// A series of appends to one store through one open file, made durable by one sync():
// a bulk send's sent records.
class StoreAppender {
  public:
    explicit StoreAppender(const QString& path);
    // The number the next append gives: the store may have been replaced meanwhile.
    platform::Result<int> next() { return file_.next(); }
    platform::Result<int> append(const MailRecord& record) { return file_.append(record.data()); }
    // As WithdrawRecordsFrom, through the open file; the next append follows the cut.
    platform::Status withdrawFrom(int from) { return file_.cutTo(from - 1); }
    platform::Status sync() { return file_.sync(); }

  private:
    records::RecordAppender file_;
};
// Cuts a piece shorter than a record off the end of the store.
platform::Status DropTornPiece(const QString& path);
// Removes the records numbered in drop, crash-safe, through the temporary file: the
// store is replaced by a new copy without them and never written in place, so that a
// removal cut short leaves the old store as it was.
platform::Status CompactStore(const QString& path, const QString& tempPath,
                              const std::vector<int>& drop);

}  // namespace stores
