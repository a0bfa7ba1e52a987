// Receiving speed of the client: one receive session through the main window
// that takes 1,000 mails of mixed size from a Dovecot server on 127.0.0.1,
// sorts them and files them into the stores, deleting them on the server.
// Reported as mails per second. Runs offscreen in a temporary program folder.
//
// BM_ReceiveSession/K runs with K keywords in the nuisance list (none matching),
// the cost of the sorting. BM_FetchmailBsmtp takes the same mails from the same
// server with fetchmail writing them into one BSMTP file, for comparison
// (bench/compare-fetchmail prints the two side by side).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchWindows.h"
#include "MainForm.h"
#include "SampleMails.h"
#include "Sorting.h"
#include "app/AppSetup.h"
#include "services.h"
#include "support/mail/DovecotServer.h"
#include "text/Cp932.h"

namespace {

constexpr int kMails = 1000;

testing_support::DovecotServer& server() {
    static testing_support::DovecotServer s;
    return s;
}

void deliverAll() {
    for (int i = 0; i < kMails; ++i) server().deliver(bench_mails::sampleMail(i));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

void BM_ReceiveSession(benchmark::State& state) {
    const int keywords = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        for (const char* sub :
             {"★MailData/DATA/Fdata", "★MailData/DATA/Ddata/DATA", "添付フォルダ"})
            QDir(folder.path()).mkpath(QString::fromUtf8(sub));
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(folder.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
        qputenv("TOVARO_SECRET_STORE", "file");
        writeFile(folder.path() + QStringLiteral("/korvel.ini"),
                  "SMTP=\r\nPOP3=" + server().server().toUtf8() +
                      "\r\nMAIL=alice@example.jp\r\nAPOP= 1\r\n");
        writeFile(folder.path() + QStringLiteral("/★MailData/iniIdPass.ini"),
                  "[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
        QByteArray keywordFile;
        for (int k = 0; k < keywords; ++k)
            keywordFile +=
                sorting::makeSpamKeywordRecord(text::encodeCp932(QStringLiteral("迷惑%1").arg(k)));
        writeFile(folder.path() + QStringLiteral("/★MailData/kvldata50.data"), keywordFile);
        deliverAll();
        MainForm* f = forms::mainForm();
        state.ResumeTiming();

        f->Label8_Click();

        state.PauseTiming();
        delete f;
        if (!server().storedMessages().isEmpty()) {
            state.SkipWithError("mails were left on the server");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_ReceiveSession)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_FetchmailBsmtp(benchmark::State& state) {
    const QString fetchmail = QStandardPaths::findExecutable(QStringLiteral("fetchmail"));
    if (fetchmail.isEmpty()) {
        state.SkipWithError("fetchmail is not installed (bench/packages.txt)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString rc = folder.path() + QStringLiteral("/fetchmailrc");
        writeFile(rc, "poll 127.0.0.1 protocol pop3 port " + QByteArray::number(server().port()) +
                          " user alice password secret nokeep fetchall sslproto ''\n");
        QFile::setPermissions(rc, QFile::ReadOwner | QFile::WriteOwner);
        deliverAll();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList args{
            QStringLiteral("-f"),         rc,
            QStringLiteral("--idfile"),   folder.path() + QStringLiteral("/ids"),
            QStringLiteral("--bsmtp"),    folder.path() + QStringLiteral("/out.bsmtp"),
            QStringLiteral("--nosyslog"), QStringLiteral("--silent")};
        state.ResumeTiming();

        p.start(fetchmail, args);
        p.waitForFinished(-1);

        state.PauseTiming();
        if (!server().storedMessages().isEmpty()) {
            state.SkipWithError(("fetchmail left mails on the server: " + p.readAll()).constData());
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_FetchmailBsmtp)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv); }
