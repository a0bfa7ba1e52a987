#pragma once
// The mail record: one mail in a mail store, 32,284 bytes.
//
//   offset  width  field
//        0    100  Subject
//      100     90  Date
//      190     90  From     (the recipient in the sent store and the hold boxes)
//      280  32000  Body     (line breaks as CR LF)
//    32280      2  LineEnd  always 0D 0A
//    32282      2  LiveFlag 16-bit little-endian, 1 as every writer stores it
//
// Texts are CP932, stored from the start of the field and padded with spaces; a field
// that was never filled holds NUL bytes.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>

#include "records/RecordFile.h"

namespace stores {

struct MailField {
    int offset;
    int width;
};

inline constexpr int kMailRecordLength = 32284;
inline constexpr MailField kSubjectField{0, 100};
inline constexpr MailField kDateField{100, 90};
inline constexpr MailField kFromField{190, 90};
inline constexpr MailField kBodyField{280, 32000};
inline constexpr int kLineEndOffset = 32280;
inline constexpr int kLiveFlagOffset = 32282;
inline constexpr records::RecordLayout kMailLayout{kMailRecordLength, kLiveFlagOffset};
// Subject, date and sender: what a store list needs of each record.
inline constexpr int kMailHeaderLength = kBodyField.offset;

// Writing a text field: trim ASCII blanks at both ends, turn line breaks into CR LF,
// encode in CP932 (a character without a CP932 form becomes '?'), cut at the field's
// width without splitting a double-byte character, pad with spaces.
void writeTextField(char* record, MailField field, const QString& text);
// Reading a text field: decode every byte, end at the first NUL, drop trailing
// spaces, turn CR LF into "\n".
QString readTextField(QByteArrayView bytes);

class MailRecord {
  public:
    MailRecord() { bytes_.fill(0); }

    QString subject() const { return field(kSubjectField); }
    QString date() const { return field(kDateField); }
    QString from() const { return field(kFromField); }
    QString body() const { return field(kBodyField); }
    std::int16_t liveFlag() const { return records::flagOf(bytes_.data(), kMailLayout); }

    void setSubject(const QString& s) { writeTextField(bytes_.data(), kSubjectField, s); }
    void setDate(const QString& s) { writeTextField(bytes_.data(), kDateField, s); }
    void setFrom(const QString& s) { writeTextField(bytes_.data(), kFromField, s); }
    void setBody(const QString& s) { writeTextField(bytes_.data(), kBodyField, s); }
    void setLineEnd() {
        bytes_[kLineEndOffset] = '\r';
        bytes_[kLineEndOffset + 1] = '\n';
    }
    void setLiveFlag(std::int16_t flag) { records::setFlagOf(bytes_.data(), kMailLayout, flag); }

    // A record as every writer stores it: the four texts, LineEnd CR LF, LiveFlag 1.
    void fill(const QString& subject, const QString& date, const QString& from,
              const QString& body);
    // The record that staging these texts in the list window gives (the subject,
    // sender and date in its one-line boxes, the body in its text box, each read back
    // and trimmed), built from the texts alone, on any thread.
    static MailRecord staged(const QString& subject, const QString& from, const QString& date,
                             const QString& body);

    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }
    QByteArrayView bytes() const { return QByteArrayView(bytes_.data(), kMailRecordLength); }

  private:
    QString field(MailField f) const {
        return readTextField(QByteArrayView(bytes_.data() + f.offset, f.width));
    }

    std::array<char, kMailRecordLength> bytes_;
};

}  // namespace stores
