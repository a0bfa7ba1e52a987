#include "ComposeSend.h"

#include <QMutex>
#include <atomic>
#include <chrono>
#include <random>

#include "AddressRecord.h"
#include "CcRecord.h"
#include "MailStore.h"
#include "Settings.h"
#include "mail/MailServer.h"
#include "mail/SmtpSend.h"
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
    if (failures.isEmpty()) return {};
    QString text = QStringLiteral("次の宛先に送信できませんでした（%1 通中 %2 通）。")
                       .arg(total)
                       .arg(failures.size());
    for (const SendFailure& f : failures)
        text += QStringLiteral("\r\n%1：%2").arg(f.recipient, f.reason);
    return text;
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
QString ComposeSend::doneStatus() { return QStringLiteral("送信完了です。"); }
QString ComposeSend::completionNotice() { return QStringLiteral("送信が完了しました。"); }
QString ComposeSend::errorTitle() { return QStringLiteral("送信エラー"); }

SendOutcome ComposeSend::run() {
    const RunningMark running;
    SendOutcome out;
    host_.status(sendingStatus());
    auto refuse = [&](const QString& why) {
        out.refused = true;
        out.refusal = why;
        host_.status(QStringLiteral("メールは送信されませんでした。"));
        return out;
    };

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
        const std::optional<mail::Mailbox> self = mail::parseMailbox(sender);
        check = mail::checkMail(in_.server, mailTo(self ? self->address : sender));
        for (const QString& r : recipients) {
            if (!check) break;
            if (!mail::isSafeForWire(r)) {
                mail::OutgoingMail bare;
                bare.from = sender;
                bare.to = r;
                check = mail::checkMail(in_.server, bare);
            }
        }
    });
    if (!check) return refuse(check.message());

    const QString sentStore = stores::storePath(stores::Store::Sent);
    const int n = int(recipients.size());
    for (int k = 1; k <= n; ++k) {
        const QString& recipient = recipients.at(k - 1);
        host_.progress(k, n);
        host_.status(mailStatus(k, n));
        ++out.total;

        mail::OutgoingMail m = mailTo(recipient);
        if (in_.fortune) m.body += fortuneBlock(random_.below(12) + 1);

        int keepNoHistory = 0;
        host_.runBlocking([&] { keepNoHistory = settings::readInt(settings::keys::NUMBER14); });
        if (keepNoHistory == 1 || keepNoHistory == 0) host_.keepNoHistory(keepNoHistory == 1);

        platform::Status sent = platform::Status::success();
        host_.runBlocking([&] { sent = mail::sendMail(in_.server, m); });
        if (!sent) {
            out.failures.append({text::trimBlanks(recipient), sent.message()});
            continue;
        }
        ++out.sent;

        // Only a mail that went out is recorded as sent.
        if (keepNoHistory != 0) continue;
        stores::MailRecord record;
        record.fill(in_.subject, in_.dateText, recipient, in_.body);
        platform::Result<int> written = platform::Status();
        host_.runBlocking([&] { written = stores::AppendRecord(sentStore, record); });
        if (written)
            out.lastRecord = written.value();
        else if (out.storeError.isEmpty())
            out.storeError = written.status().message();
    }

    platform::Result<int> count = platform::Status();
    host_.runBlocking([&] { count = stores::CountRecords(sentStore); });
    out.sentCount = count ? count.value() : 0;
    host_.status(out.complete() ? doneStatus()
                                : QStringLiteral("送信できなかったメールがあります。"));
    return out;
}

SendOutcome sendReply(const ReplySnapshot& in, SendHost& host) {
    const RunningMark running;
    SendOutcome out;
    mail::OutgoingMail m;
    m.from = in.sender;
    m.to = in.to;
    m.subject = in.subject;
    m.body = in.body;
    m.attachments = in.attachments;
    platform::Status check = platform::Status::success();
    host.runBlocking([&] { check = mail::checkMail(in.server, m); });
    if (!check) {
        out.refused = true;
        out.refusal = check.message();
        return out;
    }
    out.total = 1;
    platform::Status sent = platform::Status::success();
    host.runBlocking([&] { sent = mail::sendMail(in.server, m); });
    if (sent)
        out.sent = 1;
    else
        out.failures.append({text::trimBlanks(in.to), sent.message()});
    return out;
}

}  // namespace compose
