/*
 * Builds test mails purely from their index, so the same number gives the same bytes in each run.
 * sampleMail() joins a common head to a body chosen by the index's last digit, writes it with bare
 * LF, and converts the finished mail to CR LF once at the end.
 */
#pragma once
// The mails the receiving benchmarks take from a local server: seven in ten
// short Japanese notes, two long newsletters, one with a 300 KB attachment.

#include <QByteArray>

namespace bench_mails {

// Input must hold bare LF only: an existing CR LF would become CR CR LF.
inline QByteArray crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

inline QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray out;
    // mid() returns a shorter last piece: 307,200 bytes encode to 409,600 characters, giving 5,389
    // full lines and one of 36.
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + '\n';
    return out;
}

inline QByteArray sampleMail(int i) {
    const QByteArray head =
        "From: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?= <taro@example.jp>\nTo: alice@example.jp\n"
        "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROJCpDTiRpJDsbKEI=?= " +
        QByteArray::number(i) + "\nDate: Thu, 17 Dec 2026 15:20:46 +0900\nMIME-Version: 1.0\n";
    // The escape sequences switch to two-byte characters and back to ASCII before the line break,
    // so each repeated line stands alone.
    const QByteArray jisLine = "\x1b$BK\\J8$N9T$G$9!#F|K\\8l$N%F%-%9%H$,B3$-$^$9!#\x1b(B\n";
    switch (i % 10) {
        case 7:
        case 8: {
            QByteArray body;
            for (int l = 0; l < 600; ++l)
                body += "=E6=97=A5=E6=9C=AC=E8=AA=9E line " + QByteArray::number(l) + "\n";
            return crlf(head +
                        "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
                        "quoted-printable\n\n" +
                        body);
        }
        case 9: {
            QByteArray file(300 * 1024, '\0');
            // The pattern repeats after 256 bytes, and the index shifts it: mail 9 starts 9, 40,
            // 71, mail 19 starts 19, 50, 81.
            for (qsizetype b = 0; b < file.size(); ++b) file[b] = char((b * 31 + i) & 0xFF);
            return crlf(head +
                        "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\n"
                        "Content-Type: text/plain; charset=ISO-2022-JP\n\n" +
                        jisLine.repeated(20) +
                        "--B\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
                        "Content-Disposition: attachment; filename*=UTF-8''%E8%B3%87%E6%96%99" +
                        QByteArray::number(i) + ".pdf\n\n" + base64Lines(file) + "--B--\n");
        }
        default:
            return crlf(head + "Content-Type: text/plain; charset=ISO-2022-JP\n\n" +
                        jisLine.repeated(30));
    }
}

}  // namespace bench_mails
