// Pictures of the vertical-text viewer for review: a Japanese mail handed over as the
// client hands it over, shown in the shipped colours and in colours a user picked, and a
// page of prose.
//
//   columbra_shots OUT_DIR

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Form1.h"
#include "app/AppSetup.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

const char16_t kMail[] =
    u"佐藤様\n"
    u"\n"
    u"いつも大変お世話になっております。\n"
    u"先日お問い合わせいただいた件につきまして、ご連絡いたします。\n"
    u"次回の打ち合わせは、【来週火曜日】の午後二時からとなりました。\n"
    u"場所は本社ビル三階の会議室（第二会議室）です。\n"
    u"当日は資料『新商品のご案内』をお持ちください。\n"
    u"ご不明な点がございましたら、お気軽にお問い合わせください。\n"
    u"\n"
    u"今後ともどうぞよろしくお願いいたします。\n"
    u"ーーーーーーーーーー\n"
    u"鈴木一郎\n"
    u"電話：０３-１２３４-５６７８\n";

// Prose as a page of a letter or a diary: small kana in nearly every line, an ellipsis,
// a dash, brackets and the long vowel mark.
const char16_t kProse[] =
    u"夏の旅の思い出\n"
    u"\n"
    u"去年の夏、私たちは家族で北海道へ旅行に行った。\n"
    u"朝早く出発したので、みんなちょっと眠そうだった。\n"
    u"「ねえ、まだ着かないの？」と妹のゆうちゃんが何度も聞く。\n"
    u"車窓の景色は……まるで絵はがきのようだった。\n"
    u"牧場ではキャラメル作りを体験し、ジャムもお土産に買った。\n"
    u"旅行中いちばんの楽しみは、しょうゆ味のジンギスカン。\n"
    u"夜は星空を眺めて、ゆっくり過ごした。\n"
    u"きっと、また行こうね――そう約束して、眠りについた。\n";

bool handOver(const QString& folder, const char16_t* text) {
    // As the client writes it: CR LF line breaks, one more CR LF at the end.
    QString body = QString::fromUtf16(text);
    body.replace(u'\n', QStringLiteral("\r\n"));
    return writeFile(folder + QStringLiteral("/test.txt"), text::encodeCp932(body));
}

int shoot(columbra::Form1* w, const QString& path) {
    w->show();
    w->raise();
    settle(400);
    return w->grab().save(path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsSet("TOVARO_PROGRAM_DIR")
                               ? paths::dataPath(QStringLiteral("DATA\\Edata"))
                               : scratch.path();
    QDir().mkpath(folder);
    if (!handOver(folder, kMail)) return 1;

    int failed = 0;
    {
        columbra::Form1 w(folder);
        w.load();
        failed += shoot(&w, out + QStringLiteral("/columbra-mail.png"));
    }
    if (!handOver(folder, kProse)) return 1;
    {
        columbra::Form1 w(folder);
        w.load();
        failed += shoot(&w, out + QStringLiteral("/columbra-prose.png"));
    }
    if (!handOver(folder, kMail)) return 1;
    // White on dark blue, as a user might choose, from a settings file of that run.
    QFile::remove(folder + QStringLiteral("/ini.ini"));
    if (!writeFile(folder + QStringLiteral("/ini.ini"),
                   QByteArrayLiteral("[EXEINI]\r\nNUMBER=16777215\r\nNUMBER2=6697728\r\n")))
        return 1;
    {
        columbra::Form1 w(folder);
        w.load();
        w.Command1_Click();  // →: the later columns, to the left, come into view
        failed += shoot(&w, out + QStringLiteral("/columbra-colours.png"));
    }
    return failed;
}
