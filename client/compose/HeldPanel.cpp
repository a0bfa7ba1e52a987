#include "HeldPanel.h"

#include <QLineEdit>
#include <QListWidget>

#include "EditorCommands.h"
#include "WindowLinks.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace compose {

namespace {

const QString kNotPicked = u"データが選択されていません"_s;

void report(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

void HeldPanel::relist() {
    list_->clear();
    const platform::Result<QStringList> subjects = box_.subjects();
    if (!subjects) report(subjects.status());
    if (subjects) list_->addItems(subjects.value());
    count_->setText(QString::number(list_->count()));
}

bool HeldPanel::subjectGiven(const QString& subject) {
    if (!subject.isEmpty()) return true;
    platform::services().msgBox(u"件名が空白です。保存出来ません。"_s, QString(),
                                platform::MsgIcon::Information);
    return false;
}

bool HeldPanel::agreeToHold() {
    return platform::services().ask(
        u"作成したメールを保留し（保存）後で送信しますか？ 保存後、内容をクリアします。"_s,
        u"確認"_s);
}

bool HeldPanel::hold(const HeldMail& mail) const {
    // The record is CP932: a character without a form there would come back as "?".
    // Asked as the save asks, and No holds nothing.
    if (!editing::agreeToCp932Loss(mail.to + mail.subject + mail.body)) return false;
    // The Body field holds 32,000 bytes: a longer body would be cut without a word.
    if (HeldBox::bodyBytes(mail.body) > HeldBox::kBodyBytes &&
        !platform::services().ask(u"本文が長すぎるため、保存すると32000バイトを超える部分が"
                                  u"失われます。保存しますか？"_s,
                                  u"確認"_s))
        return false;
    const platform::Result<int> written = box_.hold(mail);
    // Nothing was held: the mail stays in the window.
    if (!written) report(written.status());
    return bool(written);
}

std::optional<HeldMail> HeldPanel::picked() const {
    const int row = list_->currentRow();
    if (row < 0 || list_->selectedItems().isEmpty()) {
        platform::services().msgBox(kNotPicked, QString(), platform::MsgIcon::Exclamation);
        list_->setFocus();
        return std::nullopt;
    }
    const platform::Result<std::optional<HeldMail>> held = box_.read(row + 1);
    if (!held) {
        report(held.status());
        return std::nullopt;
    }
    return held.value();
}

bool HeldPanel::deletePicked(QLineEdit* pickFlag, QWidget* body) const {
    const int row = list_->currentRow();
    // Without a picked row there is nothing to delete: the window and the box stay.
    if (pickFlag->text().isEmpty() || row < 0 || list_->selectedItems().isEmpty()) {
        platform::services().msgBox(kNotPicked);
        return false;
    }
    const int sel = row + 1;
    const bool agreed = platform::services().ask(
        u"選択された（行、青色）データを削除します。よろしいですか"_s, u"確認"_s);
    // Declining deletes nothing and keeps what the user wrote.
    body->setFocus();
    pickFlag->clear();
    if (!agreed) return false;
    platform::Status removed = platform::Status::success();
    {
        StoreOperation holdReceiving;
        removed = box_.remove(sel);
    }
    if (!removed) {
        report(removed);
        return false;
    }
    return true;
}

}  // namespace compose
