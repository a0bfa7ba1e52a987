// The list window's store changes: deleting one mail or all, and the vault
// button. Each asks first; a receive session that would start during the
// question waits until the change is done, and a change asked for during a
// session waits until the session is done.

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

// A command of this window run later, unless the window is gone by then.
std::function<void()> later(TyakuForm* form, void (TyakuForm::*command)()) {
    return [window = QPointer<TyakuForm>(form), command] {
        if (window) (window->*command)();
    };
}

void report(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

void TyakuForm::DeleteSelectedMail() {
    if (client::waitForSession(later(this, &TyakuForm::DeleteSelectedMail))) return;
    const stores::StoreInfo* info = stores::storeForSelector(client::state().shownStore());
    if (!info) {
        forms::setColour(MailListView, QPalette::Base, QColor(210, 250, 250));
        return;
    }
    const Store store = info->store;
    const int record = selectedRecord();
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
    if (client::waitForSession(later(this, &TyakuForm::DeleteAllMail))) return;
    const stores::StoreInfo* info = stores::storeForSelector(client::state().shownStore());
    if (!info) return;
    const Store store = info->store;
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
    // still open.
    if (client::waitForSession([list = QPointer<TyakuForm>(this), vault] {
            if (list && forms::kinkoFormExists()) list->MoveShownMailToVault(vault);
        }))
        return;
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
