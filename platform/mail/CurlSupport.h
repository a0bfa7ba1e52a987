#pragma once
// What the POP3 and SMTP transfers share on libcurl: set-up, limits and the
// user's words for what went wrong.

#include <curl/curl.h>

#include <QString>
#include <QtGlobal>

namespace mail {

// protocol names the peer ("POP3", "SMTP"); detail is libcurl's error buffer.
QString curlFailureText(CURLcode code, const char* detail, const QString& protocol);

// libcurl set up once for the process.
void ensureCurlReady();

// Time limits (mail::timeouts()), TLS whenever the server offers it with the
// certificate checked (also against mail::caFile()), the error buffer, and only the given
// protocols. The total limit grows with the bytes a request is expected to move, so a large mail on
// a slow line is not cut off while it is still flowing.
void applyTransferOptions(CURL* easy, char* error, const char* protocols);
void setExpectedBytes(CURL* easy, qint64 bytes);

}  // namespace mail
