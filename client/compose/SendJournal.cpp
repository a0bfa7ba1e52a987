#include "SendJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include "MailStore.h"
#include "TextExport.h"
#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using platform::Result;
using platform::Status;

namespace compose {

namespace {

// The most recipients a message names; the rest are counted.
constexpr int kNamed = 5;
// A journal is a few lines a mail; anything far larger is not one.
constexpr qint64 kMaxJournalBytes = 64 * 1024 * 1024;

Status failure(const QString& path, int err) {
    return Status::failure(
        QStringLiteral("送信の記録 %1 を書き込めません。(%2)").arg(path, files::systemError(err)));
}

// Once a send has ended or its cut-off has been told, nothing is left to tell.
Status removeJournal(const QString& path) {
    if (QFile::exists(path) && !QFile::remove(path)) return failure(path, EACCES);
    return Status::success();
}

// The journal of the send that runs, for syncRunning(); its open file is closed only
// under the lock.
QMutex runningLock;
SendJournal* running = nullptr;

}  // namespace

SendJournal::SendJournal(QString path) : path_(std::move(path)) {}

SendJournal::~SendJournal() { close(); }

void SendJournal::close() {
    const QMutexLocker lock(&runningLock);
    if (running == this) running = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Status SendJournal::syncRunning() {
    const QMutexLocker lock(&runningLock);
    if (!running || running->fd_ < 0) return Status::success();
    if (!files::syncData(running->fd_, running->path_)) return failure(running->path_, errno);
    return Status::success();
}

QString SendJournal::defaultPath() { return paths::dataPath(QStringLiteral("送信中.log")); }

Status SendJournal::begin(const QStringList& recipients, const QString& subject) {
    QByteArray text = "N " + QByteArray::number(recipients.size()) + '\n';
    text += "S " + subject.toUtf8().toHex() + '\n';
    text += "T " +
            QDateTime::currentDateTime()
                .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                .toUtf8()
                .toHex() +
            '\n';
    for (const QString& r : recipients) text += "R " + r.toUtf8().toHex() + '\n';
    if (Status s = files::writeAtomically(path_, text); !s) return s;
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return failure(path_, errno);
    const QMutexLocker lock(&runningLock);
    fd_ = fd;
    running = this;
    return Status::success();
}

Status SendJournal::noteRecord(int k, int record) {
    return appendLine("W " + QByteArray::number(k) + ' ' + QByteArray::number(record) + '\n');
}

Status SendJournal::noteHandOver(int k) { return appendLine("H " + QByteArray::number(k) + '\n'); }

Status SendJournal::note(int k, Outcome outcome) {
    const char* mark = outcome == Outcome::Accepted  ? "A "
                       : outcome == Outcome::Refused ? "F "
                                                     : "U ";
    return appendLine(mark + QByteArray::number(k) + '\n');
}

Status SendJournal::appendLine(const QByteArray& line) {
    if (fd_ < 0) return failure(path_, EBADF);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t w = ::write(fd_, line.constData() + done, size_t(line.size() - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return failure(path_, errno);
        done += w;
    }
    unsynced_ = true;
    return Status::success();
}

Status SendJournal::sync() {
    if (fd_ < 0) return failure(path_, EBADF);
    if (!unsynced_) return Status::success();
    if (!files::syncDataOnly(fd_, path_)) return failure(path_, errno);
    unsynced_ = false;
    return Status::success();
}

Status SendJournal::finish() {
    close();
    return removeJournal(path_);
}

std::optional<CutOffSend> SendJournal::read(const QString& path) {
    if (!QFile::exists(path)) return std::nullopt;
    CutOffSend out;
    const std::optional<QByteArray> bytes = files::readPlainFile(path, kMaxJournalBytes);
    if (!bytes) return out;
    QByteArray text = *bytes;
    // A last line without its end was being written when the program stopped.
    text.truncate(text.lastIndexOf('\n') + 1);
    QStringList recipients;
    QList<int> state;  // 0 unknown, 1 accepted, -1 refused
    QList<bool> handedOver;
    int lastWritten = 0;  // the mail whose record went in last
    int lastRecord = 0;   // and its record number
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 2) continue;
        bool ok = false;
        const int k = w[1].toInt(&ok);
        const bool known = ok && k >= 1 && k <= state.size();
        if (w[0] == "R") {
            recipients << QString::fromUtf8(QByteArray::fromHex(w[1]));
            state << 0;
            handedOver << false;
        } else if (w[0] == "S") {
            out.subject = QString::fromUtf8(QByteArray::fromHex(w[1]));
        } else if (w[0] == "T") {
            out.when = QString::fromUtf8(QByteArray::fromHex(w[1]));
        } else if (w[0] == "W" && known && w.size() == 3) {
            const int n = w[2].toInt(&ok);
            if (ok && n >= 1) {
                lastWritten = k;
                lastRecord = n;
            }
        } else if (w[0] == "H" && known) {
            handedOver[k - 1] = true;
        } else if ((w[0] == "A" || w[0] == "F" || w[0] == "U") && known) {
            state[k - 1] = w[0] == "A" ? 1 : w[0] == "F" ? -1 : 0;
        }
    }
    out.total = int(recipients.size());
    for (int i = 0; i < out.total; ++i) {
        if (state[i] == 1)
            ++out.sent;
        else
            out.notReached << recipients[i];
    }
    // Every record before the last one was settled while the send ran.
    if (lastWritten > 0 && (!handedOver[lastWritten - 1] || state[lastWritten - 1] == -1))
        out.withdrawFrom = lastRecord;
    return out;
}

namespace {

// The whole list of recipients not reached, beside the other texts the user saves:
// CP932 lines ending in CR LF, under a name no other file has.
Result<QString> saveNotReached(const CutOffSend& cut) {
    const QString folder = stores::exportFolder();
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("フォルダ %1 を作れません。").arg(folder));
    // The time as digits only: the journal is a file like any other, and a name is made
    // of what it says.
    QString stamp;
    for (const QChar c : cut.when) {
        if (c >= u'0' && c <= u'9') stamp += c;
        if (c == u' ') stamp += u'-';
    }
    const QString base = QStringLiteral("送信できなかった宛先_") + stamp;
    QString path = folder + u'/' + base + QStringLiteral(".txt");
    for (int i = 2; QFile::exists(path); ++i)
        path = folder + u'/' + base + QStringLiteral("_%1.txt").arg(i);
    QString text = QStringLiteral(
                       "途中で中断されたメール送信の記録です。\n"
                       "件名：%1\n送信開始：%2\n%3 通のうち %4 通は送信済みです。次の %5 "
                       "件には、メールが届いていない可能性があります。\n")
                       .arg(cut.subject, cut.when)
                       .arg(cut.total)
                       .arg(cut.sent)
                       .arg(cut.notReached.size());
    for (const QString& r : cut.notReached) text += u'\n' + r;
    const Status written = files::writeAtomically(path, stores::cp932Lines(text));
    if (!written) return written;
    return path;
}

// The message about a cut-off send whose sent store is settled; the list of recipients
// not reached is saved on the way.
QString cutOffSendText(const CutOffSend& cut) {
    if (cut.total == 0)
        return QStringLiteral(
            "前回のメール送信は途中で中断されました。\nどの宛先まで送信できたかは分かりません。");
    if (cut.notReached.isEmpty())
        return QStringLiteral("前回のメール送信は途中で中断されましたが、%1 通すべて送信済みです。")
            .arg(cut.total);
    QString text = QStringLiteral(
                       "前回のメール送信は途中で中断されました。\n%1 通のうち %2 "
                       "通は送信済みです。\n\n次の宛先には、メールが届いていない可能性があります。")
                       .arg(cut.total)
                       .arg(cut.sent);
    const Result<QString> saved = saveNotReached(cut);
    // Without the file the message names every one of them: none may be lost.
    const QStringList named = saved ? cut.notReached.mid(0, kNamed) : cut.notReached;
    for (const QString& r : named) text += u'\n' + r;
    if (cut.notReached.size() > named.size())
        text += QStringLiteral("\nほか %1 件").arg(cut.notReached.size() - named.size());
    if (saved)
        text += QStringLiteral(
                    "\n\nこの %1 件すべての宛先を、件名と送信の日時とともに次のファイルに保存しま"
                    "した。\n%2")
                    .arg(cut.notReached.size())
                    .arg(saved.value());
    else
        text += QStringLiteral("\n\n宛先の一覧をファイルに保存できませんでした。\n") +
                saved.status().message();
    return text + QStringLiteral("\n\n自動で送信し直すことはありません。");
}

}  // namespace

QString cutOffSendTitle() { return QStringLiteral("送信の中断"); }

QString takeCutOffSendReport(const QString& path) {
    const std::optional<CutOffSend> cut = SendJournal::read(path);
    if (!cut) return {};
    // The store first: once the journal is gone, nothing tells which record to withdraw.
    const QString sentStore = stores::storePath(stores::Store::Sent);
    if (cut->withdrawFrom > 0) {
        Status settled = stores::WithdrawRecordsFrom(sentStore, cut->withdrawFrom);
        if (settled) settled = stores::SyncStore(sentStore);
        // The journal stays for the next start, which tries again.
        if (!settled)
            return QStringLiteral(
                       "前回途中で中断されたメール送信の記録を整理できませんでした。\n") +
                   settled.message();
    }
    const QString text = cutOffSendText(*cut);
    // Told once; a journal that cannot be removed is told again at the next start.
    (void)removeJournal(path);
    return text;
}

}  // namespace compose
