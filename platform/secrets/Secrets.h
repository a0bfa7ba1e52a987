#pragma once
// The two passwords the client keeps in its settings files, in forms that can stay there.
//
// Settings values are read back cut at 255 bytes and written in CP932, so every stored
// form here is short ASCII. A value written by an older version in plain text is still
// accepted as it stands; the caller stores it in the protected form at its next write.
//
// Nothing here logs, shows or keeps a password.
//
// The routines that need libsodium or libsecret live in the secrets module
// (SecretsEngine.h); the client reaches them only through it. keepOutOfCoreFiles and
// the tests of a stored form need neither and are the client's own.

#include <QLatin1String>
#include <QString>
#include <optional>

#include "Status.h"

namespace secrets {

// Marks the process not dumpable: no core file, and no other process of the user may
// read its memory, where a password lies in the clear. Every function below that takes
// or gives a password calls it; a program that holds passwords in its windows calls it
// before it starts.
void keepOutOfCoreFiles();

// The POP password: encrypted, because the client must send it to the server. The key
// lives outside the settings files (see KeyStore.h).

// Our encrypted form (kProtectedPrefix followed by base64), as opposed to an older plain
// value.
inline constexpr QLatin1String kProtectedPrefix("tvsb1:");
bool isProtected(const QString& stored);

// The longest POP password, in UTF-8 bytes, whose stored form still fits in 255 bytes
// (146: as many ASCII characters, or 48 Japanese ones).
constexpr qsizetype kMaxPopPasswordBytes = 146;

// The text to store for plain; the empty password is stored as the empty text. Fails,
// with a message for the user, when the password is too long or no key can be made.
platform::Result<QString> protectPopPassword(const QString& plain);

// The password in a stored value: an older plain value as it stands; for our form, the
// decrypted password, or nothing when it cannot be read (the key was lost or replaced,
// the value was cut or damaged). Nothing means "no password saved": the user is asked
// again.
std::optional<QString> recoverPopPassword(const QString& stored);

// The start-up password: only ever checked, so stored as a one-way Argon2id hash.

// Our hashed form ("$argon2id$…"), as opposed to an older plain value.
inline constexpr QLatin1String kHashedPrefix("$argon2id$");
bool isStartupPasswordHashed(const QString& stored);

// The text to store for plain, about 100 ASCII characters; the empty password ("no
// start-up password") stays the empty text.
platform::Result<QString> hashStartupPassword(const QString& plain);

// Whether typed is the password stored. An older plain value must match exactly: letter
// case and every blank count.
bool checkStartupPassword(const QString& typed, const QString& stored);

}  // namespace secrets
