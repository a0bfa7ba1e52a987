// Receiving speed of the client: one receive session through the main window
// that takes 1,000 mails of mixed size from a Dovecot server on 127.0.0.1,
// sorts them and files them into the stores, deleting them on the server.
// Reported as mails per second. Runs offscreen in a temporary program folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MainForm.h"
#include "app/AppSetup.h"
#include "services.h"
#include "support/mail/DovecotServer.h"

namespace {

constexpr int kMails = 1000;

QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

// Seven in ten short Japanese notes, two long newsletters, one with a 300 KB file.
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
        const QByteArray b64 = file.toBase64();
        QByteArray lines;
        for (qsizetype p = 0; p < b64.size(); p += 76) lines += b64.mid(p, 76) + '\n';
        return crlf(head + "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\n"
                           "Content-Type: text/plain; charset=ISO-2022-JP\n\n" + jisLine.repeated(20) +
                    "--B\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
                    "Content-Disposition: attachment; filename=\"file" + QByteArray::number(i) + ".pdf\"\n\n" +
                    lines + "--B--\n");
    }
    default:
        return crlf(head + "Content-Type: text/plain; charset=ISO-2022-JP\n\n" + jisLine.repeated(30));
    }
}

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
        for (int i = 0; i < kMails; ++i) server.deliver(sampleMail(i));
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
