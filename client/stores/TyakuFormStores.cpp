// Opening a store in the list window, reading the clicked mail, and the counts that
// follow the list.

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include "ClientState.h"
#include "OpenForm.h"
#include "StoreList.h"
#include "TyakuForm.h"
#include "WindowLinks.h"
#include "forms/Placement.h"
#include "profile/ProfileFile.h"
#include "services.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

using stores::Store;

// What opening a store sets in the list window.
struct StoreLook {
    Store store;
    const char16_t* caption;
    QRgb listColour;
    bool vaultButtons;  // Command7 (move into a vault) and Command8 (open a vault)
};

constexpr StoreLook kLooks[] = {
    {Store::Received, u"着信履歴　（フォームのストレッチ、最大化が可能です）", qRgb(210, 250, 250),
     true},
    {Store::Sent, u"送信履歴　（フォームのストレッチ、最大化が可能です）", qRgb(250, 250, 255),
     false},
    {Store::GoldVault, u"金の金庫　（フォームのストレッチ、最大化が可能です）", qRgb(200, 177, 128),
     false},
    {Store::SilverVault, u"銀の金庫　（フォームのストレッチ、最大化が可能です）",
     qRgb(116, 103, 107), false},
    {Store::BronzeVault, u"銅の金庫　（フォームのストレッチ、最大化が可能です）", qRgb(166, 34, 17),
     false},
    {Store::Vip, u"VIP Room（フォームのストレッチ、最大化が可能です）", qRgb(0, 252, 124), true},
};

const StoreLook* lookOf(Store store) {
    for (const StoreLook& look : kLooks)
        if (look.store == store) return &look;
    return nullptr;
}

bool isVault(Store store) {
    return store == Store::GoldVault || store == Store::SilverVault || store == Store::BronzeVault;
}

void tellFailure(const QString& what, const platform::Status& status) {
    platform::services().msgBox(what + u'\n' + status.message(), QString(),
                                platform::MsgIcon::Exclamation);
}

}  // namespace

void TyakuForm::ShowStoreList(Store store) {
    const StoreLook* look = lookOf(store);
    if (!look) return;
    Command7->setEnabled(look->vaultButtons);
    Command8->setEnabled(look->vaultButtons);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    forms::showInFront(this);
    rtfEd->setPlainText(QString());
    if (isVault(store)) {
        Text7->clear();
        Text8->clear();
        Text9->clear();
    }
    setWindowTitle(QString::fromUtf16(look->caption));
    client::state().setShownStore(stores::storeInfo(store).selector);
    forms::setColour(MailListView, QPalette::Base, QColor(look->listColour));
    FillStoreList(store);
}

void TyakuForm::FillStoreList(Store store) {
    storeList_->clear();
    listedStore_ = store;
    forgetShownMail();
    const QString path = stores::storePath(store);

    // Counting only reads the store, so that a read-only one is listed; it creates a
    // missing one empty and finds one that cannot be opened at all.
    const platform::Result<int> counted = stores::CountRecords(path);
    if (!counted) {
        tellFailure(u"メールの記録ファイルを開けませんでした。"_s, counted.status());
        Text2->setText(u"0"_s);
        return;
    }
    // The rows come from the file's length; each is read when it is first shown.
    storeList_->setStore(path, counted.value());
    const int rows = storeList_->rowCount();

    // The boxes show the newest mail, the last record: it alone is read whole.
    if (rows > 0) {
        stores::MailRecord last;
        const platform::Result<bool> read = stores::ReadRecord(path, rows, last);
        if (!read)
            tellFailure(u"最新のメールを読めませんでした。"_s, read.status());
        else if (read.value())
            showReadingBoxes(last);
    }
    Text2->setText(QString::number(rows));
}

void TyakuForm::FillStoreListKeepingTexts(Store store) {
    const QString subject = Text7->text(), sender = Text8->text(), date = Text9->text(),
                  body = rtfEd->toPlainText();
    FillStoreList(store);
    if (storeList_->rowCount() > 0) return;
    showHeaderBoxes(subject, sender, date);
    rtfEd->setPlainText(body);
}

void TyakuForm::ShowSelectedMail() {
    const stores::StoreInfo* info = stores::storeForSelector(client::state().shownStore());
    if (!info) return;
    if (profile::leadingNumber(Text2->text().toUtf8()) == 0) {
        platform::services().msgBox(u"選択するデータがありません。"_s);
        return;
    }
    // A click beside the rows, with none selected, reads nothing.
    const int n = selectedRecord();
    if (n == 0) return;

    const QString path = stores::storePath(info->store);
    stores::MailRecord record;
    const platform::Result<bool> read = stores::ReadRecord(path, n, record);
    if (!read) {
        tellFailure(u"このメールを読めませんでした。"_s, read.status());
        return;
    }
    if (!read.value()) {
        // The file lost records outside the program since the list was filled: the
        // list is brought in line with it.
        platform::services().msgBox(
            u"このメールは記録ファイルにありません。一覧を読み直します。"_s);
        FillStoreList(info->store);
        return;
    }
    showReadingBoxes(record);
    Text11->setText(text::trimBlanks(record.body()));
    Text2->setText(QString::number(storeList_->rowCount()));
    Text5->setText(u"1"_s);
    shownStore = info->store;
    shownRecord = n;
}

void TyakuForm::showReadingBoxes(const stores::MailRecord& record) {
    showHeaderBoxes(text::trimBlanks(record.subject()), text::trimBlanks(record.from()),
                    text::trimBlanks(record.date()));
    rtfEd->setPlainText(text::trimBlanks(record.body()));
}

int TyakuForm::selectedRecord() const {
    const QModelIndexList rows = MailListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.front().row() + 1;
}

void TyakuForm::selectRecord(int n) {
    const QModelIndex index = storeList_->index(n - 1, 0);
    if (!index.isValid()) return;
    MailListView->setCurrentIndex(index);
    MailListView->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowSelectedMail();
}

void TyakuForm::Text2_Change() { RefreshStoreCounts(); }

void TyakuForm::RefreshStoreCounts() {
    client::refreshStoreCounts();

    // A vault's count in the open-a-vault window follows the list while it is shown.
    const stores::StoreInfo* shown = stores::storeForSelector(client::state().shownStore());
    if (!shown || !isVault(shown->store)) return;
    forms::openForm()->showVaultCount(shown->store, Text2->text());
}
