// Receiving speed: fetch, decode and unpack 1,000 mails of mixed size from a
// Dovecot server on 127.0.0.1, the way a receive session calls the mail
// layer (header fields, size, fetch, unpack). Nothing is deleted, so every
// iteration reads the same mailbox. Reported as mails per second.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "SampleMails.h"
#include "mail/NMail.h"
#include "support/mail/DovecotServer.h"

namespace {

constexpr int kMails = 1000;

testing_support::DovecotServer& server() {
    static std::unique_ptr<testing_support::DovecotServer> s = [] {
        auto d = std::make_unique<testing_support::DovecotServer>();
        for (int i = 0; i < kMails; ++i) d->deliver(bench_mails::sampleMail(i));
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
        const int n =
            NMailPop3Authenticate(h, QStringLiteral("alice"), QStringLiteral("secret"), -1);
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
            if (NMailAttachmentFileFirst(0, subject, date, from, header, body, folder.path() + u'/',
                                         QString(), text, 0) != kNMailOk) {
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
