// Sending speed: a bulk send of one Japanese mail to every address of an address book
// (200 and 1,000 addresses), to the SMTP sink on 127.0.0.1, sent records written: once
// through the send engine alone (BM_BulkSend), once through the compose window, from
// the click on "送信" to the closed window (BM_ComposeWindowSend, offscreen; the notice
// shown after it is not timed). Beside them, in the same run and to the same sink, the
// same mails sent by Python's smtplib over one connection, as a floor. Reported as mails
// per second, with the ratio of each to the floor for each size; with
// --benchmark_repetitions the summary takes each size's median.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "Account.h"
#include "AddressRecord.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "MailStore.h"
#include "Settings.h"
#include "WriteForm.h"
#include "app/AppSetup.h"
#include "support/BuiltModules.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"
#include "support/mail/SmtpSink.h"

namespace {

const char* const kSubject = "来週の打ち合わせについて";
const char* const kBody =
    "皆様\nお疲れ様です。来週の打ち合わせは水曜日の午後二時からに変更になりました。\n"
    "資料は当日お配りします。\nよろしくお願いいたします。\n";

testing_support::SmtpSink& sink() {
    static testing_support::SmtpSink s;
    return s;
}

// A program folder whose address book holds `mails` addresses, one folder per size.
void useProgramFolder(int mails) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& dir = folders[mails];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        testing_support::createProgramLayout(dir->path());
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(dir->path()));
        for (int i = 0; i < mails; ++i)
            (void)stores::WriteAddressRecord(QStringLiteral("宛先%1").arg(i),
                                             QStringLiteral("user%1@example.jp").arg(i));
        (void)settings::write(settings::keys::keepNoSentHistory, QStringLiteral("0"));
    }
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(dir->path()));
}

void BM_BulkSend(benchmark::State& state) {
    const int mails = int(state.range(0));
    useProgramFolder(mails);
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
        if (!out.complete() || out.sent != mails) {
            state.SkipWithError(qPrintable(out.errorMessage()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_BulkSend)->Arg(200)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same send as the user makes it: the compose window shown, "一括送信" ticked and
// confirmed, subject and body typed, a click on "送信"; timed until the window has
// closed. The sent store starts empty each time, as the engine's does not.
void BM_ComposeWindowSend(benchmark::State& state) {
    const int mails = int(state.range(0));
    useProgramFolder(mails);
    account::current().SmtpServer = sink().server();
    client::state().setOwnAddress(QStringLiteral("taro@example.jp"));
    client::state().setDisplayName(QStringLiteral("山田太郎"));
    client::state().setDateText(QStringLiteral("2026/12/17  12:00:00"));
    testing_support::ScopedScriptedServices services;
    for (auto _ : state) {
        QFile::remove(stores::storePath(stores::Store::Sent));
        WriteForm* f = forms::writeForm();
        f->show();
        services->answers = {true};  // the bulk question
        QTest::mouseClick(f->Option2, Qt::LeftButton);
        f->SubjectText->setText(QString::fromUtf8(kSubject));
        f->rtfEd->setPlainText(QString::fromUtf8(kBody));
        using Clock = std::chrono::steady_clock;
        Clock::time_point closed{};
        QObject::connect(f, &forms::Form::unloaded, [&closed] { closed = Clock::now(); });
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        if (forms::writeFormExists() || closed == Clock::time_point{}) {
            state.SkipWithError("the compose window did not close: not every mail went");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(closed - start).count());
    }
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_ComposeWindowSend)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseManualTime();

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
    const int mails = int(state.range(0));
    for (auto _ : state) {
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), QString::number(sink().port()),
             QString::number(mails), QString::fromUtf8(kSubject), QString::fromUtf8(kBody)});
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
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_PythonSmtplibOneConnection)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseManualTime();

// Keeps each benchmark's rate per size for the comparison printed at the end. With
// repetitions a benchmark reports every repetition and then its aggregates (mean,
// median, spread): the median stands for it, and the spread is never taken for a rate.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    struct Rates {
        double iterationSum = 0;
        int iterations = 0;
        double median = 0;
        double mean = 0;
        double rate() const {
            if (median > 0) return median;
            if (mean > 0) return mean;
            return iterations > 0 ? iterationSum / iterations : 0;
        }
    };
    enum Kind { Engine, Window, Smtplib };
    std::map<std::pair<Kind, long>, Rates> rates;  // (which, mails)

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const auto rate = r.counters.find("items_per_second");
            if (rate == r.counters.end()) continue;
            const std::string& name = r.run_name.function_name;
            const Kind kind = name.find("Python") != std::string::npos   ? Smtplib
                              : name.find("Window") != std::string::npos ? Window
                                                                         : Engine;
            Rates& kept = rates[{kind, std::stol(r.run_name.args)}];
            if (r.run_type == Run::RT_Iteration) {
                kept.iterationSum += rate->second.value;
                ++kept.iterations;
            } else if (r.aggregate_name == "median") {
                kept.median = rate->second.value;
            } else if (r.aggregate_name == "mean") {
                kept.mean = rate->second.value;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing_support::useBuiltModules();
    // The compose window's benchmark needs an application; offscreen, as the tests.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [key, kept] : reporter.rates) {
        if (key.first == RateReporter::Smtplib) continue;
        const auto python = reporter.rates.find({RateReporter::Smtplib, key.second});
        if (python == reporter.rates.end()) continue;
        const double send = kept.rate();
        const double floor = python->second.rate();
        if (send > 0 && floor > 0)
            std::printf(
                "%ld mails: %s %.1f mails/s (%.3f s); smtplib, one connection %.1f "
                "mails/s (%.3f s); time ratio %.2f\n",
                key.second,
                key.first == RateReporter::Window ? "compose window, click to closed window"
                                                  : "bulk send engine",
                send, key.second / send, floor, key.second / floor, floor / send);
    }
    return 0;
}
