// The compose window's send: the window's state goes to the send engine as a snapshot,
// the engine runs on the worker thread while the window keeps painting, and the outcome
// decides whether the window closes or keeps the mail for another try.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "Account.h"
#include "AttachmentPanel.h"
#include "CcForm.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "Msg2Form.h"
#include "WindowLinks.h"
#include "WriteForm.h"
#include "services.h"
#include "wait/OffThread.h"

using namespace Qt::StringLiterals;

namespace {

// What the engine shows, brought to the GUI thread; the window is held weakly, since
// events run while the engine waits. The host outlives the send's wait, and so every
// call posted to it.
class WindowSendHost : public compose::SendHost {
  public:
    explicit WindowSendHost(WriteForm* form) : form_(form) {}

    void status(const QString& text) override {
        // The next mail does not wait for the window to paint the line.
        platform::postToGuiThread([this, text] {
            if (form_) form_->Label7->setText(text);
        });
    }
    void keepNoHistory(bool on) override {
        platform::runOnGuiThread([&] { client::state().setKeepNoHistory(on); });
    }

  private:
    QPointer<WriteForm> form_;
};

}  // namespace

void WriteForm::Command1_Click() {
    // One send at a time, and never beside a receive session: both write the stores
    // and share the worker thread's mail layer.
    if (sending_ || compose::ComposeSend::sending()) return;
    // During a receive session the send waits for the session's end.
    const QPointer<WriteForm> self(this);
    if (client::waitForSession([self] {
            if (self && !self->sending_ && !compose::ComposeSend::sending()) self->runSend();
        }))
        return;
    runSend();
}

void WriteForm::forgetEarlierSends() {
    resendMode_ = -1;
    resendSkip_.clear();
}

void WriteForm::runSend() {
    sending_ = true;
    compose::SendSnapshot in;
    in.server = account::current().SmtpServer;
    in.ownAddress = client::state().ownAddress();
    in.displayName = client::state().displayName();
    in.mode = compose::sendModeFor(Option2->isChecked(), client::state().ccMode());
    in.to = ToText->toPlainText();
    in.subject = SubjectText->text();
    in.body = rtfEd->toPlainText();
    in.attachments = attachments->paths();
    in.fortune = Check1->isChecked();
    in.dateText = client::state().dateText();
    // A second press after a send that reached only some recipients goes to the others.
    if (int(in.mode) == resendMode_) in.alreadySent = resendSkip_;
    attachments->prepareForSend();

    // The window takes no input until the send has ended: a second click or a close
    // while the engine waits would act on a mail already on its way.
    setEnabled(false);
    WindowSendHost host(this);
    compose::SendOutcome out;
    {
        // A send writes the sent store: a receive session asked for meanwhile waits
        // for its end, as for any store change, and never shares the worker with it.
        StoreOperation holdReceiving;
        platform::runOffGuiThread([&] { out = compose::ComposeSend(in, host).run(); });
    }
    setEnabled(true);
    sending_ = false;

    if (!out.refused) client::showSentCount(out.sentCount);
    if (!out.storeError.isEmpty())
        platform::services().msgBox(out.storeError, compose::ComposeSend::errorTitle(),
                                    platform::MsgIcon::Exclamation);
    if (!out.complete()) {
        // The mail stays in the window, so that the user can mend it and send again;
        // who already has it is kept for that press.
        if (out.canResend()) {
            if (int(in.mode) != resendMode_) resendSkip_.clear();
            resendMode_ = int(in.mode);
            resendSkip_ += out.delivered;
        }
        platform::services().msgBox(out.errorMessage(), compose::ComposeSend::errorTitle(),
                                    platform::MsgIcon::Critical);
        return;
    }
    forgetEarlierSends();
    attachments->dropPaths();
    if (client::state().ccMode() == 1 && forms::ccFormExists()) forms::ccForm()->unloadForm();
    unloadForm();
    showNotice(compose::ComposeSend::completionNotice(), 1000);
}
