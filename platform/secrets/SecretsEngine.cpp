/*
 * Reaches the password routines through the loaded module's function table, and answers without
 * the module where a stored value is still plain text.
 */
#include "secrets/SecretsEngine.h"

#include "paths/Modules.h"
#include "secrets/Secrets.h"

namespace secrets {

const SecretsEngine* secretsEngine() {
    return paths::moduleTable<SecretsEngine>(QString::fromUtf16(kSecretsModule),
                                             "tovaroSecretsEngine");
}

QString secretsModuleMissing(const QString& task) {
    return paths::missingModuleText(QString::fromUtf16(kSecretsModule), task);
}

// The flag is reset first, so a plain value or an unreadable one leaves it false; only a failed
// load sets it.
std::optional<QString> recoverStoredPopPassword(const QString& stored, bool& moduleMissing) {
    moduleMissing = false;
    keepOutOfCoreFiles();
    if (!isProtected(stored)) return stored;
    const SecretsEngine* e = secretsEngine();
    moduleMissing = !e;
    return e ? e->recoverPopPassword(stored) : std::nullopt;
}

}  // namespace secrets
