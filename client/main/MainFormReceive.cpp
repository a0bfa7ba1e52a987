// Receiving: the receive session, the filing of each mail, the follow-up, the
// automatic check and the arrival page.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include "Account.h"
#include "BrowserView.h"
#include "FlashForm.h"
#include "KidouForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "Msg2Form.h"
#include "SetForm.h"
#include "Settings.h"
#include "Sorting.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "dialup/HangUp.h"
#include "mail/NMail.h"
#include "paths/ProgramFolder.h"
#include "secrets/Secrets.h"
#include "services.h"
#include "text/Cp932.h"
#include "text/Strings.h"

namespace {

namespace keys = settings::keys;

// A message the session holds back until its connection is closed.
struct Deferred {
    QString text;
    QString title;
};

bool promptOpen() { return forms::kidouFormExists() && forms::kidouForm()->isVisible(); }

// Counting creates a missing store empty.
int storeCount(stores::Store store) {
    const platform::Result<int> n = stores::CountRecords(stores::storePath(store));
    return n ? n.value() : 0;
}

// The scratch file of the unpacking, as the session has always kept it: the
// header and body in CP932 in the attachment folder, deleted after use.
void writeScratch(const QString& path, const QString& header, const QString& body) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text::encodeCp932(text::toCrLf(header + u'\n' + body + u'\n')));
}

}  // namespace

