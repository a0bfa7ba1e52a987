/*
 * Each mailEngine() call hands the current time limits and CA file to the module's table before
 * returning it; loadedMailEngine() only reads the remembered pointer, null until a call has
 * succeeded.
 */
#include "mail/MailEngine.h"

#include <atomic>

#include "paths/Modules.h"

namespace mail {

namespace {

std::atomic<const MailEngine*> loaded{nullptr};

}  // namespace

const MailEngine* mailEngine() {
    const MailEngine* e =
        paths::moduleTable<MailEngine>(QString::fromUtf16(kMailModule), "tovaroMailEngine");
    if (!e) return nullptr;
    e->setTimeouts(timeouts());
    e->setCaFile(caFile());
    loaded = e;
    return e;
}

const MailEngine* loadedMailEngine() { return loaded; }

QString mailModuleMissing(const QString& task) {
    return paths::missingModuleText(QString::fromUtf16(kMailModule), task);
}

}  // namespace mail
