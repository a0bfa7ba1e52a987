#pragma once
// What the mail module (tovaro-mail, loaded at first use) gives the client: the POP3
// routines of NMail.h, the reading of a received message and the SMTP send, behind a
// table of plain functions. libcurl, GMime and their TLS, Kerberos and LDAP libraries
// live in the module alone, so a start maps none of them; only a receive or a send
// loads it.
//
// What the program does around the transfers without those libraries (server names,
// the limits, the attachment files' names and writing) stays in the client
// (MailServer.h, the CarriedFiles part of MimeMessage.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

#include "Status.h"
#include "mail/MailServer.h"
#include "mail/MimeMessage.h"
#include "mail/SmtpSend.h"
#include "paths/Modules.h"

namespace mail {

struct MailEngine {
    // Raised with every change to this table.
    static constexpr std::uint32_t kVersion = 4;
    paths::ModuleStamp stamp;

    // The module keeps its own copy of the time limits; every use hands it the program's.
    void (*setTimeouts)(const Timeouts& t);
    // And of the CA file the certificates are checked against besides the system's.
    void (*setCaFile)(const QString& path);

    // POP3, as in NMail.h.
    int (*NMailEndWinSock)();
    int (*NMailPop3Connect)(const QString& server);
    int (*NMailPop3Authenticate)(int h, const QString& user, const QString& password, int apop);
    int (*NMailGetMessage)(int code, QString& message);
    int (*NMailPop3GetUidl)(int h, int k, QString& uid);
    int (*NMailPop3ReachedAddress)(int h, QString& address);
    int (*NMailPop3RequireTls)(int h);
    int (*NMailPop3UsedTls)(int h);
    int (*NMailPop3GetMailStatus)(int h, int k, QString& subject, QString& date, QString& from,
                                  QString& header, int flag);
    int (*NMailPop3GetRawMail)(int h, int k, QByteArray& raw);
    int (*NMailPop3DeleteMail)(int h, int k);
    int (*NMailPop3Close)(int h);
    ReceivedMail (*readReceivedMail)(QByteArrayView rawMessage);

    // SMTP, as in SmtpSend.h; a session is opened and closed through the table.
    std::optional<Mailbox> (*parseMailbox)(const QString& text);
    platform::Status (*checkMail)(const QString& server, const OutgoingMail& mail,
                                  const SmtpAccess& access);
    SmtpSession* (*openSmtp)(const QString& server, const SmtpAccess& access);
    SmtpResult (*sendOnSmtp)(SmtpSession* session, const OutgoingMail& mail,
                             const BeforeEnd& beforeEnd, const WaitNotice& waiting);
    void (*closeSmtp)(SmtpSession* session);
};

// The module's one exported function.
extern "C" const MailEngine* tovaroMailEngine();

inline constexpr char16_t kMailModule[] = u"tovaro-mail";

// The module's table, the module loaded on first need; nothing when it cannot be
// loaded (mailModuleMissing() then says so for the task).
const MailEngine* mailEngine();
// Only when a receive or a send has loaded it already: the close at the program's end
// loads nothing.
const MailEngine* loadedMailEngine();
QString mailModuleMissing(const QString& task);

// An SMTP session of the module, closed with QUIT when it goes.
class ModuleSmtpSession {
  public:
    ModuleSmtpSession(const MailEngine& engine, const QString& server,
                      const SmtpAccess& access = {})
        : engine_(engine), session_(engine.openSmtp(server, access)) {}
    ~ModuleSmtpSession() { engine_.closeSmtp(session_); }
    ModuleSmtpSession(const ModuleSmtpSession&) = delete;
    ModuleSmtpSession& operator=(const ModuleSmtpSession&) = delete;

    SmtpResult send(const OutgoingMail& mail, const BeforeEnd& beforeEnd = {},
                    const WaitNotice& waiting = {}) {
        return engine_.sendOnSmtp(session_, mail, beforeEnd, waiting);
    }

  private:
    const MailEngine& engine_;
    SmtpSession* session_;
};

}  // namespace mail
