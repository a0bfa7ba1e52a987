#include "app/AppSetup.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace platform {
namespace {

// Texts of Qt's own dialogs that its Japanese translations lack (they came with newer
// dialogs than the translations). Installed after those, this is asked first and
// answers only for these; every other text goes on to Qt's translations.
class MissingQtTexts final : public QTranslator {
  public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            const char* context;
            const char* source;
            const char16_t* japanese;
        };
        static constexpr Text texts[] = {
            // The print dialog's page list, with its hover text below.
            {"QPrintSettingsOutput", "Pages", u"ページ指定"},
            // Its two-sided printing, on the options tab.
            {"QPrintSettingsOutput", "Double Sided Printing", u"両面印刷"},
            {"QPrintSettingsOutput", "Off", u"しない"},
            {"QPrintSettingsOutput", "Long side binding", u"長辺とじ"},
            {"QPrintSettingsOutput", "Short side binding", u"短辺とじ"},
            {"QPrintSettingsOutput",
             "Specify pages or ranges separated by commas. Ranges are specified by two "
             "numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             u"ページ番号か範囲をコンマで区切って指定します。範囲は二つの番号をハイフンで"
             u"つなぎます。例: 3,5-7,9 で 3、5、6、7、9 ページを印刷します。"},
        };
        if (!context || !sourceText) return QString();
        for (const Text& t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf16(t.japanese);
        return QString();
    }
};

}  // namespace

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
    QCoreApplication::installTranslator(new MissingQtTexts(&app));

    QFont font(QString::fromUtf16(kApplicationFontFamily));
    font.setPointSize(kApplicationFontPointSize);
    app.setFont(font);
    app.setQuitOnLastWindowClosed(false);
}

}  // namespace platform
