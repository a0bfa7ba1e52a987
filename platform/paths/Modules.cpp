#include "paths/Modules.h"

#include <QCoreApplication>
#include <QLibrary>
#include <mutex>

namespace paths {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

}  // namespace

QString moduleFolder() {
    const QString named = qEnvironmentVariable("TOVARO_MODULE_DIR");
    if (!named.isEmpty()) return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib");
}

void (*moduleEntry(const QString& name, const char* entry))() {
    std::lock_guard guard(lock());
    // The whole file name: QLibrary would otherwise also try other names for it.
    QLibrary module(moduleFolder() + u'/' + name + QStringLiteral(".so"));
    // QLibrary keeps a loaded module for the process; a second load is a look-up.
    if (!module.load()) return nullptr;
    return module.resolve(entry);
}

QString missingModuleText(const QString& name, const QString& task) {
    return QStringLiteral(
               "%1に必要なファイル「lib/%2.so」が見つからないか、読み込めません。\n"
               "プログラムをインストールし直してください。")
        .arg(task, name);
}

}  // namespace paths
