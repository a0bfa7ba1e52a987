#pragma once
// The POP login the program keeps: the ID and the encrypted password of iniIdPass.ini, read
// anew for every receive, and for every send that logs in to the SMTP server with it.

#include <QString>

namespace account {

struct StoredLogin {
    QString user;
    QString password;
    // A saved password was there and could not be recovered.
    bool passwordLost = false;
    // The saved password needs the secrets module, and it is missing: nothing was read
    // (secrets::secretsModuleMissing words it).
    bool moduleMissing = false;
};

// The login from its file; a login given with "OK" but not saved (current().PopUserId and
// PopPassword) stands in when the file holds none or its password cannot be recovered.
StoredLogin readStoredLogin();

}  // namespace account
