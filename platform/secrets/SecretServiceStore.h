#pragma once
// The POP password key in the user's Secret Service (through libsecret). Every exchange
// is bounded in time and never starts a bus of its own, so a missing or stuck service
// costs a few seconds at most and never shows anything.

#include "secrets/KeyStore.h"

namespace secrets::secret_service {

// A session bus this process could reach without launching one.
bool sessionBusAvailable();

enum class Outcome {
    Found,        // key holds the stored key
    Absent,       // the service answered and holds no key of ours
    Locked,       // it holds one, but behind a locked keyring
    Damaged,      // it holds something under our name that is not a key
    Unreachable,  // no answer in time, or no service on the bus
};

struct Lookup {
    Outcome outcome = Outcome::Unreachable;
    Key key;
};

Lookup lookupKey();

// True once the service has accepted the key.
bool storeKey(const Key& key);

}  // namespace secrets::secret_service
