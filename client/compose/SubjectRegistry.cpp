/*
 * Keeps registered subjects as fixed-length records in a file and mirrors them in memory as rows
 * with record numbers. Registering and deleting change the file and then load it again, which also
 * drops the selection. A pick reads its record afresh through the selected row's number and sets
 * the pick flag; a delete needs both that flag and a selected row.
 */
#include "SubjectRegistry.h"

#include <QFile>
#include <cmath>

#include "CcRecord.h"
#include "SubjectRecord.h"
#include "records/RecordFile.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace compose {

// A press at (300, 150) and a drop at (1080, 2040) give (780, 1890). Halves round away from zero:
// 10.5 becomes 11, -10.5 becomes -11.
QPoint movedListPosition(QPointF pressTwips, QPointF dropTwips) {
    const QPointF at = dropTwips - pressTwips;
    return {int(std::lround(at.x())), int(std::lround(at.y()))};
}

namespace {

records::RecordFile registryFile(const QString& path) {
    return records::RecordFile(path, stores::kSubjectLayout);
}

Notice failureNotice(const platform::Status& s) { return {s.message(), NoticeIcon::Exclamation}; }

}  // namespace

SubjectRegistry::SubjectRegistry() : path_(stores::subjectFilePath()) {}

// Records count from 1, which leaves 0 free for "none". The sign is tested before the cast, since
// a negative row would turn into a huge size_t.
int SubjectRegistry::recordOfRow(int row) const {
    return row >= 0 && size_t(row) < records_.size() ? records_[size_t(row)] : 0;
}

void SubjectRegistry::setSelectedRow(int row) {
    selected_ = row >= 0 && row < rows_.size() ? row : -1;
}

platform::Status SubjectRegistry::LoadSubjectList() {
    rows_.clear();
    records_.clear();
    selected_ = -1;
    const records::RecordFile file = registryFile(path_);
    const platform::Result<int> n = file.count();
    if (!n) return n.status();
    const platform::Result<QByteArray> block = file.readPrefixes(stores::kSubjectRecordLength);
    if (!block) return block.status();
    const QByteArray& bytes = block.value();
    int record = 0;
    // A tail shorter than a record gives no row: at 204 bytes a record, 500 bytes give two rows.
    for (qsizetype at = 0; at + stores::kSubjectRecordLength <= bytes.size();
         at += stores::kSubjectRecordLength) {
        rows_ << stores::subjectField(
            QByteArrayView(bytes).sliced(at, stores::kSubjectRecordLength));
        records_.push_back(++record);
    }
    return platform::Status::success();
}

platform::Result<int> SubjectRegistry::WriteSubjectRecord(const QString& subject) {
    const std::optional<QByteArray> record = stores::makeSubjectRecord(subject);
    if (!record)
        return platform::Status::failure(
            u"件名に登録できない文字が含まれています：%1\n"
            u"この文字を除いてから登録して下さい。"_s.arg(
                text::charactersWithoutCp932(subject).join(QString())));
    return registryFile(path_).append(record->constData());
}

std::optional<Notice> SubjectRegistry::RegisterSubject(const QString& subjectBox) {
    if (subjectBox.isEmpty()) return Notice{kEmptySubjectMessage, NoticeIcon::Information};
    const platform::Result<int> n = WriteSubjectRecord(subjectBox);
    // Loaded even when the write failed, so that the rows follow the file; the write's failure is
    // then reported ahead of the load's.
    const platform::Status loaded = LoadSubjectList();
    if (!n) return failureNotice(n.status());
    if (!loaded) return failureNotice(loaded);
    return std::nullopt;
}

SubjectRegistry::Pick SubjectRegistry::PickSubject(QPointF pressTwips) {
    // Press point and flag are kept even when a notice comes back, since a drag may follow from a
    // press on no row.
    press_ = pressTwips;
    pickFlag_ = true;
    const int n = recordOfRow(selected_);
    if (n == 0) return {std::nullopt, Notice{kNoSelectionMessage, NoticeIcon::Exclamation}};
    QByteArray record(stores::kSubjectRecordLength, '\0');
    const platform::Result<bool> read = registryFile(path_).read(n, record.data());
    if (!read) return {std::nullopt, failureNotice(read.status())};
    // A record that went meanwhile (the file changed behind the list) gives no subject.
    if (!read.value()) return {std::nullopt, Notice{kNoSelectionMessage, NoticeIcon::Exclamation}};
    return {text::trimBlanks(stores::subjectField(record)), std::nullopt};
}

std::optional<Notice> SubjectRegistry::DeleteSubject(const Confirm& confirm) {
    const int n = recordOfRow(selected_);
    if (!pickFlag_ || n == 0) return Notice{kNoSelectionMessage, NoticeIcon::None};
    const bool yes = confirm(kDeleteQuestion);
    // The flag goes whatever the answer: after a "No" the selection stays, but a new press is
    // needed before the question comes again.
    pickFlag_ = false;
    if (!yes) return std::nullopt;
    // The file is replaced by a copy without the record and never written in place: a
    // delete cut short leaves every subject as it was.
    const platform::Status removed = registryFile(path_).compact(stores::subjectTempPath(), {n});
    const platform::Status loaded = LoadSubjectList();
    if (!removed) return failureNotice(removed);
    if (!loaded) return failureNotice(loaded);
    return std::nullopt;
}

}  // namespace compose
