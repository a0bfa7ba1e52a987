/*
 * Exercises the sealing of the POP password and the hashing of the start-up password against real
 * files and environment variables. A temporary configuration folder stands behind the fixture, and
 * the first save of a non-empty POP password creates the key file there; later saves and reads
 * depend on that same key. The start-up password takes another path: it is hashed one way and
 * checked, never recovered. Both accept older plain values and tell them from their own form by a
 * prefix. Environment, umask and the dumpable flag belong to the whole process, so tests that
 * change them put them back and the tests here cannot share a process in parallel.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>
#include <vector>

#include "profile/ProfileFile.h"
#include "secrets/KeyStore.h"
#include "secrets/Secrets.h"
#include "support/Bytes.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// Each test gets its own configuration folder and the key file store: no test ever
// reaches a real keyring.
class Secrets : public ::testing::Test {
  protected:
    // The configuration folder is named but not created, so the first save has to make it. A fatal
    // failure here skips the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("TOVARO_SECRET_STORE", "file");
    }
    // Also clears what a test body left in these variables, such as the relative XDG_CONFIG_HOME
    // of the fallback test. The store choice outlives the fixture object, so it goes back to
    // automatic for the next test.
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("TOVARO_SECRET_STORE");
        secrets::setKeyStoreChoice(secrets::KeyStoreChoice::Automatic);
    }

    QString config() const { return dir_.path() + u"/config"_s; }
    QString keyFolder() const { return config() + u"/tovaro"_s; }
    QString keyFile() const { return keyFolder() + u"/secret.key"_s; }

    // Uses EXPECT because ASSERT needs a function returning void. Calling this with a non-empty
    // password also creates the key file when none exists, which several tests rely on before they
    // touch that file.
    QString protect(const QString& plain) {
        platform::Result<QString> stored = secrets::protectPopPassword(plain);
        EXPECT_TRUE(stored.ok()) << stored.status().message().toStdString();
        return stored.value();
    }

    QTemporaryDir dir_;
};

// Returns the permission bits with setuid, setgid and sticky, without the file type. A failed stat
// gives 0, which matches none of the modes expected below, so a missing file fails the comparison.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The range leaves out the blank (0x20) and DEL (0x7f) as well as control characters. An empty
// text passes.
bool isPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
    return true;
}

// --- The POP password ---------------------------------------------------------------

TEST_F(Secrets, PopPasswordsComeBackFromTheirStoredForm) {
    // One byte per character in UTF-8, so this text has exactly the largest permitted byte count.
    const QString longest = QString(secrets::kMaxPopPasswordBytes, u'z');
    const QString cases[] = {
        u"pass1234"_s,
        u"パスワード日本語"_s,
        u" blanks at both ends "_s,
        u"p@ss=w;rd[]\\\"'#%"_s,
        u"全角\u3000空白と半角 mixed"_s,
        QString(64, u'k'),
        QString(48, u'表'),  // 144 UTF-8 bytes, the most Japanese that fits
        longest,
    };
    for (const QString& plain : cases) {
        SCOPED_TRACE(plain.toStdString());
        const QString stored = protect(plain);
        EXPECT_TRUE(secrets::isProtected(stored));
        EXPECT_TRUE(stored.startsWith(u"tvsb1:"_s));
        EXPECT_TRUE(isPrintableAscii(stored)) << stored.toStdString();
        // The 255 limit follows from how the settings value is read back. A password of 144 bytes
        // gains 40 bytes of nonce and tag, 184 in all; base64 turns them into 248 characters, and
        // the six of the prefix make 254.
        EXPECT_LE(stored.size(), 255);
        EXPECT_FALSE(stored.contains(plain));
        EXPECT_EQ(secrets::recoverPopPassword(stored), std::optional<QString>(plain));
    }
    // The common case leaves plenty of room in a settings value.
    EXPECT_LT(protect(QString(64, u'k')).size(), 160);
}

TEST_F(Secrets, AProcessThatHandlesAPasswordWritesNoCoreFile) {
    const QString stored = protect(u"pass1234"_s);
    const QString hashed = secrets::hashStartupPassword(u"start"_s).value();
    // The plain value is listed because the flag must drop even when recovering has nothing to
    // decrypt. The values for the recover and check cases are made beforehand, since making them
    // changes the flag too.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"protect", [] { (void)secrets::protectPopPassword(u"pass1234"_s); }},
        {"recover", [&] { (void)secrets::recoverPopPassword(stored); }},
        {"recover a plain value", [] { (void)secrets::recoverPopPassword(u"plain"_s); }},
        {"hash", [] { (void)secrets::hashStartupPassword(u"start"_s); }},
        {"check", [&] { (void)secrets::checkStartupPassword(u"start"_s, hashed); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        // Raised again before each call, as the flag belongs to the process and the previous case
        // has lowered it; otherwise a call that does nothing would pass. The arguments are longs
        // because prctl is variadic and reads them at that width.
        ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1L, 0L, 0L, 0L), 0);
        ASSERT_EQ(::prctl(PR_GET_DUMPABLE, 0L, 0L, 0L, 0L), 1);
        call();
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0L, 0L, 0L, 0L), 0);
    }
    // Gives later tests in this process the ordinary dumpable state back.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1L, 0L, 0L, 0L), 0);
}

TEST_F(Secrets, StoredPopPasswordSurvivesASettingsFile) {
    // Written in CP932 and read back cut at 255 bytes, as the client will.
    QDir().mkpath(dir_.path() + u"/data"_s);
    const profile::ProfileFile ini(dir_.path() + u"/data/ini.ini"_s);
    const QString cases[] = {QString(secrets::kMaxPopPasswordBytes, u'x'), u"パス 7"_s};
    for (const QString& plain : cases) {
        ASSERT_TRUE(ini.writeText(u"ExeIni"_s, u"PopPass"_s, protect(plain)).ok());
        // Section and key are asked for in another letter case than they were written in, so this
        // also depends on the lookup ignoring case. The longest password shows that the 255 byte
        // cut removes nothing from the sealed text.
        EXPECT_EQ(secrets::recoverPopPassword(ini.readText(u"EXEINI"_s, u"POPPASS"_s)),
                  std::optional<QString>(plain));
    }
}

// With a repeated nonce, equal passwords would give equal stored texts and so reveal that they are
// the same. The nonce travels inside the stored text, which is why both values open without
// further state.
TEST_F(Secrets, EveryProtectionUsesAFreshNonce) {
    const QString first = protect(u"same password"_s);
    const QString second = protect(u"same password"_s);
    EXPECT_NE(first, second);
    EXPECT_EQ(secrets::recoverPopPassword(first), std::optional<QString>(u"same password"_s));
    EXPECT_EQ(secrets::recoverPopPassword(second), std::optional<QString>(u"same password"_s));
}

// The limit counts UTF-8 bytes, not characters: 49 characters of three bytes are refused although
// 64 of one byte fit. Refusing with a message matters because a shortened password would be stored
// as if it were right.
TEST_F(Secrets, PasswordTooLongToStoreWholeIsRefused) {
    const QString cases[] = {QString(secrets::kMaxPopPasswordBytes + 1, u'x'),
                             QString(49, u'表')};  // 147 bytes
    for (const QString& plain : cases) {
        SCOPED_TRACE(plain.size());
        platform::Result<QString> stored = secrets::protectPopPassword(plain);
        EXPECT_FALSE(stored.ok());
        EXPECT_FALSE(stored.status().message().isEmpty());
    }
}

// Empty means that no password is stored, and it round-trips as such. The missing key file shows
// that this path returns before the key store creates anything.
TEST_F(Secrets, EmptyPopPasswordIsTheEmptyTextAndNeedsNoKey) {
    EXPECT_EQ(protect(QString()), QString());
    EXPECT_EQ(secrets::recoverPopPassword(QString()), std::optional<QString>(QString()));
    EXPECT_FALSE(QFile::exists(keyFile()));
}

// The prefix must match exactly, colon and letter case included: "tvsb1" and "TVSB1:abcd" are
// plain text. A hash of the start-up kind is plain text here as well. Reading such values must not
// create a key.
TEST_F(Secrets, OlderPlainValuesComeBackAsTheyStand) {
    const QString cases[] = {u"secret"_s, u"パス ワード"_s, u" x "_s,
                             u"tvsb1"_s,  u"TVSB1:abcd"_s,  u"$argon2id$v=19"_s};
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(secrets::isProtected(stored));
        EXPECT_EQ(secrets::recoverPopPassword(stored), std::optional<QString>(stored));
    }
    EXPECT_FALSE(QFile::exists(keyFile()));
}

// A value with the prefix is never handed back as plain text when it fails to open; the result is
// nullopt, which differs from the empty password. Otherwise the sealed text itself could be sent
// as a password.
TEST_F(Secrets, DamagedStoredValuesGiveNoPassword) {
    // 20 bytes make a box of 60, whose base64 has no padding: every cut loses data.
    const QString good = protect(u"password for damages"_s);
    ASSERT_FALSE(good.endsWith(u'='));
    // Skips the six characters of "tvsb1:". The 60 bytes of the box are 80 base64 characters here,
    // of which the first 32 hold the 24 byte nonce.
    const QString body = good.mid(6);
    QString flipped = good;
    // Index 20 is character 14 of the body, inside the nonce. Choosing between A and B guarantees
    // a real change whatever stood there. The text remains valid base64, so only authentication
    // can reject it.
    flipped[20] = flipped[20] == u'A' ? u'B' : u'A';
    const struct {
        const char* name;
        QString stored;
    } cases[] = {
        {"prefix alone", u"tvsb1:"_s},
        {"cut by one character", good.chopped(1)},
        {"cut by four characters", good.chopped(4)},
        {"cut in half", good.left(good.size() / 2)},
        {"cut to the nonce", u"tvsb1:"_s + body.left(32)},
        {"one character changed", flipped},
        {"not base64", u"tvsb1:!!!!"_s + body},
        {"line break inside", good.left(30) + u"\r\n"_s + good.mid(30)},
        {"blank inside", good.left(30) + u' ' + good.mid(30)},
        {"non-ASCII inside", good.left(30) + u'表' + good.mid(31)},
        {"nonce replaced", u"tvsb1:"_s + QString(body).replace(0, 8, u"AAAAAAAA"_s)},
    };
    // Cutting four characters leaves 76, which still decode cleanly to 57 bytes, so this case too
    // reaches authentication. Cutting one leaves 79, which is no whole number of base64 groups.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(secrets::isProtected(c.stored));
        EXPECT_EQ(secrets::recoverPopPassword(c.stored), std::nullopt);
    }
    // The damage did not spoil the key: the intact value still opens.
    EXPECT_EQ(secrets::recoverPopPassword(good), std::optional<QString>(u"password for damages"_s));
}

// Goes through a replaced key, a missing key and a renewed key in that order, each step building
// on the file state left by the one before.
TEST_F(Secrets, ValuesSealedUnderALostKeyGiveNoPassword) {
    const QString old = protect(u"old password"_s);
    const QByteArray oldKey = readBytes(keyFile());
    ASSERT_EQ(oldKey.size(), 32);

    // Another key in the file, as after restoring someone else's folder.
    QByteArray other(32, '\0');
    randombytes_buf(other.data(), size_t(other.size()));
    writeBytes(keyFile(), other);
    EXPECT_EQ(secrets::recoverPopPassword(old), std::nullopt);

    // No key at all: nothing is created by reading.
    ASSERT_TRUE(QFile::remove(keyFile()));
    // If reading made a key here, the old value would be no more readable and a failed read would
    // leave a new file behind.
    EXPECT_EQ(secrets::recoverPopPassword(old), std::nullopt);
    EXPECT_FALSE(QFile::exists(keyFile()));

    // The next save makes a new key; the old value stays unreadable, the new one reads.
    const QString renewed = protect(u"new password"_s);
    EXPECT_NE(readBytes(keyFile()), oldKey);
    EXPECT_EQ(secrets::recoverPopPassword(old), std::nullopt);
    EXPECT_EQ(secrets::recoverPopPassword(renewed), std::optional<QString>(u"new password"_s));
}

// A file of 9 bytes instead of 32 is treated as damage, not as absence. Replacing it would rule
// out restoring the right key and would strand the values sealed under it, so saving fails and
// names the path for the user.
TEST_F(Secrets, DamagedKeyFileIsReportedAndKept) {
    const QString old = protect(u"password"_s);
    const QByteArray damaged("short key");
    writeBytes(keyFile(), damaged);

    EXPECT_EQ(secrets::recoverPopPassword(old), std::nullopt);
    platform::Result<QString> again = secrets::protectPopPassword(u"password"_s);
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.status().message().contains(keyFile()))
        << again.status().message().toStdString();
    EXPECT_EQ(readBytes(keyFile()), damaged);
}

// --- The key file ---------------------------------------------------------------------

TEST_F(Secrets, KeyFileIsPrivateToTheUser) {
    // A permissive umask must not leak into the key file or its folders.
    const mode_t oldMask = ::umask(0);
    // With the umask at 0, the modes come from the creating code alone. The mask is restored right
    // after this call because it would affect files made by other tests.
    const QString stored = protect(u"password"_s);
    ::umask(oldMask);

    EXPECT_EQ(modeOf(keyFile()), mode_t(0600));
    EXPECT_EQ(modeOf(keyFolder()), mode_t(0700));
    EXPECT_EQ(modeOf(config()), mode_t(0700));  // created missing, as the XDG rules ask
    EXPECT_EQ(readBytes(keyFile()).size(), 32);
    // The temporary file it was written through is gone.
    EXPECT_EQ(QDir(keyFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"secret.key"_s});

    // The key stays: later saves and reads use the same file.
    const QByteArray key = readBytes(keyFile());
    // Sealing the same password again gives a different text through its new nonce, so the two are
    // compared after recovery.
    const QString later = protect(u"password"_s);
    EXPECT_EQ(readBytes(keyFile()), key);
    EXPECT_EQ(secrets::recoverPopPassword(stored), secrets::recoverPopPassword(later));
}

// Reading alone must tighten the key file; the folder is checked after a save.
TEST_F(Secrets, LoosePermissionsAreTakenBack) {
    const QString stored = protect(u"password"_s);
    ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(keyFolder()).constData(), 0755), 0);

    EXPECT_EQ(secrets::recoverPopPassword(stored), std::optional<QString>(u"password"_s));
    EXPECT_EQ(modeOf(keyFile()), mode_t(0600));
    protect(u"another"_s);
    EXPECT_EQ(modeOf(keyFolder()), mode_t(0700));
}

TEST_F(Secrets, KeyFileFallsBackToTheHomeConfigFolder) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir_.path()));
    const QString expected = dir_.path() + u"/.config/tovaro/secret.key"_s;
    // A relative XDG_CONFIG_HOME counts as unset under the XDG rules, so both rounds expect the
    // same path. The first round creates the key there and the second finds it.
    for (const QByteArray& xdg : {QByteArray(), QByteArray("relative/config")}) {
        SCOPED_TRACE(xdg.toStdString());
        if (xdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(secrets::keyFilePath(), expected);
        const QString stored = protect(u"password"_s);
        EXPECT_TRUE(QFile::exists(expected));
        EXPECT_EQ(secrets::recoverPopPassword(stored), std::optional<QString>(u"password"_s));
    }
    // TearDown does not know about HOME, so it is put back here. The checks above are EXPECTs,
    // which let the test run on to this line after a failure.
    qputenv("HOME", home);
}

// If two threads each kept a key of their own, the values sealed under the one that lost the file
// would come back as nullopt.
TEST_F(Secrets, FirstSavesAtOnceSettleOnOneKey) {
    constexpr int kThreads = 8;
    std::vector<QString> stored(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The vector has its full size before the threads start and each thread writes its own
        // element, so no lock is needed. A failed save leaves an empty text, which recovers as the
        // empty password and fails the comparison after the join.
        threads.emplace_back([&stored, i] {
            platform::Result<QString> r = secrets::protectPopPassword(u"pw%1"_s.arg(i));
            if (r.ok()) stored[size_t(i)] = r.value();
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(secrets::recoverPopPassword(stored[size_t(i)]),
                  std::optional<QString>(u"pw%1"_s.arg(i)));
}

// Without the forcing variable the Secret Service is tried first; with no bus to reach
// (none named, or one that does not answer) the key must go to the file, at once.
TEST_F(Secrets, WithoutAReachableSessionBusTheKeyGoesToTheFile) {
    qunsetenv("TOVARO_SECRET_STORE");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // With no bus address set, clients look for a socket named bus in this folder; pointing it at
    // the temporary one keeps the real session out of reach.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));  // holds no bus socket
    const QByteArray addresses[] = {
        QByteArray(),
        "autolaunch:",
        "unix:path=" + QFile::encodeName(dir_.path()) + "/no-bus-here",
    };
    for (const QByteArray& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        if (address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // Removes the key of the previous address, so that finding the file afterwards proves this
        // round wrote it. In the first round there is nothing to remove, which the second half of
        // the condition allows.
        ASSERT_TRUE(QFile::remove(keyFile()) || !QFile::exists(keyFile()));
        const QString stored = protect(u"password"_s);
        EXPECT_TRUE(QFile::exists(keyFile()));
        EXPECT_EQ(secrets::recoverPopPassword(stored), std::optional<QString>(u"password"_s));
    }
    // A null value means the variable was not set before, which is different from being set to an
    // empty text.
    oldBus.isNull() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS")
                    : qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// --- The start-up password ------------------------------------------------------------

TEST_F(Secrets, StartupPasswordIsCheckedAgainstItsHash) {
    const QString password = u"Secret パス 1"_s;
    platform::Result<QString> hashed = secrets::hashStartupPassword(password);
    ASSERT_TRUE(hashed.ok()) << hashed.status().message().toStdString();
    const QString stored = hashed.value();
    EXPECT_TRUE(secrets::isStartupPasswordHashed(stored));
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s));
    EXPECT_TRUE(isPrintableAscii(stored)) << stored.toStdString();
    EXPECT_LT(stored.size(), 255);
    EXPECT_FALSE(stored.contains(u"Secret"_s));

    // The comparison is exact, with no folding of case, trimming or width conversion. The last row
    // types the stored hash itself: knowing the settings value must not be enough to pass.
    const struct {
        QString typed;
        bool accepted;
    } cases[] = {
        {password, true},
        {u"secret パス 1"_s, false},  // another letter case
        {u"SECRET パス 1"_s, false},
        {u"Secret パス 1 "_s, false},      // an extra blank after
        {u" Secret パス 1"_s, false},      // before
        {u"Secret パス  1"_s, false},      // inside
        {u"Secret パス\u30001"_s, false},  // an ideographic space for the blank
        {u"Secret パス"_s, false},
        {QString(), false},
        {stored, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(secrets::checkStartupPassword(c.typed, stored), c.accepted);
    }

    // Salted: the same password hashes differently each time, and each hash checks.
    const QString again = secrets::hashStartupPassword(password).value();
    EXPECT_NE(again, stored);
    EXPECT_TRUE(secrets::checkStartupPassword(password, again));
}

// The stored text decides the path: the hash prefix leads to hash checking, anything else to an
// exact comparison. So "$argon2id$broken" is refused even when typed identically, and an empty
// stored value accepts nothing but an empty entry.
TEST_F(Secrets, OlderPlainStartupPasswordIsComparedExactly) {
    const struct {
        QString stored;
        QString typed;
        bool accepted;
    } cases[] = {
        {u"Secret"_s, u"Secret"_s, true},
        {u"Secret"_s, u"secret"_s, false},
        {u"Secret"_s, u"SECRET"_s, false},
        {u"Secret"_s, u"Secret "_s, false},
        {u"Secret"_s, u" Secret"_s, false},
        {u"Secret"_s, u"Secre"_s, false},
        {u"Secret"_s, QString(), false},
        {u" pass "_s, u" pass "_s, true},  // blanks kept in the stored value count too
        {u" pass "_s, u"pass"_s, false},
        {u"パス"_s, u"パス"_s, true},
        {u"パス"_s, u"ﾊﾟｽ"_s, false},  // half-width kana are other characters
        {QString(), QString(), true},  // no start-up password
        {QString(), u"x"_s, false},
        // Looks like our form but is not a hash: never compared as plain text.
        {u"$argon2id$broken"_s, u"$argon2id$broken"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " / " + c.typed.toStdString());
        EXPECT_EQ(secrets::checkStartupPassword(c.typed, c.stored), c.accepted);
    }
}

// Hashing the empty text would turn "no start-up password" into a password that happens to be
// empty, so it stays empty and does not count as hashed.
TEST_F(Secrets, EmptyStartupPasswordStaysEmpty) {
    platform::Result<QString> hashed = secrets::hashStartupPassword(QString());
    ASSERT_TRUE(hashed.ok());
    EXPECT_EQ(hashed.value(), QString());
    EXPECT_FALSE(secrets::isStartupPasswordHashed(hashed.value()));
}

}  // namespace
