/*
 * Pipes a message into a short Python script and reads the JSON it prints back into a PythonMail.
 * Failed expectations are recorded without stopping the caller, so a broken run also reaches the
 * JSON parser, which then gives an empty object and empty fields.
 */
#include "support/mail/PythonMail.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace testing_support {

QByteArray runPython(const char* script, const QByteArray& input) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(input);
    // The script reads its input to the end, so without this close it would wait until the
    // timeout. Qt closes the channel only after the buffered input is written.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return python.readAllStandardOutput();
}

PythonMail readByPython(const QByteArray& message) {
    // The attachments travel as base64 because JSON text cannot hold arbitrary bytes.
    static const char* script = R"(
import sys, json, base64, email, email.policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
body = m.get_body(preferencelist=('plain',))
out = {'subject': str(m['subject']), 'from': str(m['from']), 'to': str(m['to']),
       'body': body.get_content().replace('\r\n', '\n'),
       'names': [p.get_filename() for p in m.iter_attachments()],
       'files': [base64.b64encode(p.get_payload(decode=True)).decode() for p in m.iter_attachments()]}
sys.stdout.write(json.dumps(out))
)";
    const QJsonObject o = QJsonDocument::fromJson(runPython(script, message)).object();
    PythonMail d;
    d.subject = o[u"subject"].toString();
    d.from = o[u"from"].toString();
    d.to = o[u"to"].toString();
    d.body = o[u"body"].toString();
    for (const QJsonValue& v : o[u"names"].toArray()) d.fileNames << v.toString();
    for (const QJsonValue& v : o[u"files"].toArray())
        d.files << QByteArray::fromBase64(v.toString().toLatin1());
    return d;
}

}  // namespace testing_support
