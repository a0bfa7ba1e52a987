/*
 * Keeps the journal in a hash of entries and in a text file that mirrors it. settle() rebuilds the
 * hash from the file, checks unconfirmed entries against the stores and writes the result back.
 * While mails are filed, pending(), attachment() and filed() each append one line, in that order
 * for a mail, since the later two find their entry by the key that pending() inserted.
 * confirmAll() and retainOnly() change the hash first and then have rewrite() replace the file's
 * content from it.
 */
#include "ReceiveJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "files/AtomicFile.h"
#include "mail/MimeMessage.h"
#include "paths/ProgramFolder.h"

using mail::safeAttachmentName;
using platform::Status;

namespace receive {

namespace {

// Both values go into one arg() call, so a path that happens to contain "%2" is not filled in a
// second time.
Status failure(const QString& path, int err) {
    return Status::failure(
        QStringLiteral("受信の記録 %1 を書き込めません。(%2)").arg(path, files::systemError(err)));
}

// Only the numbers of the two stores named here are accepted; for anything else settle() skips the
// line.
std::optional<stores::Store> storeNamed(const QByteArray& name) {
    bool ok = false;
    const int n = name.toInt(&ok);
    if (!ok) return std::nullopt;
    for (stores::Store s : {stores::Store::Received, stores::Store::Vip})
        if (int(s) == n) return s;
    return std::nullopt;
}

}  // namespace

ReceiveJournal::ReceiveJournal(QString path, QString attachmentFolder)
    : path_(std::move(path)), attachmentFolder_(std::move(attachmentFolder)) {}

QString ReceiveJournal::defaultPath() { return paths::dataPath(QStringLiteral("受信済み.log")); }

QString ReceiveJournal::defaultAttachmentFolder() {
    return paths::programDir() + QStringLiteral("/添付フォルダ");
}

// Hex holds neither spaces nor line ends, so the mailbox stays one word of a journal line whatever
// the login contains.
QByteArray ReceiveJournal::mailboxOf(const QString& user, const QString& server) {
    return (user + u'\n' + server).toUtf8().toHex();
}

// The same two words in the same order as in the "A" and "F" lines, so rewrite() can write a key
// out as it is.
QByteArray ReceiveJournal::key(const QByteArray& mailbox, const QByteArray& uid) {
    return mailbox + ' ' + uid;
}

Status ReceiveJournal::settle() {
    // Settling starts from the file alone: whatever the hash held from earlier calls is dropped.
    entries_.clear();
    QFile f(path_);
    QByteArray text;
    if (f.exists()) {
        // An unreadable file must not pass for an empty one: the rewrite at the end would then
        // remove it, and the mails it lists would be filed again.
        if (!f.open(QIODevice::ReadOnly))
            return Status::failure(QStringLiteral("受信の記録 %1 を読めません。").arg(path_));
        text = f.readAll();
        f.close();
    }
    // A last line without its end was being written when the program stopped.
    const qsizetype end = text.lastIndexOf('\n');
    // With no line end at all, end is -1 and the text becomes empty. For "abc\nde" end is 3, and
    // the four bytes "abc\n" stay.
    text.truncate(end + 1);
    // The piece after the last line end is empty, yet it still splits into one empty word, so w[0]
    // exists and matches no kind of line.
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if ((w[0] == "P" || w[0] == "C") && w.size() == 5) {
            const std::optional<stores::Store> store = storeNamed(w[1]);
            bool ok = false;
            const qint64 length = w[2].toLongLong(&ok);
            if (!store || !ok || length < 0) continue;
            // A later line for the same mail replaces the earlier entry, its state and its file
            // list included.
            entries_.insert(key(w[3], w[4]),
                            {w[0] == "C" ? State::Confirmed : State::Pending, *store, length, {}});
        } else if (w[0] == "A" && w.size() == 5) {
            auto it = entries_.find(key(w[1], w[2]));
            bool ok = false;
            const quint64 inode = w[3].toULongLong(&ok);
            // An "A" line counts only after the "P" line of its mail. A confirmed entry takes no
            // files, since the list serves only to remove them.
            if (it != entries_.end() && it->state != State::Confirmed && ok)
                it->files.append({inode, QString::fromUtf8(QByteArray::fromHex(w[4]))});
        } else if (w[0] == "F" && w.size() == 3) {
            auto it = entries_.find(key(w[1], w[2]));
            if (it != entries_.end() && it->state == State::Pending) it->state = State::Filed;
        }
    }
    // A piece of a record that a crash left at a store's end is cut off before the
    // stores are measured, as the next append would drop it anyway.
    bool undecided = false;
    // Filed entries are checked too: their records were appended without a sync, so an "F" line
    // does not prove that the record survived.
    for (const Entry& e : std::as_const(entries_)) undecided |= e.state != State::Confirmed;
    if (undecided) {
        for (stores::Store s : {stores::Store::Received, stores::Store::Vip})
            if (Status st = stores::DropTornPiece(stores::storePath(s)); !st) return st;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->state == State::Confirmed || recordIsThere(*it)) {
            it->state = State::Confirmed;
            it->files.clear();
            ++it;
        } else {
            // The files go before the entry does, because the entry holds their names and inodes.
            removeFiles(*it);
            it = entries_.erase(it);
        }
    }
    removeUnpackingLeftovers();
    return rewrite();
}