void MainForm::ReceiveMail() {
    // One session at a time: a timer tick or a command that arrives while a
    // session waits (in a message box or the notice) does not start another.
    if (receiving_) return;
    if (storeOperations_ > 0) {
        receivePending_ = true;
        return;
    }
    receiving_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{receiving_};

    // 1. The memory cleaner, when it is to run before receiving.
    MemoryForm* memory = forms::memoryForm();
    if (memory->Check2->isChecked()) {
        List1->show();
        platform::services().startProcess(paths::dataPath(QStringLiteral("DATA/Fdata/Sivrak")), {});
    }

    int n = 0;
    int nuisance = 0;
    int vip = 0;
    int ordinary = 0;  // mails filed into the received store
    int handled = 0;   // mails filed or dropped, each deleted on the server
    QList<Deferred> deferred;
    auto lastError = [] {
        QString text;
        NMailGetMessage(0, text);
        return TrimAtNul(text);
    };

    // 2. Connect; no server or no connection ends quietly.
    const int h = account::Pop3Server.isEmpty() ? -1 : NMailPop3Connect(account::Pop3Server);
    if (h != -1) {
        // 3. The login, read anew from its file; a login given with "OK" but
        // not saved stands in when the file holds none.
        QString user = settings::readText(keys::PopUserIdKey);
        const QString storedPassword = settings::readText(keys::PopPasswordKey);
        QString password = secrets::recoverPopPassword(storedPassword).value_or(QString());
        const bool nothingStored = user.isEmpty() && storedPassword.isEmpty();
        const bool unreadable = !storedPassword.isEmpty() && password.isEmpty();
        if ((nothingStored || unreadable) && !account::PopPassword.isEmpty() &&
            (user.isEmpty() || user == account::PopUserId)) {
            user = account::PopUserId;
            password = account::PopPassword;
        }
        SetForm* set = forms::setForm();
        set->IdText->setText(user);
        set->PassText->setText(password);
        account::PopUserId = user;
        account::PopPassword = password;

        if (user.isEmpty() || password.isEmpty()) {
            if (!promptOpen()) set->show();
        } else {
            // 4. Login.
            n = NMailPop3Authenticate(h, user, password, account::ApopFlag != 0 ? -1 : 0);
            if (n < 0) deferred.append({lastError(), QStringLiteral("エラー")});
            const QString folder = paths::programDir() + QStringLiteral("/添付フォルダ/");
            const QString scratch = folder + QStringLiteral("0.txt");
            QString subject, date, from, header, body;
            // 5. Message by message; the first failure ends the loop, and a
            // mail is deleted on the server only once it is safely stored.
            for (int k = 1; k <= n; ++k) {
                if (NMailPop3GetMailStatus(h, k, subject, date, from, header, 0) < 0) {
                    deferred.append({lastError(), QStringLiteral("エラー")});
                    break;
                }
                Text10->setText(TrimAtNul(subject));
                Text11->setText(TrimAtNul(from));
                if (sorting::isNuisance(TrimAtNul(subject), TrimAtNul(from))) {
                    if (NMailPop3DeleteMail(h, k) < 0) {
                        deferred.append({lastError(), QStringLiteral("エラー")});
                        break;
                    }
                    ++nuisance;
                    ++handled;
                    Text17->setText(QString::number(nuisance));
                    Text20->setText(QString::number(nuisance));
                    continue;
                }
                if (NMailPop3GetMailSize(h, k) < 0) {
                    deferred.append({lastError(), QStringLiteral("エラー")});
                    break;
                }
                if (NMailPop3GetMail(h, k, subject, date, from, header, body, 0, 0) < 0) {
                    deferred.append({lastError(), QStringLiteral("エラー")});
                    break;
                }
                const bool attached = TrimAtNul(body).contains(QStringLiteral("attachment"));
                writeScratch(scratch, TrimAtNul(header), TrimAtNul(body));
                const QString unpackText = TrimAtNul(header) + QStringLiteral("\r\n") + TrimAtNul(body) +
                                           QStringLiteral("\r\n") + QChar(0);
                const int r = NMailAttachmentFileFirst(0, subject, date, from, header, body, folder, scratch,
                                                       unpackText, 0);
                NMailAttachmentFileClose(0);
                if (r == -5) deferred.append({QStringLiteral("添付ファイルをオープンできません"), QString()});
                else if (r == -6) deferred.append({QStringLiteral("分割されたメールが全て揃っていません"), QString()});
                QFile::remove(scratch);

                bool wasVip = false;
                const platform::Status filed = fileMail(TrimAtNul(subject), TrimAtNul(date), TrimAtNul(from),
                                                        TrimAtNul(body), attached, vip, wasVip);
                if (!wasVip && filed) ++ordinary;
                if (!filed) {
                    deferred.append({filed.message() + QStringLiteral("\nこのメールはサーバーに残してあります。"),
                                     QStringLiteral("エラー")});
                    break;
                }
                if (NMailPop3DeleteMail(h, k) < 0) {
                    deferred.append({lastError(), QStringLiteral("エラー")});
                    break;
                }
                ++handled;
            }
        }
        // 6. Close; this commits the deletions of the mails handled. When it
        // fails they may come again next time: say so, once.
        const int errorsBefore = int(deferred.size());
        if (NMailPop3Close(h) < 0 && handled > 0) {
            const QString again = QStringLiteral("受信したメールをサーバーから削除できなかった可能性があります。"
                                                 "次回の受信で同じメールがもう一度届くことがあります。");
            bool told = false;
            for (qsizetype i = errorsBefore - 1; i >= 0 && !told; --i) {
                if (deferred[i].title == u"エラー") {
                    deferred[i].text += u'\n' + again;
                    told = true;
                }
            }
            if (!told) deferred.append({lastError() + u'\n' + again, QStringLiteral("エラー")});
        }
    }

    // What the session had to say, now that the server no longer waits.
    for (const Deferred& d : deferred) platform::services().msgBox(d.text, d.title);

    afterReceiving(n, handled, ordinary, nuisance, vip);
}

platform::Status MainForm::fileMail(const QString& subject, const QString& date, const QString& from,
                                    const QString& body, bool attached, int& vipCount, bool& isVip) {
    isVip = sorting::isVipSender(from, forms::setForm()->Text3->text());
    TyakuForm* staging = forms::tyakuForm();
    QString text = body;
    if (attached) text += QStringLiteral("\n♪♪♪　添付ファイルがありましので、添付フォルダに展開しました。♪♪♪");
    staging->stage(subject, from, date, text);

    stores::MailRecord record;
    record.fill(text::trimBlanks(staging->Text7->text()), text::trimBlanks(staging->Text9->text()),
                text::trimBlanks(staging->Text8->text()), text::trimBlanks(staging->rtfEd->toPlainText()));
    const stores::Store store = isVip ? stores::Store::Vip : stores::Store::Received;
    const platform::Result<int> n = stores::AppendRecord(stores::storePath(store), record);
    if (!n) return n.status();
    stores::CurrentRecordNo = std::int16_t(n.value());
    if (isVip) {
        ++vipCount;
        Text16->setText(QString::number(vipCount));
        Text21->setText(QString::number(vipCount));
    }
    return platform::Status::success();
}

