// The mail module: the mail layer on libcurl and GMime behind MailEngine.

#include "mail/MailEngine.h"
#include "mail/NMail.h"

namespace mail {
namespace {

// The session is owned by whoever holds the pointer until it goes to closeSmtp; ModuleSmtpSession
// does both from its constructor and destructor.
SmtpSession* openSmtp(const QString& server, const SmtpAccess& access) {
    return new SmtpSession(server, access);
}

SmtpResult sendOnSmtp(SmtpSession* session, const OutgoingMail& mail, const BeforeEnd& beforeEnd,
                      const WaitNotice& waiting) {
    return session->send(mail, beforeEnd, waiting);
}

// Deleting here keeps new and delete in the same module, and so on the same heap.
void closeSmtp(SmtpSession* session) { delete session; }

// The entries are positional and must follow MailEngine's order. Neighbours of one type, such as
// NMailPop3RequireTls and NMailPop3UsedTls, would swap without a compile error.
const MailEngine kEngine{
    paths::moduleStamp<MailEngine>(),
    setTimeouts,
    setCaFile,
    ::NMailEndWinSock,
    ::NMailPop3Connect,
    ::NMailPop3Authenticate,
    ::NMailGetMessage,
    ::NMailPop3GetUidl,
    ::NMailPop3ReachedAddress,
    ::NMailPop3RequireTls,
    ::NMailPop3UsedTls,
    ::NMailPop3GetMailStatus,
    ::NMailPop3GetRawMail,
    ::NMailPop3DeleteMail,
    ::NMailPop3Close,
    readReceivedMail,
    parseMailbox,
    checkMail,
    openSmtp,
    sendOnSmtp,
    closeSmtp,
};

}  // namespace

extern "C" Q_DECL_EXPORT const MailEngine* tovaroMailEngine() {
    NMailInitializeWinSock();
    return &kEngine;
}

}  // namespace mail
