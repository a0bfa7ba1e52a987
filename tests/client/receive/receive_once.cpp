// One receive session in a process of its own, as the client runs it: for the tests that
// fail its disk from outside the process. The one argument is the server; the program
// folder comes from TOVARO_PROGRAM_DIR. Prints each message the session shows (its line
// breaks as " / "), then the number of mails it let the server delete.

#include <cstdio>

#include "ReceiveJournal.h"
#include "ReceiveSession.h"
#include "Sorting.h"
#include "mail/TlsServers.h"
#include "paths/ProgramFolder.h"

namespace {

class PrintingHost : public receive::ReceiveHost {
  public:
    void message(const QString& text, const QString&) override {
        QString line = text;
        line.replace(u'\n', QStringLiteral(" / "));
        std::printf("message: %s\n", line.toUtf8().constData());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: receive_once host:port\n");
        return 2;
    }
    receive::ReceiveSnapshot s;
    s.server = QString::fromUtf8(argv[1]);
    s.user = QStringLiteral("alice");
    s.password = QStringLiteral("secret");
    s.vipAddress = QStringLiteral("vip@example.jp");
    s.keywordFile = sorting::keywordFilePath();
    s.attachmentFolder = receive::ReceiveJournal::defaultAttachmentFolder();
    s.journalFile = receive::ReceiveJournal::defaultPath();
    s.tlsServersFile = mail::TlsServers::defaultPath();
    PrintingHost host;
    const receive::ReceiveOutcome out = receive::ReceiveSession(s, host).run();
    std::printf("handled: %d\n", out.handled);
    return 0;
}
