#pragma once
// Mails as the test servers hand them out: CR LF line ends, a plain Japanese text.

#include <QByteArray>

namespace testing_support {

inline QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

inline QByteArray mailFrom(const QByteArray& from, const QByteArray& subject,
                           const QByteArray& body = "本文です。\n") {
    return crlf("From: " + from + "\nTo: alice@example.jp\nSubject: " + subject +
                "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\nMIME-Version: 1.0\n"
                "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" +
                body);
}

}  // namespace testing_support
