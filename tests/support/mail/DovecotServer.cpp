/*
 * Runs a private Dovecot POP3 server for tests, with its configuration, passwords, mail and log in
 * one temporary folder. The constructors go through setUp(), which prepares the folder, one first
 * user and, with TLS, a certificate, and then calls start(), which returns only after the server
 * has greeted with its own token. Mail goes in and is read back through the Maildir files
 * directly, not through the server, so both sides depend on the same file naming. When root runs
 * the tests, Dovecot runs under another account, so whatever it must own is handed over with uid_
 * and gid_.
 */
#include "support/mail/DovecotServer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Bytes.h"
#include "support/mail/ChildProcess.h"
#include "support/mail/LineClient.h"

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// Holds for one attempt. Running it out ends the start with an exception; only a port collision
// leads to another attempt.
constexpr int kStartTimeoutMs = 15000;
constexpr int kStartAttempts = 8;

// The account Dovecot runs as, every one of its processes alike: the user who runs the
// tests, or, for root (whose login processes Dovecot refuses to start), the unprivileged
// "nobody" that every system has. No user is created.
struct ServerAccount {
    // The names go into Dovecot's configuration, the numbers into chown, setpriv and the static
    // userdb.
    QString name;
    QString group;
    unsigned uid = 0;
    unsigned gid = 0;
    bool dropFromRoot = false;  // started through setpriv as that user
};

// Decides by the effective user id, the same test chownOrThrow() makes, so the account and the
// file owners agree.
ServerAccount serverAccount() {
    const bool root = ::geteuid() == 0;
    const passwd* pw = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!pw) throw std::runtime_error("DovecotServer: cannot find the account to run Dovecot as");
    ServerAccount a;
    a.name = QString::fromLocal8Bit(pw->pw_name);
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    const group* gr = ::getgrgid(pw->pw_gid);
    // A group id without an entry in the group database is passed on as its number in text, for
    // example "1234".
    a.group = gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(pw->pw_gid);
    a.dropFromRoot = root;
    return a;
}

// Only root can give files away. Without this step, what root creates here would stay root's, and
// Dovecot could not create its sockets or move mails in it.
void chownOrThrow(const QString& path, unsigned uid, unsigned gid) {
    if (::geteuid() != 0) return;  // everything is the runner's own already
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        throw std::runtime_error("DovecotServer: cannot hand " + path.toStdString() +
                                 " to the server's account");
}

// Maildir file names start with a time; Dovecot numbers new mails in that order.
qint64 stampOf(const QString& name) { return name.section(u'.', 0, 0).toLongLong(); }

// /usr/sbin is often not in an ordinary user's PATH, so the fixed path is tried before the search.
QString dovecotBinary() {
    if (QFile::exists(u"/usr/sbin/dovecot"_s)) return u"/usr/sbin/dovecot"_s;
    const QString found = QStandardPaths::findExecutable(u"dovecot"_s);
    if (found.isEmpty()) throw std::runtime_error("DovecotServer: dovecot is not installed");
    return found;
}

// The name becomes both a folder under mail and the first field of a password line, so slashes and
// colons are refused, and so is a leading dot. "alice.b" passes; ".b", "a/b" and an empty name
// throw.
void checkName(const QString& name) {
    static const QRegularExpression valid(u"^[A-Za-z0-9][A-Za-z0-9._-]*$"_s);
    if (!valid.match(name).hasMatch())
        throw std::invalid_argument("DovecotServer: unusable user name " + name.toStdString());
}

}  // namespace

DovecotServer::DovecotServer(WithTls) : tls_(true) { setUp(); }

DovecotServer::DovecotServer(const Certificate& served) : tls_(true) { setUp(&served); }

DovecotServer::DovecotServer() { setUp(); }

// The order matters: uid_ and gid_ must be set before anything is handed over, and the password
// file, the Maildir and the certificate must be in place before start(). A given certificate is
// copied; with none, one is made only if tls_ is set.
void DovecotServer::setUp(const Certificate* served) {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tovaro-dovecot-XXXXXX"_s);
    if (!dir_->isValid()) throw std::runtime_error("DovecotServer: no temporary folder");
    const ServerAccount account = serverAccount();
    uid_ = account.uid;
    gid_ = account.gid;
    if (!QDir(folder()).mkpath(u"mail"_s) || !QDir(folder()).mkpath(u"state"_s))
        throw std::runtime_error("DovecotServer: cannot create its folders");
    // Dovecot makes its sockets, state and log in here as the server's account.
    for (const QString& path : {folder(), folder() + u"/mail"_s, folder() + u"/state"_s})
        chownOrThrow(path, uid_, gid_);
    // Taken once: deliver() counts its file times up from here and does not read the clock again.
    firstStamp_ = QDateTime::currentSecsSinceEpoch();
    users_.append({u"alice"_s, u"secret"_s});
    writePasswords();
    makeMaildir(u"alice"_s);
    if (served)
        copyCertificate(*served);
    else if (tls_)
        makeCertificate();
    start();
}

