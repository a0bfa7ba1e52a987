#pragma once
// What the secrets module (tovaro-secrets, loaded at first use) gives the client: the
// password routines of Secrets.h that need libsodium or libsecret. A start without a
// start-up password maps neither; the first password that is checked, stored or
// recovered loads the module.

#include <QString>
#include <optional>

#include "Status.h"
#include "paths/Modules.h"

namespace secrets {

struct SecretsEngine {
    // Raised with every change to this table.
    static constexpr std::uint32_t kVersion = 1;
    paths::ModuleStamp stamp;

    platform::Result<QString> (*protectPopPassword)(const QString& plain);
    std::optional<QString> (*recoverPopPassword)(const QString& stored);
    platform::Result<QString> (*hashStartupPassword)(const QString& plain);
    bool (*checkStartupPassword)(const QString& typed, const QString& stored);
};

// The module's one exported function.
extern "C" const SecretsEngine* tovaroSecretsEngine();

inline constexpr char16_t kSecretsModule[] = u"tovaro-secrets";

// The module's table, the module loaded on first need; nothing when it cannot be
// loaded (secretsModuleMissing() then says so for the task).
const SecretsEngine* secretsEngine();
QString secretsModuleMissing(const QString& task);

// A stored POP password as recoverPopPassword reads it: an older plain value as it
// stands, without the module; our encrypted form through the module. Nothing when it
// cannot be read; moduleMissing tells whether that is because the module is missing.
std::optional<QString> recoverStoredPopPassword(const QString& stored, bool& moduleMissing);

}  // namespace secrets
