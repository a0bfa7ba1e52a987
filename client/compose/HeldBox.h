#pragma once
// The two hold boxes: mails the user put aside in the compose window (kvldata10.data)
// and replies put aside in the reply window (kvldata11.data). Each is a mail store whose
// record k is row k of the window's held list; the Date field is never filled and stays
// as NUL bytes, since nothing reads it.

#include <QString>
#include <QStringList>
#include <optional>

#include "MailRecord.h"
#include "MailStore.h"
#include "Status.h"

namespace compose {

struct HeldMail {
    QString to;
    QString subject;
    QString body;
};

class HeldBox {
  public:
    // store is Store::HeldMail or Store::HeldReply.
    explicit HeldBox(stores::Store store) : store_(store) {}

    // The Body field takes 32,000 bytes; a longer body would be cut when held.
    static constexpr int kBodyBytes = stores::kBodyField.width;
    // The bytes the body takes in the Body field, trimmed and with CR LF line ends.
    static qsizetype bodyBytes(const QString& body);

    // Appends a held record (texts trimmed of blanks) and gives its number.
    platform::Result<int> hold(const HeldMail& mail) const;
    // The Subject field of every record, record 1 first; a missing box lists nothing.
    platform::Result<QStringList> subjects() const;
    // Record n as the windows recall it, trimmed; nothing when no record n exists.
    platform::Result<std::optional<HeldMail>> read(int n) const;
    // Removes record n; the records after it move up by one.
    platform::Status remove(int n) const;

    QString path() const { return stores::storePath(store_); }

  private:
    stores::Store store_;
};

}  // namespace compose
