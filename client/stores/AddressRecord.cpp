/*
 * Turns a name and an address into a fixed-length CP932 record and back, and appends, reads or
 * removes such records in the address book file. Writing goes through makeAddressRecord(), which
 * checks the text before the file is touched; reading goes through addressEntry(). Record numbers
 * are positions, so one obtained before a removal may afterwards mean another entry.
 */
#include "AddressRecord.h"

#include "CcRecord.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace stores {

QString addressBookPath() { return paths::dataPath(u"kvldata20.data"_s); }
QString addressBookTempPath() { return paths::dataPath(u"KVLDATA20.TMP"_s); }
records::RecordFile addressBook() { return records::RecordFile(addressBookPath(), kAddressLayout); }

std::optional<QByteArray> makeAddressRecord(const QString& name, const QString& address) {
    if (!text::encodeCp932Exact(name) || !text::encodeCp932Exact(address)) return std::nullopt;
    // The blanks are the padding of both text fields. The parts fill the record exactly: name 0 to
    // 89, line end 90 and 91, flag 92 and 93, address 94 to 183.
    QByteArray record(kAddressRecordLength, ' ');
    writeTextField(record.data(), kAddressNameField, name);
    record[kAddressLineEndOffset] = '\r';
    record[kAddressLineEndOffset + 1] = '\n';
    records::setFlagOf(record.data(), kAddressLayout, 1);
    writeTextField(record.data(), kAddressAddressField, address);
    return record;
}

// The record must hold all 184 bytes, because sliced() does not shorten a range that runs past the
// end.
AddressEntry addressEntry(QByteArrayView record) {
    const auto field = [record](MailField f) {
        return readTextField(record.sliced(f.offset, f.width));
    };
    return {field(kAddressNameField), field(kAddressAddressField)};
}

platform::Result<int> WriteAddressRecord(const QString& name, const QString& address) {
    const std::optional<QByteArray> record = makeAddressRecord(name, address);
    if (!record)
        return platform::Status::failure(
            u"名前かメールアドレスに登録できない文字が含まれています：%1\n"
            u"この文字を除いてから登録して下さい。"_s.arg(
                text::charactersWithoutCp932(name + address).join(QString())));
    return addressBook().append(record->constData());
}

// A failed read gives a failure, while a number without a record gives a success that holds
// nothing; callers have to test both.
platform::Result<std::optional<AddressEntry>> readAddressEntry(int n) {
    QByteArray record(kAddressRecordLength, '\0');
    const platform::Result<bool> read = addressBook().read(n, record.data());
    if (!read) return read.status();
    if (!read.value()) return std::optional<AddressEntry>();
    return std::optional<AddressEntry>(addressEntry(record));
}

platform::Status removeAddressRecord(int n) {
    return addressBook().compact(addressBookTempPath(), {n});
}

}  // namespace stores
