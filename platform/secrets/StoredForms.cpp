// The parts of Secrets.h that need neither libsodium nor libsecret: the client calls
// them at start, before any password is needed.

#include <sys/prctl.h>

#include "secrets/Secrets.h"

namespace secrets {

void keepOutOfCoreFiles() { (void)::prctl(PR_SET_DUMPABLE, 0L, 0L, 0L, 0L); }

bool isProtected(const QString& stored) { return stored.startsWith(kProtectedPrefix); }

bool isStartupPasswordHashed(const QString& stored) { return stored.startsWith(kHashedPrefix); }

}  // namespace secrets
