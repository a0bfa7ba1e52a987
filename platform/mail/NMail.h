#pragma once
// The mail routines the client calls, in the order a receive session calls
// them. Texts cross as Unicode strings; a routine that fails answers a
// negative number and leaves its reason for NMailGetMessage.
//
// Every call blocks until the server has answered or a time limit ran out
// (see mail::setTimeouts).

#include <QByteArray>
#include <QString>

// Results.
inline constexpr int kNMailOk = 1;
inline constexpr int kNMailFailed = -1;
inline constexpr int kNMailNoSuchHandle = -2;
inline constexpr int kNMailNoAnswer = -3;  // the server took the connection, never greeted
inline constexpr int kNMailAttachmentNotWritten = -5;
inline constexpr int kNMailPartialMail = -6;
inline constexpr int kNMailTlsFailed = -7;  // TLS from the first byte could not begin

int NMailInitializeWinSock();
int NMailEndWinSock();  // closes every session still open
// Accepted for every option the client sets; none changes anything here.
int NMailSetOption(int option, int value);

// A connection handle (1 or more), -1 when the server cannot be reached,
// kNMailNoAnswer when it took the connection and never greeted, or kNMailTlsFailed when
// TLS from the first byte could not begin (its certificate is not trusted). server is
// a host name with an optional ":port" (110 when absent), or "pop3s://" and a host name
// with an optional port (995 when absent) for TLS from the first byte, which port 995
// also means.
int NMailPop3Connect(const QString& server);
// The number of waiting messages, 0 for none, negative when the login failed.
// apop: -1 logs in with APOP only; 0 never with APOP: SASL where the server offers
// it, else USER and PASS.
int NMailPop3Authenticate(int h, const QString& user, const QString& password, int apop);
// The text of the last failure; the result is its length.
int NMailGetMessage(int code, QString& message);

// The server's unique id of message k (UIDL), or an empty text when the server
// keeps none; the result is its length, negative on failure.
int NMailPop3GetUidl(int h, int k, QString& uid);
// The address the connection reached ("ip:port", "[ip]:port" for IPv6); the result
// is its length, negative without a connection.
int NMailPop3ReachedAddress(int h, QString& address);
// Before the login: the server spoke TLS before, so a session without TLS
// logs in only with APOP. Without this, TLS is a must only when offered.
int NMailPop3RequireTls(int h);
// After the login: 1 when the session runs over TLS, else 0.
int NMailPop3UsedTls(int h);

// Subject, date, sender and header block of message k, without its body.
int NMailPop3GetMailStatus(int h, int k, QString& subject, QString& date, QString& from,
                           QString& header, int flag);
// The size of message k in bytes, negative on failure.
long long NMailPop3GetMailSize(int h, int k);
// The four fields and the body text of message k, as a mail reader shows it;
// bytes that do not read as a mail give their raw text as the body. Only a
// whole transfer succeeds.
int NMailPop3GetMail(int h, int k, QString& subject, QString& date, QString& from, QString& header,
                     QString& body, int flag, int flag2);
// Message k whole, as the server sent it; only a whole transfer succeeds. What it
// holds is not looked at (mail::readReceivedMail reads it).
int NMailPop3GetRawMail(int h, int k, QByteArray& raw);
// Writes the attachments of the message last fetched (the one whose header is
// given) into folder; body becomes its readable text, also when a file could
// not be written. 1 done, -5 a file could not be written, -6 a piece of a
// split message. scratch and text are not needed: the received bytes are kept.
int NMailAttachmentFileFirst(int code, QString& subject, QString& date, QString& from,
                             QString& header, QString& body, const QString& folder,
                             const QString& scratch, const QString& text, int flag);
int NMailAttachmentFileClose(int code);
// Marks message k for deletion; it is gone once the session closes.
int NMailPop3DeleteMail(int h, int k);
// Ends the session, committing its deletions.
int NMailPop3Close(int h);

// Sends one mail. to, cc and bcc may list several addresses separated by
// commas; attachments are full paths separated by commas. header is unused.
int NMailSmtpSendMail(const QString& server, const QString& to, const QString& cc,
                      const QString& bcc, const QString& from, const QString& subject,
                      const QString& body, const QString& header, const QString& attachments,
                      int flag);
