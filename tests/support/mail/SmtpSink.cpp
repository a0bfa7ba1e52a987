/*
 * Runs a Python SMTP server as a child process and talks to it through files in a temporary
 * folder. The constructor starts the script, waits for its port file and checks that it can be
 * reached. Afterwards the accessors read what the server wrote there, and the fault methods write
 * small control files. Nothing is cached except the recipients to reject and the number of events
 * caused by the start-up check, so each accessor reads the files anew.
 */
#include "support/mail/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "support/Bytes.h"
#include "support/mail/ChildProcess.h"
#include "support/mail/LineClient.h"

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

constexpr int kStartTimeoutMs = 15000;

// Written whole under another name, then renamed: the server never reads half a file.
void replaceFile(const QString& path, const QByteArray& bytes) {
    // The temporary name is in the same folder, so the rename stays on one file system and swaps
    // the file in a single step. The close before it flushes buffered bytes. std::rename()
    // replaces an existing target, which QFile::rename() refuses to do.
    const QString tmp = path + u".tmp"_s;
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("SmtpSink: cannot write " + tmp.toStdString());
    f.close();
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("SmtpSink: cannot write " + path.toStdString());
}

// "a\nb\n" gives "a" and "b": only the empty piece after the last LF is dropped. Empty lines in
// between are kept, and empty text gives an empty list.
QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> out = text.split('\n');
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

}  // namespace

SmtpSink::SmtpSink() : SmtpSink(Options{}) {}

