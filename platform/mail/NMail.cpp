/*
 * Turns plain function calls with integer handles into work on POP3 sessions and SMTP sending.
 * Connecting stores a session under a new handle; authenticating, reading, deleting and closing
 * then find it by that handle. A failed operation comes back as a negative code, with its text
 * kept for NMailGetMessage. Sessions, error text and the last fetched message sit in one shared
 * state, so unpacking attachments depends on the fetch that came before it.
 */
#include "mail/NMail.h"

#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "mail/CurlSupport.h"
#include "mail/MimeMessage.h"
#include "mail/Pop3Session.h"
#include "mail/SmtpSend.h"
#include "text/Strings.h"

namespace {

struct Layer {
    std::map<int, std::unique_ptr<mail::Pop3Session>> sessions;
    // Handles start at 1 because callers tell them from error codes by sign. The counter is not
    // reset when the sessions are cleared, so an old handle cannot come to mean a newer session.
    int nextHandle = 1;
    // Success does not clear this, so it is meaningful only right after a call that failed.
    QString lastError;
    // The last fetched message as read, for its unpacking.
    std::optional<std::pair<QString, mail::ReceivedMail>> lastFetched;
};

Layer& layer() {
    static Layer l;
    return l;
}

// Stores the text and hands back the code, so a caller can record a failure and return in one
// statement.
int fail(const QString& why, int code = kNMailFailed) {
    layer().lastError = why;
    return code;
}

// The map keeps ownership. The pointer is valid only until the handle is closed or all sessions
// are cleared.
mail::Pop3Session* session(int h) {
    auto it = layer().sessions.find(h);
    return it == layer().sessions.end() ? nullptr : it->second.get();
}

QString noHandle() { return QStringLiteral("POP3 の接続がありません。"); }

// The client cuts every text at its first NUL; a NUL inside a mail must not
// cut off the rest.
QString withoutNul(QString s) {
    // One character replaces one character, so the length stays the same: "A", NUL, "B" is still
    // three long.
    s.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return s;
}

void copyFields(const mail::HeaderFields& f, QString& subject, QString& date, QString& from,
                QString& header) {
    subject = withoutNul(f.subject);
    date = withoutNul(f.date);
    from = withoutNul(f.from);
    header = withoutNul(f.header);
}

}  // namespace

int NMailInitializeWinSock() {
    mail::ensureCurlReady();
    mail::ensureMimeReady();
    return kNMailOk;
}

int NMailEndWinSock() {
    // The result of each close is dropped: shutdown goes on to the remaining sessions even when
    // one of them fails.
    for (auto& [h, s] : layer().sessions) (void)s->close();
    layer().sessions.clear();
    layer().lastFetched.reset();
    return kNMailOk;
}

int NMailSetOption(int, int) { return kNMailOk; }

int NMailPop3Connect(const QString& server) {
    auto s = std::make_unique<mail::Pop3Session>(server);
    if (platform::Status st = s->probe(); !st)
        return fail(st.message(), s->silent()      ? kNMailNoAnswer
                                  : s->tlsFailed() ? kNMailTlsFailed
                                                   : kNMailFailed);
    // A handle is spent only after the probe succeeded; a failed probe destroys the session with
    // its unique_ptr. The probe used a connection of its own, so the stored session is not logged
    // in yet.
    const int h = layer().nextHandle++;
    layer().sessions[h] = std::move(s);
    return h;
}

int NMailPop3Authenticate(int h, const QString& user, const QString& password, int apop) {
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    // A failed login leaves the session in the map, so its handle still has to be closed.
    const platform::Result<int> n = s->login(user, password, apop != 0);
    if (!n) return fail(n.status().message());
    return n.value();
}

int NMailGetMessage(int, QString& message) {
    message = layer().lastError;
    return int(message.size());
}

int NMailPop3GetUidl(int h, int k, QString& uid) {
    uid.clear();
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    // The size is asked for only to check the session and the number, because uid() gives an empty
    // text both for a bad number and for a missing id. With 3 messages and no ids, k = 4 fails
    // with -1 while k = 2 answers 0.
    if (const platform::Result<qint64> n = s->size(k); !n) return fail(n.status().message());
    uid = QString::fromLatin1(s->uid(k));
    return int(uid.size());
}

int NMailPop3ReachedAddress(int h, QString& address) {
    address.clear();
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    address = QString::fromLatin1(s->reachedAddress());
    return int(address.size());
}

int NMailPop3RequireTls(int h) {
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    s->requireTls();
    return kNMailOk;
}

int NMailPop3UsedTls(int h) {
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    return s->usedTls() ? 1 : 0;
}

