/*
 * Combines the saved login with the one held in memory: the saved password is recovered first,
 * then gaps are filled, then a loss is judged.
 */
#include "StoredLogin.h"

#include "Account.h"
#include "Settings.h"
#include "secrets/SecretsEngine.h"

namespace account {

StoredLogin readStoredLogin() {
    namespace keys = settings::keys;
    StoredLogin login;
    login.user = settings::readText(keys::popUserId);
    const QString storedPassword = settings::readText(keys::popPassword);
    login.password =
        secrets::recoverStoredPopPassword(storedPassword, login.moduleMissing).value_or(QString());
    if (login.moduleMissing) return {{}, {}, false, true};
    const bool nothingStored = login.user.isEmpty() && storedPassword.isEmpty();
    const bool unreadable = !storedPassword.isEmpty() && login.password.isEmpty();
    const Account& given = current();
    // A given password is not paired with another user's ID: with "a" stored and "b" given, an
    // unreadable password stays empty.
    if ((nothingStored || unreadable) && !given.PopPassword.isEmpty() &&
        (login.user.isEmpty() || login.user == given.PopUserId)) {
        login.user = given.PopUserId;
        login.password = given.PopPassword;
    }
    login.passwordLost = unreadable && login.password.isEmpty();
    return login;
}

}  // namespace account
