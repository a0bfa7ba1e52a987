// Sending speed: a bulk send of one Japanese mail to the 1,000 addresses of an address
// book, through the compose send as the window runs it (sent records written), to the
// SMTP sink on 127.0.0.1. Beside it, in the same run and to the same sink, the same
// 1,000 mails sent by Python's smtplib over one connection, as a floor: the send opens
// a connection per mail, as the mail layer's one-call-per-mail routine does. Reported
// as mails per second, with the ratio of the two.

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "AddressRecord.h"
#include "ComposeSend.h"
#include "Settings.h"
#include "support/ProgramFolderTest.h"
#include "support/mail/SmtpSink.h"

namespace {

constexpr int kMails = 1000;
const char* const kSubject = "来週の打ち合わせについて";
const char* const kBody =
    "皆様\nお疲れ様です。来週の打ち合わせは水曜日の午後二時からに変更になりました。\n"
    "資料は当日お配りします。\nよろしくお願いいたします。\n";

double sendRate = 0;
double pythonRate = 0;

testing_support::SmtpSink& sink() {
    static testing_support::SmtpSink s;
    return s;
}

// A program folder whose address book holds kMails addresses.
void prepareProgramFolder() {
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        testing_support::createProgramLayout(d->path());
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(d->path()));
        for (int i = 0; i < kMails; ++i)
            (void)stores::WriteAddressRecord(QStringLiteral("宛先%1").arg(i),
                                             QStringLiteral("user%1@example.jp").arg(i));
        (void)settings::write(settings::keys::NUMBER14, QStringLiteral("0"));
        return d;
    }();
}

void BM_BulkSend(benchmark::State& state) {
    prepareProgramFolder();
    compose::SendSnapshot s;
    s.server = sink().server();
    s.ownAddress = QStringLiteral("taro@example.jp");
    s.displayName = QStringLiteral("山田太郎");
    s.mode = compose::SendMode::Bulk;
    s.subject = QString::fromUtf8(kSubject);
    s.body = QString::fromUtf8(kBody);
    s.dateText = QStringLiteral("2026/12/17  12:00:00");
    compose::SendHost host;
    for (auto _ : state) {
        const compose::SendOutcome out = compose::ComposeSend(s, host).run();
        if (!out.complete() || out.sent != kMails) {
            state.SkipWithError(qPrintable(out.errorMessage()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_BulkSend)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_PythonSmtplibOneConnection(benchmark::State& state) {
    static const char* script = R"(
import sys, time, smtplib
from email.message import EmailMessage
port, n, subject, body = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
start = time.perf_counter()
with smtplib.SMTP('127.0.0.1', port) as s:
    for i in range(n):
        m = EmailMessage()
        m['From'] = '山田太郎 <taro@example.jp>'
        m['To'] = 'user%d@example.jp' % i
        m['Subject'] = subject
        m.set_content(body)
        s.send_message(m)
print(time.perf_counter() - start)
)";
    for (auto _ : state) {
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), QString::number(sink().port()),
             QString::number(kMails), QString::fromUtf8(kSubject), QString::fromUtf8(kBody)});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("smtplib failed");
            break;
        }
        bool ok = false;
        const double seconds =
            QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("smtplib gave no time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_PythonSmtplibOneConnection)->Unit(benchmark::kSecond)->Iterations(2)->UseManualTime();

// Keeps each benchmark's rate for the comparison printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto rate = r.counters.find("items_per_second");
            if (rate == r.counters.end()) continue;
            if (r.benchmark_name().find("BulkSend") != std::string::npos)
                sendRate = rate->second.value;
            else if (r.benchmark_name().find("Python") != std::string::npos)
                pythonRate = rate->second.value;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (sendRate > 0 && pythonRate > 0)
        std::printf("bulk send: %.1f mails/s; smtplib, one connection: %.1f mails/s; ratio %.2f\n",
                    sendRate, pythonRate, sendRate / pythonRate);
    return 0;
}
