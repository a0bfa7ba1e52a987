// Writes the settings file that ships beside the viewer, with readable colours.
//
//   columbra_ini PATH             writes PATH afresh
//   columbra_ini PATH --if-missing  writes PATH only when there is none (a user's
//                                   colours are never replaced)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "ViewerSettings.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: columbra_ini PATH [--if-missing]\n");
        return 2;
    }
    const QString path = args.at(1);
    const bool ifMissing = args.size() > 2 && args.at(2) == u"--if-missing";
    if (QFileInfo::exists(path)) {
        if (ifMissing) return 0;
        QFile::remove(path);
    }
    QDir().mkpath(QFileInfo(path).path());
    const platform::Status text = columbra::writeTextColour(path, columbra::kReadableText);
    const platform::Status back =
        text ? columbra::writeBackgroundColour(path, columbra::kReadableBackground) : text;
    if (!back) {
        std::fprintf(stderr, "columbra_ini: %s\n", qUtf8Printable(back.message()));
        return 1;
    }
    return 0;
}
