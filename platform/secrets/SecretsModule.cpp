// The secrets module: the password routines on libsodium and libsecret behind
// SecretsEngine.

#include "secrets/Secrets.h"
#include "secrets/SecretsEngine.h"

namespace secrets {
namespace {

const SecretsEngine kEngine{
    paths::moduleStamp<SecretsEngine>(),
    protectPopPassword,
    recoverPopPassword,
    hashStartupPassword,
    checkStartupPassword,
};

}  // namespace

extern "C" Q_DECL_EXPORT const SecretsEngine* tovaroSecretsEngine() { return &kEngine; }

}  // namespace secrets
