// Receiving: the receive session, the filing of each mail, the follow-up, the
// automatic check and the arrival page.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <mutex>

#include "Account.h"
#include "BrowserView.h"
#include "ClientState.h"
#include "FlashForm.h"
#include "KidouForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "Msg2Form.h"
#include "ReceiveJournal.h"
#include "ReceiveSession.h"
#include "SetForm.h"
#include "Settings.h"
#include "Sorting.h"
#include "StoreList.h"
#include "StoredLogin.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "dialup/HangUp.h"
#include "mail/TlsServers.h"
#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"
#include "secrets/SecretsEngine.h"
#include "services.h"
#include "text/Cp932.h"
#include "text/Strings.h"
#include "wait/OffThread.h"

namespace {

namespace keys = settings::keys;

bool promptOpen() { return forms::kidouFormExists() && forms::kidouForm()->isVisible(); }

// The session's world as the windows show it: the list window stages the mails,
// the main window counts, message boxes answer. The session runs off the GUI
// thread, so every window is reached on the GUI thread, which keeps handling
// events while the session waits; the counts go there without waiting, and of the
// filed mails the staging boxes show the newest whenever the window gets to it.
class WindowHost : public receive::ReceiveHost {
  public:
    explicit WindowHost(MainForm& main) : main_(main) {}

    void filed(const receive::StagedMail& mail) override {
        std::lock_guard lock(newest_.mutex);
        newest_.mail = mail;
        if (std::exchange(newest_.waiting, true)) return;
        platform::postToGuiThread([this] {
            receive::StagedMail m;
            {
                std::lock_guard lock(newest_.mutex);
                m = std::move(newest_.mail);
                newest_.waiting = false;
            }
            forms::tyakuForm()->stage(m.subject, m.from, m.date, m.body);
            staged = true;
        });
    }
    void message(const QString& text, const QString& title) override {
        platform::runOnGuiThread([&] { platform::services().msgBox(text, title); });
    }
    void loginMissing() override {
        platform::runOnGuiThread([] {
            if (!promptOpen()) forms::setForm()->show();
        });
    }
    void nuisanceCounted(int n) override { setPair(main_.Text17, main_.Text20, n); }
    void vipCounted(int n) override { setPair(main_.Text16, main_.Text21, n); }

    bool staged = false;  // read on the GUI thread once the session has ended

  private:
    static void setPair(QLineEdit* a, QLineEdit* b, int n) {
        platform::postToGuiThread([a, b, n] {
            a->setText(QString::number(n));
            b->setText(QString::number(n));
        });
    }

    MainForm& main_;
    struct {
        std::mutex mutex;
        receive::StagedMail mail;
        bool waiting = false;  // a call to stage it is on its way
    } newest_;
};

// The login, read anew from its file; a login given with "OK" but not saved
// stands in when the file holds none or its password cannot be recovered. False, after
// saying so, when the saved password needs the secrets module and it is missing.
// passwordLost tells that a saved password was there but could not be recovered.
bool readLogin(QString& user, QString& password, bool& passwordLost) {
    const account::StoredLogin login = account::readStoredLogin();
    if (login.moduleMissing) {
        platform::services().msgBox(
            secrets::secretsModuleMissing(QStringLiteral("保存したパスワードでの受信")),
            QStringLiteral("エラー"));
        return false;
    }
    user = login.user;
    password = login.password;
    passwordLost = login.passwordLost;
    forms::setForm()->showLogin(user, password);
    account::current().PopUserId = user;
    account::current().PopPassword = password;
    return true;
}

}  // namespace

