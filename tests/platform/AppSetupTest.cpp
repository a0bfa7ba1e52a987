// The set-up every program makes around its application object (gui_main runs it).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Nothing is installed here: the texts are right only if the set-up ran before the tests, around
// the application object they share.
TEST(AppSetup, QtsOwnButtonsSpeakJapanese) {
    // The box is never shown, as its buttons have their texts once they are made.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tovaro"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    struct Case {
        QMessageBox::StandardButton button;
        QString japanese;
    } const cases[] = {
        {QMessageBox::Yes, QStringLiteral("はい")},
        {QMessageBox::No, QStringLiteral("いいえ")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
        {QMessageBox::Ok, QStringLiteral("OK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.japanese.toStdString());
        // button() gives null for a button the box lacks, so the test stops before using the
        // pointer.
        ASSERT_TRUE(box.button(c.button));
        // Qt adds the accelerator in brackets: "はい(&Y)".
        EXPECT_TRUE(box.button(c.button)->text().startsWith(c.japanese))
            << box.button(c.button)->text().toStdString();
    }
    // The temporary box owns the button and lives until the whole expression has been evaluated.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Save).button(QDialogButtonBox::Save)->text(),
              QStringLiteral("保存"));
}

}  // namespace