int NMailPop3GetMailStatus(int h, int k, QString& subject, QString& date, QString& from,
                           QString& header, int) {
    // A failed call leaves no text of an earlier message behind.
    copyFields({}, subject, date, from, header);
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    const platform::Result<QByteArray> raw = s->header(k);
    if (!raw) return fail(raw.status().message());
    copyFields(mail::headerFields(raw.value()), subject, date, from, header);
    return kNMailOk;
}

long long NMailPop3GetMailSize(int h, int k) {
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    const platform::Result<qint64> n = s->size(k);
    if (!n) return fail(n.status().message());
    return n.value();
}

int NMailPop3GetRawMail(int h, int k, QByteArray& raw) {
    raw.clear();
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    platform::Result<QByteArray> got = s->retrieve(k);
    if (!got) return fail(got.status().message());
    raw = std::move(got.value());
    return kNMailOk;
}

int NMailPop3GetMail(int h, int k, QString& subject, QString& date, QString& from, QString& header,
                     QString& body, int, int) {
    copyFields({}, subject, date, from, header);
    body.clear();
    // Dropped before the transfer, so that after a failed fetch an unpacking call finds nothing
    // instead of the previous message's files.
    layer().lastFetched.reset();
    QByteArray raw;
    if (const int r = NMailPop3GetRawMail(h, k, raw); r < 0) return r;
    mail::ReceivedMail m = mail::readReceivedMail(raw);
    copyFields(m.fields, subject, date, from, header);
    // A mail with files comes as it stands, its parts and all, until its unpacking
    // gives the text.
    const bool unpacked = !m.files.isEmpty() && !m.unreadable;
    body = withoutNul(unpacked ? mail::rawBodyText(raw) : m.body);
    // The key is the header after its NULs were replaced, the same text the caller receives, so
    // handing it back unchanged matches. This must follow copyFields, which fills header.
    layer().lastFetched.emplace(header, std::move(m));
    return kNMailOk;
}

int NMailAttachmentFileFirst(int, QString& subject, QString& date, QString& from, QString& header,
                             QString& body, const QString& folder, const QString&, const QString&,
                             int) {
    (void)subject;
    (void)date;
    (void)from;
    // The files are those of the message last fetched, which the header names; for
    // any other message (a fetch that failed) there is nothing to unpack.
    const auto& last = layer().lastFetched;
    // No match counts as success with nothing written, and body keeps what the caller passed in.
    if (!last || last->first != header) return kNMailOk;
    // Checked before any file is saved, so a piece of a split message writes nothing and leaves
    // body alone.
    if (last->second.incomplete)
        return fail(QStringLiteral("分割されたメールの一部しか届いていません。"),
                    kNMailPartialMail);
    const mail::UnpackResult r = mail::saveCarriedFiles(last->second.files, folder);
    // Set before the result is examined, so the readable text arrives even when saving a file
    // failed.
    body = withoutNul(last->second.body);
    // The unpacking code goes to the caller unchanged, so its values have to agree with the
    // results declared in the header.
    if (r.code != mail::kUnpackDone) return fail(r.error, r.code);
    return kNMailOk;
}

int NMailAttachmentFileClose(int) { return kNMailOk; }

int NMailPop3DeleteMail(int h, int k) {
    mail::Pop3Session* s = session(h);
    if (!s) return fail(noHandle(), kNMailNoSuchHandle);
    // A number out of range fails without harming the session, but a refused or broken DELE ends
    // it for later requests too.
    if (platform::Status st = s->remove(k); !st) return fail(st.message());
    return kNMailOk;
}

int NMailPop3Close(int h) {
    auto it = layer().sessions.find(h);
    if (it == layer().sessions.end()) return fail(noHandle(), kNMailNoSuchHandle);
    // The status is taken before the erase destroys the session. The handle goes away even when
    // closing failed, so a second close answers kNMailNoSuchHandle.
    const platform::Status st = it->second->close();
    layer().sessions.erase(it);
    layer().lastFetched.reset();
    if (!st) return fail(st.message());
    return kNMailOk;
}

int NMailSmtpSendMail(const QString& server, const QString& to, const QString& cc,
                      const QString& bcc, const QString& from, const QString& subject,
                      const QString& body, const QString&, const QString& attachments, int) {
    mail::OutgoingMail m;
    m.to = to;
    m.cc = cc;
    m.bcc = bcc;
    m.from = from;
    m.subject = subject;
    m.body = body;
    // Empty and blank entries are skipped: "/a/x.txt,,/b/y.txt" gives two attachments. Trimming
    // serves only this test; the path is passed on as written.
    for (const QString& path : attachments.split(u',', Qt::SkipEmptyParts))
        if (!text::trimBlanks(path).isEmpty()) m.attachments.append(path);
    const platform::Status st = mail::sendMail(server, m);
    if (!st) return fail(st.message());
    return kNMailOk;
}
