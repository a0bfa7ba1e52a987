#pragma once
// The account: program-wide values read from the account file korvel.ini at start-up
// and replaced by the settings window, and the account file's reading and writing.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "Status.h"

namespace account {

// The account values of this run.
struct Account {
    QString SmtpServer;
    QString Pop3Server;
    QString OwnAddress;         // read and set through client::state(), which tells its changes
    std::int16_t ApopFlag = 0;  // not 0: log in with APOP
    bool SmtpAuth = false;      // sends log in to the SMTP server with the POP login
    QString PopUserId;
    QString PopPassword;
};

// The one set of account values, read at start-up and replaced by the settings window.
Account& current();

struct AccountFileValues {
    QString smtp;
    QString pop3;
    QString mail;
    std::int16_t apop = 0;
    bool smtpAuth = false;  // a file without its line means off
};

// korvel.ini in the program folder.
QString accountFilePath();

// Applies the lines of an account file to values: a line counts when it starts with
// exactly "SMTP=", "POP3=", "MAIL=" or "APOP="; its value is at most 100 characters
// from the sixth on; a later line of a kind wins. A line starting with "SMTPAUTH=" sets
// the SMTP login switch as "APOP=" sets APOP. Other lines are skipped.
void applyAccountLines(const QByteArray& fileBytes, AccountFileValues& values);

// The "APOP=" value (and the "SMTPAUTH=" one, which is on when it is not 0): the number
// it starts with after leading blanks, rounded to a whole number; a number too large for
// 16 bits still means APOP (1).
std::int16_t apopValue(const QString& text);

// Reads the account file into values; false when the file does not exist, leaving the
// values as they were.
bool readAccountFile(const QString& path, AccountFileValues& values);

// Writes the four lines "SMTP=", "POP3=", "MAIL=", "APOP=" (the number with a blank in
// place of a plus sign) and then "SMTPAUTH= 1" or "SMTPAUTH= 0", each ended by CR LF,
// replacing the file whole. A value holding a
// CR, an LF or a NUL is refused and the file is left as it was.
platform::Status writeAccountFile(const QString& path, const AccountFileValues& values);

}  // namespace account
