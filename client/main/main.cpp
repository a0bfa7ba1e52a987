#include <QApplication>

#include "MainForm.h"
#include "app/AppSetup.h"

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    forms::mainForm()->show();
    return app.exec();
}
