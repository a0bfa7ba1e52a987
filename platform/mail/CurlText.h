#pragma once
// The user's words for what went wrong in a libcurl transfer.

#include <curl/curl.h>

#include <QString>

namespace mail {

// protocol names the peer ("POP3", "SMTP"); detail is libcurl's error buffer.
QString curlFailureText(CURLcode code, const char* detail, const QString& protocol);

// libcurl set up once for the process.
void ensureCurlReady();

}  // namespace mail