void ReceiveJournal::removeFiles(const Entry& e) const {
    // Only a file that is still the one written: the name may have been taken by
    // another file since.
    for (const File& f : e.files) {
        const QString name = safeAttachmentName(f.name);
        // Without a folder the joined path would start at the file system's root.
        if (name != f.name || attachmentFolder_.isEmpty()) continue;
        const QByteArray native = QFile::encodeName(attachmentFolder_ + u'/' + name);
        struct stat st {};
        // lstat does not follow a symbolic link, so a link that now has the name is not a regular
        // file and stays.
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            quint64(st.st_ino) == f.inode)
            ::unlink(native.constData());
    }
}

void ReceiveJournal::removeUnpackingLeftovers() const {
    if (attachmentFolder_.isEmpty()) return;
    const QDir folder(attachmentFolder_);
    const QString prefix = QString::fromUtf16(mail::kUnpackingPrefix);
    for (const QString& name :
         folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

// The division rounds down to whole records and records count from 1: a length of three records
// gives n = 4, the first one appended after that measurement.
bool ReceiveJournal::recordIsThere(const Entry& e) const {
    // The record went in after the last whole record at the recorded length.
    const qint64 n = e.length / stores::kMailRecordLength + 1;
    // Checked before n is narrowed to int for the read.
    if (n > records::kMaxRecords) return false;
    stores::MailRecord r;
    const platform::Result<bool> read = stores::ReadRecord(stores::storePath(e.store), int(n), r);
    // A record of zeros that a power cut left in place of the written one is not there.
    return read && read.value() && r.liveFlag() == 1 && r.bytes()[stores::kLineEndOffset] == '\r' &&
           r.bytes()[stores::kLineEndOffset + 1] == '\n';
}

bool ReceiveJournal::isFiled(const QByteArray& mailbox, const QByteArray& uid) const {
    const auto it = entries_.constFind(key(mailbox, uid));
    return it != entries_.constEnd() && it->state != State::Pending;
}

// The line is written before the hash changes; on failure there is no entry, and the caller must
// not append the record.
Status ReceiveJournal::pending(const QByteArray& mailbox, const QByteArray& uid,
                               stores::Store store, qint64 storeLength) {
    if (Status s = appendLine("P " + QByteArray::number(int(store)) + ' ' +
                              QByteArray::number(storeLength) + ' ' + mailbox + ' ' + uid + '\n');
        !s)
        return s;
    entries_.insert(key(mailbox, uid), {State::Pending, store, storeLength, {}});
    return Status::success();
}

Status ReceiveJournal::attachment(const QByteArray& mailbox, const QByteArray& uid, quint64 inode,
                                  const QString& name) {
    if (Status s = appendLine("A " + mailbox + ' ' + uid + ' ' + QByteArray::number(inode) + ' ' +
                              name.toUtf8().toHex() + '\n');
        !s)
        return s;
    auto it = entries_.find(key(mailbox, uid));
    if (it != entries_.end()) it->files.append({inode, name});
    return Status::success();
}

Status ReceiveJournal::filed(const QByteArray& mailbox, const QByteArray& uid) {
    // The record is in: so the entry stands here even when its line cannot be written.
    auto it = entries_.find(key(mailbox, uid));
    if (it != entries_.end()) it->state = State::Filed;
    // If this line is lost, the next settle() still reaches the same result, as it asks the store
    // about pending and filed entries alike.
    return appendLine("F " + mailbox + ' ' + uid + '\n');
}

// The stores must be synced before this call, because settle() takes a confirmed entry at its word
// and does not look for its record again.
Status ReceiveJournal::confirmAll() {
    // An entry still pending belongs to a record that never went in.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->state == State::Pending) {
            removeFiles(*it);
            it = entries_.erase(it);
        } else {
            it->state = State::Confirmed;
            // Without the names rewrite() writes no "A" lines, so no later settling can remove the
            // files of a mail that was kept.
            it->files.clear();
            ++it;
        }
    }
    return rewrite();
}

