/*
 * Runs the openssl command four times in a fresh temporary folder to make a CA, a server
 * certificate signed by it, and a self-signed one. The order matters for the first three runs,
 * since signing reads the CA's key and certificate and the server's request from the folder; the
 * self-signed pair depends on none of them. The accessors only build file names inside that
 * folder, which is removed together with the object, so the paths must not outlive it.
 */
#include "support/mail/TestCa.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Bytes.h"
#include "support/mail/ChildProcess.h"

using namespace Qt::StringLiterals;

namespace testing_support {

namespace {

// P-256 keys: made at once, and every TLS peer of the tests takes them.
const QStringList kNewKey{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                          u"-nodes"_s};

}  // namespace

TestCa::TestCa() {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tovaro-ca-XXXXXX"_s);
    if (!dir_->isValid()) throw std::runtime_error("TestCa: no temporary folder");
    // Two days either way of now: a clock a little off does not make them invalid.
    openssl(QStringList{u"req"_s, u"-x509"_s} + kNewKey +
            QStringList{u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=Tovaro Test CA"_s, u"-addext"_s,
                        u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                        u"keyUsage=critical,keyCertSign,cRLSign"_s, u"-keyout"_s, path(u"ca.key"_s),
                        u"-out"_s, caFile()});
    // Without -x509 this yields a key and a signing request, not yet a certificate.
    openssl(QStringList{u"req"_s} + kNewKey +
            QStringList{u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s, keyFile(), u"-out"_s,
                        path(u"server.csr"_s)});
    // The extensions come from a file because x509 -req does not by default take them from the
    // request.
    writeBytes(path(u"server.ext"_s),
               "basicConstraints=critical,CA:FALSE\n"
               "keyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n"
               "subjectAltName=IP:127.0.0.1\n");
    openssl({u"x509"_s, u"-req"_s, u"-in"_s, path(u"server.csr"_s), u"-CA"_s, caFile(), u"-CAkey"_s,
             path(u"ca.key"_s), u"-set_serial"_s, u"2"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
             path(u"server.ext"_s), u"-out"_s, certificateFile()});
    // Name and address match the server's, so a client that refuses this certificate does so for
    // its missing trust, not for a host mismatch.
    openssl(QStringList{u"req"_s, u"-x509"_s} + kNewKey +
            QStringList{u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                        u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, selfSignedKeyFile(),
                        u"-out"_s, selfSignedFile()});
}

TestCa::~TestCa() = default;

QString TestCa::path(const QString& name) const { return dir_->path() + u'/' + name; }
QString TestCa::folder() const { return dir_->path(); }
QString TestCa::caFile() const { return path(u"ca.pem"_s); }
QString TestCa::certificateFile() const { return path(u"server.pem"_s); }
QString TestCa::keyFile() const { return path(u"server.key"_s); }
QString TestCa::selfSignedFile() const { return path(u"self-signed.pem"_s); }
QString TestCa::selfSignedKeyFile() const { return path(u"self-signed.key"_s); }

void TestCa::openssl(const QStringList& arguments) const {
    const QString out = path(u"openssl.out"_s);
    ChildProcess run(QStringList{u"/usr/bin/openssl"_s} + arguments, out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // running() is tested first, so exitCode() is asked only of an ended process; a run still
    // going after 60 seconds counts as failed. The output is read into the message before the
    // throw, as leaving the constructor this way deletes the folder.
    if (run.running() || run.exitCode() != 0)
        throw std::runtime_error("TestCa: openssl " + arguments.join(u' ').toStdString() +
                                 " failed:\n" + readBytes(out).toStdString());
}

}  // namespace testing_support
