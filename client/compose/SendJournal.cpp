#include "SendJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>

#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"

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

Status SendJournal::begin(const QStringList& recipients) {
    QByteArray text = "N " + QByteArray::number(recipients.size()) + '\n';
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

Status SendJournal::note(int k, bool accepted) {
    if (fd_ < 0) return failure(path_, EBADF);
    const QByteArray line = (accepted ? "A " : "F ") + QByteArray::number(k) + '\n';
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
    if (::fdatasync(fd_) != 0) return failure(path_, errno);
    unsynced_ = false;
    return Status::success();
}

Status SendJournal::finish() {
    close();
    if (QFile::exists(path_) && !QFile::remove(path_)) return failure(path_, EACCES);
    return Status::success();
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
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() != 2) continue;
        bool ok = false;
        if (w[0] == "R") {
            recipients << QString::fromUtf8(QByteArray::fromHex(w[1]));
            state << 0;
        } else if (w[0] == "A" || w[0] == "F") {
            const int k = w[1].toInt(&ok);
            if (ok && k >= 1 && k <= state.size()) state[k - 1] = w[0] == "A" ? 1 : -1;
        }
    }
    out.total = int(recipients.size());
    for (int i = 0; i < out.total; ++i) {
        if (state[i] == 1)
            ++out.sent;
        else
            out.notReached << recipients[i];
    }
    return out;
}

QString cutOffSendTitle() { return QStringLiteral("送信の中断"); }

QString takeCutOffSendReport(const QString& path) {
    const std::optional<CutOffSend> cut = SendJournal::read(path);
    if (!cut) return {};
    QFile::remove(path);
    if (cut->total == 0)
        return QStringLiteral(
            "前回のメール送信は途中で中断されました。\nどの宛先まで送信できたかは分かりません。");
    if (cut->notReached.isEmpty())
        return QStringLiteral("前回のメール送信は途中で中断されましたが、%1 通すべて送信済みです。")
            .arg(cut->total);
    QString text = QStringLiteral(
                       "前回のメール送信は途中で中断されました。\n%1 通のうち %2 "
                       "通は送信済みです。\n\n次の宛先には、メールが届いていない可能性があります。")
                       .arg(cut->total)
                       .arg(cut->sent);
    for (const QString& r : cut->notReached.mid(0, kNamed)) text += u'\n' + r;
    if (cut->notReached.size() > kNamed)
        text += QStringLiteral("\nほか %1 件").arg(cut->notReached.size() - kNamed);
    text += QStringLiteral("\n\n自動で送信し直すことはありません。");
    return text;
}

}  // namespace compose
