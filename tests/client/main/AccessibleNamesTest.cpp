// Every window of the client as a screen reader meets it: each text box, list, combo
// box, slider and picture button that the user can reach carries a name.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>

#include "BackForm.h"
#include "CcForm.h"
#include "EditorServices.h"
#include "FlashForm.h"
#include "FriendForm.h"
#include "GekitaiForm.h"
#include "HelpForm.h"
#include "KaoForm.h"
#include "KensakuForm.h"
#include "KidouForm.h"
#include "KinkoForm.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "MonthForm.h"
#include "Msg2Form.h"
#include "OpenForm.h"
#include "SetForm.h"
#include "StayForm.h"
#include "TaikiForm.h"
#include "TenpFoldForm.h"
#include "TimeForm.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "forms/AccessibleNames.h"

using namespace Qt::StringLiterals;

namespace {

class AccessibleNames : public testing_support::ClientTest {};

QString describe(const QWidget* w) {
    return u"%1 %2 at %3,%4"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                   w->objectName(), QString::number(w->x()),
                                   QString::number(w->y()));
}

// The controls of the shown window that a screen reader would read out without a name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !forms::needsAccessibleName(w)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) unnamed << describe(w);
    }
    return unnamed;
}

TEST_F(AccessibleNames, EveryInputControlOfEveryWindowHasAName) {
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"MainForm", [] { return forms::mainForm(); }},
        {"WriteForm", [] { return forms::writeForm(); }},
        {"BackForm", [] { return forms::backForm(); }},
        {"TyakuForm", [] { return forms::tyakuForm(); }},
        {"SetForm", [] { return forms::setForm(); }},
        {"MemoryForm", [] { return forms::memoryForm(); }},
        {"CcForm", [] { return forms::ccForm(); }},
        {"FriendForm", [] { return forms::friendForm(); }},
        {"GekitaiForm", [] { return forms::gekitaiForm(); }},
        {"HelpForm", [] { return forms::helpForm(); }},
        {"KaoForm", [] { return forms::kaoForm(); }},
        {"KidouForm", [] { return forms::kidouForm(); }},
        {"KinkoForm", [] { return forms::kinkoForm(); }},
        {"KojinForm", [] { return forms::kojinForm(); }},
        {"MonthForm", [] { return forms::monthForm(); }},
        {"Msg2Form", [] { return forms::msg2Form(); }},
        {"OpenForm", [] { return forms::openForm(); }},
        {"StayForm", [] { return forms::stayForm(); }},
        {"FlashForm", [] { return forms::flashForm(); }},
        {"VipFlashForm", [] { return forms::vipFlashForm(); }},
        {"TaikiForm", [] { return forms::taikiForm(); }},
        {"TenpFoldForm", [] { return forms::tenpFoldForm(); }},
        {"TimeForm", [] { return forms::timeForm(); }},
        {"KensakuForm",
         [] {
             editing::showFindDialog(forms::tyakuForm()->rtfEd);
             return static_cast<QWidget*>(editing::openKensakuForm());
         }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* w = open();
        ASSERT_NE(w, nullptr);
        w->show();
        QCoreApplication::processEvents();
        const QStringList unnamed = unnamedControls(w);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    }
}

TEST_F(AccessibleNames, ABoxIsNamedByTheCaptionBesideIt) {
    editing::showFindDialog(forms::tyakuForm()->rtfEd);
    editing::KensakuForm* k = editing::openKensakuForm();
    ASSERT_NE(k, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(k->Text1->accessibleName(), u"検索する文字列"_s);
    EXPECT_EQ(k->Text2->accessibleName(), u"置換する文字列"_s);
    k->close();
}

}  // namespace