void MainForm::ReceiveMail() {
    // One session at a time: a timer tick or a command that arrives while a
    // session waits (for the server, in a message box or the notice) does not
    // start another.
    if (receiving_) return;
    if (storeOperations_ > 0) {
        receivePending_ = true;
        return;
    }
    receiving_ = true;
    struct Release {
        MainForm& form;
        ~Release() { form.endReceiving(); }
    } release{*this};

    // The memory cleaner, when it is to run before receiving.
    if (client::state().cleanBeforeReceiving()) {
        List1->show();
        startMemoryCleaner();
    }

    receive::ReceiveSnapshot in;
    in.server = account::current().Pop3Server;
    in.apop = account::current().ApopFlag != 0;
    passwordLost_ = false;
    if (!in.server.isEmpty() && !readLogin(in.user, in.password, passwordLost_)) {
        receive::ReceiveOutcome none;
        none.reach = receive::ReceiveOutcome::Reach::NoModule;
        afterReceiving(none, false);
        return;
    }
    in.vipAddress = client::state().vipAddress();
    in.keywordFile = sorting::keywordFilePath();
    in.attachmentFolder = receive::ReceiveJournal::defaultAttachmentFolder();
    in.journalFile = receive::ReceiveJournal::defaultPath();
    in.tlsServersFile = mail::TlsServers::defaultPath();

    // The windows stay alive while the session waits for the server.
    WindowHost host(*this);
    receive::ReceiveOutcome out;
    platform::runOffGuiThread([&] { out = receive::ReceiveSession(in, host).run(); });
    afterReceiving(out, host.staged);
}

void MainForm::endReceiving() {
    receiving_ = false;
    // The store changes asked for meanwhile, after the session's own handler has returned.
    if (!afterSession_.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            // A session that started first keeps them waiting for its own end.
            if (receiving_) return;
            const QList<std::function<void()>> waiting = std::exchange(afterSession_, {});
            for (const auto& run : waiting) run();
        });
    }
}

bool MainForm::putOffUntilSessionEnds(std::function<void()> change) {
    if (!receiving_) return false;
    afterSession_.append(std::move(change));
    return true;
}

void MainForm::RefreshStoreCounts() {
    // A store that cannot be counted leaves its box as it was.
    const auto show = [](QLineEdit* box, stores::Store store) {
        const platform::Result<int> n = stores::CountRecords(stores::storePath(store));
        if (n) box->setText(QString::number(n.value()));
    };
    show(Text3, stores::Store::Received);
    show(Text4, stores::Store::Sent);
    show(Text15, stores::Store::Vip);
}

void MainForm::afterReceiving(const receive::ReceiveOutcome& out, bool staged) {
    const int n = out.n;
    // The growth count goes on from the value written last.
    const int grown = client::state().growthCount() + (n > 0 ? out.handled : 0);
    if (platform::Status s = settings::write(keys::growthCount, QString::number(grown)); s)
        client::state().setGrowthCount(grown);
    else
        platform::services().msgBox(QStringLiteral("受信件数を保存できませんでした。\n") +
                                    s.message());

    // The counts of the session.
    if (n > 0) {
        if (Check6->isChecked()) ShowArrivalPage(out.vip);
        if (client::state().showOnNewMail() && !promptOpen()) show();
        // The mails filed into the received store in this session.
        const QString fresh = QString::number(out.ordinary);
        Text6->setText(fresh);
        Text22->setText(fresh);
    } else if (n == 0) {
        Text6->setText(QStringLiteral("0"));
        Text22->setText(QStringLiteral("0"));
    }
    if (out.nuisance == 0) {
        Text17->setText(QStringLiteral("0"));
        Text20->setText(QStringLiteral("0"));
    }
    if (out.vip == 0) {
        Text16->setText(QStringLiteral("0"));
        Text21->setText(QStringLiteral("0"));
    }
    // The VIP room; dial-up lines.
    if (out.vip > 0 && Check5->isChecked() && !promptOpen()) Command8_Click();
    if (client::state().hangUpAfterReceiving()) dialup::hangUpDialUpConnections();
    // The stores as they are now, however the session was started; both count bars from now on.
    RefreshStoreCounts();
    if (staged || out.ordinary > 0 || out.vip > 0) refreshListAfterReceiving(out);
    Picture4->show();
    Picture2->show();
    // Nothing new, or no server to ask: a notice, never a box, so that the
    // automatic check piles nothing up. A session that never logged in says why,
    // never that there was no mail.
    if (out.reach == receive::ReceiveOutcome::Reach::NoServer)
        showNotice(QStringLiteral("受信サーバーが設定されていません。"), 1000);
    else if (out.reach == receive::ReceiveOutcome::Reach::Unreachable)
        showNotice(QStringLiteral("サーバーに接続できませんでした。"), 1000);
    else if (out.reach == receive::ReceiveOutcome::Reach::Silent)
        showNotice(QStringLiteral("サーバーが応答しませんでした。"), 1000);
    else if (out.loginMissing)
        showNotice(passwordLost_
                       ? QStringLiteral("保存したパスワードを読み取れないため、ログインできません"
                                        "でした。設定画面でパスワードを入れ直してください。")
                       : QStringLiteral("ユーザーIDかパスワードが設定されていないため、ログイン"
                                        "できませんでした。"),
                   1000);
    else if (n == 0 && out.reach == receive::ReceiveOutcome::Reach::Connected)
        showNotice(QStringLiteral("新着メールはありませんでした。"), 1000);
    // A box: the notice board holds one short line, and this must be read whole.
    if (out.unreadable > 0)
        platform::services().msgBox(
            QStringLiteral("メールとして読み取れないメールが %1 通ありました。"
                           "届いたままの内容を本文に保存し、添付フォルダにも "
                           "読み取れなかったメール.eml として残しました。")
                .arg(out.unreadable),
            QString(), platform::MsgIcon::Information);
    // The standby view comes back; the memory list goes.
    if (settings::readInt(keys::standbyView) == 1) {
        Picture5->show();
        WebBrowser1->show();
        Image1->hide();
    }
    if (client::state().cleanBeforeReceiving()) List1->hide();
}

