// Server names as the account's boxes give them: the authority and whether TLS comes
// from the first byte.

#include <gtest/gtest.h>

#include "mail/MailServer.h"
#include "support/QtPrinters.h"

namespace {

using namespace Qt::StringLiterals;
using mail::MailProtocol;

// One text from a server box and what it must parse to. A row with a null authority expects a
// refusal, and its implicitTls and url are then not looked at.
struct NameCase {
    QString server;
    MailProtocol protocol;
    const char* authority;  // nullptr: refused
    bool implicitTls;
    const char* url;
};

// Without a scheme the port decides about TLS: 465 means TLS for SMTP and 995 for POP3. With a
// scheme the scheme decides, and the port only replaces the default one.
TEST(MailServerTest, NamesGiveTheAuthorityAndTheKindOfTls) {
    // The port is compared as a number, so ":0465" comes out as ":465" with TLS on. Blanks around
    // the name, a closing slash and the case of the scheme make no difference; a path or a user
    // name makes the text invalid. IPv6 addresses keep their brackets, and a Japanese host name
    // becomes its xn-- form.
    const NameCase cases[] = {
        {u"smtp.example.jp"_s, MailProtocol::Smtp, "smtp.example.jp:25", false,
         "smtp://smtp.example.jp:25"},
        {u" smtp.example.jp:587 "_s, MailProtocol::Smtp, "smtp.example.jp:587", false,
         "smtp://smtp.example.jp:587"},
        {u"smtp.example.jp:465"_s, MailProtocol::Smtp, "smtp.example.jp:465", true,
         "smtps://smtp.example.jp:465"},
        {u"smtp.example.jp:0465"_s, MailProtocol::Smtp, "smtp.example.jp:465", true,
         "smtps://smtp.example.jp:465"},
        {u"smtps://smtp.example.jp"_s, MailProtocol::Smtp, "smtp.example.jp:465", true,
         "smtps://smtp.example.jp:465"},
        {u"SMTPS://smtp.example.jp:2465/"_s, MailProtocol::Smtp, "smtp.example.jp:2465", true,
         "smtps://smtp.example.jp:2465"},
        {u"smtp://smtp.example.jp"_s, MailProtocol::Smtp, "smtp.example.jp:25", false,
         "smtp://smtp.example.jp:25"},
        // A scheme says what the port does not.
        {u"smtp://smtp.example.jp:465"_s, MailProtocol::Smtp, "smtp.example.jp:465", false,
         "smtp://smtp.example.jp:465"},
        {u"smtp.example.jp:995"_s, MailProtocol::Smtp, "smtp.example.jp:995", false,
         "smtp://smtp.example.jp:995"},
        {u"[2001:db8::1]:465"_s, MailProtocol::Smtp, "[2001:db8::1]:465", true,
         "smtps://[2001:db8::1]:465"},
        {u"smtps://[2001:db8::1]"_s, MailProtocol::Smtp, "[2001:db8::1]:465", true,
         "smtps://[2001:db8::1]:465"},
        {u"メール.example.jp"_s, MailProtocol::Smtp, "xn--4dkua4c.example.jp:25", false,
         "smtp://xn--4dkua4c.example.jp:25"},
        {u"pop.example.jp"_s, MailProtocol::Pop3, "pop.example.jp:110", false,
         "pop3://pop.example.jp:110"},
        {u"pop.example.jp:995"_s, MailProtocol::Pop3, "pop.example.jp:995", true,
         "pop3s://pop.example.jp:995"},
        {u"pop3s://pop.example.jp"_s, MailProtocol::Pop3, "pop.example.jp:995", true,
         "pop3s://pop.example.jp:995"},
        {u"pop3://pop.example.jp"_s, MailProtocol::Pop3, "pop.example.jp:110", false,
         "pop3://pop.example.jp:110"},
        {u"pop.example.jp:465"_s, MailProtocol::Pop3, "pop.example.jp:465", false,
         "pop3://pop.example.jp:465"},
        // Another protocol's scheme, a scheme without a host, and what no box should hold.
        {u"pop3s://pop.example.jp"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://smtp.example.jp"_s, MailProtocol::Pop3, nullptr, false, nullptr},
        {u"https://smtp.example.jp"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://:465"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://user@smtp.example.jp"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://smtp.example.jp/path"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtps://smtps://smtp.example.jp"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u"smtp.example.jp:99999"_s, MailProtocol::Smtp, nullptr, false, nullptr},
        {u""_s, MailProtocol::Smtp, nullptr, false, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        // The protocol has to go in with the text, because the same port reads differently: 465
        // gives smtps for SMTP but plain pop3 for POP3.
        const std::optional<mail::MailServerName> name =
            mail::parseServerName(c.server, c.protocol);
        // A refused row ends here, before the optional is dereferenced and before the null url is
        // used.
        if (!c.authority) {
            EXPECT_FALSE(name.has_value());
            continue;
        }
        // An assertion and not an expectation, since the lines below dereference the optional; a
        // failure ends the test and the later rows do not run.
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->authority, QByteArray(c.authority));
        EXPECT_EQ(name->implicitTls, c.implicitTls);
        EXPECT_EQ(name->url(), QByteArray(c.url));
    }
}

}  // namespace