SmtpSink::SmtpSink(const Options& options) {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tovaro-smtp-XXXXXX"_s);
    if (!dir_->isValid()) throw std::runtime_error("SmtpSink: no temporary folder");
    // A random mark handed to the script and looked for in the greeting, so another server that
    // happens to answer on the port is not mistaken for this one.
    const QString token =
        u"tovaro-"_s + QString::number(QRandomGenerator::global()->generate64(), 16);
    const QString out = path(u"smtp_sink.out"_s);
    QStringList argv{u"/usr/bin/python3"_s,
                     QString::fromUtf8(TOVARO_SMTP_SINK_SCRIPT),
                     u"--dir"_s,
                     dir_->path(),
                     u"--ident"_s,
                     token};
    using Tls = Options::Tls;
    if (options.tls != Tls::None)
        argv << u"--tls"_s << (options.tls == Tls::Implicit ? u"implicit"_s : u"starttls"_s)
             << u"--cert"_s << options.certificateFile << u"--key"_s << options.keyFile;
    if (options.requireStartTls) argv << u"--require-starttls"_s;
    if (!options.user.isEmpty())
        argv << u"--user"_s << QString::fromUtf8(options.user) << u"--password"_s
             << QString::fromUtf8(options.password);
    if (options.loginWithoutTls) argv << u"--login-without-tls"_s;
    if (options.hideLogin) argv << u"--hide-login"_s;
    if (!options.mechanisms.isEmpty())
        argv << u"--mechanisms"_s << QString::fromLatin1(options.mechanisms.join(' '));
    process_ = std::make_unique<ChildProcess>(argv, out);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // Stops the process before reading its output, so the exception carries all it wrote. It
    // always throws, so the code after a call to it is not reached.
    const auto fail = [&](const std::string& why) {
        process_->stop();
        throw std::runtime_error("SmtpSink: " + why + ":\n" + readBytes(out).toStdString());
    };
    // A port_ of 0 means "not known yet", as toUShort() also gives 0 for text that is not a
    // number. The process is checked first, so a script that fails at once is reported with its
    // exit code instead of after the full timeout.
    while (port_ == 0) {
        if (!process_->running())
            fail("the server ended with code " + std::to_string(process_->exitCode()));
        if (std::chrono::steady_clock::now() >= deadline) fail("no port within 15 s");
        port_ = readBytes(path(u"port"_s)).trimmed().toUShort();
        if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Over TLS from the first byte the greeting cannot be read here: the server listens,
    // which is all that is to wait for.
    if (options.tls == Tls::Implicit) {
        if (!LineClient(port_, 5000).connected())
            fail("no connection at port " + std::to_string(port_));
        return;
    }
    LineClient probe(port_, 5000);
    // Other than with implicit TLS, the greeting is plain text even when STARTTLS is offered, so
    // it can be checked here.
    const std::optional<QByteArray> greeting = probe.readLine(5000);
    if (!greeting || !greeting->startsWith("220 ") || !greeting->contains(token.toUtf8()))
        fail("no greeting at port " + std::to_string(port_) + ": " +
             greeting.value_or("(none)").toStdString());
    const std::optional<QByteArray> bye = probe.command("QUIT");
    if (!bye || !bye->startsWith("221")) fail("no answer to QUIT");
    // The server notes a command before it answers, so the check's share is all there.
    eventsSeen_ = events().size();
}

SmtpSink::~SmtpSink() {
    // Members are destroyed after this body, so the folder still exists while the server is being
    // stopped.
    if (process_) process_->stop();
}

QString SmtpSink::path(const QString& name) const { return dir_->path() + u'/' + name; }

QString SmtpSink::server() const { return u"127.0.0.1:"_s + QString::number(port_); }

QList<QByteArray> SmtpSink::events() const {
    // Skips the events of the constructor's own probe, so counts and lists begin with the test's
    // traffic.
    return lines(readBytes(path(u"events"_s))).mid(eventsSeen_);
}

int SmtpSink::connections() const { return int(events().count("CONNECT")); }

QList<QByteArray> SmtpSink::commands() const {
    QList<QByteArray> out;
    // The event list mixes commands with the server's own notes; these three kinds of notes are
    // left out.
    for (const QByteArray& e : events())
        if (e != "CONNECT" && e != "STARTTLS" && !e.startsWith("AUTH ")) out << e;
    return out;
}

QByteArray SmtpSink::received() const { return readBytes(path(u"received"_s)); }

QList<SmtpSink::Message> SmtpSink::messages() const {
    QList<Message> out;
    const QDir folder(path(u"messages"_s));
    // Sorted by file name, so the order of the result is that of the names the server chose.
    for (const QString& name : folder.entryList({u"*.eml"_s}, QDir::Files, QDir::Name)) {
        const QString base = folder.filePath(name.chopped(4));
        const QList<QByteArray> envelope = lines(readBytes(base + u".env"_s));
        Message m;
        // The first line of the envelope file is the sender and the others are the recipients.
        // value(0) gives an empty sender when the file has no lines.
        m.mailFrom = envelope.value(0);
        m.rcptTos = envelope.mid(1);
        m.data = readBytes(base + u".eml"_s);
        out.append(m);
    }
    return out;
}

// Counts all messages stored so far, not those since the last call. The folder is looked at before
// the clock, so a timeout of 0 still checks once.
bool SmtpSink::waitForMessages(int n, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const QDir folder(path(u"messages"_s));
        if (folder.entryList({u"*.eml"_s}, QDir::Files).size() >= n) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SmtpSink::rejectRecipient(const QByteArray& address) {
    // The file is replaced whole each time, so the full list is kept here and earlier addresses
    // stay rejected.
    rejected_.append(address);
    replaceFile(path(u"reject-rcpt"_s), rejected_.join('\n') + '\n');
}

void SmtpSink::refuseMessages(const QByteArray& reply) {
    replaceFile(path(u"reject-data"_s), reply + '\n');
}

void SmtpSink::holdAfter(int n) {
    replaceFile(path(u"hold-after"_s), QByteArray::number(n) + '\n');
}

void SmtpSink::pauseAfter(int n) {
    replaceFile(path(u"pause-after"_s), QByteArray::number(n) + '\n');
}

// Removing the file is the signal to go on; a hold set by holdAfter() uses another file and is not
// affected.
void SmtpSink::resume() { QFile::remove(path(u"pause-after"_s)); }

void SmtpSink::dropConnectionAtMail(int n) {
    replaceFile(path(u"drop-mail"_s), QByteArray::number(n) + '\n');
}

void SmtpSink::replyToMail(const QByteArray& reply) {
    replaceFile(path(u"reply-mail"_s), reply + '\n');
}

void SmtpSink::addLine(const QString& name, const QByteArray& line) {
    // Writes the old content back with one more line, so repeated calls add up, unlike the setters
    // that replace their file.
    replaceFile(path(name), readBytes(path(name)) + line + '\n');
}

void SmtpSink::refuseMessagesTo(const QByteArray& address) {
    addLine(u"reject-data-for"_s, address);
}
void SmtpSink::dropAfterData(const QByteArray& address) { addLine(u"drop-after-data"_s, address); }
void SmtpSink::holdAfterData(const QByteArray& address) { addLine(u"hold-after-data"_s, address); }
void SmtpSink::answerLateAfterData(const QByteArray& address, const QByteArray& reply) {
    addLine(u"late-after-data"_s, address + ' ' + reply);
}

std::optional<QList<QByteArray>> SmtpSink::afterHold(int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const QList<QByteArray> seen = events();
        // The "AFTER-HOLD " entries are collected only once this event is there, so the list is
        // not returned half-filled. An empty list means the held connection closed with no such
        // entries; nullopt means it did not close in time.
        if (seen.contains("HELD-CLOSED")) {
            QList<QByteArray> out;
            for (const QByteArray& e : seen)
                if (e.startsWith("AFTER-HOLD ")) out << e.mid(11);
            return out;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SmtpSink::acceptAll() {
    // Without this, the next rejectRecipient() would write the old addresses back. Removing a file
    // that does not exist merely returns false, so it does not matter which faults were set. A new
    // control file has to be added to this list; recorded events and messages stay.
    rejected_.clear();
    for (const QString& name :
         {u"reject-rcpt"_s, u"reject-data"_s, u"hold-after"_s, u"pause-after"_s, u"drop-mail"_s,
          u"reply-mail"_s, u"reject-data-for"_s, u"drop-after-data"_s, u"hold-after-data"_s,
          u"late-after-data"_s})
        QFile::remove(path(name));
}

QString SmtpSink::log() const { return QString::fromUtf8(readBytes(path(u"smtp_sink.out"_s))); }

}  // namespace testing_support
