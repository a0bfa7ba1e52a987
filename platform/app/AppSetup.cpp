#include "app/AppSetup.h"

#include <unistd.h>

#include <QApplication>
#include <QFont>

namespace platform {

void prepareApplication() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setUpApplication(QApplication& app) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    app.setFont(font);
    app.setQuitOnLastWindowClosed(false);
}

}  // namespace platform
