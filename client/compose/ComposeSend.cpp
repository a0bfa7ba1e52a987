#include "ComposeSend.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

#include "Account.h"
#include "AddressRecord.h"
#include "CcRecord.h"
#include "MailStore.h"
#include "SendJournal.h"
#include "Settings.h"
#include "StoredLogin.h"
#include "mail/MailEngine.h"
#include "mail/TlsServers.h"
#include "secrets/SecretsEngine.h"
#include "text/Strings.h"

namespace compose {

namespace {

std::atomic<int> sendsRunning{0};

// Marks a send as running for as long as it lives, also when it ends early.
struct RunningMark {
    RunningMark() { ++sendsRunning; }
    ~RunningMark() { --sendsRunning; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

class ClockSeededSource : public RandomSource {
  public:
    ClockSeededSource()
        : engine_(std::random_device{}() ^
                  std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())) {}
    int below(int bound) override {
        QMutexLocker lock(&mutex_);
        return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
    }

  private:
    QMutex mutex_;
    std::mt19937 engine_;
};

QString fortuneHeader() {
    return QStringLiteral(
        "★★★　この占いは "
        "アトランダムにチョイスしたものです（だからこそ占い♪）　送信者にも内容は判りませんので、あ"
        "しからず・・・当たるも八卦、当たらぬも八卦。★★★");
}

// Every address of a record file, record 1 first, as the file stands now: its record
// count is the number of mails, whatever a window listed earlier.
platform::Result<QStringList> addressBookAddresses() {
    const records::RecordFile book = stores::addressBook();
    const platform::Result<QByteArray> block = book.readPrefixes(stores::kAddressRecordLength);
    if (!block) return block.status();
    QStringList out;
    const QByteArray& bytes = block.value();
    for (qsizetype at = 0; at + stores::kAddressRecordLength <= bytes.size();
         at += stores::kAddressRecordLength)
        out << stores::addressEntry(QByteArrayView(bytes).sliced(at, stores::kAddressRecordLength))
                   .address;
    return out;
}

// The most addresses a message lists in one place; the rest are counted.
constexpr int kListed = 10;

QString listed(const QStringList& addresses) {
    QString text = addresses.mid(0, kListed).join(QStringLiteral("、"));
    if (addresses.size() > kListed)
        text += QStringLiteral(" ほか %1 件").arg(addresses.size() - kListed);
    return text;
}

QString journalPath(const QString& given) {
    return given.isEmpty() ? SendJournal::defaultPath() : given;
}

QString journalRefusal(const platform::Status& s) {
    return QStringLiteral("送信の記録を書き込めないため、メールを送信しませんでした。\n") +
           s.message();
}

// A failure after which no mail of this send can go: the server is not there, or the
// connection broke again right after it was made anew.
bool connectionLost(const mail::SmtpResult& r) {
    return r.failure == mail::SmtpFailure::Dropped || r.failure == mail::SmtpFailure::Unreachable;
}

mail::TlsServers pinsIn(const QString& given) {
    return {given.isEmpty() ? mail::TlsServers::defaultPath() : given, mail::MailProtocol::Smtp};
}

// How the send meets its server: with the account's login, and held to TLS once the server
// has spoken it (read from the pins' file, which may wait for the disk).
mail::SmtpAccess accessFor(const QString& server, const SendLogin& login,
                           const mail::TlsServers& pins, SendHost& host) {
    mail::SmtpAccess access{login.on, login.user, login.password, false};
    host.runBlocking([&] { access.requireTls = pins.spokeTls(server); });
    return access;
}

// A server that answered over TLS is held to it from now on. A pin that cannot be written
// loses nothing but the hold, which the next send tries again.
void pinWhenTls(bool spokeTls, const QString& server, const mail::TlsServers& pins,
                SendHost& host) {
    if (spokeTls) host.runBlocking([&] { (void)pins.remember(server); });
}

// The mail module, loaded by the first send.
const mail::MailEngine* loadMailEngine(SendHost& host) {
    const mail::MailEngine* e = nullptr;
    host.runBlocking([&] { e = mail::mailEngine(); });
    return e;
}

QString moduleMissing() { return mail::mailModuleMissing(QStringLiteral("メールの送信")); }

QString notTriedReason(const mail::SmtpResult& last) {
    if (last.failure == mail::SmtpFailure::Account)
        return QStringLiteral(
            "SMTP サーバーへのログインか暗号化通信に問題があり、どのメールも送信できないため、"
            "送信しませんでした。");
    if (last.timedOut)
        return QStringLiteral("SMTP サーバーが応答しなくなったため、送信しませんでした。");
    return QStringLiteral("SMTP サーバーとの接続を続けられなくなったため、送信しませんでした。");
}

QString journalStopReason(const platform::Status& s) {
    return s.message() +
           QStringLiteral(
               "\n送信の記録を残せないため、ここで送信をやめました。このメールと残りの"
               "メールは送信していません。");
}

// Leaves out of `recipients` each address of `skip` once, and counts how many.
QStringList withoutSkipped(const QStringList& recipients, const QStringList& skip, int& skipped) {
    if (skip.isEmpty()) return recipients;
    QHash<QString, int> had;
    for (const QString& a : skip) ++had[text::trimBlanks(a)];
    QStringList left;
    for (const QString& r : recipients) {
        int& n = had[text::trimBlanks(r)];
        if (n > 0) {
            --n;
            ++skipped;
        } else {
            left << r;
        }
    }
    return left;
}

// One mail on the send's connection, with the journal and the sent record around it.
struct HandOver {
    mail::SmtpResult result;
    platform::Status journal = platform::Status::success();  // failed: the end never went
    QString storeError;
};

// Files one mail's result under the outcome it had: taken, stopped for the journal,
// unconfirmed, or refused.
void tell(SendOutcome& out, const QString& recipient, const HandOver& h) {
    if (h.result.ok())
        out.delivered << recipient;
    else if (!h.journal)
        out.failures.append({recipient, journalStopReason(h.journal), {}});
    else if (h.result.unconfirmed)
        out.unconfirmed.append({recipient, h.result.status.message(), h.result.summary});
    else
        out.failures.append({recipient, h.result.status.message(), h.result.summary});
}

// record: the sent record to keep for the mail, or nothing. The record goes in before
// the mail is handed over and is withdrawn again when the server did not take it; the
// journal says which record belongs to which mail and whether its end went, and is on
// disk before the end goes.
HandOver handOver(mail::ModuleSmtpSession& session, SendHost& host, SendJournal& journal, int k,
                  const mail::OutgoingMail& m, const stores::MailRecord* record,
                  stores::StoreAppender* sentRecords) {
    HandOver h;
    auto note = [&](const platform::Status& s) {
        if (!s && h.storeError.isEmpty()) h.storeError = s.message();
    };
    int written = 0;
    if (record) {
        // The journal names the record before it exists, so that a record left by a kill
        // between the two is known for whose it is.
        const platform::Result<int> next = sentRecords->next();
        note(next.status());
        if (next) note(journal.noteRecord(k, next.value()));
        const platform::Result<int> n = next ? sentRecords->append(*record) : next;
        note(n.status());
        if (n) written = n.value();
    }
    h.result = session.send(
        m,
        [&] {
            h.journal = journal.noteHandOver(k);
            if (h.journal) h.journal = journal.sync();
            return h.journal.ok();
        },
        [&host](mail::SmtpWait stage) { host.waitingFor(stage); });
    using Outcome = SendJournal::Outcome;
    if (h.result.ok()) {
        note(journal.note(k, Outcome::Accepted));
    } else if (h.result.unconfirmed) {
        note(journal.note(k, Outcome::Unconfirmed));
    } else {
        // Refused, or never handed over: the record goes again, after the journal says so.
        note(journal.note(k, Outcome::Refused));
        if (written > 0) {
            note(sentRecords->withdrawFrom(written));
        }
    }
    return h;
}

// The three lists of a send as the user reads them.
QString unconfirmedSentence() {
    return QStringLiteral(
        "次の宛先には、メールを SMTP "
        "サーバーに渡し終えましたが、サーバーの返事がないまま接続が切れたか応答が止まったため、"
        "届いたかどうか確かめられません。送信できなかった宛先には数えていません。");
}

// The sent records are on disk only once synced: what the mails did stands, their
// records may not survive.
QString sentStoreSyncFailure(const platform::Status& s) {
    return QStringLiteral(
               "送信済みメールの記録をディスクに書き込みきれませんでした。今回送信したメールの"
               "記録が失われることがあります。メールの送信そのものには影響ありません。\n") +
           s.message();
}

// Recipients that failed alike, told by one text: their reason when they share it
// word for word (always so for one), otherwise the summary that names none of them.
struct FailureGroup {
    QString told;
    QStringList recipients;
    bool whole = true;  // each one's own reason is `told`
};

// The groups in the order each kind of failure first came.
QList<FailureGroup> failureGroups(const QList<SendFailure>& failures) {
    QList<FailureGroup> groups;
    QHash<QString, qsizetype> at;
    for (const SendFailure& f : failures) {
        const QString& kind = f.summary.isEmpty() ? f.reason : f.summary;
        const auto known = at.constFind(kind);
        if (known == at.cend()) {
            at.insert(kind, groups.size());
            groups.append({f.reason, {f.recipient}, true});
            continue;
        }
        FailureGroup& g = groups[*known];
        g.recipients << f.recipient;
        if (g.whole && f.reason != g.told) {
            g.whole = false;
            g.told = kind;
        }
    }
    return groups;
}

// Whether the message names every recipient and every reason in full.
bool toldInFull(const SendOutcome& out) {
    for (const FailureGroup& g : failureGroups(out.failures))
        if (!g.whole || g.recipients.size() > kListed) return false;
    return out.unconfirmed.size() <= kListed && out.delivered.size() <= kListed;
}

QString endStatus(const SendOutcome& out) {
    if (out.complete()) return ComposeSend::doneStatus();
    const int failed = int(out.failures.size());
    const int open = int(out.unconfirmed.size());
    QString text;
    if (failed > 0 && out.canResend())
        text = QStringLiteral(
                   "送信できなかった宛先が %1 "
                   "件あります。もう一度「送信」を押すと、その宛先にだけ送信します。")
                   .arg(failed);
    else if (failed > 0)
        text = QStringLiteral("メールを送信できませんでした。");
    if (open > 0)
        text += QStringLiteral("届いたかどうか確かめられない宛先が %1 件あります。").arg(open);
    return text;
}

}  // namespace

SendMode sendModeFor(bool bulkTicked, std::int16_t ccMode) {
    if (ccMode == 1) return SendMode::Cc;
    return bulkTicked ? SendMode::Bulk : SendMode::Single;
}

RandomSource& programRandomSource() {
    static ClockSeededSource source;
    return source;
}

platform::Result<QString> pickedAddress(int n) {
    const platform::Result<std::optional<stores::AddressEntry>> entry = stores::readAddressEntry(n);
    if (!entry) return entry.status();
    if (!entry.value()) return QString();
    return text::trimBlanks(entry.value()->address);
}

QString SendOutcome::errorMessage() const {
    if (refused) return refusal;
    if (failures.isEmpty() && unconfirmed.isEmpty()) return {};
    // One mail: its reason says it all, naming the recipient where the server refused it.
    if (total == 1 && skipped == 0) {
        if (!failures.isEmpty()) return failures.at(0).reason;
        return unconfirmed.at(0).reason +
               QStringLiteral("\n\nもう一度「送信」を押すと、送信し直すかどうかをお尋ねします。");
    }
    QString text = QStringLiteral("%1 通のうち %2 通を送信しました。").arg(total).arg(sent);
    if (!failures.isEmpty()) text += QStringLiteral("次の宛先には送信できませんでした。");
    for (const FailureGroup& g : failureGroups(failures))
        text += QStringLiteral("\n\n") + g.told + u'\n' + listed(g.recipients);
    if (!unconfirmed.isEmpty()) {
        QStringList group;
        for (const SendFailure& u : unconfirmed) group << u.recipient;
        text += QStringLiteral("\n\n") + unconfirmedSentence() + u'\n' + listed(group);
    }
    if (!delivered.isEmpty()) text += QStringLiteral("\n\n送信済み：") + listed(delivered);
    if (skipped > 0)
        text += QStringLiteral("\n\n前回までに送信済みの %1 件には、今回は送信していません。")
                    .arg(skipped);
    if (canResend())
        text +=
            QStringLiteral("\n\nもう一度「送信」を押すと、送信できなかった宛先にだけ送信します。");
    if (!unconfirmed.isEmpty())
        text += QStringLiteral(
            "\n届いたかどうか確かめられない宛先には、送信し直すかどうかをお尋ねしてから送信します"
            "。");
    if (!errorDetails().isEmpty())
        text += QStringLiteral(
            "\n\n宛先ごとの理由と、すべての宛先の一覧は「詳細を表示」で見られます。");
    return text;
}

QString SendOutcome::errorDetails() const {
    if (refused || (failures.isEmpty() && unconfirmed.isEmpty()) || (total == 1 && skipped == 0) ||
        toldInFull(*this))
        return {};
    QStringList sections;
    auto reasons = [](const QString& heading, const QList<SendFailure>& list) {
        QString section = heading.arg(list.size());
        for (const SendFailure& f : list)
            section +=
                u'\n' + f.recipient + QStringLiteral("：") + QString(f.reason).replace(u'\n', u' ');
        return section;
    };
    if (!failures.isEmpty())
        sections << reasons(QStringLiteral("送信できなかった宛先（%1 件）"), failures);
    if (!unconfirmed.isEmpty())
        sections << reasons(QStringLiteral("届いたかどうか確かめられない宛先（%1 件）"),
                            unconfirmed);
    if (!delivered.isEmpty())
        sections << QStringLiteral("送信済みの宛先（%1 件）\n").arg(delivered.size()) +
                        delivered.join(u'\n');
    return sections.join(QStringLiteral("\n\n"));
}

void SendRetry::forget() {
    mode_ = -1;
    delivered_.clear();
    unconfirmed_.clear();
}

void SendRetry::afterSend(const SendOutcome& out) {
    if (out.refused) return;
    if (int(out.mode) != mode_) forget();
    mode_ = int(out.mode);
    delivered_ += out.delivered;
    // Whoever this press sent to again is settled by this press.
    auto tried = [&](const QString& r) {
        const qsizetype at = unconfirmed_.indexOf(r);
        if (at >= 0) unconfirmed_.removeAt(at);
    };
    for (const QString& r : out.delivered) tried(r);
    for (const SendFailure& f : out.failures) tried(f.recipient);
    for (const SendFailure& u : out.unconfirmed) tried(u.recipient);
    for (const SendFailure& u : out.unconfirmed) unconfirmed_ << u.recipient;
}

QStringList SendRetry::unconfirmed(SendMode mode) const {
    return int(mode) == mode_ ? unconfirmed_ : QStringList();
}

QStringList SendRetry::skip(SendMode mode, bool includeUnconfirmed) const {
    if (int(mode) != mode_) return {};
    return includeUnconfirmed ? delivered_ : delivered_ + unconfirmed_;
}

QStringList SendRetry::skipOnPress(SendMode mode, const QString& to,
                                   const std::function<bool(const QString&)>& sendAgain) const {
    QStringList unsure = unconfirmed(mode);
    if (mode == SendMode::Single && !unsure.contains(text::trimBlanks(to))) unsure.clear();
    const bool again = !unsure.isEmpty() && sendAgain(question(unsure));
    return skip(mode, again);
}

QString SendRetry::question(const QStringList& unconfirmed) {
    return QStringLiteral(
               "前回の送信で、次の宛先にはメールが届いたかどうか確かめられませんでした。\n%1\n\n"
               "これらの宛先にも、もう一度送信しますか？\n"
               "「はい」を選ぶと、同じメールが 2 通届くことがあります。「いいえ」を選ぶと、これらの"
               "宛先には送信しません。")
        .arg(listed(unconfirmed));
}

SendLogin currentSendLogin() {
    SendLogin login;
    login.on = account::current().SmtpAuth;
    if (!login.on) return login;
    const account::StoredLogin stored = account::readStoredLogin();
    login.user = stored.user;
    login.password = stored.password;
    if (stored.moduleMissing)
        login.unreadable =
            secrets::secretsModuleMissing(QStringLiteral("保存したパスワードでの送信"));
    else if (stored.passwordLost)
        login.unreadable = QStringLiteral(
            "保存したパスワードを読み取れないため、SMTP サーバーにログインできません。設定画面で"
            "パスワードを入れ直してください。");
    return login;
}

ComposeSend::ComposeSend(SendSnapshot snapshot, SendHost& host, RandomSource& random)
    : in_(std::move(snapshot)), host_(host), random_(random) {}

bool ComposeSend::sending() { return sendsRunning.load() > 0; }

QString ComposeSend::senderText(const QString& displayName, const QString& ownAddress) {
    if (displayName.isEmpty()) return ownAddress;
    return displayName + u'<' + ownAddress + u'>';
}

QStringList ComposeSend::fortuneTexts() {
    return {
        QStringLiteral("大吉：万事に良し！　慎重さを忘れず、尚かつアクティブに行動すれば、これまで"
                       "停滞していた問題が次々と解決されて行きます。"),
        QStringLiteral(
            "大吉：思わぬ金運！！　浪費せず生きたお金の使い方を心がければ、これからも金運が上昇！"),
        QStringLiteral("大吉：人間関係に好転あり。誤解から生じていた軋轢（あつれき）も解消し、お互"
                       "いが良く見えるようになって行きます。"),
        QStringLiteral("中吉：正しく可もなく不可もなし。凶事のなきことを素直に喜ぶべし。そうすれば"
                       "尚運が開けます。"),
        QStringLiteral("中吉：ほのぼの、小さな幸福感を味わえる一日。その満足を他人にも分け与えれば"
                       "、明日は更に運気アップ！"),
        QStringLiteral("中吉：万事スムーズ。しかし油断をすればたちまちにして運気下降。恐れぬことも"
                       "大事ではあるが、謙虚さを忘れずに判断・行動をすべし。"),
        QStringLiteral(
            "中吉：両親からの教えを胸に刻んで行動すれば、意外なほどの好調に思わずニンマリ！　"),
        QStringLiteral("中吉：ショッピングでのストレス発散が好転の契機となる。それでも浪費に注意。"
                       "本当に必要な物に限定すべし。"),
        QStringLiteral(
            "吉：あなたの人柄で救われる局面有り。友人を大切にすれば、思わぬ人と再会するでしょう。"),
        QStringLiteral("吉：紛失していたにもかかわらず気づいてなかった品物が、突然手元に戻ってきま"
                       "す。忘れていたけど、案外大切なもの・・・物とは限りません。"),
        QStringLiteral("凶：鬼門「北東」注意！　部屋の北東に一掴みの盛り塩をし、お世話になった人た"
                       "ちに感謝の意を心に強く念じれば、吉に転じます。"),
        QStringLiteral("凶：言動慎むべし。最大の配慮がなければ、運気、万事下降するおそれ有り。"),
    };
}

QString ComposeSend::fortuneBlock(int i) {
    static const QStringList texts = fortuneTexts();
    const QString crlf = QStringLiteral("\r\n");
    return crlf + crlf + fortuneHeader() + crlf + crlf + texts.at(i - 1);
}

QString ComposeSend::sendingStatus() {
    return QStringLiteral("メールを送信中です。しばらくお待ち下さい。");
}
QString ComposeSend::mailStatus(int k, int n) {
    return QStringLiteral("メールを送信中です（%1 通中 %2 通目）。しばらくお待ち下さい。")
        .arg(n)
        .arg(k);
}
QString ComposeSend::resendStatus(int k, int n) {
    return QStringLiteral(
               "送信できなかった宛先に送信中です（%1 通中 %2 通目）。しばらくお待ち下さい。")
        .arg(n)
        .arg(k);
}
QString ComposeSend::doneStatus() { return QStringLiteral("送信完了です。"); }
QString ComposeSend::completionNotice() { return QStringLiteral("送信が完了しました。"); }
QString ComposeSend::errorTitle() { return QStringLiteral("送信エラー"); }
QString ComposeSend::endDuringSendQuestion() {
    return QStringLiteral(
        "メールを送信中です。\n今終了すると、SMTP "
        "サーバーにまだ渡していないメールは送信されません。\n\n終了しますか？");
}
QString ComposeSend::endWhileSendWaitsQuestion() {
    return QStringLiteral(
        "受信が終わると送信するメールがあります。\n今終了すると、このメールは送信されません。"
        "\n\n終了しますか？");
}
QString ComposeSend::endDuringSendWithOneWaitingQuestion() {
    return QStringLiteral(
        "メールを送信中です。\n今終了すると、SMTP "
        "サーバーにまだ渡していないメールと、受信が終わると送信するメールは送信されません。"
        "\n\n終了しますか？");
}
QString ComposeSend::waitingStatus(mail::SmtpWait stage, int limitSeconds) {
    if (stage == mail::SmtpWait::Connect)
        return QStringLiteral(
                   "SMTP サーバーへの接続を待っています（最長 %1 秒）。しばらくお待ち下さい。")
            .arg(limitSeconds);
    return QStringLiteral("SMTP サーバーの応答を待っています（最長 %1 秒）。しばらくお待ち下さい。")
        .arg(limitSeconds);
}

int ComposeSend::waitLimitSeconds(mail::SmtpWait stage) {
    const mail::Timeouts t = mail::timeouts();
    // The greeting and the exchange before the first mail command are answers too: the
    // response limit ends that wait when it comes first.
    if (stage == mail::SmtpWait::Connect) return int(std::min(t.connectSeconds, t.responseSeconds));
    return int(t.responseSeconds);
}

SendOutcome ComposeSend::run() {
    const RunningMark running;
    SendOutcome out;
    out.mode = in_.mode;
    host_.status(sendingStatus());
    auto refuse = [&](const QString& why) {
        out.refused = true;
        out.refusal = why;
        host_.status(QStringLiteral("メールは送信されませんでした。"));
        return out;
    };
    const mail::MailEngine* nm = loadMailEngine(host_);
    if (!nm) return refuse(moduleMissing());
    if (in_.login.on && !in_.login.unreadable.isEmpty()) return refuse(in_.login.unreadable);
    const mail::TlsServers pins = pinsIn(in_.tlsServersFile);
    const mail::SmtpAccess access = accessFor(in_.server, in_.login, pins, host_);

    QStringList recipients;
    if (in_.mode == SendMode::Single) {
        recipients << in_.to;
    } else {
        platform::Result<QStringList> read = platform::Status();
        host_.runBlocking([&] {
            read = in_.mode == SendMode::Bulk ? addressBookAddresses() : stores::readCcAddresses();
        });
        if (!read) return refuse(read.status().message());
        recipients = read.value();
    }

    const QString sender = senderText(in_.displayName, in_.ownAddress);
    auto mailTo = [&](const QString& recipient) {
        mail::OutgoingMail m;
        m.from = sender;
        m.to = recipient;
        m.subject = in_.subject;
        m.body = in_.body;
        m.attachments = in_.attachments;
        return m;
    };

    // Refusals that would hold for every mail, or that a header text with a line break
    // causes, stop the send before its first mail, so that none goes out half the time.
    // The mail layer decides and words them; the first check goes to the sender's own
    // address, since an unusable recipient fails only its own mail.
    platform::Status check = platform::Status::success();
    host_.runBlocking([&] {
        const std::optional<mail::Mailbox> self = nm->parseMailbox(sender);
        check = nm->checkMail(in_.server, mailTo(self ? self->address : sender), access);
        for (const QString& r : recipients) {
            if (!check) break;
            if (!mail::isSafeForWire(r)) {
                mail::OutgoingMail bare;
                bare.from = sender;
                bare.to = r;
                check = nm->checkMail(in_.server, bare, access);
            }
        }
    });
    if (!check) return refuse(check.message());

    // A second press leaves out whoever got the mail from an earlier one.
    recipients = withoutSkipped(recipients, in_.alreadySent, out.skipped);

    const int n = int(recipients.size());
    out.total = n;
    SendJournal journal(journalPath(in_.journalFile));
    platform::Status begun = platform::Status::success();
    host_.runBlocking([&] { begun = journal.begin(recipients, in_.subject); });
    if (!begun) return refuse(journalRefusal(begun));
    auto noteStoreError = [&](const QString& s) {
        if (!s.isEmpty() && out.storeError.isEmpty()) out.storeError = s;
    };

    // NUMBER14 as stored, read once for the whole send: a box ticked in the settings
    // window counts once that window has stored it.
    int keepNoHistory = 0;
    if (n > 0) {
        host_.runBlocking(
            [&] { keepNoHistory = settings::readInt(settings::keys::keepNoSentHistory); });
        if (keepNoHistory == 1 || keepNoHistory == 0) host_.keepNoHistory(keepNoHistory == 1);
    }

    // The sent store stays open for the send; its records are made durable once, after
    // the last mail.
    const QString sentStore = stores::storePath(stores::Store::Sent);
    stores::StoreAppender sentRecords(sentStore);
    mail::ModuleSmtpSession session(*nm, in_.server, access);
    bool lastLost = false;
    bool spokeTls = false;
    QString stopped;  // why the remaining mails are not tried
    for (int k = 1; k <= n; ++k) {
        const QString& recipient = recipients.at(k - 1);
        if (!stopped.isEmpty()) {
            out.failures.append({text::trimBlanks(recipient), stopped});
            continue;
        }
        host_.progress(k, n);
        host_.status(out.skipped > 0 ? resendStatus(k, n) : mailStatus(k, n));

        mail::OutgoingMail m = mailTo(recipient);
        if (in_.fortune) m.body += fortuneBlock(random_.below(12) + 1);

        // The sent record goes in before the mail is handed over, and the journal goes to
        // disk before the end of the mail, after which the server may take it.
        HandOver h;
        host_.runBlocking([&] {
            stores::MailRecord record;
            if (keepNoHistory == 0) {
                record.fill(in_.subject, in_.dateText, recipient, in_.body);
            }
            h = handOver(session, host_, journal, k, m, keepNoHistory == 0 ? &record : nullptr,
                         &sentRecords);
        });
        noteStoreError(h.storeError);
        const mail::SmtpResult& sent = h.result;
        spokeTls = spokeTls || sent.spokeTls;
        tell(out, text::trimBlanks(recipient), h);
        if (sent.ok()) {
            ++out.sent;
            lastLost = false;
            continue;
        }
        if (!h.journal) {
            // Without the journal on disk no mail may go: a cut-off send could not be told.
            stopped = journalStopReason(h.journal);
            continue;
        }
        // One new connection after a lost one (a break or a silence); a server that is
        // not there or will not serve, one that takes no mail as the account meets it (a
        // wrong password fails every mail alike), or a second loss in a row, ends the send.
        const bool lost = connectionLost(sent);
        if (sent.failure == mail::SmtpFailure::Unreachable ||
            sent.failure == mail::SmtpFailure::Account || (lost && lastLost))
            stopped = notTriedReason(sent);
        lastLost = lost;
    }

    pinWhenTls(spokeTls, in_.server, pins, host_);
    platform::Result<int> count = platform::Status();
    host_.runBlocking([&] {
        // Nothing to sync where no record went in.
        const platform::Status synced = sentRecords.sync();
        noteStoreError(synced ? QString() : sentStoreSyncFailure(synced));
        const platform::Status finished = journal.finish();
        noteStoreError(finished ? QString() : finished.message());
        count = stores::CountRecords(sentStore);
    });
    out.sentCount = count ? count.value() : 0;
    host_.status(endStatus(out));
    return out;
}

SendOutcome sendReply(const ReplySnapshot& in, SendHost& host) {
    const RunningMark running;
    SendOutcome out;
    const mail::MailEngine* nm = loadMailEngine(host);
    if (!nm) {
        out.refused = true;
        out.refusal = moduleMissing();
        return out;
    }
    if (in.login.on && !in.login.unreadable.isEmpty()) {
        out.refused = true;
        out.refusal = in.login.unreadable;
        return out;
    }
    const mail::TlsServers pins = pinsIn(in.tlsServersFile);
    const mail::SmtpAccess access = accessFor(in.server, in.login, pins, host);
    mail::OutgoingMail m;
    m.from = in.sender;
    m.to = in.to;
    m.subject = in.subject;
    m.body = in.body;
    m.attachments = in.attachments;
    platform::Status check = platform::Status::success();
    host.runBlocking([&] { check = nm->checkMail(in.server, m, access); });
    if (!check) {
        out.refused = true;
        out.refusal = check.message();
        return out;
    }
    const QStringList to = withoutSkipped({in.to}, in.alreadySent, out.skipped);
    if (to.isEmpty()) return out;
    out.total = 1;
    SendJournal journal(journalPath(in.journalFile));
    platform::Status begun = platform::Status::success();
    host.runBlocking([&] { begun = journal.begin({in.to}, in.subject); });
    if (!begun) {
        out.refused = true;
        out.refusal = journalRefusal(begun);
        return out;
    }
    HandOver h;
    host.runBlocking([&] {
        mail::ModuleSmtpSession session(*nm, in.server, access);
        h = handOver(session, host, journal, 1, m, nullptr, nullptr);
        (void)journal.finish();
    });
    pinWhenTls(h.result.spokeTls, in.server, pins, host);
    tell(out, text::trimBlanks(in.to), h);
    out.sent = int(out.delivered.size());
    return out;
}

}  // namespace compose
