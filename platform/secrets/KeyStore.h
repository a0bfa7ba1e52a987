#pragma once
// Where the key that encrypts the POP password lives: the user's Secret Service when one
// answers, otherwise a key file that only the user can read.
//
// The choice must stay the same from one run to the next, or a password saved under one
// key would be read with another. So a key file, once it exists, always wins; the Secret
// Service is asked only when there is none; and a new key file is written only when the
// Secret Service is out of reach or refuses to keep the key.

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

#include "Status.h"

namespace secrets {

enum class KeyStoreChoice {
    Automatic,  // a key file if one exists, then the Secret Service, then a new key file
    FileOnly,   // the key file alone; the Secret Service is never contacted
};

// For tests and for users without a keyring. The environment variable
// TOVARO_SECRET_STORE=file forces FileOnly whatever is chosen here.
void setKeyStoreChoice(KeyStoreChoice choice);

// $XDG_CONFIG_HOME/tovaro/secret.key, or ~/.config/tovaro/secret.key when
// XDG_CONFIG_HOME is unset or not an absolute path.
QString keyFilePath();

// A secretbox key, wiped from memory when it goes away.
class Key {
  public:
    static constexpr std::size_t kSize = 32;

    Key() = default;
    Key(const Key& other) = default;
    Key& operator=(const Key& other) = default;
    ~Key();

    static Key random();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }

  private:
    std::array<unsigned char, kSize> bytes_{};
};

// The key, created and stored on first need.
platform::Result<Key> popPasswordKey();

// The key if one is stored; nothing when there is none or it cannot be read. Never creates
// one: a missing key means no saved password can be read, whatever is saved next.
std::optional<Key> existingPopPasswordKey();

// False when libsodium cannot start (no usable random source); nothing here works then.
bool sodiumReady();

}  // namespace secrets
