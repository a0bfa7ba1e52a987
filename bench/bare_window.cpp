// The floor of the client's cold start: a bare Qt window of the same size, with the
// same application set-up, shown as soon as the application object exists.

#include <QApplication>
#include <QWidget>

#include "app/AppSetup.h"

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare window"));
    w.resize(521, 389);
    w.show();
    return app.exec();
}