void DovecotServer::makeCertificate() {
    const QString cert = folder() + u"/cert.pem"_s;
    const QString key = folder() + u"/key.pem"_s;
    ChildProcess openssl(
        {u"/usr/bin/openssl"_s, u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s,
         u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, cert},
        folder() + u"/openssl.out"_s);
    // running() also reaps the process and records its exit code, so this loop must have seen the
    // end before exitCode() means anything. If time runs out, the exception destroys the
    // ChildProcess, which stops openssl.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (openssl.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (openssl.running() || openssl.exitCode() != 0 || !QFile::exists(cert))
        throw std::runtime_error("DovecotServer: openssl could not make a certificate:\n" +
                                 readBytes(folder() + u"/openssl.out"_s).toStdString());
    // Dovecot reads the key as the server's account.
    chownOrThrow(cert, uid_, gid_);
    chownOrThrow(key, uid_, gid_);
}

void DovecotServer::copyCertificate(const Certificate& served) {
    // Copies the server's account can read wherever the originals are.
    const std::pair<QString, QString> files[] = {{served.certificate, folder() + u"/cert.pem"_s},
                                                 {served.key, folder() + u"/key.pem"_s}};
    // QFile::copy() does not overwrite. The folder is new, so neither target exists yet.
    for (const auto& [from, to] : files) {
        if (!QFile::copy(from, to))
            throw std::runtime_error("DovecotServer: cannot copy " + from.toStdString());
        chownOrThrow(to, uid_, gid_);
    }
}

// Stops the server before the members go, so it no longer writes into the folder when that is
// removed.
DovecotServer::~DovecotServer() {
    if (process_) process_->stop();
}

QString DovecotServer::folder() const { return dir_->path(); }

QString DovecotServer::server() const { return u"127.0.0.1:"_s + QString::number(port_); }

// Port 0 stands for no TLS listener and gives an empty string.
QString DovecotServer::tlsServer() const {
    return tlsPort_ ? u"pop3s://127.0.0.1:"_s + QString::number(tlsPort_) : QString();
}

