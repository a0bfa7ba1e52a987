#pragma once
// What the list window's tests share: records made by the test itself, the rows and
// boxes as the window shows them, and the window opened as its openers open it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>

#include "ClientState.h"
#include "ComposeWindows.h"
#include "KinkoForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "OpenForm.h"
#include "StoreList.h"
#include "TyakuForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "profile/ProfileFile.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/Hover.h"
#include "text/Cp932.h"
#include "text/Strings.h"

namespace list_window_testing {

using namespace Qt::StringLiterals;
using forms::pxToTwips;
using forms::twipsToPx;
using stores::Store;
using testing_support::readBytes;
using testing_support::writeBytes;

// A field as a writer leaves it: the bytes, then blanks to the field's width.
inline QByteArray field(const QByteArray& bytes, int width) {
    return bytes + QByteArray(width - bytes.size(), ' ');
}

// A record from raw field bytes, so that a test can store what no writer of ours would
// (blanks around a text, bytes that are no CP932).
inline QByteArray rawRecord(const QByteArray& subject, const QByteArray& date,
                            const QByteArray& from, const QByteArray& body) {
    return field(subject, stores::kSubjectField.width) + field(date, stores::kDateField.width) +
           field(from, stores::kFromField.width) + field(body, stores::kBodyField.width) +
           QByteArray("\r\n\x01\x00", 4);
}

inline QByteArray record(const QString& subject, const QString& date, const QString& from,
                         const QString& body) {
    stores::MailRecord r;
    r.fill(subject, date, from, body);
    return r.bytes().toByteArray();
}

// Record k of a store of numbered mails.
inline QByteArray numbered(int k) {
    return record(u"件名%1"_s.arg(k), u"2026/01/0%1 10:00"_s.arg(k),
                  u"sender%1@example.jp"_s.arg(k), u"本文%1の一行目\n二行目"_s.arg(k));
}

// The list's rows as "subject | from/to | date".
inline QStringList rows(const TyakuForm* f) {
    QStringList out;
    const QAbstractItemModel* m = f->MailListView->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString() + u" | "_s + m->index(r, 1).data().toString() +
                   u" | "_s + m->index(r, 2).data().toString();
    return out;
}

inline QString numberedRow(int k) {
    return u"件名%1 | sender%1@example.jp | 2026/01/0%1 10:00"_s.arg(k);
}

inline QStringList boxes(const TyakuForm* f) {
    return {f->Text7->text(), f->Text8->text(), f->Text9->text(), f->rtfEd->toPlainText()};
}

inline QColor listColour(const TyakuForm* f) {
    return f->MailListView->palette().color(QPalette::Base);
}
inline QColor face(const QPushButton* b) { return b->palette().color(QPalette::Button); }

using testing_support::hover;

class ListWindow : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        client::state().setShownStore(0);
        // The reply and address-book commands reach the compose windows, and the vault
        // window the list window, as they do once the main window exists.
        compose::linkComposeWindows();
        stores::linkListWindow();
    }
    void TearDown() override {
        client::state().setShownStore(0);
        ClientTest::TearDown();
    }

    QString path(Store store) const { return stores::storePath(store); }
    void writeStore(Store store, const QByteArray& bytes) { writeBytes(path(store), bytes); }
    void writeNumbered(Store store, int n) {
        QByteArray bytes;
        for (int k = 1; k <= n; ++k) bytes += numbered(k);
        writeStore(store, bytes);
    }

    // The list window on a store, as an opener shows it.
    TyakuForm* open(Store store) {
        TyakuForm* f = forms::tyakuForm();
        f->ShowStoreList(store);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    static void clickRow(TyakuForm* f, int row) {
        QTreeView* list = f->MailListView;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    // Closes the window by its close box and lets it go.
    static void closeWindow(TyakuForm* f) {
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(forms::tyakuFormExists());
    }

    QString iniValue(const QString& key) {
        return profile::ProfileFile(data(u"ini.ini"_s))
            .readValue(u"EXEINI"_s, key)
            .value_or(u"<missing>"_s);
    }
};

}  // namespace list_window_testing
