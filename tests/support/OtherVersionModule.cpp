// A module of another version: it is found under the module's name and answers its
// entry, but its table states a version this program does not have and holds nothing
// behind it, so that a program that called through it would crash at the first call.
// One source for the three modules; each build of it bears one module's name.

#include "BrowserEngine.h"
#include "mail/MailEngine.h"
#include "secrets/SecretsEngine.h"

namespace {

template <typename Table>
Table otherVersion() {
    Table table{};
    table.stamp = paths::moduleStamp<Table>();
    ++table.stamp.version;
    return table;
}

const mail::MailEngine kMail = otherVersion<mail::MailEngine>();
const secrets::SecretsEngine kSecrets = otherVersion<secrets::SecretsEngine>();
const BrowserEngine kBrowser = otherVersion<BrowserEngine>();

}  // namespace

namespace mail {
extern "C" Q_DECL_EXPORT const MailEngine* tovaroMailEngine() { return &kMail; }
}  // namespace mail

namespace secrets {
extern "C" Q_DECL_EXPORT const SecretsEngine* tovaroSecretsEngine() { return &kSecrets; }
}  // namespace secrets

extern "C" Q_DECL_EXPORT const BrowserEngine* tovaroBrowserEngine() { return &kBrowser; }