void MainForm::refreshListAfterReceiving(const receive::ReceiveOutcome& out) {
    if (!forms::tyakuFormExists()) return;
    TyakuForm* list = forms::tyakuForm();
    const std::optional<stores::Store> listed = list->listedStore();
    if (!listed) return;
    const int selected = list->selectedRecord();
    const bool grew = (*listed == stores::Store::Received && out.ordinary > 0) ||
                      (*listed == stores::Store::Vip && out.vip > 0);
    // The selection and the boxes name one record: the rows follow the store, and
    // a mail that stays selected is read into the boxes again.
    if (grew) list->FillStoreList(*listed);
    if (selected > 0 && selected <= list->storeList()->rowCount()) list->selectRecord(selected);
}

void MainForm::beginStoreOperation() { ++storeOperations_; }

void MainForm::endStoreOperation() {
    if (storeOperations_ > 0) --storeOperations_;
    if (storeOperations_ == 0 && receivePending_) {
        receivePending_ = false;
        // After the operation's own handler has returned.
        QTimer::singleShot(0, this, [this] { Label8_Click(); });
    }
}

void MainForm::Label8_Click() {
    Label2->setText(QStringLiteral("メールを受信します。"));
    ReceiveMail();
}

void MainForm::Command8_Click() {
    // The VIP room: the list window on the VIP store.
    forms::tyakuForm()->ShowStoreList(stores::Store::Vip);
}

void MainForm::Timer1_Timer() {
    // The interval is a whole number of minutes; a session starts once the
    // minutes counted reach it, also when it was lowered while counting.
    const int interval = client::state().checkInterval();
    if (interval <= 0) return;
    ++AutoCheckSeconds;
    const int minutes = AutoCheckSeconds / 60;
    timeLabel1->setText(QString::number(minutes));
    if (minutes >= interval && !receiving_) {
        Label8_Click();
        AutoCheckSeconds = 0;
    }
}

void MainForm::showPage(const QString& folder, const QString& page) {
    if (page.size() != 1 || page[0] < u'1' || page[0] > u'5') return;
    WebBrowser1->navigate(QUrl::fromLocalFile(paths::programDir() + u'/' + folder + u'/' + page +
                                              QStringLiteral(".html")));
}

void MainForm::ToggleStandbyView() {
    if (!StandbyViewToggle) {
        Image1->hide();
        Picture5->show();
        Picture2->hide();
        WebBrowser1->setOffline(true);
        WebBrowser1->show();
        showPage(QStringLiteral("Flash"), forms::flashForm()->chosenPage());
    } else {
        Image1->show();
        Picture5->hide();
        WebBrowser1->hide();
        Picture2->hide();
    }
    StandbyViewToggle = !StandbyViewToggle;
}

void MainForm::ShowArrivalPage(int vipCount) {
    ToggleStandbyView();
    WebBrowser1->show();
    Picture2->show();
    Picture5->show();
    WebBrowser1->setOffline(true);
    VipFlashForm* vipPages = forms::vipFlashForm();
    const bool vipPage = vipPages->showsVipPage() && vipCount > 0;
    const QString page = vipPage ? vipPages->chosenPage() : forms::flashForm()->chosenPage();
    showPage(vipPage ? QStringLiteral("Stay") : QStringLiteral("Flash"), page);
}