void MainForm::afterReceiving(int n, int handled, int ordinary, int nuisance, int vip) {
    // 1. The growth count goes on from the value written last.
    bool ok = false;
    int base = Text14->text().toInt(&ok);
    if (!ok) base = 0;
    const int grown = base + (n > 0 ? handled : 0);
    if (platform::Status s = settings::write(keys::NUMBER28, QString::number(grown)); s)
        Text14->setText(QString::number(grown));
    else
        platform::services().msgBox(QStringLiteral("受信件数を保存できませんでした。\n") + s.message());

    // 2-4. The counts of the session.
    if (n > 0) {
        if (Check6->isChecked()) ShowArrivalPage(vip);
        if (forms::setForm()->Check4->isChecked() && !promptOpen()) show();
        // The mails filed into the received store in this session.
        const QString fresh = QString::number(ordinary);
        Text6->setText(fresh);
        Text22->setText(fresh);
    } else if (n == 0) {
        Text6->setText(QStringLiteral("0"));
        Text22->setText(QStringLiteral("0"));
    }
    if (nuisance == 0) {
        Text17->setText(QStringLiteral("0"));
        Text20->setText(QStringLiteral("0"));
    }
    if (vip == 0) {
        Text16->setText(QStringLiteral("0"));
        Text21->setText(QStringLiteral("0"));
    }
    // 5-6. The VIP room; dial-up lines.
    if (vip > 0 && Check5->isChecked() && !promptOpen()) Command8_Click();
    if (forms::setForm()->Check2->isChecked()) dialup::hangUpDialUpConnections();
    // 7-8. The VIP count; both count bars from now on.
    Text15->setText(QString::number(storeCount(stores::Store::Vip)));
    Picture4->show();
    Picture2->show();
    // 9. Nothing new.
    if (n < 1) showNotice(QStringLiteral("新着メールはありませんでした。"), 1000);
    // 10-11. The standby view comes back; the memory list goes.
    if (settings::readInt(keys::StandbyView) == 1) {
        Picture5->show();
        WebBrowser1->show();
        Image1->hide();
    }
    if (forms::memoryForm()->Check2->isChecked()) List1->hide();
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
    Text3->setText(QString::number(storeCount(stores::Store::Received)));
}

void MainForm::Command8_Click() {
    // The VIP room: the list window on the VIP store.
    forms::tyakuForm()->ShowStoreList(stores::Store::Vip);
}

void MainForm::Timer1_Timer() {
    // The interval is a whole number of minutes; a session starts once the
    // minutes counted reach it, also when it was lowered while counting.
    bool isNumber = false;
    const int interval = text::trimBlanks(forms::setForm()->Text6->text()).toInt(&isNumber);
    if (!isNumber || interval <= 0) return;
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
    WebBrowser1->navigate(
        QUrl::fromLocalFile(paths::programDir() + u'/' + folder + u'/' + page + QStringLiteral(".html")));
}

void MainForm::ToggleStandbyView() {
    if (!StandbyViewToggle) {
        Image1->hide();
        Picture5->show();
        Picture2->hide();
        WebBrowser1->setOffline(true);
        WebBrowser1->show();
        showPage(QStringLiteral("Flash"), forms::flashForm()->Text1->text());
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
    const bool vipPage = vipPages->Check1->isChecked() && vipCount > 0;
    const QString page = vipPage ? vipPages->Text1->text() : forms::flashForm()->Text1->text();
    showPage(vipPage ? QStringLiteral("Stay") : QStringLiteral("Flash"), page);
}
