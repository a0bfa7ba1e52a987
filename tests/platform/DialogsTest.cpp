// The real print and font dialogs as the services show them, answered from inside
// their own event loops.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "forms/FontPicker.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// Runs `answer` on the dialog of type T once it is open and modal.
template <typename T>
void whenOpen(std::function<void(T*)> answer) {
    // The timer lives on the heap because this function returns before any dialog exists. The
    // service call that follows blocks in the dialog's own event loop, and the timer fires inside
    // that loop, so whenOpen must come before the call that opens the dialog.
    auto* poll = new QTimer;
    // `answer` is copied into the slot, but what it captures by reference stays in the test, which
    // is still waiting in the service call when it runs.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // The cast gives null both when nothing modal is open and when the modal window is of
        // another type; either way the next tick tries again.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so that one dialog gets one answer. The timer goes through
            // deleteLater because this code runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

TEST(RealDialogs, ThePrintDialogGreysTheSelectionChoiceWithoutASelection) {
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "with a selection" : "without a selection");
        // The findings are kept outside the dialog and judged once the call has returned. `found`
        // tells a missing button from a disabled one.
        bool found = false, enabled = false, shown = false, chosen = false;
        whenOpen<QPrintDialog>([&](QPrintDialog* d) {
            if (auto* choice = d->findChild<QRadioButton*>(u"printSelection"_s)) {
                found = true;
                enabled = choice->isEnabled();
                // isHidden() asks about the button itself, so a parent that is not on show at the
                // moment does not count against it.
                shown = !choice->isHidden();
                chosen = choice->isChecked();
            }
            // Rejecting ends the dialog's loop and is why printDialog returns false below.
            d->reject();
        });
        QPrinter printer;
        EXPECT_FALSE(platform::services().printDialog(nullptr, printer, selection));
        // Must stop the test here: in the round without a selection a missing button would leave
        // `enabled` and `chosen` false, just as expected.
        ASSERT_TRUE(found);
        EXPECT_TRUE(shown);
        EXPECT_EQ(enabled, selection);
        EXPECT_EQ(chosen, selection) << "a selection is preselected";
    }
}

// Every caption and hover text of the print dialog's controls, shown or not yet shown
// (the other tab), that still holds a word of English.
QStringList englishIn(const QWidget* dialog) {
    // A word is three Latin letters in a row; the names of the formats stay as they are.
    static const QRegularExpression word(u"[A-Za-z]{3,}"_s);
    static const QStringList names = {u"PDF"_s};
    QStringList found;
    const auto check = [&](const QString& where, const QString& text) {
        QString rest = text;
        for (const QString& n : names) rest.remove(n);
        // The search runs on the text without the format names, but the full text is reported:
        // "PDF file" leaves " file", which is found, while "PDF" alone leaves nothing.
        if (rest.contains(word)) found << where + u": "_s + text;
    };
    // findChildren goes down through all levels, so pages of a tab that is not in front are read
    // too. The dialog itself is not among them.
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        check(name + u" tip"_s, w->toolTip());
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) check(name, b->text());
        if (auto* l = qobject_cast<const QLabel*>(w)) check(name, l->text());
        if (auto* g = qobject_cast<const QGroupBox*>(w)) check(name, g->title());
        if (auto* t = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) check(name, t->tabText(i));
    }
    return found;
}

TEST(RealDialogs, ThePrintDialogSpeaksJapaneseThroughout) {
    QStringList english;
    QString pages, pagesTip;
    whenOpen<QPrintDialog>([&](QPrintDialog* d) {
        english = englishIn(d);
        if (auto* choice = d->findChild<QRadioButton*>(u"pagesRadioButton"_s))
            pages = choice->text();
        if (auto* list = d->findChild<QLineEdit*>(u"pagesLineEdit"_s)) pagesTip = list->toolTip();
        d->reject();
    });
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_FALSE(platform::services().printDialog(nullptr, printer, false));
    EXPECT_EQ(english, QStringList());
    // Also proves that the dialog was answered: had it not been, `english` would be empty and the
    // check above would pass for nothing.
    EXPECT_EQ(pages, u"ページ指定"_s);
    EXPECT_TRUE(pagesTip.startsWith(u"ページ番号か範囲を"_s)) << pagesTip.toStdString();
}

TEST(RealDialogs, TheFontDialogOffersEightToTwentyFourPointsOnly) {
    QStringList offered;
    int startedAt = 0;
    whenOpen<forms::FontPicker>([&](forms::FontPicker* d) {
        for (int i = 0; i < d->sizeBox->count(); ++i) offered << d->sizeBox->itemText(i);
        startedAt = d->sizeBox->currentData().toInt();
        // A missing entry gives index -1, which clears the choice, so the checks on the returned
        // font would then fail.
        d->sizeBox->setCurrentIndex(d->sizeBox->findText(u"11"_s));
        d->styleBox->setCurrentIndex(d->styleBox->findText(u"太字"_s));
        d->underlineBox->setChecked(true);
        d->accept();
    });
    QFont font = QApplication::font();
    // Lies above the upper limit of 24 passed below, so the dialog has to start at 24 instead.
    font.setPointSize(72);
    ASSERT_TRUE(platform::services().fontDialog(nullptr, font, 8, 24));
    QStringList expected;
    for (int points = 8; points <= 24; ++points) expected << QString::number(points);
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(startedAt, 24) << "a larger size starts at the largest offered";
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
}

TEST(RealDialogs, ACancelledFontDialogLeavesTheFont) {
    whenOpen<forms::FontPicker>([](forms::FontPicker* d) {
        // The first size offered is 8, not the 12 set below, so a choice that leaked out of a
        // cancelled dialog would show.
        d->sizeBox->setCurrentIndex(0);
        d->reject();
    });
    QFont font = QApplication::font();
    font.setPointSize(12);
    const QFont before = font;
    EXPECT_FALSE(platform::services().fontDialog(nullptr, font, 8, 24));
    EXPECT_EQ(font, before);
}

}  // namespace
