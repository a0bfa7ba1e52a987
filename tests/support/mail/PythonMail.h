#pragma once
// Mails read by Python's own mail package, so that a test does not read what the mail
// layer wrote with the code that wrote it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

// What /usr/bin/python3 running `script` writes on its standard output, given `input` on
// its standard input. A run that does not end within 30 s or ends in an error is a test
// failure, with what Python wrote on its error output.
QByteArray runPython(const char* script, const QByteArray& input);

// A message as Python's mail package (policy "default") reads it.
struct PythonMail {
    QString subject;
    QString from;
    QString to;
    QString body;  // the plain text part, "\n" line ends
    QStringList fileNames;
    QList<QByteArray> files;  // each attachment's bytes, decoded
};
PythonMail readByPython(const QByteArray& message);

}  // namespace testing_support
