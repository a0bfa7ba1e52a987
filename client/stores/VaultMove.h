#pragma once
// Moving a mail into a vault writes two files: the copy goes at the end of the vault,
// then the mail's record leaves its store by a compaction. A process killed between
// the two would leave the mail in both, so the move is first written down, durably, in
// a journal of one line, which goes once both files are done. Settling a move found
// there (at start-up, before anything can change a store) decides it by the files:
//   - the vault holds the copy at the position its length gave: the removal is
//     finished, if the store still holds the mail at its number;
//   - the vault does not hold it: the move is forgotten, the mail stays in its store.
// Records are recognised by their bytes (a hash), never by a position alone, so that a
// removal is never carried out on another mail.
//
// ★MailData/金庫移動.log, one line, the stores as their StoreSelector values:
//   M <store> <record> <store's record count> <record's hash> <vault> <vault record>
//     <copy's hash>

#include <QByteArray>
#include <QString>

#include "MailRecord.h"
#include "MailStore.h"
#include "Status.h"

namespace stores {

class VaultMove {
  public:
    // Record number `record` of `from` (the received store or the VIP room) goes into
    // `vault` as `copy`.
    VaultMove(Store from, int record, Store vault, MailRecord copy,
              QString journalPath = defaultJournalPath());
    static QString defaultJournalPath();

    // The whole move, after settling one that an earlier failure left. A failure says
    // where the mail is.
    platform::Status run();

    // The steps of run(), in order.
    platform::Status writeJournal();
    platform::Status appendCopy();
    platform::Status removeFromStore();
    platform::Status closeJournal();
    // Whether the copy went into the vault.
    bool copied() const { return copied_; }

    // Finishes or forgets a move that was cut short (see above); a missing journal is
    // nothing to do. The journal stays when the removal fails again.
    static platform::Status settle(const QString& journalPath = defaultJournalPath());

  private:
    Store from_;
    int record_;
    Store vault_;
    MailRecord copy_;
    QString journal_;
    bool copied_ = false;
};

}  // namespace stores