// An empty onServer leaves no entries, and rewrite() then removes the file.
Status ReceiveJournal::retainOnly(const QByteArray& mailbox, const QList<QByteArray>& onServer) {
    QSet<QByteArray> kept;
    for (const QByteArray& uid : onServer) kept.insert(key(mailbox, uid));
    for (auto it = entries_.begin(); it != entries_.end();)
        it = kept.contains(it.key()) ? std::next(it) : entries_.erase(it);
    return rewrite();
}

Status ReceiveJournal::appendLine(const QByteArray& line) {
    // Not synced: a killed program leaves it to the system, and a cut power line at
    // worst loses an entry, which files that mail once more but never loses one.
    const QByteArray name = QFile::encodeName(path_);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return failure(path_, errno);
    qsizetype done = 0;
    // write() may take only part of the line: if 40 of 60 bytes went out, the next round sends the
    // other 20 from offset 40.
    while (done < line.size()) {
        const ssize_t w = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            // Saved first, since close() may change errno.
            const int err = errno;
            ::close(fd);
            return failure(path_, err);
        }
        done += w;
    }
    if (::close(fd) != 0) return failure(path_, errno);
    return Status::success();
}

Status ReceiveJournal::rewrite() {
    // No entries means no file, which settle() reads as an empty journal.
    if (entries_.isEmpty()) {
        if (QFile::exists(path_) && !QFile::remove(path_)) return failure(path_, EACCES);
        return Status::success();
    }
    QByteArray text;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        // The mailbox is hex, so the first space ends it: "6162 u1" splits at 4 into "6162" and
        // "u1".
        const qsizetype space = it.key().indexOf(' ');
        // The "P" or "C" line comes first, as settle() reads in order and ignores "A" and "F"
        // lines whose entry it has not met.
        text += (it->state == State::Confirmed ? "C " : "P ") + QByteArray::number(int(it->store)) +
                ' ' + QByteArray::number(it->length) + ' ' + it.key().left(space) + ' ' +
                it.key().mid(space + 1) + '\n';
        for (const File& f : it->files)
            text += "A " + it.key() + ' ' + QByteArray::number(f.inode) + ' ' +
                    f.name.toUtf8().toHex() + '\n';
        if (it->state == State::Filed) text += "F " + it.key() + '\n';
    }
    return files::writeAtomically(path_, text);
}

}  // namespace receive
