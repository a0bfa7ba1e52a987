/*
 * Moves one mail into a vault in steps that can be picked up again after an interruption. run()
 * settles any earlier journal, writes a new one, appends the copy, compacts the source store and
 * removes the journal. settle() reads back the line that writeJournal() built, by field position,
 * so the two must agree on its eight fields.
 */
#include "VaultMove.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <optional>

#include "files/AtomicFile.h"
#include "paths/ProgramFolder.h"

using platform::Status;

namespace stores {

namespace {

// Covers all of the record's bytes. Hex digits contain no blank, so the hash stays one field when
// settle() splits the line.
QByteArray hashOf(const MailRecord& r) {
    return QCryptographicHash::hash(r.bytes(), QCryptographicHash::Sha256).toHex();
}

// toInt gives 0 for text that is no number, so ok is checked as well as the lookup; otherwise such
// a field could pass for selector 0.
std::optional<Store> storeNamed(const QByteArray& selector) {
    bool ok = false;
    const StoreInfo* info = storeForSelector(selector.toInt(&ok));
    if (!ok || !info) return std::nullopt;
    return info->store;
}

// Whether record n of the store at path is the one with this hash.
bool holds(const QString& path, int n, const QByteArray& hash) {
    MailRecord r;
    const platform::Result<bool> read = ReadRecord(path, n, r);
    return read && read.value() && hashOf(r) == hash;
}

// A journal that is already gone counts as removed.
Status removeJournal(const QString& path) {
    if (!QFile::exists(path) || QFile::remove(path)) return Status::success();
    return Status::failure(QStringLiteral("金庫への移動の記録 %1 を消せません。").arg(path));
}

}  // namespace

VaultMove::VaultMove(Store from, int record, Store vault, MailRecord copy, QString journalPath)
    : from_(from),
      record_(record),
      vault_(vault),
      copy_(std::move(copy)),
      journal_(std::move(journalPath)) {}

QString VaultMove::defaultJournalPath() { return paths::dataPath(QStringLiteral("金庫移動.log")); }

Status VaultMove::run() {
    // Must come first: writeJournal() replaces the file, and an unfinished move recorded there
    // would be lost.
    if (Status s = settle(journal_); !s) return s;
    if (Status s = writeJournal(); !s) return s;
    if (Status s = appendCopy(); !s) {
        (void)closeJournal();
        // The source store is still untouched, so the append's failure is the one worth reporting,
        // not that of closing the journal.
        return s;
    }
    // The journal is kept on this path, because settle() needs it to finish the removal.
    if (Status s = removeFromStore(); !s)
        return Status::failure(
            s.message() +
            QStringLiteral("\nメールは金庫に入りましたが、元の場所からはまだ消えていません。"
                           "次に起動したときに消します。"));
    return closeJournal();
}

Status VaultMove::writeJournal() {
    MailRecord mail;
    const QString source = storePath(from_);
    const platform::Result<bool> read = ReadRecord(source, record_, mail);
    if (!read) return read.status();
    if (!read.value())
        return Status::failure(
            QStringLiteral("移すメールが見つかりません（%1 件目）。").arg(record_));
    const platform::Result<int> count = CountRecords(source);
    if (!count) return count.status();
    // Taken before the append, so the copy's number is this count plus one: a vault of 7 records
    // gives 8. Nothing else may append to the vault in between.
    const platform::Result<int> vaultCount = CountRecords(storePath(vault_));
    if (!vaultCount) return vaultCount.status();
    const QByteArray line = "M " + QByteArray::number(storeInfo(from_).selector) + ' ' +
                            QByteArray::number(record_) + ' ' + QByteArray::number(count.value()) +
                            ' ' + hashOf(mail) + ' ' +
                            QByteArray::number(storeInfo(vault_).selector) + ' ' +
                            QByteArray::number(vaultCount.value() + 1) + ' ' + hashOf(copy_) + '\n';
    if (Status s = files::writeAtomically(journal_, line); !s)
        return Status::failure(QStringLiteral("金庫への移動を記録できません。\n") + s.message());
    return Status::success();
}

Status VaultMove::appendCopy() {
    const platform::Result<int> n = AppendRecord(storePath(vault_), copy_);
    // Stays true if a later step fails, so copied() can still tell that the vault has the mail.
    copied_ = n.ok();
    return n.status();
}

Status VaultMove::removeFromStore() {
    return CompactStore(storePath(from_), storeTempPath(from_), {record_});
}

Status VaultMove::closeJournal() { return removeJournal(journal_); }

Status VaultMove::settle(const QString& journalPath) {
    QFile f(journalPath);
    if (!f.exists()) return Status::success();
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("金庫への移動の記録 %1 を読めません。").arg(journalPath));
    const QList<QByteArray> w = f.readAll().trimmed().split(' ');
    f.close();
    // The journal is written whole or not at all; anything else holds no move.
    bool okRecord = false, okCount = false, okVaultRecord = false;
    // The size is tested in each of these lines because they index the list before the check below
    // rejects a malformed line.
    const std::optional<Store> from = w.size() == 8 ? storeNamed(w[1]) : std::nullopt;
    const std::optional<Store> vault = w.size() == 8 ? storeNamed(w[5]) : std::nullopt;
    const int record = w.size() == 8 ? w[2].toInt(&okRecord) : 0;
    const int count = w.size() == 8 ? w[3].toInt(&okCount) : 0;
    const int vaultRecord = w.size() == 8 ? w[6].toInt(&okVaultRecord) : 0;
    if (w.size() != 8 || w[0] != "M" || !from || !vault || !okRecord || !okCount || !okVaultRecord)
        return removeJournal(journalPath);

    // A piece of the copy that a kill left at the vault's end is no copy.
    const QString vaultPath = storePath(*vault);
    // Has to precede the lookup in the vault. On failure the journal remains for another attempt.
    if (Status s = DropTornPiece(vaultPath); !s) return s;
    if (holds(vaultPath, vaultRecord, w[7])) {
        // The store's count tells whether the removal went through: one less once it
        // did, and then the record at that number is the next mail.
        const QString source = storePath(*from);
        const platform::Result<int> now = CountRecords(source);
        if (!now) return now.status();
        // With record 3 of 10, a finished removal leaves 9 and nothing more is removed. The hash
        // alone would not do: if record 4 had the same bytes, it would now be number 3 and match.
        // A count above 10 is accepted, since mails may have been added.
        if (now.value() >= count && holds(source, record, w[4])) {
            if (Status s = CompactStore(source, storeTempPath(*from), {record}); !s) return s;
        }
    }
    return removeJournal(journalPath);
}

}  // namespace stores
