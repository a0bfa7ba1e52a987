// The reply window's send and its hold box. The send goes through the compose send's
// engine and mail layer on the worker thread; the hold box keeps replies in
// kvldata11.data.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>

#include "Account.h"
#include "AttachmentPanel.h"
#include "BackForm.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "HeldBox.h"
#include "HeldPanel.h"
#include "MailStore.h"
#include "Msg2Form.h"
#include "TyakuForm.h"
#include "WindowLinks.h"
#include "forms/Placement.h"
#include "services.h"
#include "wait/OffThread.h"

using namespace Qt::StringLiterals;

namespace {

compose::HeldPanel heldReplies(BackForm* f) {
    return compose::HeldPanel(stores::Store::HeldReply, f->List1, f->Text1);
}

// The body's plain text, which the user's clipboard also receives: after a send or a
// hold the clipboard holds the reply's text.
QString plainBodyOnClipboard(QPlainTextEdit* body) {
    const QString text = body->toPlainText();
    QApplication::clipboard()->setText(text);
    return text;
}

// What the send button says while a press waits for a receive session to end.
const QString kSendAfterReceiving = u"受信後に送信します"_s;

}  // namespace

void BackForm::Command2_Click() {
    // One send at a time, never beside a receive session: a send asked for during a
    // session waits for its end. A press while this window's send waits or runs adds
    // nothing: one press, one send.
    if (sending_ || sendWaiting_ || compose::ComposeSend::sending()) return;
    const QPointer<BackForm> self(this);
    const QPalette look = Command2->palette();
    if (client::waitForSession([self, look, caption = Command2->text()] {
            if (self) self->sendAfterSession(look, caption);
        })) {
        // The window has no status line: the send button tells the wait, out of use
        // meanwhile, yet in its colours and as easy to read as ever.
        sendWaiting_ = true;
        QPalette waiting = look;
        for (const QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText})
            waiting.setColor(QPalette::Disabled, role, look.color(QPalette::Active, role));
        Command2->setPalette(waiting);
        Command2->setText(kSendAfterReceiving);
        Command2->setEnabled(false);
        return;
    }
    runSend();
}

void BackForm::sendAfterSession(const QPalette& look, const QString& caption) {
    sendWaiting_ = false;
    Command2->setPalette(look);
    Command2->setText(caption);
    Command2->setEnabled(true);
    // A window closed meanwhile sends nothing.
    if (isUnloaded() || sending_ || compose::ComposeSend::sending()) return;
    runSend();
}

void BackForm::runSend() {
    sending_ = true;
    Text4->setText(plainBodyOnClipboard(rtfEd));
    // The body shows what goes out: its plain text, without formatting.
    const QString body = Text4->text();
    rtfEd->setPlainText(body);

    compose::ReplySnapshot in;
    in.server = account::current().SmtpServer;
    in.login = compose::currentSendLogin();
    in.sender = client::state().ownAddress();
    in.to = ToText->text();
    in.subject = SubjectText->text();
    in.body = rtfEd->toPlainText();
    in.attachments = attachments->paths();
    // A reply that may have arrived goes again only when the user says so.
    in.alreadySent = retry_.skipOnPress(
        compose::SendMode::Single, in.to,
        [](const QString& question) { return platform::services().ask(question, u"確認"_s); });

    // No input until the send has ended: a second click or a close would act on a mail
    // already on its way.
    setEnabled(false);
    compose::SendHost host;
    compose::SendOutcome out;
    {
        StoreOperation holdReceiving;
        platform::runOffGuiThread([&] { out = compose::sendReply(in, host); });
    }
    setEnabled(true);
    sending_ = false;

    if (!out.complete()) {
        // The reply stays in its window, and the list window stays too, so that the
        // user can mend the reply and send it again.
        retry_.afterSend(out);
        platform::services().msgBox(out.errorMessage(), compose::ComposeSend::errorTitle(),
                                    platform::MsgIcon::Critical);
        return;
    }
    forms::tyakuForm()->ReplySent();
    unloadForm();
    showNotice(compose::ComposeSend::completionNotice(), 3000);
}

void BackForm::fillHeldList() { heldReplies(this).relist(); }

void BackForm::Command13_Click() {
    Picture5->show();
    Picture3->hide();
    Text2->clear();
    if (!compose::HeldPanel::subjectGiven(SubjectText->text())) return;
    if (!compose::HeldPanel::agreeToHold()) {
        Picture5->hide();
        Picture3->show();
        return;
    }
    Text4->setText(plainBodyOnClipboard(rtfEd));
    if (!heldReplies(this).hold({ToText->text(), SubjectText->text(), Text4->text()})) return;
    fillHeldList();
    ToText->clear();
    SubjectText->clear();
    rtfEd->clear();
    attachments->dropPaths();
}

void BackForm::Command14_Click() {
    Picture5->show();
    Command18_Click();
    Picture3->hide();
    Text2->clear();
    fillHeldList();
}

void BackForm::List1_Click() {
    if (!platform::services().ask(
            u"保留文を挿入すると、送信されて来た本文はクリアされます（メールアドレス、件名はそのまま残ります。）。処理を続けますか？"_s,
            u"確認"_s))
        return;
    Text2->setText(u"1"_s);
    if (const std::optional<compose::HeldMail> held = heldReplies(this).picked())
        rtfEd->setPlainText(held->body);
}

void BackForm::Command15_Click() {
    if (!heldReplies(this).deletePicked(Text2, rtfEd)) return;
    ToText->clear();
    SubjectText->clear();
    rtfEd->clear();
    fillHeldList();
}
