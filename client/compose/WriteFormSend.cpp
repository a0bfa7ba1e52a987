// The compose window's send: the window's state goes to the send engine as a snapshot,
// the engine runs on the worker thread while the window keeps painting, and the outcome
// decides whether the window closes or keeps the mail for another try.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <chrono>

#include "Account.h"
#include "AttachmentPanel.h"
#include "CcForm.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "Msg2Form.h"
#include "WindowLinks.h"
#include "WriteForm.h"
#include "mail/MailServer.h"
#include "services.h"
#include "wait/OffThread.h"

using namespace Qt::StringLiterals;

namespace {

// What the engine shows, brought to the GUI thread; the window is held weakly, since
// events run while the engine waits. The host outlives the send's wait, and so every
// call posted to it.
class WindowSendHost : public compose::SendHost {
  public:
    explicit WindowSendHost(WriteForm* form) : form_(form) { heard(); }

    void status(const QString& text) override {
        heard();
        // The next mail does not wait for the window to paint the line.
        platform::postToGuiThread([this, text] {
            if (form_) form_->Label7->setText(text);
        });
    }
    void progress(int, int) override { heard(); }
    // How long the engine has said nothing: one mail waiting for the server.
    std::chrono::steady_clock::duration quietFor() const {
        return std::chrono::steady_clock::now() -
               std::chrono::steady_clock::time_point(
                   std::chrono::steady_clock::duration(lastHeard_.load()));
    }
    void keepNoHistory(bool on) override {
        platform::runOnGuiThread([&] { client::state().setKeepNoHistory(on); });
    }
    // The same wait goes on under another limit: not news that ends the quiet, and the
    // status line tells the new limit at once if it already tells the wait.
    void waitingFor(mail::SmtpWait stage) override { stage_ = stage; }
    mail::SmtpWait stage() const { return stage_; }

  private:
    void heard() { lastHeard_ = std::chrono::steady_clock::now().time_since_epoch().count(); }

    QPointer<WriteForm> form_;
    std::atomic<std::chrono::steady_clock::rep> lastHeard_{0};
    std::atomic<mail::SmtpWait> stage_{mail::SmtpWait::Connect};
};

// While one mail has waited this long for the server, the status line says so: a
// tenth of the limit the mail layer applies to the wait, at least a second.
std::chrono::seconds waitingNoticeAfter(int limitSeconds) {
    return std::chrono::seconds(std::max(1, limitSeconds / 10));
}

// The status line while a press waits for a receive session to end.
const QString kSendAfterReceiving = u"受信が終わると送信します。"_s;

}  // namespace

void WriteForm::Command1_Click() {
    // One send at a time, and never beside a receive session: both write the stores
    // and share the worker thread's mail layer. A press while this window's send waits
    // or runs adds nothing: one press, one send.
    if (sending_ || sendWaiting_ || compose::ComposeSend::sending()) return;
    // During a receive session the send waits for the session's end, and then sends
    // what the window holds by then.
    const QPointer<WriteForm> self(this);
    if (client::waitForSession([self] {
            if (self) self->sendAfterSession();
        })) {
        sendWaiting_ = true;
        Label7->setText(kSendAfterReceiving);
        return;
    }
    runSend();
}

void WriteForm::sendAfterSession() {
    sendWaiting_ = false;
    if (Label7->text() == kSendAfterReceiving) Label7->clear();
    // A window closed meanwhile sends nothing.
    if (isUnloaded() || sending_ || compose::ComposeSend::sending()) return;
    runSend();
}

void WriteForm::forgetEarlierSends() { retry_.forget(); }

void WriteForm::runSend() {
    sending_ = true;
    compose::SendSnapshot in;
    in.server = account::current().SmtpServer;
    in.login = compose::currentSendLogin();
    in.ownAddress = client::state().ownAddress();
    in.displayName = client::state().displayName();
    in.mode = compose::sendModeFor(Option2->isChecked(), client::state().ccMode());
    in.to = ToText->toPlainText();
    in.subject = SubjectText->text();
    in.body = rtfEd->toPlainText();
    in.attachments = attachments->paths();
    in.fortune = Check1->isChecked();
    in.dateText = client::state().dateText();
    // A second press after a send that reached only some recipients goes to the others;
    // to the ones that may have the mail only when the user says so.
    in.alreadySent = retry_.skipOnPress(in.mode, in.to, [](const QString& question) {
        return platform::services().ask(question, u"確認"_s);
    });
    attachments->prepareForSend();

    // The window takes no input until the send has ended: a second click or a close
    // while the engine waits would act on a mail already on its way.
    setEnabled(false);
    WindowSendHost host(this);
    compose::SendOutcome out;
    // The window stays responsive while a mail waits for the server, and says so.
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, this, [this, &host] {
        const mail::SmtpWait stage = host.stage();
        const int limit = compose::ComposeSend::waitLimitSeconds(stage);
        const QString text = compose::ComposeSend::waitingStatus(stage, limit);
        if (host.quietFor() >= waitingNoticeAfter(limit) && Label7->text() != text)
            Label7->setText(text);
    });
    waiting.start(250);
    {
        // A send writes the sent store: a receive session asked for meanwhile waits
        // for its end, as for any store change, and never shares the worker with it.
        StoreOperation holdReceiving;
        platform::runOffGuiThread([&] { out = compose::ComposeSend(in, host).run(); });
    }
    waiting.stop();
    setEnabled(true);
    sending_ = false;

    if (!out.refused) client::showSentCount(out.sentCount);
    if (!out.storeError.isEmpty())
        platform::services().msgBox(out.storeError, compose::ComposeSend::errorTitle(),
                                    platform::MsgIcon::Exclamation);
    if (!out.complete()) {
        // The mail stays in the window, so that the user can mend it and send again;
        // who already has it, or may have it, is kept for that press.
        retry_.afterSend(out);
        platform::services().msgBoxWithDetails(out.errorMessage(), out.errorDetails(),
                                               compose::ComposeSend::errorTitle(),
                                               platform::MsgIcon::Critical);
        return;
    }
    forgetEarlierSends();
    attachments->dropPaths();
    if (client::state().ccMode() == 1 && forms::ccFormExists()) forms::ccForm()->unloadForm();
    unloadForm();
    showNotice(compose::ComposeSend::completionNotice(), 1000);
}
