#pragma once
// The ids of the mails a receive session has filed, kept until the server has let
// them go. Deletions on a POP3 server take effect only when the session closes
// properly; a session that breaks off (a dropped connection, a killed client, a cut
// power line) leaves every mail on the server, also those already in a store. The
// journal lets the next session recognise those by their unique id and delete them
// without filing them twice.
//
// Each mail goes through three states:
//   pending    written before its record is appended: the store and its length then;
//   filed      written once the record is in the store;
//   confirmed  its record was seen in the store (at settling) or synced to disk.
// Settling, at start-up and at the start of every session, decides each entry that
// is not confirmed by the store itself: it counts as filed only when the store has
// grown past the recorded length by a live record. A store is never compacted
// between a break-off and the next settling, since start-up settles first.
//
// The files unpacked for a mail go with it: each name is written down before the
// file takes it, with the file's inode, and settling removes the files of a mail
// that was not filed (those that still are the file written), so that the mail's
// next fetch writes them under their own names again. Files an unpacking left under
// its hidden names (mail::kUnpackingPrefix) are removed as well.
//
// One line per change, appended; "P" and "C" lines carry the store and length:
//   P <store> <length> <mailbox> <uid>
//   A <mailbox> <uid> <inode> <name>
//   F <mailbox> <uid>
//   C <store> <length> <mailbox> <uid>
// mailbox is the hex of "user\nserver" in UTF-8, uid the server's id as it came,
// name the hex of the file's name in the attachment folder in UTF-8. A last line
// without its line end was cut off by a crash and is not read.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "MailStore.h"
#include "Status.h"

namespace receive {

class ReceiveJournal {
  public:
    // attachmentFolder: where the unpacked files of the journalled mails are; without
    // it settling leaves the files alone.
    explicit ReceiveJournal(QString path, QString attachmentFolder = {});
    // ★MailData/受信済み.log
    static QString defaultPath();
    // 添付フォルダ in the program folder, where the session unpacks.
    static QString defaultAttachmentFolder();
    // The mailbox key of a login.
    static QByteArray mailboxOf(const QString& user, const QString& server);

    // Reads the file and decides every entry that is not confirmed (see above); the
    // file then holds the confirmed entries only. A missing file is an empty journal.
    platform::Status settle();

    bool isFiled(const QByteArray& mailbox, const QByteArray& uid) const;
    platform::Status pending(const QByteArray& mailbox, const QByteArray& uid, stores::Store store,
                             qint64 storeLength);
    // A file of a pending mail is about to take this name in the attachment folder.
    platform::Status attachment(const QByteArray& mailbox, const QByteArray& uid, quint64 inode,
                                const QString& name);
    platform::Status filed(const QByteArray& mailbox, const QByteArray& uid);
    // Once the stores are synced: every filed entry is confirmed, a pending one (its
    // record was refused) goes with its files, and the file is synced too.
    platform::Status confirmAll();
    // After a close that committed deletions: only the entries of this mailbox
    // whose mails are still on the server (by their ids) are worth remembering.
    platform::Status retainOnly(const QByteArray& mailbox, const QList<QByteArray>& onServer);

    int size() const { return int(entries_.size()); }

  private:
    enum class State { Pending, Filed, Confirmed };
    struct File {
        quint64 inode = 0;
        QString name;
    };
    struct Entry {
        State state = State::Pending;
        stores::Store store = stores::Store::Received;
        qint64 length = 0;
        QList<File> files;  // while not confirmed
    };
    static QByteArray key(const QByteArray& mailbox, const QByteArray& uid);
    platform::Status appendLine(const QByteArray& line);
    platform::Status rewrite();
    bool recordIsThere(const Entry& e) const;
    void removeFiles(const Entry& e) const;
    void removeUnpackingLeftovers() const;

    QString path_;
    QString attachmentFolder_;
    QHash<QByteArray, Entry> entries_;  // by "mailbox uid"
};

}  // namespace receive
