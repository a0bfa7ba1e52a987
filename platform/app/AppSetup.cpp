#include "app/AppSetup.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace platform {

bool haveDesktopSession(const char* argv0) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    const QString program = QString::fromLocal8Bit(argv0 ? argv0 : "");
    const QString name = QFileInfo(program).fileName();
    const QString line =
        QStringLiteral(
            "%1: デスクトップのセッション (X11 または Wayland) の中で起動してください。"
            "画面なしで試すには: xvfb-run -a %2 / "
            "%1 needs a desktop session (X11 or Wayland); "
            "to try it without one: xvfb-run -a %2\n")
            .arg(name, program);
    std::fputs(line.toUtf8().constData(), stderr);
    return false;
}

void prepareApplication(bool pageAtStart) {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (pageAtStart) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setUpApplication(QApplication& app) {
    // The system's Qt translations, whatever language the session is set to: the
    // program speaks Japanese throughout. Without them Qt's texts stay English.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;

    QFont font(QString::fromUtf16(kApplicationFontFamily));
    font.setPointSize(kApplicationFontPointSize);
    app.setFont(font);
    app.setQuitOnLastWindowClosed(false);
}

}  // namespace platform
