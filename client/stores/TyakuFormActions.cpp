// The list window's store changes: deleting one mail or all, and the vault
// button. Each asks first; a receive session that would start during the
// question waits until the change is done, and a change asked for during a
// session waits until the session is done, and then acts on the mail that was
// selected at the press, once.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include "ClientState.h"
#include "KinkoForm.h"
#include "StoreList.h"
#include "TyakuForm.h"
#include "VaultMove.h"
#include "WindowLinks.h"
#include "files/AtomicFile.h"
#include "forms/Placement.h"
#include "services.h"
#include "text/Strings.h"

namespace {

using stores::Store;

QString deleteQuestion(Store store) {
    // The sent store and the gold vault have always asked with a question mark.
    const bool mark = store == Store::Sent || store == Store::GoldVault;
    return QStringLiteral("選択された（行、青色）データを削除します。よろしいですか") +
           (mark ? QStringLiteral("?") : QString());
}

void report(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

// The record that holds the pressed mail now: the record of the press, or one up to
// changesAhead records lower when changes that waited before it removed records ahead
// of it; 0 when it is gone.
int findPressedMail(Store store, int record, const QByteArray& pressed, int changesAhead) {
    if (record <= 0 || pressed.isEmpty()) return 0;
    const QString path = stores::storePath(store);
    for (int n = record; n >= 1 && n >= record - changesAhead; --n) {
        stores::MailRecord r;
        const platform::Result<bool> read = stores::ReadRecord(path, n, r);
        if (read && read.value() && r.bytes() == QByteArrayView(pressed)) return n;
    }
    return 0;
}

}  // namespace

bool TyakuForm::putOffUntilSessionEnds(const PressedChange& change) {
    if (waitingChanges_.contains(change)) return true;
    // The mail as the press sees it, so that it is found again however the store changes.
    QByteArray pressed;
    if (change.record > 0) {
        stores::MailRecord r;
        const platform::Result<bool> read =
            stores::ReadRecord(stores::storePath(change.store), change.record, r);
        if (read && read.value()) pressed = r.bytes().toByteArray();
    }
    const int ahead = int(waitingChanges_.size());
    if (!client::waitForSession([list = QPointer<TyakuForm>(this), change, pressed, ahead] {
            if (list) list->runPressedChange(change, pressed, ahead);
        }))
        return false;
    waitingChanges_.append(change);
    return true;
}

void TyakuForm::runPressedChange(const PressedChange& change, const QByteArray& pressedRecord,
                                 int changesAhead) {
    waitingChanges_.removeOne(change);
    // A window closed meanwhile changes nothing.
    if (isUnloaded()) return;
    switch (change.kind) {
        case PressedChange::Kind::Delete:
            if (showPressedMail(change, pressedRecord, changesAhead))
                deleteMail(change.store, shownRecord);
            return;
        case PressedChange::Kind::DeleteAll:
            if (client::state().shownStore() != stores::storeInfo(change.store).selector)
                ShowStoreList(change.store);
            deleteEveryMail(change.store);
            return;
        case PressedChange::Kind::Move:
            // While the vault window is still open.
            if (forms::kinkoFormExists() && showPressedMail(change, pressedRecord, changesAhead))
                moveShownMail(change.vault);
            return;
    }
}

bool TyakuForm::showPressedMail(const PressedChange& change, const QByteArray& pressedRecord,
                                int changesAhead) {
    const int n = findPressedMail(change.store, change.record, pressedRecord, changesAhead);
    if (n > 0) {
        // The question that follows names the selected row: it is the pressed mail's.
        if (client::state().shownStore() != stores::storeInfo(change.store).selector)
            ShowStoreList(change.store);
        selectRecord(n);
        if (shownStore == change.store && shownRecord == n) return true;
    }
    platform::services().msgBox(QStringLiteral("データが選択されていません"));
    return false;
}

void TyakuForm::DeleteSelectedMail() {
    const stores::StoreInfo* info = stores::storeForSelector(client::state().shownStore());
    if (!info) {
        forms::setColour(MailListView, QPalette::Base, QColor(210, 250, 250));
        return;
    }
    const Store store = info->store;
    const int record = selectedRecord();
    // Asked for during a receive session, the delete waits for its end; without a
    // selected row the user is told at once.
    if (record > 0 && putOffUntilSessionEnds({PressedChange::Kind::Delete, store, record})) return;
    deleteMail(store, record);
}

void TyakuForm::deleteMail(Store store, int record) {
    if (Text5->text().isEmpty() || record == 0) {
        platform::services().msgBox(QStringLiteral("データが選択されていません"));
        return;
    }
    StoreOperation holdReceiving;
    const bool yes = platform::services().ask(deleteQuestion(store), QStringLiteral("確認"));
    rtfEd->setFocus();
    if (!yes) {
        rtfEd->clear();
        Text5->clear();
        return;
    }
    Text5->clear();
    // The store changes only when its copy without the mail replaces it: a delete that
    // fails or is cut short leaves the mail listed, and takes no other delete with it.
    // The list lets go of the file it reads, which the compaction replaces.
    storeList_->release();
    if (platform::Status s =
            stores::CompactStore(stores::storePath(store), stores::storeTempPath(store), {record});
        !s) {
        report(s);
    } else {
        Text7->clear();
        Text8->clear();
        Text9->clear();
        rtfEd->clear();
    }
    FillStoreList(store);
    if (store == Store::Vip) client::refreshStoreCounts();
    forms::setColour(MailListView, QPalette::Base, QColor(210, 250, 250));
}

void TyakuForm::DeleteAllMail() {
    const stores::StoreInfo* info = stores::storeForSelector(client::state().shownStore());
    if (!info) return;
    const Store store = info->store;
    if (putOffUntilSessionEnds({PressedChange::Kind::DeleteAll, store})) return;
    deleteEveryMail(store);
}

void TyakuForm::deleteEveryMail(Store store) {
    StoreOperation holdReceiving;
    if (!platform::services().ask(QStringLiteral("すべてのデータを削除して良いですか？"),
                                  QStringLiteral("確認")))
        return;
    // With every record gone the store is an empty file: write that at once.
    storeList_->release();
    if (platform::Status s = files::writeAtomically(stores::storePath(store), QByteArrayView());
        !s) {
        report(s);
        return;
    }
    FillStoreList(store);
    Text2->setText(QStringLiteral("0"));
    Text7->clear();
    Text8->clear();
    Text9->clear();
    rtfEd->clear();
    if (store == Store::Vip) client::refreshStoreCounts();
}

void TyakuForm::ReplySent() {
    if (Check1->isChecked()) unloadForm();
}

void TyakuForm::MoveShownMailToVault(Store vault) {
    // A move asked for during a session runs at its end, while the vault window is
    // still open, on the mail selected at the press.
    if (const stores::StoreInfo* shown = stores::storeForSelector(client::state().shownStore());
        shown && selectedRecord() > 0 &&
        putOffUntilSessionEnds({PressedChange::Kind::Move, shown->store, selectedRecord(), vault}))
        return;
    moveShownMail(vault);
}

void TyakuForm::moveShownMail(Store vault) {
    // The mail that goes is the one the row click read: still that record of
    // the received store or the VIP room, and still the selected row. Anything
    // else (another store opened, rows changed, a mail received meanwhile)
    // would take the wrong mail.
    const stores::StoreInfo* source = stores::storeForSelector(client::state().shownStore());
    const bool sourceOk =
        source && (source->store == Store::Received || source->store == Store::Vip);
    if (!sourceOk || !shownStore || *shownStore != source->store || shownRecord == 0 ||
        selectedRecord() != shownRecord || Text5->text().isEmpty()) {
        platform::services().msgBox(QStringLiteral("データが選択されていません"));
        return;
    }
    const Store from = source->store;
    const int record = shownRecord;

    // From the question to the refilled list, nothing else changes the stores.
    StoreOperation holdReceiving;
    const bool yes = platform::services().ask(
        QStringLiteral("選択された（行、青色）データを移します。よろしいですか"),
        QStringLiteral("確認"));
    if (!yes) return;
    // The question let events run: check again that the same mail is shown.
    if (client::state().shownStore() != source->selector || !shownStore || *shownStore != from ||
        shownRecord != record) {
        platform::services().msgBox(QStringLiteral("データが選択されていません"));
        return;
    }
    Text5->clear();

    stores::MailRecord copy;
    copy.fill(text::trimBlanks(Text7->text()), text::trimBlanks(Text9->text()),
              text::trimBlanks(Text8->text()), text::trimBlanks(rtfEd->toPlainText()));
    // Into the vault first; the mail leaves its store only once the copy is there.
    // The list lets go of the file it reads, which the move's compaction replaces.
    storeList_->release();
    stores::VaultMove move(from, record, vault, copy);
    if (const platform::Status s = move.run(); !s)
        platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
    if (!move.copied()) return;

    // With the store now empty the boxes keep the moved mail's texts.
    FillStoreListKeepingTexts(from);
    if (from == Store::Vip) client::refreshStoreCounts();
    if (forms::kinkoFormExists()) forms::kinkoForm()->unloadForm();
}

void TyakuForm::Command7_Click() {
    if (Text5->text().isEmpty()) {
        platform::services().msgBox(QStringLiteral("データが選択されていません"));
        return;
    }
    KinkoForm* vaults = forms::kinkoForm();
    connect(vaults, &KinkoForm::vaultChosen, this, &TyakuForm::MoveShownMailToVault,
            Qt::UniqueConnection);
    forms::showInFront(vaults);
}

void TyakuForm::AddSenderToAddressBook() {
    if (!takeRow()) return;
    // The sender as the box shows it, untrimmed; nothing is stored until the user
    // registers it in the address book.
    client::addToAddressBook(Text8->text());
}

void TyakuForm::ReplyToShownMail() {
    if (!takeRow()) return;
    // The body as the row click read it from the store, not the edited body box.
    client::replyTo(QStringLiteral("Re:  ") + text::trimBlanks(Text7->text()),
                    text::trimBlanks(Text8->text()), text::trimBlanks(Text11->text()));
}