// Each attempt takes new ports, writes the configuration anew and polls until our own greeting
// arrives. Dovecot ending with a port conflict leads to the next attempt; its ending for another
// reason, or silence until the deadline, throws with the output and the log.
void DovecotServer::start() {
    const ServerAccount account = serverAccount();
    const QString binary = dovecotBinary();
    const QString out = folder() + u"/dovecot.out"_s;
    const QString log = folder() + u"/dovecot.log"_s;
    const QString conf = folder() + u"/dovecot.conf"_s;
    const QString token =
        u"tovaro-"_s + QString::number(QRandomGenerator::global()->generate64(), 16);

    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        // The port is free only when it is picked: another process can take it before Dovecot
        // binds it, which is why the whole start is repeated.
        port_ = pickFreePort();
        // Picks again until the two ports differ: if both picks give 40001, the second is thrown
        // away. Without TLS the loop does not run and the port stays 0.
        tlsPort_ = 0;
        while (tls_ && (tlsPort_ == 0 || tlsPort_ == port_)) tlsPort_ = pickFreePort();
        // The run folder carries the attempt's number, so a new attempt does not meet the sockets
        // of the one before.
        const QString d = folder();
        const QString config =
            QStringList{
                u"protocols = pop3"_s,
                u"listen = 127.0.0.1"_s,
                u"base_dir = %1/run%2"_s.arg(d).arg(attempt),
                u"state_dir = %1/state"_s.arg(d),
                u"log_path = %1"_s.arg(log),
                tls_ ? u"ssl = yes\nssl_cert = <%1/cert.pem\nssl_key = <%1/key.pem"_s.arg(d)
                     : u"ssl = no"_s,
                u"disable_plaintext_auth = no"_s,
                u"auth_mechanisms = plain apop"_s,
                u"auth_verbose = yes"_s,
                // A wrong password is answered at once (within half a second), not after
                // the usual pause.
                u"auth_failure_delay = 0"_s,
                // Every process as the one account: no root, no chroot, no system user.
                u"default_internal_user = %1"_s.arg(account.name),
                u"default_internal_group = %1"_s.arg(account.group),
                u"default_login_user = %1"_s.arg(account.name),
                u"first_valid_uid = 1"_s,
                u"mail_location = maildir:~/Maildir"_s,
                u"pop3_uidl_format = %f"_s,
                u"pop3_logout_format = top=%t/%p, retr=%r/%b, del=%d/%m, size=%s"_s,
                // Tells our own server from anything else that took the port meanwhile.
                u"login_greeting = Tovaro test POP3 %1"_s.arg(token),
                u"mail_plugins = $mail_plugins notify mail_log"_s,
                u"plugin {"_s,
                u"  mail_log_events = expunge"_s,
                u"  mail_log_fields = uid box msgid size"_s,
                u"}"_s,
                u"passdb {"_s,
                u"  driver = passwd-file"_s,
                u"  args = scheme=PLAIN username_format=%u %1/passwd"_s.arg(d),
                u"}"_s,
                u"userdb {"_s,
                u"  driver = static"_s,
                u"  args = uid=%1 gid=%2 home=%3/mail/%u"_s.arg(QString::number(uid_),
                                                                QString::number(gid_), d),
                u"}"_s,
                // Nor after a penalty that grows with every failure from the same address
                // (up to 15 s): without its socket the auth process keeps no penalties.
                u"service anvil {"_s,
                u"  chroot ="_s,
                u"  unix_listener anvil-auth-penalty {"_s,
                u"    mode = 0"_s,
                u"  }"_s,
                u"}"_s,
                u"service pop3-login {"_s,
                u"  chroot ="_s,
                u"  inet_listener pop3 {"_s,
                u"    address = 127.0.0.1"_s,
                u"    port = %1"_s.arg(port_),
                u"  }"_s,
                // POP3 over TLS from the first byte at a free port, not its usual 995,
                // which is out of an unprivileged server's reach; none without TLS.
                u"  inet_listener pop3s {"_s,
                u"    address = 127.0.0.1"_s,
                u"    port = %1"_s.arg(tlsPort_),
                u"  }"_s,
                u"}"_s,
            }
                .join(u'\n') +
            u'\n';
        writeBytes(conf, config.toUtf8());

        // -F keeps Dovecot in the foreground. Otherwise it would detach, and the process we watch
        // would end at once.
        QStringList argv{binary, u"-F"_s, u"-c"_s, conf};
        // setpriv replaces itself with Dovecot, so the process id we hold stays the server's.
        if (account.dropFromRoot)
            argv = QStringList{u"/usr/bin/setpriv"_s, u"--reuid=%1"_s.arg(uid_),
                               u"--regid=%1"_s.arg(gid_), u"--clear-groups"_s} +
                   argv;
        process_ = std::make_unique<ChildProcess>(argv, out);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
        bool collided = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!process_->running()) {
                // The reason can be in the captured output or in Dovecot's own log, so both are
                // searched.
                const QByteArray said = readBytes(out) + readBytes(log);
                if (said.contains("Address already in use")) {
                    collided = true;
                    break;
                }
                throw std::runtime_error("DovecotServer: dovecot ended with code " +
                                         std::to_string(process_->exitCode()) + ":\n" +
                                         said.toStdString());
            }
            LineClient probe(port_, 500);
            if (probe.connected()) {
                // A greeting without our token comes from a stranger on the port. It is passed
                // over, and the loop goes on until our server answers, ends or runs out of time.
                const std::optional<QByteArray> greeting = probe.readLine(2000);
                // Every listener is bound before the first greeting: the TLS one stands too.
                if (greeting && greeting->startsWith("+OK") && greeting->contains(token.toUtf8())) {
                    probe.command("QUIT");
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Also needed after a collision, when the main process has already ended: stop() still
        // waits for its helpers, and for a silent server it comes before the log is read.
        process_->stop();
        process_.reset();
        if (!collided)
            throw std::runtime_error("DovecotServer: no POP3 greeting within 15 s:\n" +
                                     (readBytes(out) + readBytes(log)).toStdString());
    }
    throw std::runtime_error("DovecotServer: every port tried was taken:\n" +
                             (readBytes(out) + readBytes(log)).toStdString());
}

