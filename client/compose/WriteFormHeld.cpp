// The compose window's hold box: mails put aside in kvldata10.data, listed in List1
// instead of the address book while the list mode is held mails.

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "HeldBox.h"
#include "HeldPicks.h"
#include "MailStore.h"
#include "WindowLinks.h"
#include "WriteForm.h"
#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNotPicked = u"データが選択されていません"_s;
const QColor kHeldList(206, 240, 244);
const QColor kHeldCaption(255, 255, 0);
const QColor kAddressCaption(192, 192, 192);
constexpr int kOpenWidth = 9700;

compose::HeldBox heldMails() { return compose::HeldBox(stores::Store::HeldMail); }

void report(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

void WriteForm::fillHeldList() {
    List1->clear();
    ListRecordMap = {0};
    const platform::Result<QStringList> subjects = heldMails().subjects();
    if (!subjects) report(subjects.status());
    if (subjects) List1->addItems(subjects.value());
    Text1->setText(QString::number(List1->count()));
}

void WriteForm::Command7_Click() { Picture3->setVisible(Picture3->isHidden()); }

void WriteForm::Command13_Click() {
    Text2->clear();
    if (SubjectText->text().isEmpty()) {
        platform::services().msgBox(u"件名が空白です。保存出来ません。"_s, QString(),
                                    platform::MsgIcon::Information);
        return;
    }
    if (!platform::services().ask(
            u"作成したメールを保留し（保存）後で送信しますか？ 保存後、内容をクリアします。"_s,
            u"確認"_s))
        return;
    const QString body = rtfEd->toPlainText();
    // The Body field holds 32,000 bytes: a longer body would be cut without a word.
    if (compose::HeldBox::bodyBytes(body) > compose::HeldBox::kBodyBytes &&
        !platform::services().ask(u"本文が長すぎるため、保存すると32000バイトを超える部分が"
                                  u"失われます。保存しますか？"_s,
                                  u"確認"_s))
        return;
    const platform::Result<int> written =
        heldMails().hold({ToText->toPlainText(), SubjectText->text(), body});
    if (!written) {
        // Nothing was held: the mail stays in the window.
        report(written.status());
        return;
    }
    Command14_Click();
    Command11_Click();
    setListBackground(kHeldList);
}

void WriteForm::Command14_Click() {
    Text2->clear();
    ComposeListMode = kListHeld;
    setListBackground(kHeldList);
    setOuterSizeTwips(kOpenWidth, outerHeightTwips());
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const int screenW = forms::pxToTwips(area.width());
        const int screenH = forms::pxToTwips(area.height());
        moveTwips((screenW - outerWidthTwips()) / 2, (screenH - outerHeightTwips()) / 2);
    }
    fillHeldList();
    Command17->setText(u"アドレス呼出"_s);
    forms::setColour(Command17, QPalette::Button, kHeldCaption);
}

void WriteForm::recallHeld() {
    const int row = List1->currentRow();
    if (row < 0 || List1->selectedItems().isEmpty()) {
        platform::services().msgBox(kNotPicked, QString(), platform::MsgIcon::Exclamation);
        List1->setFocus();
        return;
    }
    const platform::Result<std::optional<compose::HeldMail>> held = heldMails().read(row + 1);
    if (!held) {
        report(held.status());
        return;
    }
    if (!held.value()) return;
    // Another mail: nobody has it from an earlier press.
    forgetEarlierSends();
    ToText->setPlainText(held.value()->to);
    SubjectText->setText(held.value()->subject);
    rtfEd->setPlainText(held.value()->body);
}

void WriteForm::Command15_Click() {
    if (ComposeListMode == kListHeld) {
        if (!compose::deletePickedHeld(heldMails(), List1, Text2, rtfEd)) return;
        ToText->clear();
        SubjectText->clear();
        rtfEd->clear();
        fillHeldList();
    }
    Text2->clear();
    Command17->setText(u"アドレス呼出"_s);
}

void WriteForm::Command17_Click() {
    if (Command17->text() == u"保留分呼出"_s) {
        forms::setColour(Command17, QPalette::Button, kHeldCaption);
        Command17->setText(u"アドレス呼出"_s);
        setListBackground(kHeldList);
        ComposeListMode = kListHeld;
        fillHeldList();
        return;
    }
    Command17->setText(u"保留分呼出"_s);
    forms::setColour(Command17, QPalette::Button, kAddressCaption);
    setListBackground(Qt::white);
    ComposeListMode = kListAddresses;
    fillAddressList();
}
