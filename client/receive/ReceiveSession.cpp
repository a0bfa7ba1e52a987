#include "ReceiveSession.h"

#include <QDir>
#include <map>

#include "ReceiveJournal.h"
#include "Sorting.h"
#include "TlsServers.h"
#include "mail/NMail.h"
#include "text/Strings.h"

namespace receive {

namespace {

// The keyword lists stay read between sessions, one per file.
sorting::KeywordList& keywordsOf(const QString& path) {
    static std::map<QString, sorting::KeywordList> lists;
    return lists.try_emplace(path, path).first->second;
}

qint64 lengthOf(stores::Store store) {
    const platform::Result<int> n = stores::CountRecords(stores::storePath(store));
    return n ? qint64(n.value()) * stores::kMailRecordLength : -1;
}

}  // namespace

ReceiveSession::ReceiveSession(ReceiveSnapshot snapshot, ReceiveHost& host)
    : in_(std::move(snapshot)), host_(host) {}

QString ReceiveSession::attachmentNotice() {
    return QStringLiteral("♪♪♪　添付ファイルがありましので、添付フォルダに展開しました。♪♪♪");
}

QString ReceiveSession::lastError() const {
    QString text;
    NMailGetMessage(0, text);
    return TrimAtNul(text);
}

void ReceiveSession::fail(const QString& text, const QString& title) {
    // Said once the server is let go, together with what the close adds.
    stopText_ = text;
    stopTitle_ = title;
}

ReceiveOutcome ReceiveSession::run() {
    out_ = {};
    if (in_.server.isEmpty()) return out_;
    int h = -1;
    host_.runBlocking([&] { h = NMailPop3Connect(in_.server); });
    if (h == -1) {
        out_.reach = ReceiveOutcome::Reach::Unreachable;
        return out_;
    }
    out_.reach = ReceiveOutcome::Reach::Connected;

    if (in_.user.isEmpty() || in_.password.isEmpty()) {
        host_.loginMissing();
        finish(h);
        return out_;
    }

    // Pinned by any spelling of the name or by the address the connection reached.
    const TlsServers tls(in_.tlsServersFile);
    QString reached;
    NMailPop3ReachedAddress(h, reached);
    if (tls.spokeTls(in_.server, reached)) NMailPop3RequireTls(h);
    host_.runBlocking(
        [&] { out_.n = NMailPop3Authenticate(h, in_.user, in_.password, in_.apop ? -1 : 0); });
    if (out_.n < 0) {
        fail(lastError());
        finish(h);
        return out_;
    }
    if (NMailPop3UsedTls(h) == 1) (void)tls.remember(in_.server, reached);

    // Mails an earlier session filed but could not delete are known by their ids.
    ReceiveJournal journal(in_.journalFile);
    if (out_.n > 0) {
        if (platform::Status s = journal.settle(); !s) {
            fail(s.message());
            finish(h);
            return out_;
        }
    }
    journal_ = &journal;
    mailbox_ = ReceiveJournal::mailboxOf(in_.user, in_.server);
    for (int k = 1; k <= out_.n; ++k)
        if (receiveOne(h, k) == Step::Stop) break;
    finish(h);
    journal_ = nullptr;
    return out_;
}

ReceiveSession::Step ReceiveSession::receiveOne(int h, int k) {
    QString uid;
    NMailPop3GetUidl(h, k, uid);
    const QByteArray id = uid.toLatin1();
    if (!id.isEmpty() && journal_->isFiled(mailbox_, id)) {
        // Filed by a session that broke off before the server let it go.
        int r = 0;
        host_.runBlocking([&] { r = NMailPop3DeleteMail(h, k); });
        if (r < 0) {
            fail(lastError());
            return Step::Stop;
        }
        ++out_.filedBefore;
        ++out_.handled;
        return Step::Next;
    }

    QString subject, date, from, header, body;
    int r = 0;
    host_.runBlocking([&] { r = NMailPop3GetMailStatus(h, k, subject, date, from, header, 0); });
    if (r < 0) {
        fail(lastError());
        return Step::Stop;
    }
    host_.testing(TrimAtNul(subject), TrimAtNul(from));
    if (keywordsOf(in_.keywordFile).isNuisance(TrimAtNul(subject), TrimAtNul(from))) {
        host_.runBlocking([&] { r = NMailPop3DeleteMail(h, k); });
        if (r < 0) {
            fail(lastError());
            return Step::Stop;
        }
        ++out_.nuisance;
        ++out_.handled;
        host_.nuisanceCounted(out_.nuisance);
        return Step::Next;
    }

    // Only a whole transfer that reads as a mail is filed; anything else stays on
    // the server for the next session.
    if (NMailPop3GetMailSize(h, k) < 0) {
        fail(lastError());
        return Step::Stop;
    }
    host_.runBlocking([&] { r = NMailPop3GetMail(h, k, subject, date, from, header, body, 0, 0); });
    if (r < 0) {
        fail(lastError() + QStringLiteral("\nこのメールはサーバーに残してあります。"));
        return Step::Stop;
    }
    const bool attached = TrimAtNul(body).contains(QStringLiteral("attachment"));

    // The text handed to the unpacking is made here, in memory.
    const QString unpackText = TrimAtNul(header) + QStringLiteral("\r\n") + TrimAtNul(body) +
                               QStringLiteral("\r\n") + QChar(0);
    QString folder = in_.attachmentFolder;
    if (!folder.endsWith(u'/')) folder += u'/';
    host_.runBlocking([&] {
        QDir().mkpath(in_.attachmentFolder);
        r = NMailAttachmentFileFirst(0, subject, date, from, header, body, folder, QString(),
                                     unpackText, 0);
        NMailAttachmentFileClose(0);
    });
    if (r == kNMailAttachmentNotWritten) {
        // Its attachments exist nowhere else: the mail waits on the server.
        fail(QStringLiteral("添付ファイルをオープンできません\n") + lastError() +
                 QStringLiteral("\nこのメールはサーバーに残してあります。"),
             QString());
        return Step::Stop;
    }
    if (r == kNMailPartialMail)
        host_.message(QStringLiteral("分割されたメールが全て揃っていません"), QString());

    if (fileMail(TrimAtNul(subject), TrimAtNul(date), TrimAtNul(from), TrimAtNul(body), attached,
                 id) == Step::Stop)
        return Step::Stop;
    host_.runBlocking([&] { r = NMailPop3DeleteMail(h, k); });
    if (r < 0) {
        fail(lastError());
        return Step::Stop;
    }
    ++out_.handled;
    return Step::Next;
}

ReceiveSession::Step ReceiveSession::fileMail(const QString& subject, const QString& date,
                                              const QString& from, const QString& body,
                                              bool attached, const QByteArray& uid) {
    const bool isVip = sorting::isVipSender(from, in_.vipAddress);
    QString text = body;
    if (attached) text += u'\n' + attachmentNotice();
    const stores::MailRecord record = host_.stage(subject, from, date, text);
    const stores::Store store = isVip ? stores::Store::Vip : stores::Store::Received;
    const QString path = stores::storePath(store);
    const auto kept = [](const platform::Status& s) {
        return s.message() + QStringLiteral("\nこのメールはサーバーに残してあります。");
    };
    if (!uid.isEmpty()) {
        const qint64 length = lengthOf(store);
        platform::Status s =
            length < 0
                ? platform::Status::failure(QStringLiteral("メールの記録ファイルを開けません。"))
                : journal_->pending(mailbox_, uid, store, length);
        if (!s) {
            fail(kept(s));
            return Step::Stop;
        }
    }
    platform::Result<int> n(0);
    host_.runBlocking([&] { n = stores::AppendRecordUnsynced(path, record); });
    if (!n) {
        fail(kept(n.status()));
        return Step::Stop;
    }
    (isVip ? filedVip_ : filedReceived_) = true;
    out_.lastRecord = n.value();
    if (!uid.isEmpty()) (void)journal_->filed(mailbox_, uid);
    if (isVip) {
        ++out_.vip;
        host_.vipCounted(out_.vip);
    } else {
        ++out_.ordinary;
    }
    return Step::Next;
}

void ReceiveSession::finish(int h) {
    // The deletions take effect with the close: before it, what was filed goes to
    // disk, stores and journal, once for the whole session.
    if (out_.handled > 0) {
        host_.runBlocking([&] {
            if (filedReceived_) (void)stores::SyncStore(stores::storePath(stores::Store::Received));
            if (filedVip_) (void)stores::SyncStore(stores::storePath(stores::Store::Vip));
            if (journal_) (void)journal_->confirmAll();
        });
    }
    int r = 0;
    host_.runBlocking([&] { r = NMailPop3Close(h); });
    if (r >= 0) {
        if (journal_ && journal_->size() > 0) (void)journal_->clear();
    } else if (out_.handled > 0) {
        const bool known = journal_ && journal_->size() > 0;
        const QString again =
            QStringLiteral("受信したメールをサーバーから削除できませんでした。") +
            (known ? QStringLiteral("次回の受信で、保存済みのメールは保存し直さずに削除します。")
                   : QStringLiteral("次回の受信で同じメールがもう一度届くことがあります。"));
        if (stopText_.isEmpty()) fail(lastError());
        stopText_ += u'\n' + again;
    }
    if (!stopText_.isEmpty()) host_.message(std::exchange(stopText_, QString()), stopTitle_);
}

}  // namespace receive
