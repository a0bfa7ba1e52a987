#pragma once
// A certificate authority of the test's own and a server certificate it signed for
// 127.0.0.1 (also in the subject alternative name, as clients check it), made with the
// openssl command in a temporary folder. A test trusts the CA through the mail layer's
// CA file (mail::setCaFile(caFile())), which needs no root and leaves the system's
// store alone; a server fixture serves certificateFile() with keyFile().

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

class TestCa {
  public:
    // Throws std::runtime_error with openssl's output when a step fails.
    TestCa();
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    QString caFile() const;           // the CA's certificate (PEM)
    QString certificateFile() const;  // the server's certificate for 127.0.0.1 (PEM)
    QString keyFile() const;          // its private key (PEM, unencrypted)
    QString folder() const;

    // A certificate for 127.0.0.1 that no CA a client trusts has signed, with its key
    // (selfSignedKeyFile()): a server that shows it must be refused.
    QString selfSignedFile() const;
    QString selfSignedKeyFile() const;

  private:
    QString path(const QString& name) const;
    void openssl(const QStringList& arguments) const;

    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace testing_support
