// The floor of the client's cold start: a bare Qt window of the client's size showing
// one line of Japanese text, so that it pays for the fonts as the client does, and
// nothing else: none of the client's own application set-up.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel w(QStringLiteral("メールの着信件数を表示します。"));
    w.setWindowTitle(QStringLiteral("bare window"));
    w.resize(521, 389);
    w.show();
    return app.exec();
}
