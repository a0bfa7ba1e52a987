/*
 * Turns held mails into records of one mail store and back. Nothing is cached: each call goes to
 * the store by its path, and records count from 1, so a caller's numbers above n are stale once
 * remove(n) succeeds.
 */
#include "HeldBox.h"

#include <QFileInfo>

#include "text/Cp932.h"
#include "text/Strings.h"

namespace compose {

qsizetype HeldBox::bodyBytes(const QString& body) {
    // Trimmed as hold() trims it, so the count matches what is stored: "a\nb" takes 4 bytes, its
    // LF becoming CR LF.
    return text::encodeCp932(text::toCrLf(text::trimBlanks(body))).size();
}

platform::Result<int> HeldBox::hold(const HeldMail& mail) const {
    stores::MailRecord record;
    record.setSubject(text::trimBlanks(mail.subject));
    // The From field carries the recipient here; read() takes it back from there into the mail's
    // to.
    record.setFrom(text::trimBlanks(mail.to));
    record.setBody(text::trimBlanks(mail.body));
    record.setLineEnd();
    record.setLiveFlag(1);
    return stores::AppendRecord(path(), record);
}

platform::Result<QStringList> HeldBox::subjects() const {
    QStringList out;
    // Listing never creates the box: a box that does not exist is empty.
    if (!QFileInfo::exists(path())) return out;
    const platform::Result<int> count = stores::CountRecords(path());
    if (!count) return count.status();
    stores::MailRecord record;
    for (int n = 1; n <= count.value(); ++n) {
        const platform::Result<bool> got = stores::ReadRecord(path(), n, record);
        if (!got) return got.status();
        // A store that ends before the counted number gives the subjects read so far, not a
        // failure.
        if (!got.value()) break;
        out << record.subject();
    }
    return out;
}

platform::Result<std::optional<HeldMail>> HeldBox::read(int n) const {
    stores::MailRecord record;
    const platform::Result<bool> got = stores::ReadRecord(path(), n, record);
    if (!got) return got.status();
    if (!got.value()) return std::optional<HeldMail>();
    return std::optional<HeldMail>(HeldMail{text::trimBlanks(record.from()),
                                            text::trimBlanks(record.subject()),
                                            text::trimBlanks(record.body())});
}

platform::Status HeldBox::remove(int n) const {
    return stores::CompactStore(path(), stores::storeTempPath(store_), {n});
}

}  // namespace compose
