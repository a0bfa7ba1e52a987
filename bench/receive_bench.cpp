// Receiving speed of the client: one receive session through the main window
// that takes N mails of mixed size from a Dovecot server on 127.0.0.1, sorts them
// and files them into the stores, deleting them on the server. Reported as mails
// per second. Runs offscreen in a temporary program folder.
//
// BM_ReceiveSession/N/K runs with K keywords in the nuisance list (none matching),
// the cost of the sorting. BM_FetchmailBsmtp/N takes the same mails from the same
// server with fetchmail writing them into one BSMTP file, for comparison, and
// BM_RawPop3/N with a minimal POP3 client that only writes the raw mails into one
// file: every RETR, then every DELE, one command at a time, the floor of any client
// (bench/compare-fetchmail prints the three side by side).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "support/BuiltModules.h"
#include "support/mail/DovecotServer.h"
#include "text/Cp932.h"

namespace {

testing_support::DovecotServer& server() {
    static testing_support::DovecotServer s;
    return s;
}

void deliverAll(int mails) {
    for (int i = 0; i < mails; ++i) server().deliver(bench_mails::sampleMail(i));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

void BM_ReceiveSession(benchmark::State& state) {
    const int mails = int(state.range(0));
    const int keywords = int(state.range(1));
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
        deliverAll(mails);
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
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_ReceiveSession)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_ReceiveSession)
    ->Args({10000, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_FetchmailBsmtp(benchmark::State& state) {
    const int mails = int(state.range(0));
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
        deliverAll(mails);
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
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_FetchmailBsmtp)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_FetchmailBsmtp)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The least a client can do: one connection, USER and PASS, STAT, every RETR with the
// mail written as it came into one file, every DELE, QUIT; one command at a time.
class RawPop3 {
  public:
    explicit RawPop3(quint16 port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("raw POP3: cannot connect");
        line();  // the greeting
    }
    ~RawPop3() { ::close(fd_); }

    QByteArray command(const QByteArray& c) {
        send(c + "\r\n");
        const QByteArray reply = line();
        if (!reply.startsWith("+OK")) throw std::runtime_error("raw POP3: " + reply.toStdString());
        return reply;
    }
    // After a "+OK" to RETR: the lines up to the lone dot.
    QByteArray multiline() {
        QByteArray out;
        for (;;) {
            const qsizetype end = buffer_.indexOf("\r\n.\r\n", scanned_);
            if (end >= 0) {
                out = buffer_.first(end + 2);
                buffer_.remove(0, end + 5);
                scanned_ = 0;
                return out;
            }
            scanned_ = std::max<qsizetype>(0, buffer_.size() - 4);
            fill();
        }
    }

  private:
    void send(const QByteArray& bytes) {
        if (::write(fd_, bytes.constData(), size_t(bytes.size())) != bytes.size())
            throw std::runtime_error("raw POP3: cannot send");
    }
    void fill() {
        char chunk[65536];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("raw POP3: connection ended");
        buffer_.append(chunk, n);
    }
    QByteArray line() {
        qsizetype eol;
        while ((eol = buffer_.indexOf("\r\n")) < 0) fill();
        const QByteArray l = buffer_.first(eol);
        buffer_.remove(0, eol + 2);
        scanned_ = 0;
        return l;
    }

    int fd_ = -1;
    QByteArray buffer_;
    qsizetype scanned_ = 0;
};

void BM_RawPop3(benchmark::State& state) {
    const int mails = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        deliverAll(mails);
        state.ResumeTiming();

        {
            QFile out(folder.path() + QStringLiteral("/mails.raw"));
            (void)out.open(QIODevice::WriteOnly);
            RawPop3 pop(server().port());
            pop.command("USER alice");
            pop.command("PASS secret");
            const int n = pop.command("STAT").split(' ').value(1).toInt();
            for (int k = 1; k <= n; ++k) {
                pop.command("RETR " + QByteArray::number(k));
                out.write(pop.multiline());
            }
            for (int k = 1; k <= n; ++k) pop.command("DELE " + QByteArray::number(k));
            pop.command("QUIT");
        }

        state.PauseTiming();
        if (!server().storedMessages().isEmpty()) {
            state.SkipWithError("the raw client left mails on the server");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * mails);
}
BENCHMARK(BM_RawPop3)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RawPop3)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    testing_support::useBuiltModules();
    return bench_support::runOffscreen(argc, argv);
}
