#include <QApplication>

#include "MainForm.h"
#include "app/AppSetup.h"

int main(int argc, char** argv) {
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    // Loading the main window is the start-up; it shows the window itself, or
    // the password prompt first.
    forms::mainForm();
    return app.exec();
}
