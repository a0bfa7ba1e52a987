// Receiving speed: fetch, decode and unpack 1,000 mails of mixed size from a
// Dovecot server on 127.0.0.1, the way a receive session calls the mail
// layer (header fields, size, fetch, unpack). Nothing is deleted, so every
// iteration reads the same mailbox. Reported as mails per second.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "mail/NMail.h"
#include "support/mail/DovecotServer.h"

namespace {

constexpr int kMails = 1000;

QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + '\n';
    return out;
}

// Seven in ten are short Japanese notes, two are long newsletters, one
// carries a 300 KB attachment.
QByteArray sampleMail(int i) {
    const QByteArray head = "From: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?= <taro@example.jp>\nTo: alice@example.jp\n"
                            "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROJCpDTiRpJDsbKEI=?= " +
                            QByteArray::number(i) + "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\nMIME-Version: 1.0\n";
    const QByteArray jisLine = "\x1b$BK\\J8$N9T$G$9!#F|K\\8l$N%F%-%9%H$,B3$-$^$9!#\x1b(B\n";
    switch (i % 10) {
    case 7:
    case 8: {
        QByteArray body;
        for (int l = 0; l < 600; ++l) body += "=E6=97=A5=E6=9C=AC=E8=AA=9E line " + QByteArray::number(l) + "\n";
        return crlf(head + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
                    body);
    }
    case 9: {
        QByteArray file(300 * 1024, '\0');
        for (qsizetype b = 0; b < file.size(); ++b) file[b] = char((b * 31 + i) & 0xFF);
        return crlf(head + "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\n"
                           "Content-Type: text/plain; charset=ISO-2022-JP\n\n" +
                    jisLine.repeated(20) +
                    "--B\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
                    "Content-Disposition: attachment; filename*=UTF-8''%E8%B3%87%E6%96%99.pdf\n\n" +
                    base64Lines(file) + "--B--\n");
    }
    default:
        return crlf(head + "Content-Type: text/plain; charset=ISO-2022-JP\n\n" + jisLine.repeated(30));
    }
}

testing_support::DovecotServer& server() {
    static std::unique_ptr<testing_support::DovecotServer> s = [] {
        auto d = std::make_unique<testing_support::DovecotServer>();
        for (int i = 0; i < kMails; ++i) d->deliver(sampleMail(i));
        return d;
    }();
    return *s;
}

void BM_ReceiveAndUnpack(benchmark::State& state) {
    NMailInitializeWinSock();
    const QString host = server().server();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        const int h = NMailPop3Connect(host);
        const int n = NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1);
        if (n != kMails) {
            state.SkipWithError("the mailbox is not as delivered");
            break;
        }
        for (int k = 1; k <= n; ++k) {
            QString subject, date, from, header, body;
            NMailPop3GetMailStatus(h, k, subject, date, from, header, 0);
            benchmark::DoNotOptimize(NMailPop3GetMailSize(h, k));
            NMailPop3GetMail(h, k, subject, date, from, header, body, 0, 0);
            const QString text = header + QStringLiteral("\r\n") + body + QStringLiteral("\r\n");
            if (NMailAttachmentFileFirst(0, subject, date, from, header, body, folder.path() + u'/', QString(),
                                         text, 0) != kNMailOk) {
                state.SkipWithError("unpacking failed");
                break;
            }
            NMailAttachmentFileClose(0);
        }
        NMailPop3Close(h);
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_ReceiveAndUnpack)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