// Writes the complete list from users_ each time; the file is never edited in place.
void DovecotServer::writePasswords() {
    QByteArray text;
    for (const auto& [name, password] : users_)
        text += name.toUtf8() + ":{PLAIN}" + password.toUtf8() + '\n';
    // Replaced whole, so Dovecot never reads half a file; it rereads it when it changes.
    const QString path = folder() + u"/passwd"_s;
    writeBytes(path + u".new"_s, text);
    // The file is not handed over, so the read permission for others lets the server's account
    // open it. It is set before the rename, so the file is readable from the moment it appears.
    QFile::setPermissions(path + u".new"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(path + u".new"_s).constData(),
                 QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("DovecotServer: cannot replace the password file");
}

// A known name gets the new password and keeps its mail, since only its entry in users_ is
// replaced.
void DovecotServer::addUser(const QString& name, const QString& password) {
    checkName(name);
    // A colon separates the fields of a password line and a line break ends it, so either would
    // change the entry.
    if (password.contains(u':') || password.contains(u'\n') || password.contains(u'\r'))
        throw std::invalid_argument("DovecotServer: unusable password");
    const auto same = [&](const auto& u) { return u.first == name; };
    users_.erase(std::remove_if(users_.begin(), users_.end(), same), users_.end());
    users_.append({name, password});
    writePasswords();
    makeMaildir(name);
}

QString DovecotServer::maildir(const QString& user) const {
    checkName(user);
    return folder() + u"/mail/"_s + user + u"/Maildir"_s;
}

void DovecotServer::makeMaildir(const QString& user) {
    const QString home = folder() + u"/mail/"_s + user;
    const QString md = maildir(user);
    // Parents come first: mkpath() would create missing ones itself, and those would not be handed
    // over. Existing folders are no error, so a repeated call does no harm.
    for (const QString& path : {home, md, md + u"/new"_s, md + u"/cur"_s, md + u"/tmp"_s}) {
        if (!QDir().mkpath(path))
            throw std::runtime_error("DovecotServer: cannot create " + path.toStdString());
        chownOrThrow(path, uid_, gid_);
    }
}

// Maildir files hold bare line feeds: "a\r\nb" becomes "a\nb", while a lone carriage return stays.
// Tests can use it to compare a message they sent with the stored bytes.
QByteArray DovecotServer::asStored(const QByteArray& rawMessage) {
    return QByteArray(rawMessage).replace("\r\n", "\n");
}

// Returns the file name, which is also the mail's UIDL, as pop3_uidl_format is %f. The user need
// not be in the password file; the Maildir is created if missing.
QByteArray DovecotServer::deliver(const QByteArray& rawMessage, const QString& user) {
    makeMaildir(user);
    // The counter is shared by all users, so no two names are alike. With firstStamp_ 1700000000
    // and n 3, the name starts with 1700000003.M000003P.
    const int n = ++delivered_;
    // One second apart, so the names sort (and Dovecot numbers them) in delivery order.
    const QString name = u"%1.M%2P%3Q%4.tovaro-test"_s.arg(
        QString::number(firstStamp_ + n), QString::number(n).rightJustified(6, u'0'),
        QString::number(::getpid()), QString::number(n));
    const QString tmp = maildir(user) + u"/tmp/"_s + name;
    writeBytes(tmp, asStored(rawMessage));
    chownOrThrow(tmp, uid_, gid_);
    // Written and handed over in tmp, then renamed into new, so Dovecot finds only whole mails
    // that it can read.
    const QString target = maildir(user) + u"/new/"_s + name;
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
        throw std::runtime_error("DovecotServer: cannot deliver into " + target.toStdString());
    return name.toUtf8();
}

// Lists both folders, as Dovecot moves mails from new to cur. A user without a Maildir gives an
// empty list, an unusable name throws.
QList<DovecotServer::Stored> DovecotServer::stored(const QString& user) const {
    QList<Stored> found;
    for (const QString& sub : {u"new"_s, u"cur"_s}) {
        const QDir d(maildir(user) + u'/' + sub);
        // In cur the name can end in flags such as ":2,S"; cutting at the colon gives back the
        // name deliver() returned.
        for (const QString& file : d.entryList(QDir::Files))
            found.append({file.section(u':', 0, 0), d.filePath(file)});
    }
    // Times are compared as numbers, and equal ones by name, so the order does not depend on the
    // folder listing.
    std::sort(found.begin(), found.end(), [](const Stored& a, const Stored& b) {
        const qint64 sa = stampOf(a.name), sb = stampOf(b.name);
        return sa != sb ? sa < sb : a.name < b.name;
    });
    return found;
}

QList<QByteArray> DovecotServer::storedMessages(const QString& user) const {
    QList<QByteArray> messages;
    for (const Stored& s : stored(user)) messages.append(readBytes(s.path));
    return messages;
}

// Same order as storedMessages(), so entries with the same index belong together while the Maildir
// does not change.
QList<QByteArray> DovecotServer::storedUidls(const QString& user) const {
    QList<QByteArray> uidls;
    for (const Stored& s : stored(user)) uidls.append(s.name.toUtf8());
    return uidls;
}

QString DovecotServer::logText() const {
    return QString::fromUtf8(readBytes(folder() + u"/dovecot.log"_s));
}

// Searches the whole log since the server's start, so a fragment logged before the call counts at
// once. The log is read before the clock is checked, so even a timeout of 0 looks once.
bool DovecotServer::waitForLog(const QString& fragment, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (logText().contains(fragment)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace testing_support
