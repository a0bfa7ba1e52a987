/*
 * Maps each mail store to its data and temporary file names, and carries out the store operations
 * by handing them to the record-file layer with the mail record's layout. The free functions keep
 * no state: each wraps the path it is given in a RecordFile for that one call, while a
 * StoreAppender holds one appender for a whole series.
 */
#include "MailStore.h"

#include <array>

#include "paths/ProgramFolder.h"
#include "records/RecordFile.h"

using platform::Result;
using platform::Status;

namespace stores {
namespace {

// Rows stand in the order of the Store enumerators, since storeInfo() indexes by the enumerator's
// value; a row out of place would send one store's mails to another's file.
constexpr std::array<StoreInfo, 8> kStores{{
    {Store::Received, u"kvldata2.data", u"KVLDATA2.TMP", 1},
    {Store::Sent, u"kvldata5.data", u"KVLDATA5.TMP", 2},
    {Store::GoldVault, u"kvldata6.data", u"KVLDATA6.TMP", 3},
    {Store::SilverVault, u"kvldata7.data", u"KVLDATA7.TMP", 4},
    {Store::BronzeVault, u"kvldata8.data", u"KVLDATA8.TMP", 5},
    {Store::Vip, u"kvldata80.data", u"KVLDATA80.TMP", 6},
    {Store::HeldMail, u"kvldata10.data", u"KVLDATA10.TMP", 0},
    {Store::HeldReply, u"kvldata11.data", u"KVLDATA11.TMP", 0},
}};

records::RecordFile file(const QString& path) { return records::RecordFile(path, kMailLayout); }

}  // namespace

const StoreInfo& storeInfo(Store store) { return kStores[size_t(store)]; }

const StoreInfo* storeForSelector(int selector) {
    // Without the test for 0, selector 0 would match HeldMail, the first row holding it. So 3
    // gives GoldVault, while 0 and 7 give nullptr.
    for (const StoreInfo& info : kStores)
        if (info.selector != 0 && info.selector == selector) return &info;
    return nullptr;
}

QString storePath(Store store) {
    return paths::dataPath(QString::fromUtf16(storeInfo(store).fileName));
}

QString storeTempPath(Store store) {
    return paths::dataPath(QString::fromUtf16(storeInfo(store).tempName));
}

Result<int> CountRecords(const QString& path) { return file(path).count(); }

Result<bool> ReadRecord(const QString& path, int n, MailRecord& into) {
    return file(path).read(n, into.data());
}

Result<int> AppendRecord(const QString& path, const MailRecord& record) {
    return file(path).append(record.data());
}

Result<int> AppendRecordUnsynced(const QString& path, const MailRecord& record) {
    return file(path).appendUnsynced(record.data());
}

Status SyncStore(const QString& path) { return file(path).sync(); }

StoreAppender::StoreAppender(const QString& path) : file_(path, kMailLayout) {}

// Records are numbered from 1: withdrawing from 4 keeps 3 records, from 1 none.
Status WithdrawRecordsFrom(const QString& path, int from) { return file(path).cutTo(from - 1); }

Status DropTornPiece(const QString& path) { return file(path).dropTornPiece(); }

Status CompactStore(const QString& path, const QString& tempPath, const std::vector<int>& drop) {
    return file(path).compact(tempPath, drop);
}

}  // namespace stores
