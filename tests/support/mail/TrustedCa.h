#pragma once
// While it lives, the mail layer trusts the given CA file besides the system's store:
// how a test has the program accept a TestCa's certificates without root.

#include <QString>

#include "mail/MailServer.h"

namespace testing_support {

struct TrustedCa {
    explicit TrustedCa(const QString& caFile) { mail::setCaFile(caFile); }
    ~TrustedCa() { mail::setCaFile({}); }
    TrustedCa(const TrustedCa&) = delete;
    TrustedCa& operator=(const TrustedCa&) = delete;
};

}  // namespace testing_support
