#include "ReceiveSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "ReceiveJournal.h"
#include "Sorting.h"
#include "files/AtomicFile.h"
#include "mail/MailEngine.h"
#include "mail/NMail.h"
#include "mail/TlsServers.h"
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

// left counts the mail the message is about.
QString keptOnServer(int left) {
    return left > 1 ? QStringLiteral("このメールを含む %1 通のメールはサーバーに残してあります。")
                          .arg(left)
                    : QStringLiteral("このメールはサーバーに残してあります。");
}

// Mails fetched ahead of the one being filed: enough to keep the server busy while a
// mail is written, few enough to hold little memory.
constexpr size_t kFetchedAhead = 4;

}  // namespace

struct ReceiveSession::Fetched {
    int k = 0;
    QByteArray uid;
    QByteArray raw;
};

// The fetched mails between the fetcher and the filer. Either side may stop it: the
// fetcher when there is nothing more, the filer when it cannot go on.
class ReceiveSession::Queue {
  public:
    // Waits for room; false once the filer has stopped.
    bool push(Fetched f) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || items_.size() < kFetchedAhead; });
        if (stopped_) return false;
        items_.push_back(std::move(f));
        ready_.notify_one();
        return true;
    }
    // Waits for a mail; false once there is none and none will come.
    bool pop(Fetched& f) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopped_ || closed_ || !items_.empty(); });
        if (stopped_ || items_.empty()) return false;
        f = std::move(items_.front());
        items_.pop_front();
        room_.notify_one();
        return true;
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        items_.clear();
        room_.notify_all();
        ready_.notify_all();
    }
    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::deque<Fetched> items_;
    bool closed_ = false;
    bool stopped_ = false;
};

ReceiveSession::ReceiveSession(ReceiveSnapshot snapshot, ReceiveHost& host)
    : in_(std::move(snapshot)), host_(host) {}

QString ReceiveSession::attachmentNotice() {
    return QStringLiteral("♪♪♪　添付ファイルがありましので、添付フォルダに展開しました。♪♪♪");
}

QString ReceiveSession::lastError() const {
    QString text;
    nm_->NMailGetMessage(0, text);
    return TrimAtNul(text);
}

void ReceiveSession::fail(const QString& text, const QString& title, bool mailKept) {
    // Said once the server is let go, together with what the close adds; the first
    // reason to stop is the one the user hears of.
    std::lock_guard lock(hostLock_);
    if (!stopText_.isEmpty()) return;
    stopText_ = text;
    stopTitle_ = title;
    mailKept_ = mailKept;
}

void ReceiveSession::passed(ReceiveHost::Step step, int mail) {
    std::lock_guard lock(hostLock_);
    host_.passed(step, mail);
}

ReceiveOutcome ReceiveSession::run() {
    out_ = {};
    if (in_.server.isEmpty()) return out_;
    nm_ = mail::mailEngine();
    if (!nm_) {
        out_.reach = ReceiveOutcome::Reach::NoModule;
        host_.message(mail::mailModuleMissing(QStringLiteral("メールの受信")),
                      QStringLiteral("エラー"));
        return out_;
    }
    const int h = nm_->NMailPop3Connect(in_.server);
    if (h == kNMailTlsFailed) {
        // The server is there and a certificate or the lack of TLS stopped it: unlike a
        // server out of reach, this does not mend itself, and the user must hear why.
        out_.reach = ReceiveOutcome::Reach::TlsFailed;
        host_.message(lastError(), QStringLiteral("エラー"));
        return out_;
    }
    if (h < 0) {
        out_.reach = h == kNMailNoAnswer ? ReceiveOutcome::Reach::Silent
                                         : ReceiveOutcome::Reach::Unreachable;
        return out_;
    }
    out_.reach = ReceiveOutcome::Reach::Connected;

    if (in_.user.isEmpty() || in_.password.isEmpty()) {
        out_.loginMissing = true;
        host_.loginMissing();
        finish(h);
        return out_;
    }

    // Pinned by any spelling of the name or by the address the connection reached.
    const mail::TlsServers tls(in_.tlsServersFile, mail::MailProtocol::Pop3);
    QString reached;
    nm_->NMailPop3ReachedAddress(h, reached);
    if (tls.spokeTls(in_.server, reached)) nm_->NMailPop3RequireTls(h);
    out_.n = nm_->NMailPop3Authenticate(h, in_.user, in_.password, in_.apop ? -1 : 0);
    if (out_.n < 0) {
        fail(lastError());
        finish(h);
        return out_;
    }
    if (nm_->NMailPop3UsedTls(h) == 1) (void)tls.remember(in_.server, reached);

    // Mails an earlier session filed but could not delete are known by their ids.
    ReceiveJournal journal(in_.journalFile, in_.attachmentFolder);
    if (out_.n > 0) {
        if (platform::Status s = journal.settle(); !s) {
            fail(s.message());
            finish(h);
            return out_;
        }
    }
    journal_ = &journal;
    mailbox_ = ReceiveJournal::mailboxOf(in_.user, in_.server);
    if (out_.n > 0) {
        // The ids, and which mails were filed before, are known before the filer
        // starts to add to the journal.
        for (int k = 1; k <= out_.n; ++k) {
            QString uid;
            (void)nm_->NMailPop3GetUidl(h, k, uid);
            uids_.append(uid.toLatin1());
            filedBefore_.append(!uids_.last().isEmpty() && journal.isFiled(mailbox_, uids_.last()));
        }
        Queue queue;
        std::thread filer([&] { fileAll(queue); });
        fetchAll(h, queue);
        queue.close();
        filer.join();
        // Nothing is deleted on the server before what was filed is on disk.
        if (secure()) deleteHandled(h);
    }
    finish(h);
    journal_ = nullptr;
    return out_;
}

