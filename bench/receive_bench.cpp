// Receiving speed of the client: one receive session through the main window
// that takes 1,000 mails of mixed size from a Dovecot server on 127.0.0.1,
// sorts them and files them into the stores, deleting them on the server.
// Reported as mails per second. Runs offscreen in a temporary program folder.

#include <benchmark/benchmark.h>

#include "BenchWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MainForm.h"
#include "app/AppSetup.h"
#include "services.h"
#include "SampleMails.h"
#include "support/mail/DovecotServer.h"

namespace {

constexpr int kMails = 1000;

void BM_ReceiveSession(benchmark::State& state) {
    testing_support::DovecotServer server;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        for (const char* sub : {"★MailData/DATA/Fdata", "★MailData/DATA/Ddata/DATA", "添付フォルダ"})
            QDir(folder.path()).mkpath(QString::fromUtf8(sub));
        qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(folder.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
        qputenv("TOVARO_SECRET_STORE", "file");
        QFile account(folder.path() + QStringLiteral("/korvel.ini"));
        (void)account.open(QIODevice::WriteOnly);
        account.write("SMTP=\r\nPOP3=" + server.server().toUtf8() + "\r\nMAIL=alice@example.jp\r\nAPOP= 1\r\n");
        account.close();
        QFile login(folder.path() + QStringLiteral("/★MailData/iniIdPass.ini"));
        (void)login.open(QIODevice::WriteOnly);
        login.write("[EXEINI]\r\nNAME=alice\r\nNAME2=secret\r\n");
        login.close();
        for (int i = 0; i < kMails; ++i) server.deliver(bench_mails::sampleMail(i));
        MainForm* f = forms::mainForm();
        state.ResumeTiming();

        f->Label8_Click();

        state.PauseTiming();
        if (!server.storedMessages().isEmpty()) state.SkipWithError("mails were left on the server");
        delete f;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}
BENCHMARK(BM_ReceiveSession)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::runOffscreen(argc, argv); }
