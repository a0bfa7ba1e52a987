// The floor of the client's cold start: a bare Qt window of the client's size showing
// one line of Japanese text, and nothing else: none of the client's own application
// set-up. With --client-font it shows the line in the font the client sets for all its
// windows, the one cost of the set-up that any window of that look pays; without, in
// whatever font Qt falls back to.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <cstring>

#include "app/AppSetup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--client-font") == 0) {
        QFont font(QString::fromUtf16(platform::kApplicationFontFamily));
        font.setPointSize(platform::kApplicationFontPointSize);
        app.setFont(font);
    }
    QLabel w(QStringLiteral("メールの着信件数を表示します。"));
    w.setWindowTitle(QStringLiteral("bare window"));
    w.resize(521, 389);
    w.show();
    return app.exec();
}