void ReceiveSession::fetchAll(int h, Queue& queue) {
    sorting::KeywordList& keywords = keywordsOf(in_.keywordFile);
    for (int k = 1; k <= out_.n && !queue.stopped(); ++k) {
        const QByteArray& id = uids_[k - 1];
        if (filedBefore_[k - 1]) {
            // Filed by a session that broke off before the server let it go.
            ++out_.filedBefore;
            toDelete_.append(k);
            continue;
        }

        // Without a keyword no mail is nuisance, and its header need not come first.
        if (keywords.mayHit()) {
            QString subject, date, from, header;
            if (nm_->NMailPop3GetMailStatus(h, k, subject, date, from, header, 0) < 0) {
                fail(lastError());
                return;
            }
            const bool nuisance = keywords.isNuisance(TrimAtNul(subject), TrimAtNul(from));
            std::lock_guard lock(hostLock_);
            host_.testing(TrimAtNul(subject), TrimAtNul(from));
            if (nuisance) {
                ++out_.nuisance;
                toDelete_.append(k);
                host_.nuisanceCounted(out_.nuisance);
                continue;
            }
        }

        // Only a whole transfer is filed; a cut one stays on the server for the next
        // session.
        QByteArray raw;
        if (nm_->NMailPop3GetRawMail(h, k, raw) < 0) {
            failKeepingMail(lastError());
            return;
        }
        if (!queue.push({k, id, std::move(raw)})) return;
    }
}

void ReceiveSession::fileAll(Queue& queue) {
    Fetched f;
    while (queue.pop(f)) {
        if (!fileOne(f)) {
            queue.stop();
            return;
        }
    }
}

bool ReceiveSession::fileOne(const Fetched& f) {
    // Whatever the bytes hold is filed: a mail that cannot be read as one would
    // otherwise block every later mail for good.
    const mail::ReceivedMail m = nm_->readReceivedMail(f.raw);
    ++filing_;
    if (!store(m, f.uid)) {
        // Its files go with it: the next fetch writes them under their own names.
        for (const QString& path : std::as_const(unpacked_)) QFile::remove(path);
        unpacked_.clear();
        return false;
    }
    unpackedHere_ += unpacked_;
    unpacked_.clear();
    if (m.unreadable) ++out_.unreadable;
    filedHere_.append(f.k);
    return true;
}

bool ReceiveSession::store(const mail::ReceivedMail& m, const QByteArray& uid) {
    const bool isVip = sorting::isVipSender(m.fields.from, in_.vipAddress);
    const stores::Store store = isVip ? stores::Store::Vip : stores::Store::Received;
    const QString path = stores::storePath(store);
    if (!uid.isEmpty()) {
        const qint64 length = lengthOf(store);
        platform::Status s =
            length < 0
                ? platform::Status::failure(QStringLiteral("メールの記録ファイルを開けません。"))
                : journal_->pending(mailbox_, uid, store, length);
        if (!s) {
            failKeepingMail(s.message());
            return false;
        }
    }

    // Each file's name is in the journal before the file takes it.
    const mail::NamingHook naming = [&](const QString& name, quint64 inode) {
        return uid.isEmpty() ? platform::Status::success()
                             : journal_->attachment(mailbox_, uid, inode, name);
    };
    QDir().mkpath(in_.attachmentFolder);
    const mail::UnpackResult files = mail::saveCarriedFiles(m.files, in_.attachmentFolder, naming);
    unpacked_ = files.files;
    if (files.code != mail::kUnpackDone) {
        // Its attachments exist nowhere else: the mail waits on the server.
        failKeepingMail(QStringLiteral("添付ファイルをオープンできません\n") + files.error,
                        QString());
        return false;
    }
    if (m.incomplete) {
        std::lock_guard lock(hostLock_);
        host_.message(QStringLiteral("分割されたメールが全て揃っていません"), QString());
    }
    passed(ReceiveHost::Step::Unpacked, filing_);

    StagedMail staged{m.fields.subject, m.fields.from, m.fields.date, m.body};
    if (m.mentionsAttachment) staged.body += u'\n' + attachmentNotice();
    const stores::MailRecord record =
        stores::MailRecord::staged(staged.subject, staged.from, staged.date, staged.body);
    const platform::Result<int> n = stores::AppendRecordUnsynced(path, record);
    if (!n) {
        failKeepingMail(n.status().message());
        return false;
    }
    passed(ReceiveHost::Step::Appended, filing_);
    (isVip ? filedVip_ : filedReceived_) = true;
    if (!uid.isEmpty()) (void)journal_->filed(mailbox_, uid);
    passed(ReceiveHost::Step::Filed, filing_);

    std::lock_guard lock(hostLock_);
    host_.filed(staged);
    if (isVip) {
        ++out_.vip;
        host_.vipCounted(out_.vip);
    } else {
        ++out_.ordinary;
    }
    return true;
}

