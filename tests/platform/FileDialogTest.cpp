// The real file dialog, as the services show it, in a Japanese session: its detail view
// shows each file's size, kind and date whole.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// The session's language, as a Japanese user's: Qt reads it once, before the program's
// own code runs, so it is set as the test program starts.
[[maybe_unused]] const bool kJapaneseSession = [] {
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    return true;
}();

// The cells of the size, kind and date columns that do not show whole: narrower than
// their text with the view's margins, or reaching past the view's right edge.
QStringList cutCells(const QTreeView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->header();
    const int margins =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 1; column <= 3; ++column) {
            const QString text = model->index(row, column, view->rootIndex()).data().toString();
            const int need = view->fontMetrics().horizontalAdvance(text) + margins;
            const int left = header->sectionViewportPosition(column);
            const int has = header->sectionSize(column);
            if (need > has || left + has > view->viewport()->width())
                cut << u"%1 needs %2, has %3 at %4 of %5"_s.arg(text)
                           .arg(need)
                           .arg(has)
                           .arg(left)
                           .arg(view->viewport()->width());
        }
    }
    return cut;
}

TEST(FileDialogInJapanese, SizesKindsAndDatesShowWhole) {
    ASSERT_EQ(QLocale::system().language(), QLocale::Japanese);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A text of 50 KiB and a settings file, both last changed late in a year, when the
    // date is at its longest.
    const QDateTime changed(QDate(2026, 12, 10), QTime(13, 45));
    for (const auto& [name, size] :
         {std::pair{u"報告書.txt"_s, 51200}, std::pair{u"設定.ini"_s, 120}}) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(size, 'a')), size);
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }

    QStringList cut{u"the dialog never listed the folder"_s};
    int rows = 0;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
        if (view) {
            const auto listed = [view] {
                return view->model()->rowCount(view->rootIndex()) == 2 &&
                       !view->model()->index(0, 2, view->rootIndex()).data().toString().isEmpty();
            };
            // The rows come from a thread of the dialog's; the columns follow them.
            if (QTest::qWaitFor(listed, 20000)) {
                (void)QTest::qWaitFor([&] { return cutCells(view).isEmpty(); }, 5000);
                cut = cutCells(view);
                rows = view->model()->rowCount(view->rootIndex());
            }
        }
        dialog->reject();
    });
    poll->start(10);
    EXPECT_TRUE(platform::services()
                    .openFileName(nullptr, u"ファイルを開く"_s, folder.path(),
                                  u"txtファイル(*.txt *.ini)"_s)
                    .isEmpty());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cut, QStringList());
}

}  // namespace
