// The pins of servers that spoke TLS: how a server is known, and the file they are kept in.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>

#include "mail/TlsServers.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"

namespace {

using namespace Qt::StringLiterals;
using mail::MailProtocol;
using mail::TlsServers;
using testing_support::readBytes;
using testing_support::writeBytes;

TEST(TlsServerPins, AServerIsKeptByItsNameAndTheAddressReached) {
    struct Case {
        QString server;
        MailProtocol protocol;
        std::optional<QByteArray> key;
    };
    const Case cases[] = {
        {u"Mail.Example.COM."_s, MailProtocol::Pop3, "mail.example.com:110"},
        {u" mail.example.com:0995 "_s, MailProtocol::Pop3, "mail.example.com:995"},
        {u"pop3s://Mail.Example.com"_s, MailProtocol::Pop3, "mail.example.com:995"},
        {u"127.0.0.1:028013"_s, MailProtocol::Pop3, "127.0.0.1:28013"},
        {u"[::1]"_s, MailProtocol::Pop3, "[::1]:110"},
        {u"[::1]:28013"_s, MailProtocol::Pop3, "[::1]:28013"},
        // An SMTP server on the same host is another server.
        {u"Mail.Example.COM."_s, MailProtocol::Smtp, "mail.example.com:25"},
        {u"mail.example.com:587"_s, MailProtocol::Smtp, "mail.example.com:587"},
        {u"smtps://mail.example.com"_s, MailProtocol::Smtp, "mail.example.com:465"},
        {u"smtps://mail.example.com"_s, MailProtocol::Pop3, std::nullopt},
        {u""_s, MailProtocol::Pop3, std::nullopt},
        {u"a b:110"_s, MailProtocol::Pop3, std::nullopt},
        {u"."_s, MailProtocol::Pop3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.server));
        EXPECT_EQ(TlsServers::keyOf(c.server, c.protocol), c.key);
    }

    const QTemporaryDir dir;
    const QString path = dir.filePath(u"TlsServers.txt"_s);
    // Lines of older versions, one of them without a port, and one that names nothing.
    writeBytes(path, "old.example.jp\nother.example.jp:2110\nnot a server\n");
    const TlsServers pins(path, MailProtocol::Pop3);
    EXPECT_TRUE(pins.spokeTls(u"OLD.example.jp.:110"_s));
    EXPECT_TRUE(pins.spokeTls(u"elsewhere.example.jp"_s, u"other.example.jp:2110"_s));
    EXPECT_FALSE(pins.spokeTls(u"other.example.jp"_s));
    ASSERT_TRUE(pins.remember(u"Mail.Example.jp:110"_s, u"192.0.2.7:110"_s));
    EXPECT_EQ(readBytes(path),
              "old.example.jp:110\nother.example.jp:2110\nnot a server\n"
              "mail.example.jp:110\n192.0.2.7:110\n");
    // Another name of that address is held to TLS by the address the connection reached.
    EXPECT_TRUE(pins.spokeTls(u"pop.example.jp"_s, u"192.0.2.7:110"_s));
    EXPECT_FALSE(pins.spokeTls(u"pop.example.jp"_s, u"192.0.2.8:110"_s));

    // The SMTP server of the same name is not pinned by the POP3 server's pin, and its own
    // pin, in the same file, holds for every spelling of it.
    const TlsServers smtp(path, MailProtocol::Smtp);
    EXPECT_FALSE(smtp.spokeTls(u"mail.example.jp"_s));
    ASSERT_TRUE(smtp.remember(u"Mail.Example.jp"_s));
    EXPECT_TRUE(readBytes(path).endsWith("\nmail.example.jp:25\n"));
    EXPECT_TRUE(smtp.spokeTls(u"mail.example.jp:025"_s));
    EXPECT_TRUE(smtp.spokeTls(u"smtp://MAIL.example.jp."_s));
    EXPECT_FALSE(smtp.spokeTls(u"mail.example.jp:587"_s));
    EXPECT_TRUE(pins.spokeTls(u"mail.example.jp"_s));
}

}  // namespace