void ReceiveSession::deleteHandled(int h) {
    // Every mail that is dropped or stored, in message order, together before the
    // close that commits them.
    QList<int> all = toDelete_ + filedHere_;
    std::sort(all.begin(), all.end());
    for (const int k : std::as_const(all)) {
        if (nm_->NMailPop3DeleteMail(h, k) < 0) {
            fail(lastError());
            return;
        }
        ++out_.handled;
        deleted_.insert(k);
        passed(ReceiveHost::Step::Deleted, k);
    }
}

bool ReceiveSession::secure() {
    if (toDelete_.isEmpty() && filedHere_.isEmpty()) return true;
    // The stores first, then the files unpacked for the mails, then the journal's word
    // that all of it is there: once it says so, the next session deletes those mails
    // without filing them again. A store filed into by an earlier session is synced too:
    // its records were seen by settling, which does not prove them on disk.
    const auto syncStore = [&](stores::Store store, bool filed) {
        const QString path = stores::storePath(store);
        if (!filed && (out_.filedBefore == 0 || !QFileInfo::exists(path)))
            return platform::Status::success();
        return stores::SyncStore(path);
    };
    platform::Status s = syncStore(stores::Store::Received, filedReceived_);
    if (s) s = syncStore(stores::Store::Vip, filedVip_);
    if (s && !unpackedHere_.isEmpty()) s = syncUnpacked();
    if (s && journal_) s = journal_->confirmAll();
    if (!s) {
        fail(QStringLiteral("受信したメールをディスクに書き込めなかったため、サーバーからは削除"
                            "しませんでした。\n") +
             s.message() + u'\n' + nextReceiveNote());
        return false;
    }
    secured_ = true;
    passed(ReceiveHost::Step::Confirmed, 0);
    return true;
}

QString ReceiveSession::nextReceiveNote() const {
    // The journal remembers the mails filed: the next session knows them on the server.
    return journal_ && journal_->size() > 0
               ? QStringLiteral("次回の受信で、保存済みのメールは保存し直さずに削除します。")
               : QStringLiteral("次回の受信で同じメールがもう一度届くことがあります。");
}

platform::Status ReceiveSession::syncUnpacked() {
    for (const QString& path : std::as_const(unpackedHere_)) {
        bool opened = false;
        if (files::syncDataOnlyAt(path, &opened, false)) continue;
        // A file the user has moved or removed meanwhile is no longer ours to keep.
        if (!opened && errno == ENOENT) continue;
        const QString why = files::systemError(errno);
        return platform::Status::failure(QStringLiteral("添付ファイル %1 を書き込めません: %2")
                                             .arg(QFileInfo(path).fileName(), why));
    }
    if (platform::Status s = files::syncFolder(in_.attachmentFolder); !s)
        return platform::Status::failure(
            QStringLiteral("添付フォルダを書き込めません: %1").arg(s.message()));
    return platform::Status::success();
}

void ReceiveSession::finish(int h) {
    const int r = nm_->NMailPop3Close(h);
    // Counted once the server has let the session go: the mail that stopped it, those
    // after it, and any that were not deleted.
    if (mailKept_) stopText_ += u'\n' + keptOnServer(out_.n - (r >= 0 ? int(deleted_.size()) : 0));
    // Deletions went out only once everything was secured.
    const bool stored = secured_ && (out_.handled > 0 || !filedHere_.isEmpty());
    if (r >= 0) {
        // The mails deleted are gone for good; those a session that stopped early left
        // on the server are still remembered.
        if (journal_ && journal_->size() > 0 && !deleted_.isEmpty()) {
            QList<QByteArray> onServer;
            for (int k = 1; k <= uids_.size(); ++k)
                if (!deleted_.contains(k) && !uids_[k - 1].isEmpty()) onServer.append(uids_[k - 1]);
            (void)journal_->retainOnly(mailbox_, onServer);
        }
    } else if (stored) {
        const QString again = QStringLiteral("受信したメールをサーバーから削除できませんでした。") +
                              nextReceiveNote();
        if (stopText_.isEmpty()) fail(lastError());
        stopText_ += u'\n' + again;
    }
    if (!stopText_.isEmpty()) host_.message(std::exchange(stopText_, QString()), stopTitle_);
}

}  // namespace receive
